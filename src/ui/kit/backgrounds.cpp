/*
 * Draws the layered screen backdrop: a paper texture recoloured between two tones taken from the
 * theme's gradient, a frieze of ornament images along the bottom edge, and three soft accent
 * glows. BackgroundPattern finds the tones, turns them into a colour matrix and recolours the
 * dialog texture on a worker thread, keyed by the tone pair, so dialogImage blocks only while that
 * work is unfinished. EdgeOrnaments derives the size and place of three fixed-aspect pieces and
 * two stretched line images from the widget size. BackgroundGlows stacks pattern, notation tunnel,
 * glows and optional frieze into a pixmap that it rebuilds only when its key changes. Loaded
 * textures stay in static per-path caches for the rest of the run.
 */
#include "ui/kit/backgrounds.h"

#include <QHash>
#include <QPainter>
#include <QRadialGradient>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

#include "ui/kit/notation_tunnel.h"
#include "ui/kit/style_helpers.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// Artwork units: the frieze is 230 units high and the three pieces 429, 365 and 430 wide, 1224
// together; paint converts to pixels with k = height / 230.
constexpr double kFriezeUnits = 230.0;
constexpr double kLeftUnits = 429.0;
constexpr double kCentreUnits = 365.0;
constexpr double kRightUnits = 430.0;

// Loads each path once and keeps the result, a null image included, so a missing file is not read
// again on later paints.
const QImage& texture(const QString& path) {
  static QHash<QString, QImage> images;
  auto it = images.find(path);
  if (it == images.end()) it = images.insert(path, QImage(path));
  return *it;
}

// Reads only the red channel of each pixel. Each output channel is m[row*5] * red + m[row*5 + 4],
// rounded and clamped to 0..255, and alpha is kept. Example: with dark red 0.2 and light red 0.8,
// m[0] is 0.6 and m[4] is 51, so red 0 gives 51 and red 255 gives 204, the light tone.
QImage recoloured(const QImage& source, const std::array<double, 20>& m) {
  if (source.isNull()) return {};
  // Converting first makes every scanline a QRgb array whatever format the file decoded to.
  QImage tinted = source.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < tinted.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(tinted.scanLine(y));
    for (int x = 0; x < tinted.width(); ++x) {
      const int r = qRed(line[x]);
      auto channel = [&](int row) {
        return std::clamp(int(std::lround(m[row * 5] * r + m[row * 5 + 4])), 0, 255);
      };
      line[x] = qRgba(channel(0), channel(1), channel(2), qAlpha(line[x]));
    }
  }
  return tinted;
}

// The recoloured textures by tone pair, each made once per run; read on the UI thread only.
QHash<QString, QFuture<QImage>>& dialogImages() {
  static QHash<QString, QFuture<QImage>> images;
  return images;
}

// Themes whose darkest and lightest tones match get the same key and so share one recoloured
// image.
QString toneKey(const AppTheme& theme) {
  const auto [dark, light] = BackgroundPattern::tones(theme);
  return QStringLiteral("%1-%2").arg(dark.rgba()).arg(light.rgba());
}

}  // namespace

