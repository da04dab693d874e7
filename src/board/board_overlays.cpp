/*
 * Derives a board theme's mark colours and draws the board marks with QPainter. forTheme takes the
 * saturation-weighted circular mean hue of the two square colours. It pushes each mark colour away
 * from that hue, then sets each overlay's opacity from a fixed boost. Drawing helpers map a tile
 * index to a square of side s, with row tile / 8 and column tile % 8. CountDigitCache keeps
 * laid-out digit texts for one tile size, and drawExchangeCountPlate draws its two counts from it.
 */
#include "board/board_overlays.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace zorvathan {

namespace {

double degrees(double radians) {
  return radians * 180.0 / std::numbers::pi;
}
double radians(double degrees) {
  return degrees * std::numbers::pi / 180.0;
}
int alphaByte(double opacity) {
  return int(std::lround(opacity * 255.0));
}

// Moves the hue to newHue only when it lies within minDistance of the board hue. It then raises
// saturation to at least minSaturation and averages lightness with lightnessBias before clamping
// it. Example: lightness 0.2 with bias 0.5 gives 0.35, which the overlay range then raises to
// 0.38. Both callers always pass newHue.
ArgbColor contrasting(ArgbColor colour, double boardHue, double minDistance, double minSaturation,
                      std::optional<double> newHue, double lightnessBias, double minLightness,
                      double maxLightness) {
  // The colour is worked on fully opaque, and its own alpha is put back at the end.
  HslColor hsl = HslColor::fromColor(colour.withAlpha(0xFF));
  if (hueDistance(hsl.hue, boardHue) < minDistance) hsl.hue = *newHue;
  hsl.saturation = std::max(hsl.saturation, minSaturation);
  hsl.lightness = std::clamp((hsl.lightness + lightnessBias) / 2.0, minLightness, maxLightness);
  return hsl.toColor().withAlpha(alphaByte(colour.alpha() / 255.0));
}

}  // namespace

double hueDistance(double a, double b) {
  // The shortest way round the hue circle, from 0 to 180. Example: 350 and 10 give 340, so the
  // result is 360 - 340 = 20.
  const double d = std::fmod(std::abs(a - b), 360.0);
  return d > 180.0 ? 360.0 - d : d;
}

double averageBoardHue(ArgbColor light, ArgbColor dark) {
  const HslColor c1 = HslColor::fromColor(light);
  const HslColor c2 = HslColor::fromColor(dark);
  // Weights are at least 0.2, so a grey square still pulls the mean.
  const double w1 = std::max(c1.saturation, 0.2);
  const double w2 = std::max(c2.saturation, 0.2);
  // Each hue becomes a vector of length equal to its weight, and atan2 of the summed vectors gives
  // the mean angle. Example: hues 10 and 350 at equal weight average to 0, where a plain mean
  // would give 180.
  const double angle =
      degrees(std::atan2(w1 * std::sin(radians(c1.hue)) + w2 * std::sin(radians(c2.hue)),
                         w1 * std::cos(radians(c1.hue)) + w2 * std::cos(radians(c2.hue))));
  // atan2 yields -180..180 degrees; adding 360 and taking fmod maps the result into 0..360.
  return std::fmod(angle + 360.0, 360.0);
}

ArgbColor buildContrastingOverlayBase(ArgbColor colour, double boardHue, double minDistance,
                                      double minSaturation, double hueShift, double lightnessBias) {
  // A hue that is too close moves to boardHue + hueShift, wrapped below 360. Lightness stays
  // within 0.38..0.64.
  return contrasting(colour, boardHue, minDistance, minSaturation,
                     std::fmod(boardHue + hueShift, 360.0), lightnessBias, 0.38, 0.64);
}

ArgbColor buildContrastingCheckHint(ArgbColor colour, double boardHue) {
  // A hue within 55 degrees of the board's moves to hue 0. Saturation is at least 0.78 and
  // lightness stays within 0.4..0.62.
  return contrasting(colour, boardHue, 55.0, 0.78, 0.0, 0.5, 0.4, 0.62);
}

