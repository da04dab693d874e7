// Paints the product logo of the main menu: a gold medallion holding the Zorvathan piece and
// the name in heavy gold capitals with a dark edge, so that it reads on the light and the dark
// themes. Writes one transparent PNG, 1280 x 320.
//
//   QT_QPA_PLATFORM=offscreen build/tools/logo_generator assets assets/images/logo.png
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSvgRenderer>
#include <cstdio>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 320;

// Paints back to front: a shadow, the gold rim, the blue inner disc, then the piece picture on
// top.
void paintMedallion(QPainter& painter, const QRectF& box, QSvgRenderer& piece) {
  const QPointF centre = box.center();
  const double radius = box.width() / 2;
  // Soft shadow below the medallion.
  QRadialGradient shade(centre + QPointF(0, radius * 0.10), radius * 1.08);
  // Below the 0.80 stop the gradient keeps this colour, so the shadow is evenly dark inside and
  // fades out over its outer fifth; it is shifted down and 8% larger, so it shows mostly below the
  // rim.
  shade.setColorAt(0.80, QColor(0, 0, 0, 90));
  shade.setColorAt(1.0, QColor(0, 0, 0, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(shade);
  painter.drawEllipse(centre + QPointF(0, radius * 0.10), radius * 1.08, radius * 1.08);

  // A diagonal gradient lights the rim at the top-left and darkens it toward the bottom-right.
  QLinearGradient rim(box.topLeft(), box.bottomRight());
  rim.setColorAt(0.0, QColor(0xFF, 0xE7, 0xA3));
  rim.setColorAt(0.45, QColor(0xD4, 0xA4, 0x3C));
  rim.setColorAt(1.0, QColor(0x7A, 0x52, 0x12));
  painter.setBrush(rim);
  painter.setPen(QPen(QColor(0x3A, 0x26, 0x08), radius * 0.035));
  painter.drawEllipse(centre, radius, radius);

  // The inner disc takes 80% of the radius, leaving a 20% gold band; with the 281.6-pixel box this
  // gives radii of 140.8 and 112.6.
  const double inner = radius * 0.80;
  // Moves the gradient's centre up and to the left, so the disc looks lit from that side.
  QRadialGradient disc(centre - QPointF(inner * 0.3, inner * 0.35), inner * 1.5);
  disc.setColorAt(0.0, QColor(0x1E, 0x5A, 0x80));
  disc.setColorAt(0.6, QColor(0x0B, 0x2E, 0x48));
  disc.setColorAt(1.0, QColor(0x05, 0x15, 0x24));
  painter.setBrush(disc);
  painter.setPen(QPen(QColor(0x5C, 0x3C, 0x0C), radius * 0.03));
  painter.drawEllipse(centre, inner, inner);

  // The piece spans 1.45 inner radii, about 72% of the disc's diameter, and is raised by 2% of the
  // inner radius.
  const double pieceSize = inner * 1.45;
  piece.render(&painter, QRectF(centre.x() - pieceSize / 2,
                                centre.y() - pieceSize / 2 - inner * 0.02, pieceSize, pieceSize));
}

void paintName(QPainter& painter, const QRectF& box, const QString& family) {
  QFont font(family);
  font.setWeight(QFont::ExtraBold);
  // Sets only the outline's resolution; the transform below fixes the final size.
  font.setPixelSize(int(box.height() * 0.62));
  font.setLetterSpacing(QFont::PercentageSpacing, 104);
  const QString name = QStringLiteral("ZORVATHAN");
  QPainterPath path;
  // Places the text with its baseline at y = 0, so the bounds' top is negative.
  path.addText(0, 0, font, name);
  // Fit the word into the box, centred vertically on its capitals.
  const QRectF bounds = path.boundingRect();
  // The smaller of the two ratios wins, so the word fills either the width or 62% of the height
  // and keeps its proportions.
  const double scale =
      std::min(box.width() / bounds.width(), box.height() * 0.62 / bounds.height());
  QTransform place;
  place.translate(box.left() - bounds.left() * scale,
                  box.center().y() - (bounds.top() + bounds.height() / 2) * scale);
  place.scale(scale, scale);
  path = place.map(path);
  const QRectF placed = path.boundingRect();

  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 80));
  // The shadow is offset down by 6% of the text height and drawn first, so the gold covers it
  // except along the bottom.
  painter.drawPath(path.translated(0, placed.height() * 0.06));

  // The stroke is centred on the outline, and the gold fill drawn afterwards hides its inner half,
  // leaving only the outer half as the dark edge.
  painter.setPen(QPen(QColor(0x2A, 0x1A, 0x04), placed.height() * 0.09, Qt::SolidLine,
                      Qt::SquareCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);

  // A vertical gradient over the placed text runs from light at the top to deep gold at the
  // bottom.
  QLinearGradient gold(placed.topLeft(), placed.bottomLeft());
  gold.setColorAt(0.0, QColor(0xFF, 0xF1, 0xC2));
  gold.setColorAt(0.42, QColor(0xF0, 0xC2, 0x5A));
  gold.setColorAt(0.58, QColor(0xC8, 0x92, 0x2C));
  gold.setColorAt(1.0, QColor(0x9A, 0x66, 0x14));
  painter.setPen(Qt::NoPen);
  painter.setBrush(gold);
  painter.drawPath(path);
}

}  // namespace

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: logo_generator <assets dir> <output png>\n");
    return 2;
  }
  const QString assets = QString::fromLocal8Bit(argv[1]);
  // Loads the font from the assets directory; its family name is read back below so QFont can use
  // it.
  const int fontId =
      QFontDatabase::addApplicationFont(assets + QStringLiteral("/fonts/montserrat_800.woff"));
  if (fontId < 0) {
    std::fprintf(stderr, "cannot load the Montserrat font\n");
    return 1;
  }
  const QString family = QFontDatabase::applicationFontFamilies(fontId).value(0);
  QSvgRenderer piece(assets + QStringLiteral("/images/pieces/classic_gradient/amazon_white.svg"));
  if (!piece.isValid()) {
    std::fprintf(stderr, "cannot load the piece picture\n");
    return 1;
  }

  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The margin is 19.2 pixels, so the medallion is a 281.6-pixel square.
  const double margin = kHeight * 0.06;
  const QRectF medallion(margin, margin, kHeight - 2 * margin, kHeight - 2 * margin);
  paintMedallion(painter, medallion, piece);
  // Leaves a 32-pixel gap after the medallion; the text box runs from there to the right margin.
  const double textLeft = medallion.right() + kHeight * 0.10;
  paintName(painter, QRectF(textLeft, margin, kWidth - textLeft - margin, kHeight - 2 * margin),
            family);
  // Ends painting before saving, so all drawing is finished in the image.
  painter.end();
  if (!image.save(QString::fromLocal8Bit(argv[2]))) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