BackgroundPattern::BackgroundPattern(QWidget* parent) : QWidget(parent) {
  // Presses pass through to whatever lies underneath. The widget is marked opaque because paint
  // fills the whole box with the base colour first.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Scans every gradient colour by relative luminance; on ties the first one found wins. front()
// needs at least one colour. Light themes move the darkest colour 10% toward black and the
// lightest 45% toward the paper colour; dark themes use 35% and 6%.
std::pair<QColor, QColor> BackgroundPattern::tones(const AppTheme& theme) {
  const auto& colours = theme.backgroundGradient.colors;
  ArgbColor darkest = colours.front();
  ArgbColor lightest = colours.front();
  for (ArgbColor c : colours) {
    if (relativeLuminance(c) < relativeLuminance(darkest)) darkest = c;
    if (relativeLuminance(c) > relativeLuminance(lightest)) lightest = c;
  }
  const QColor d0 = toQColor(darkest);
  const QColor l0 = toQColor(lightest);
  const QColor black = QColor::fromRgba(0xFF000000);
  const QColor paper = QColor::fromRgba(0xFFD7DEE6);
  if (theme.isLight()) return {lerp(d0, black, 0.1), lerp(l0, paper, 0.45)};
  return {lerp(d0, black, 0.35), lerp(l0, paper, 0.06)};
}

// Each colour row scales red by (light - dark) and adds 255 * dark, so red 0 lands on the dark
// tone and 255 on the light tone. The alpha row is left as the identity, and recoloured never
// reads it.
std::array<double, 20> BackgroundPattern::ramp(const QColor& dark, const QColor& light) {
  return {light.redF() - dark.redF(),
          0,
          0,
          0,
          255 * dark.redF(),
          light.greenF() - dark.greenF(),
          0,
          0,
          0,
          255 * dark.greenF(),
          light.blueF() - dark.blueF(),
          0,
          0,
          0,
          255 * dark.blueF(),
          0,
          0,
          0,
          1,
          0};
}

QColor BackgroundPattern::dialogColor(const AppTheme& theme) {
  const auto [dark, light] = tones(theme);
  return lerp(dark, light, 0.36);
}

// Returns as soon as the key has an entry, even one whose work is still running. The worker
// captures only the matrix, so no theme reference crosses threads, and it decodes the image
// itself.
void BackgroundPattern::prepare(const AppTheme& theme) {
  const QString key = toneKey(theme);
  if (dialogImages().contains(key)) return;
  const auto [dark, light] = tones(theme);
  dialogImages().insert(key, QtConcurrent::run([m = ramp(dark, light)] {
    return recoloured(QImage(QStringLiteral(":/assets/textures/dialog_backdrop.jpg")), m);
  }));
}

// result() blocks the UI thread until the worker for this key is done; afterwards it returns the
// stored image without recolouring again.
QImage BackgroundPattern::dialogImage(const AppTheme& theme) {
  prepare(theme);
  return dialogImages().value(toneKey(theme)).result();
}

void BackgroundPattern::paint(QPainter& painter, const QRectF& box, const AppTheme& theme) {
  // The flat base colour comes first, so the box is filled even when the texture is missing.
  painter.fillRect(box, dialogColor(theme));
  const QImage image = dialogImage(theme);
  if (image.isNull() || box.isEmpty()) return;
  // Cover the box, anchored at its top centre.
  const double scale = std::max(box.width() / image.width(), box.height() / image.height());
  const QSizeF drawn(image.width() * scale, image.height() * scale);
  const QRectF target(box.center().x() - drawn.width() / 2.0, box.top(), drawn.width(),
                      drawn.height());
  painter.save();
  // IntersectClip keeps any clip the caller already set, such as a dialog's rounded path.
  painter.setClipRect(box, Qt::IntersectClip);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image);
  painter.restore();
}

void BackgroundPattern::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, QRectF(rect()), appThemeOf(this));
}

EdgeOrnaments::EdgeOrnaments(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

double EdgeOrnaments::marginFor(QSizeF size) {
  // Below 600 pixels wide the margin drops from 12 to 6.
  return size.width() >= 600 ? 12.0 : 6.0;
}

// Example: 1000 x 800 gives g = 12, s = 800 and h0 = clamp(96, 80, 120) = 96, and the cap (1000 -
// 24) * 230 / 1304 is about 172, so the height is 96. At 360 x 640, h0 = clamp(54, 48, 60) = 54
// under a cap of about 61. A width under 2g makes the result negative.
double EdgeOrnaments::heightFor(QSizeF size) {
  const double g = marginFor(size);
  const double s = std::min(size.width(), size.height());
  const double h0 =
      size.width() >= 600 ? std::clamp(0.12 * s, 80.0, 120.0) : std::clamp(0.15 * s, 48.0, 60.0);
  // The pieces are 1224 units wide together; keep at least 80 units of line between them.
  return std::min(h0, (size.width() - 2 * g) * kFriezeUnits / 1304.0);
}

double EdgeOrnaments::reachFor(QSizeF size, const QMarginsF& insets) {
  // Adds the caller's bottom inset so content can be kept clear of the frieze.
  return heightFor(size) + marginFor(size) + insets.bottom();
}

void EdgeOrnaments::paint(QPainter& painter, QSizeF size, const AppTheme& theme) {
  const double w = size.width();
  const double h = heightFor(size);
  const double g = marginFor(size);
  const double k = h / kFriezeUnits;
  // Also covers the negative height heightFor gives when the width is less than twice the margin.
  if (h <= 0) return;
  const double bottom = size.height() - g;
  const double top = bottom - h;
  const double left = g;
  const QRectF leftPiece(left, top, kLeftUnits * k, h);
  // The left piece starts at the margin, the right piece ends at the margin, and the centre piece
  // is centred on the width; all three share the same top and bottom.
  const QRectF centrePiece(w / 2.0 - kCentreUnits * k / 2.0, top, kCentreUnits * k, h);
  const QRectF rightPiece(w - g - kRightUnits * k, top, kRightUnits * k, h);
  painter.save();
  // Example: a light theme on a narrow screen draws at 0.82 * 0.85, about 0.70.
  painter.setOpacity((theme.isLight() ? 0.82 : 0.9) * (w >= 600 ? 1.0 : 0.85));
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The line texture is stretched over each gap and drawn before the pieces, so the pieces cover
  // its one-pixel overlaps.
  const QImage& line = texture(QStringLiteral(":/assets/textures/border_line.png"));
  // Each line overlaps its neighbours by one pixel; a line with no room is left out.
  const QRectF lines[] = {
      QRectF(QPointF(leftPiece.right() - 1, top), QPointF(centrePiece.left() + 1, bottom)),
      QRectF(QPointF(centrePiece.right() - 1, top), QPointF(rightPiece.left() + 1, bottom))};
  for (const QRectF& box : lines) {
    if (box.width() > 0 && !line.isNull()) painter.drawImage(box, line);
  }
  const std::pair<QString, QRectF> pieces[] = {
      {QStringLiteral(":/assets/textures/border_left.png"), leftPiece},
      {QStringLiteral(":/assets/textures/border_centre.png"), centrePiece},
      {QStringLiteral(":/assets/textures/border_right.png"), rightPiece}};
  for (const auto& [path, box] : pieces) {
    const QImage& image = texture(path);
    // A missing piece is skipped and the rest still draw.
    if (!image.isNull()) painter.drawImage(box, image);
  }
  painter.restore();
}

void EdgeOrnaments::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, QSizeF(size()), appThemeOf(this));
}