ArgbColor resolvedOverlayColor(ArgbColor colour, double boost, ArgbColor latestMoveBase) {
  HslColor hsl = HslColor::fromColor(colour.withAlpha(0xFF));
  // Matched by exact colour value, so any colour equal to latestMoveBase is lightened by 0.1, up
  // to 0.78.
  if (colour == latestMoveBase) hsl.lightness = std::min(hsl.lightness + 0.1, 0.78);
  // The colour's own opacity (0..1) is divided by 255 once more, so the boost alone sets the
  // overlay's strength whatever the theme's alpha; the marks are tuned to that.
  const double opacity = std::clamp(colour.alpha() / 255.0 / 255.0 + boost, 0.0, 0.92);
  // Example: boost 0.36 on an alpha of 255 gives 1/255 + 0.36, about 0.364, which becomes alpha
  // byte 93.
  return hsl.toColor().withAlpha(alphaByte(opacity));
}

double ownArrowHue() {
  return HslColor::fromColor(BoardPaints::kOwnArrow).hue;
}

BoardPaints BoardPaints::forTheme(const BoardTheme& theme) {
  BoardPaints p;
  p.lightSquarePaint = theme.lightSquare;
  p.darkSquarePaint = theme.darkSquare;
  // The bases must be set before the resolved paints below, because resolvedOverlayColor compares
  // each colour against latestMoveBase.
  const double h = averageBoardHue(theme.lightSquare, theme.darkSquare);
  p.moveHintBase = buildContrastingOverlayBase(theme.moveHint, h, 55, 0.72, 160, 0.5);
  p.checkPaint = buildContrastingCheckHint(kCheckSource, h);
  p.invalidMovePaint = kInvalidMove;
  p.latestMoveBase = buildContrastingOverlayBase(theme.latestMove, h, 80, 0.68, 215, 0.58);
  p.ownArrowPaint = kOwnArrow;
  // Only the own-move arrow gets an outline, and only when the board hue lies within 60 degrees of
  // that arrow's hue.
  p.arrowOutline = hueDistance(h, ownArrowHue()) < 60;
  p.opponentArrowPaint = buildContrastingCheckHint(kOpponentArrowSource, h);
  p.themeName = theme.name;
  p.moveHintPaint = resolvedOverlayColor(p.moveHintBase, 0.28, p.latestMoveBase);
  p.latestMovePaint = resolvedOverlayColor(p.latestMoveBase, 0.36, p.latestMoveBase);
  p.selectedPaint = resolvedOverlayColor(p.moveHintBase, 0.4, p.latestMoveBase);
  return p;
}

QRectF tileRect(int tile, double s) {
  // Example: tile 10 with s = 50 is column 2, row 1, the rectangle (100, 50, 50, 50).
  return QRectF((tile % 8) * s, (tile / 8) * s, s, s);
}

void fillTile(QPainter& canvas, int tile, double s, ArgbColor colour) {
  canvas.fillRect(tileRect(tile, s), toQColor(colour));
}

void drawSquares(QPainter& canvas, double s, const BoardPaints& paints) {
  for (int tile = 0; tile < 64; ++tile) {
    // Squares whose row plus column is even are light, so tile 0 is light.
    const bool light = (tile / 8 + tile % 8) % 2 == 0;
    fillTile(canvas, tile, s, light ? paints.lightSquarePaint : paints.darkSquarePaint);
  }
}

void drawMoveHintDot(QPainter& canvas, int tile, double s, ArgbColor colour) {
  canvas.save();
  canvas.setPen(Qt::NoPen);
  canvas.setBrush(toQColor(colour));
  canvas.drawEllipse(tileRect(tile, s).center(), s / 5.0, s / 5.0);
  canvas.restore();
}

// Builds seven points around the line from the centre of the source square to the centre of the
// target square. The shaft runs 0.08 s to each side along the normal n. The head starts at c, head
// back from the tip, and reaches 0.22 s to each side. The head is 0.42 s long but never more than
// 0.6 of the length. Example: s = 100 on adjacent squares gives length 100 and head min(42, 60) =
// 42.
QPolygonF hintArrowPolygon(const Move& move, double s) {
  const QPointF a = tileRect(move.from, s).center();
  const QPointF b = tileRect(move.to, s).center();
  const QPointF v = b - a;
  const double length = std::hypot(v.x(), v.y());
  // Returns empty for a zero-length move, before the division by length.
  if (length == 0.0 || s <= 0.0) return {};
  const QPointF u = v / length;
  const QPointF n(-u.y(), u.x());
  const double head = std::min(0.42 * s, 0.6 * length);
  const QPointF c = b - u * head;
  return QPolygonF({a + 0.08 * s * n, c + 0.08 * s * n, c + 0.22 * s * n, b, c - 0.22 * s * n,
                    c - 0.08 * s * n, a - 0.08 * s * n});
}

