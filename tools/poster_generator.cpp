// Paints the tutorial's first-page poster: the inlaid mahogany board in perspective under a
// night-blue sky with a gold glow, the three compound pieces of White in front (archbishop,
// Zorvathan, chancellor) and Black's pieces across the board. No words, so it serves every
// language. Writes one PNG, 1600 x 640.
//
//   QT_QPA_PLATFORM=offscreen build/tools/poster_generator assets assets/images/poster.png
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QRadialGradient>
#include <QSvgRenderer>
#include <QTransform>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 640;

// The board's corners on the poster: far edge narrow, near edge wide and well below the
// picture, so the front pieces stand large and the sky above stays a band.
const QPolygonF kBoard = QPolygonF() << QPointF(440, 250) << QPointF(1160, 250)
                                     << QPointF(1880, 1000) << QPointF(-280, 1000);

// The four corners of a rectangle, clockwise from the top left, as quadToQuad wants them.
QPolygonF corners(double width, double height) {
  return QPolygonF() << QPointF(0, 0) << QPointF(width, 0) << QPointF(width, height)
                     << QPointF(0, height);
}

QPointF boardPoint(const QTransform& toPoster, double file, double rank) {
  // file 0..8 from the left, rank 0..8 from the far side.
  return toPoster.map(QPointF(file, rank));
}

void paintSky(QPainter& painter) {
  QLinearGradient sky(0, 0, 0, kHeight);
  sky.setColorAt(0.0, QColor(0x04, 0x12, 0x22));
  sky.setColorAt(0.55, QColor(0x0B, 0x2E, 0x48));
  sky.setColorAt(1.0, QColor(0x12, 0x3E, 0x5E));
  painter.fillRect(QRect(0, 0, kWidth, kHeight), sky);
  QRadialGradient glow(QPointF(kWidth / 2.0, 250), 620);
  glow.setColorAt(0.0, QColor(0xF0, 0xC2, 0x5A, 150));
  glow.setColorAt(0.35, QColor(0xD4, 0xA4, 0x3C, 60));
  glow.setColorAt(1.0, QColor(0xD4, 0xA4, 0x3C, 0));
  painter.fillRect(QRect(0, 0, kWidth, kHeight), glow);
}

void paintBoard(QPainter& painter, const QImage& texture, const QTransform& toPoster) {
  // The texture is a whole board: map its square onto the board's quadrilateral.
  QTransform textureToPoster;
  QTransform::quadToQuad(corners(texture.width(), texture.height()), kBoard,
                         textureToPoster);
  painter.save();
  painter.setTransform(textureToPoster);
  painter.drawImage(QPointF(0, 0), texture);
  painter.restore();
  // A gold rim along the far edge and a fade into the night at the horizon.
  painter.setPen(QPen(QColor(0xE5, 0xC7, 0x97), 4));
  painter.drawLine(boardPoint(toPoster, 0, 0), boardPoint(toPoster, 8, 0));
  QLinearGradient haze(0, 250, 0, 370);
  haze.setColorAt(0.0, QColor(0x0B, 0x2E, 0x48, 150));
  haze.setColorAt(1.0, QColor(0x0B, 0x2E, 0x48, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(haze);
  painter.drawPolygon(kBoard);
}

void paintPiece(QPainter& painter, QSvgRenderer& piece, const QTransform& toPoster, double file,
                double rank, double scale) {
  // Stand on the middle of the square, as wide as it is there times `scale`.
  const QPointF foot = boardPoint(toPoster, file + 0.5, rank + 0.72);
  const double width =
      (boardPoint(toPoster, file + 1, rank + 0.5) - boardPoint(toPoster, file, rank + 0.5)).x() *
      scale;
  QRadialGradient shadow(foot, width * 0.5);
  shadow.setColorAt(0.0, QColor(0, 0, 0, 140));
  shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(shadow);
  painter.drawEllipse(foot, width * 0.5, width * 0.16);
  piece.render(&painter, QRectF(foot.x() - width / 2, foot.y() - width * 0.95, width, width));
}

}  // namespace

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: poster_generator <assets dir> <output png>\n");
    return 2;
  }
  const QString assets = QString::fromLocal8Bit(argv[1]);
  const QImage texture(assets + QStringLiteral("/images/boards/mahogany.webp"));
  if (texture.isNull()) {
    std::fprintf(stderr, "cannot load the board picture\n");
    return 1;
  }
  const auto load = [&](const char* name) {
    auto renderer = std::make_unique<QSvgRenderer>(
        assets + QStringLiteral("/images/pieces/classic_gradient/") + QLatin1String(name) +
        QStringLiteral(".svg"));
    return renderer;
  };
  std::vector<std::unique_ptr<QSvgRenderer>> pieces;
  for (const char* name : {"archbishop_white", "amazon_white", "chancellor_white", "king_black",
                           "amazon_black", "chancellor_black", "archbishop_black", "pawn_black"}) {
    pieces.push_back(load(name));
    if (!pieces.back()->isValid()) {
      std::fprintf(stderr, "cannot load the piece %s\n", name);
      return 1;
    }
  }
  QTransform toPoster;
  QTransform::quadToQuad(corners(8, 8), kBoard, toPoster);

  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  paintSky(painter);
  paintBoard(painter, texture, toPoster);
  // Far to near, so nearer pieces cover farther ones. Black's pawns stand in the gaps of its
  // back rank, and White's three pieces stand clear of Black's in the picture.
  for (int file : {2, 5}) paintPiece(painter, *pieces[7], toPoster, file, 1, 0.7);
  paintPiece(painter, *pieces[6], toPoster, 1, 0, 0.9);
  paintPiece(painter, *pieces[4], toPoster, 3, 0, 0.95);
  paintPiece(painter, *pieces[3], toPoster, 4, 0, 0.95);
  paintPiece(painter, *pieces[5], toPoster, 6, 0, 0.9);
  paintPiece(painter, *pieces[0], toPoster, 1, 3, 1.05);
  paintPiece(painter, *pieces[2], toPoster, 6, 3, 1.05);
  paintPiece(painter, *pieces[1], toPoster, 3, 4, 1.2);
  painter.end();
  if (!image.save(QString::fromLocal8Bit(argv[2]))) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