BackgroundGlows::BackgroundGlows(bool showEdgeOrnaments, QWidget* parent)
    : QWidget(parent), _showEdgeOrnaments(showEdgeOrnaments) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void BackgroundGlows::setShowEdgeOrnaments(bool show) {
  // The flag is part of the cache key, so update makes the next paint rebuild the pixmap.
  if (show == _showEdgeOrnaments) return;
  _showEdgeOrnaments = show;
  update();
}

std::array<BackgroundGlows::Orb, 3> BackgroundGlows::orbsFor(QSizeF size, const QColor& accent) {
  // A zero, negative or infinite side falls back to 400 wide or 800 high; an unbounded height also
  // fixes the second glow's top at 190.
  const bool unboundedHeight = !(size.height() > 0) || std::isinf(size.height());
  const double w = size.width() > 0 && !std::isinf(size.width()) ? size.width() : 400.0;
  const double h = unboundedHeight ? 800.0 : size.height();
  const double s = std::min(w, h);
  // Example at 1000 x 800: d1 = clamp(760, 260, 620) = 620, so the first glow sits at x = 553.6, y
  // = -210.8, hanging 28% past the right edge and 34% above the top.
  const double d1 = std::clamp(0.95 * s, 260.0, 620.0);
  const double d2 = std::clamp(0.66 * s, 190.0, 430.0);
  const double d3 = std::clamp(0.82 * s, 230.0, 540.0);
  const double top2 = unboundedHeight ? 190.0 : 0.28 * h;
  return {Orb{QRectF(w + 0.28 * d1 - d1, -0.34 * d1, d1, d1), withAlpha(accent, 0.26)},
          Orb{QRectF(-0.32 * d2, top2, d2, d2), withAlpha(accent, 0.19)},
          Orb{QRectF(w + 0.3 * d3 - d3, h + 0.3 * d3 - d3, d3, d3), withAlpha(accent, 0.17)}};
}

void BackgroundGlows::paintOrb(QPainter& painter, const Orb& orb) {
  // The radius is half the box width, so the colour fades to full transparency exactly at the
  // ellipse edge, with 34% of the colour's alpha at the 55% stop.
  QRadialGradient gradient(orb.box.center(), orb.box.width() / 2.0);
  gradient.setColorAt(0.0, orb.color);
  gradient.setColorAt(0.55, alphaTimes(orb.color, 0.34));
  gradient.setColorAt(1.0, QColor(0, 0, 0, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(gradient);
  painter.drawEllipse(orb.box);
}

void BackgroundGlows::paintEvent(QPaintEvent*) {
  const AppTheme& theme = appThemeOf(this);
  const double ratio = devicePixelRatioF();
  // The theme is identified only by its name in the key.
  const QString key = QStringLiteral("%1x%2@%3-%4-%5")
                          .arg(width())
                          .arg(height())
                          .arg(ratio)
                          .arg(theme.name)
                          .arg(_showEdgeOrnaments);
  if (key != _cacheKey) {
    // The pixmap is sized in device pixels and tagged with the ratio, so the layers paint in
    // logical units at full resolution.
    _cache = QPixmap(size() * ratio);
    _cache.setDevicePixelRatio(ratio);
    // This painter ends at the closing brace, before the pixmap is drawn onto the widget.
    QPainter layer(&_cache);
    layer.setRenderHint(QPainter::Antialiasing);
    const QSizeF area(size());
    // The pattern fills the whole area opaquely, so the uninitialised pixmap needs no clearing;
    // later layers stack on top in call order.
    BackgroundPattern::paint(layer, QRectF(QPointF(), area), theme);
    NotationTunnel::paint(layer, area, QMarginsF(), theme);
    for (const Orb& orb : orbsFor(area, toQColor(theme.accent))) paintOrb(layer, orb);
    if (_showEdgeOrnaments) EdgeOrnaments::paint(layer, area, theme);
    _cacheKey = key;
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, _cache);
}

}  // namespace zorvathan