void drawHintArrow(QPainter& canvas, const Move& move, double s, bool opponents,
                   const BoardPaints& paints) {
  const QPolygonF arrow = hintArrowPolygon(move, s);
  if (arrow.isEmpty()) return;
  canvas.save();
  canvas.setPen(Qt::NoPen);
  canvas.setBrush(toQColor(opponents ? paints.opponentArrowPaint : paints.ownArrowPaint));
  canvas.drawPolygon(arrow);
  // A second pass with no brush strokes the same polygon with a 0.03 s wide pen and round joins.
  if (paints.arrowOutline && !opponents) {
    QPen outline(toQColor(BoardPaints::kArrowOutline), 0.03 * s);
    outline.setJoinStyle(Qt::RoundJoin);
    canvas.setPen(outline);
    canvas.setBrush(Qt::NoBrush);
    canvas.drawPolygon(arrow);
  }
  canvas.restore();
}

const QStaticText& CountDigitCache::digit(int count, ArgbColor colour, double s) {
  // Any change of tile size drops every cached text first, because each layout depends on a font
  // size taken from s.
  if (_size != s) {
    clear();
    _size = s;
  }
  // The key includes the colour, so the same count in two colours is laid out twice.
  const auto key = std::make_pair(count, colour.argb);
  auto found = _digits.find(key);
  if (found == _digits.end()) {
    QStaticText text(QString::number(count));
    text.setTextFormat(Qt::PlainText);
    QFont font;
    // 0.24 s rounded and at least 1 pixel; example: s = 50 gives 12.
    font.setPixelSize(std::max(1, int(std::lround(0.24 * s))));
    font.setWeight(QFont::ExtraBold);
    text.prepare(QTransform(), font);
    found = _digits.emplace(key, text).first;
  }
  return found->second;
}

void CountDigitCache::clear() {
  _digits.clear();
  _size.reset();
}

double exchangePulseOpacity(double pulseTime) {
  // pulseTime 0 gives cos 1 and so 1.0. pulseTime 0.5 gives cos -1 and so 0.35. The period is one
  // second.
  return (std::cos(2.0 * std::numbers::pi * pulseTime / 1.0) + 1.0) / 2.0 * 0.65 + 0.35;
}

namespace {

// Sets the same font size as the cached layout and centres the text on centre by half its laid-out
// size.
void drawDigit(QPainter& canvas, const QStaticText& text, ArgbColor colour, double s,
               QPointF centre) {
  QFont font;
  font.setPixelSize(std::max(1, int(std::lround(0.24 * s))));
  font.setWeight(QFont::ExtraBold);
  canvas.setFont(font);
  canvas.setPen(toQColor(colour));
  const QSizeF size = text.size();
  canvas.drawStaticText(QPointF(centre.x() - size.width() / 2, centre.y() - size.height() / 2),
                        text);
}

}  // namespace

void drawExchangeCountPlate(QPainter& canvas, double s, int defenders, int attackers,
                            bool threatMode, double pulseOpacity, CountDigitCache& digits) {
  // Spans y from -0.5 s to -0.22 s, the top strip of the square, and is 0.58 s wide.
  const QRectF plate(QPointF(-0.29 * s, -0.5 * s), QPointF(0.29 * s, -0.22 * s));
  QPainterPath path;
  path.addRoundedRect(plate, 0.08 * s, 0.08 * s);
  canvas.fillPath(path, toQColor(BoardPaints::kCountPlate));
  // In threat mode the defenders are green and the attackers red; otherwise the colours swap.
  const ArgbColor defenderColour = threatMode ? BoardPaints::kCountGreen : BoardPaints::kCountRed;
  const ArgbColor attackerColour = threatMode ? BoardPaints::kCountRed : BoardPaints::kCountGreen;
  drawDigit(canvas, digits.digit(defenders, defenderColour, s), defenderColour, s,
            QPointF(-0.14 * s, -0.36 * s));
  // Only the attackers' count pulses. The painter's opacity is multiplied by the pulse and then
  // put back, so any outer opacity still applies.
  const double previous = canvas.opacity();
  canvas.setOpacity(previous * pulseOpacity);
  drawDigit(canvas, digits.digit(attackers, attackerColour, s), attackerColour, s,
            QPointF(0.14 * s, -0.36 * s));
  canvas.setOpacity(previous);
}

}  // namespace zorvathan
