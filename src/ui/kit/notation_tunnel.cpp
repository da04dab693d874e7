/*
 * Paints the fixed chess score one glyph at a time along a logarithmic spiral, as a decoration
 * that takes no input. spiralFor fits the outer radius and centre between the top inset and
 * EdgeOrnaments' reach. paint walks the spiral from the top, shrinking the radius by kTurnShrink
 * each full turn, scaling each glyph to 13% of its radius and fading it by opacityLevel. It
 * repeats the score as needed and stops once a glyph would be under 3 px. Everything is static, so
 * any painter can draw it, not only the widget's own paintEvent.
 */
#include "ui/kit/notation_tunnel.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QStaticText>
#include <cmath>
#include <numbers>

#include "ui/kit/backgrounds.h"
#include "ui/kit/style_helpers.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// Glyphs are laid out at this pixel size and then scaled down by the painter.
constexpr double kGlyphPixels = 64.0;
// A glyph's drawn size as a fraction of its radius.
constexpr double kGlyphScale = 0.13;
// The radius is multiplied by this on each full turn.
constexpr double kTurnShrink = 0.8;

}  // namespace

NotationTunnel::NotationTunnel(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

const QString& NotationTunnel::score() {
  static const QString text = QStringLiteral(
      "1. e4 e5 2. Nf3 d6 3. d4 Bg4 4. dxe5 Bxf3 5. Qxf3 dxe5 6. Bc4 Nf6 7. Qb3 Qe7 8. Nc3 c6 "
      "9. Bg5 b5 10. Nxb5 cxb5 11. Bxb5+ Nbd7 12. O-O-O Rd8 13. Rxd7 Rxd7 14. Rd1 Qe6 "
      "15. Bxd7+ Nxd7 16. Qb8+ Nxb8 17. Rd8#   ");
  return text;
}

QColor NotationTunnel::colorFor(const AppTheme& theme) {
  return QColor::fromRgba(theme.isLight() ? 0xFF8A6A3A : 0xFFC2A266);
}

double NotationTunnel::opacityFor(const AppTheme& theme) {
  return theme.isLight() ? 0.045 : 0.05;
}

NotationTunnel::Spiral NotationTunnel::spiralFor(QSizeF size, const QMarginsF& insets) {
  // The negated comparisons also reject NaN sizes.
  if (!(size.width() > 0) || !(size.height() > 0)) return {};
  const double top = insets.top();
  const double reach = EdgeOrnaments::reachFor(size, insets);
  const double radius =
      (size.height() - reach - 8 - (top + 8)) / (1.13 * (1 + std::sqrt(kTurnShrink)));
  if (!(radius > 0)) return {};
  return Spiral{radius, QPointF(size.width() / 2.0, top + 8 + 1.13 * radius)};
}

int NotationTunnel::opacityLevel(double r, double outerRadius) {
  // Example: r = R/2 gives 8 × 0.5^0.6 ≈ 5.28, which rounds up to level 6. r = R gives 8. The
  // clamp keeps tiny radii at level 1.
  const int level = int(std::ceil(8.0 * std::pow(r / outerRadius, 0.6)));
  return std::clamp(level, 1, 8);
}

int NotationTunnel::paint(QPainter& painter, QSizeF size, const QMarginsF& insets,
                          const AppTheme& theme) {
  const Spiral spiral = spiralFor(size, insets);
  if (spiral.outerRadius <= 0) return 0;
  const double R = spiral.outerRadius;
  // k makes the radius shrink by kTurnShrink every 2π. The +π/2 shift makes radiusAt(−π/2) equal R
  // at the starting top point.
  const double k = std::log(kTurnShrink) / (2 * std::numbers::pi);
  auto radiusAt = [&](double t) { return R * std::exp(k * (t + std::numbers::pi / 2)); };

  QFont font(QString::fromLatin1(kKitFontFamily));
  font.setPixelSize(int(kGlyphPixels));
  font.setWeight(QFont::Normal);
  const QFontMetricsF metrics(font);
  const QColor colour = colorFor(theme);
  const double opacity = opacityFor(theme);
  const QString& text = score();

  // Laid out once per paint for each character; released when the paint ends.
  QHash<QChar, QStaticText> glyphs;
  // Each distinct character is prepared once and reused for every later occurrence in this paint.
  auto glyph = [&](QChar c) -> const QStaticText& {
    auto it = glyphs.find(c);
    if (it == glyphs.end()) {
      QStaticText laidOut{QString(c)};
      laidOut.setTextFormat(Qt::PlainText);
      laidOut.prepare(QTransform(), font);
      it = glyphs.insert(c, laidOut);
    }
    return *it;
  };

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font);
  double t = -std::numbers::pi / 2;
  int i = 0;
  for (;;) {
    const double r = radiusAt(t);
    const double s = kGlyphScale * r;
    // The radius shrinks on every step, so the glyph size falls until it drops below 3 px and the
    // loop ends.
    if (s < 3.0) break;
    // The modulo wraps the index so the score repeats inward.
    const QChar c = text.at(i % text.size());
    const double w64 = metrics.horizontalAdvance(c);
    // The angular step is the arc length over the radius. The arc is the glyph's advance scaled to
    // size s, plus a gap of 4% of s.
    const double d = (w64 * s / kGlyphPixels + 0.04 * s) / r;
    // Each glyph sits at the middle of its step, at that angle's own radius.
    const double a = t + d / 2;
    // Blanks take up a step but draw nothing; the score's trailing blanks separate one repetition
    // from the next.
    if (c != QLatin1Char(' ')) {
      const double ra = radiusAt(a);
      const int level = opacityLevel(ra, R);
      const QStaticText& laidOut = glyph(c);
      const double h = metrics.height();
      const QPointF p = spiral.centre + QPointF(std::cos(a), std::sin(a)) * ra;
      painter.save();
      painter.translate(p);
      // Turns the glyph tangent to the curve; at the top, a = −π/2, so no rotation is applied.
      painter.rotate((a + std::numbers::pi / 2) * 180.0 / std::numbers::pi);
      const double scale = kGlyphScale * ra / kGlyphPixels;
      painter.scale(scale, scale);
      painter.setPen(withAlpha(colour, opacity * level / 8.0));
      // Centred on the point across the curve, with the whole line height on the outer side of the
      // spiral.
      painter.drawStaticText(QPointF(-w64 / 2.0, -h), laidOut);
      painter.restore();
    }
    t += d;
    ++i;
  }
  painter.restore();
  // The count includes blanks.
  return i;
}

void NotationTunnel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // No insets, so the spiral fills the widget down to the frieze's reach.
  paint(painter, QSizeF(size()), QMarginsF(), appThemeOf(this));
}

}  // namespace zorvathan
