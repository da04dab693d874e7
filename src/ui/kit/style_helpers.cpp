/*
 * Collects the colour arithmetic, window-size classes and shadow painting shared by the UI kit.
 * The colour helpers round-trip through the ARGB and HSL types of the settings code. A blurred box
 * shadow is drawn as a white rounded mask, its alpha is blurred with a separable Gaussian, and the
 * mask is tinted with SourceIn. The result is cached in QPixmapCache under a key built from every
 * input, and paintBoxShadows places each image so that the sharp shape lands at the shadow's
 * offset and spread.
 */
#include "ui/kit/style_helpers.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/settings/game_palette.h"

namespace zorvathan {

QColor shiftLightness(const QColor& color, double delta) {
  const HslColor hsl = HslColor::fromColor(toArgb(color));
  const ArgbColor shifted =
      hsl.withLightness(std::clamp(hsl.lightness + delta, 0.0, 1.0)).toColor();
  // The HSL round trip rebuilds the colour, so the source alpha is put back afterwards; a
  // lightness of 0.9 moved by 0.2 clamps to 1.
  return toQColor(shifted.withAlpha(color.alpha()));
}

QColor withAlpha(const QColor& color, double alpha) {
  QColor result = color;
  result.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
  return result;
}

QColor alphaTimes(const QColor& color, double factor) {
  // Multiplies the current alpha, so 0.5 times 0.5 gives 0.25, and withAlpha clamps the result to
  // 0..1.
  return withAlpha(color, color.alphaF() * factor);
}

QColor lerp(const QColor& a, const QColor& b, double t) {
  return toQColor(lerpColor(toArgb(a), toArgb(b), t));
}

bool isPhoneViewport(QSizeF size) {
  // Uses the shorter side, so a 1024 x 599 window counts as a phone in either orientation.
  return std::min(size.width(), size.height()) < 600.0;
}

bool isCompactViewport(QSizeF size) {
  // Either side alone is enough: a 1920 x 640 window is compact.
  return size.width() <= 360.0 || size.height() <= 640.0;
}

bool isPhoneViewport(const QWidget* widget) {
  // A null widget is neither class; what counts is the size of the widget's top-level window.
  return widget && isPhoneViewport(QSizeF(widget->window()->size()));
}

bool isCompactViewport(const QWidget* widget) {
  return widget && isCompactViewport(QSizeF(widget->window()->size()));
}

double adaptivePanelBorderWidth(const QWidget* widget) {
  const double ratio = widget ? widget->devicePixelRatioF() : 1.0;
  return ratio >= 2.0 ? 0.8 : 1.0;
}

double dialogMaxWidthFor(const QWidget* widget) {
  if (useWideLayout(widget)) return 465.0;
  // Since useWideLayout returns true, this gives 465 for every widget.
  return widget ? widget->window()->width() - 32.0 : 465.0;
}

namespace {

double sigmaFor(double blur) {
  // A blur of 0 or less gives sigma 0, which the callers treat as no blur; a blur of 7 gives about
  // 4.54.
  return blur > 0 ? blur * 0.57735 + 0.5 : 0.0;
}

// Blurs the alpha of a premultiplied image of one colour in place, horizontally then
// vertically, with a sampled Gaussian.
void gaussianBlur(QImage& image, double sigma) {
  // The kernel spans three sigmas on each side, so sigma 4.54 gives radius 14 and 29 taps,
  // normalised to sum to 1.
  const int radius = int(std::ceil(sigma * 3.0));
  if (radius <= 0) return;
  std::vector<double> kernel(2 * radius + 1);
  double sum = 0.0;
  for (int i = -radius; i <= radius; ++i) {
    kernel[i + radius] = std::exp(-(i * i) / (2.0 * sigma * sigma));
    sum += kernel[i + radius];
  }
  for (double& k : kernel) k /= sum;
  const int w = image.width();
  const int h = image.height();
  std::vector<double> alpha(std::size_t(w) * h);
  std::vector<double> pass(std::size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) alpha[std::size_t(y) * w + x] = qAlpha(line[x]);
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double acc = 0.0;
      for (int i = -radius; i <= radius; ++i) {
        const int sx = x + i;
        // Samples past the image edge are skipped rather than clamped, so coverage fades near the
        // border; blurredShadow pads the mask by about the kernel radius to keep the shape clear
        // of it.
        if (sx >= 0 && sx < w) acc += alpha[std::size_t(y) * w + sx] * kernel[i + radius];
      }
      pass[std::size_t(y) * w + x] = acc;
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double acc = 0.0;
      for (int i = -radius; i <= radius; ++i) {
        const int sy = y + i;
        if (sy >= 0 && sy < h) acc += pass[std::size_t(sy) * w + x] * kernel[i + radius];
      }
      alpha[std::size_t(y) * w + x] = acc;
    }
  }
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int a = std::clamp(int(std::lround(alpha[std::size_t(y) * w + x])), 0, 255);
      line[x] = qRgba(a, a, a, a);  // white coverage, tinted afterwards
    }
  }
}

QPixmap blurredShadow(QSizeF size, double radius, double sigma, double ratio, QColor colour) {
  const int pad = int(std::ceil(sigma * 3.0));
  // The key holds every input that changes the pixels, so two shadows share an image only when
  // they are identical.
  const QString key = QStringLiteral("zorvathan-shadow-%1-%2-%3-%4-%5-%6")
                          .arg(size.width())
                          .arg(size.height())
                          .arg(radius)
                          .arg(sigma)
                          .arg(ratio)
                          .arg(colour.rgba());
  QPixmap cached;
  if (QPixmapCache::find(key, &cached)) return cached;
  // The pixel size is the logical size plus padding, times the device ratio: 100 x 40 with pad 14
  // at ratio 2 gives 256 x 136.
  const QSize pixels(int(std::ceil((size.width() + 2 * pad) * ratio)),
                     int(std::ceil((size.height() + 2 * pad) * ratio)));
  QImage mask(pixels, QImage::Format_ARGB32_Premultiplied);
  mask.fill(Qt::transparent);
  {
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(ratio, ratio);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(pad, pad, size.width(), size.height()), radius, radius);
  }
  // The blur runs in device pixels, hence sigma is scaled by the ratio.
  gaussianBlur(mask, sigma * ratio);
  {
    QPainter p(&mask);
    // SourceIn keeps the blurred alpha and replaces the white with the shadow colour.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(mask.rect(), colour);
  }
  cached = QPixmap::fromImage(mask);
  // Setting the ratio makes the pixmap draw at its logical size.
  cached.setDevicePixelRatio(ratio);
  QPixmapCache::insert(key, cached);
  return cached;
}

}  // namespace

double shadowExtent(const BoxShadow& shadow) {
  // Adds the spread, the blur kernel radius and the larger offset component; the second panel
  // shadow reaches 0 + 14 + 5 = 19.
  return shadow.spread + std::ceil(sigmaFor(shadow.blur) * 3.0) +
         std::max(std::abs(shadow.offset.x()), std::abs(shadow.offset.y()));
}

void paintBoxShadows(QPainter& painter, const QRectF& box, double radius,
                     const QList<BoxShadow>& shadows) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  for (const BoxShadow& shadow : shadows) {
    if (shadow.color.alpha() == 0) continue;
    const QRectF shape =
        box.translated(shadow.offset)
            .adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread);
    // A negative spread shrinks the corners too, but never below a square corner.
    const double r = std::max(0.0, radius + shadow.spread);
    const double sigma = sigmaFor(shadow.blur);
    if (sigma <= 0.0) {
      painter.setBrush(shadow.color);
      painter.drawRoundedRect(shape, r, r);
      continue;
    }
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap image = blurredShadow(shape.size(), r, sigma, ratio, shadow.color);
    const int pad = int(std::ceil(sigma * 3.0));
    // The image includes its padding, so it is drawn pad up and to the left of the shape.
    painter.drawPixmap(QPointF(shape.left() - pad, shape.top() - pad), image);
  }
  painter.restore();
}

void paintPanelDecoration(QPainter& painter, const QRectF& box, const AppTheme& theme,
                          double borderWidth) {
  const GamePalette& palette = GamePalette::of(theme);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(toQColor(palette.panel));
  painter.drawRoundedRect(box, kPanelRadius, kPanelRadius);
  if (!theme.isLight()) {
    QPen pen(toQColor(palette.outline), borderWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The stroke is inset by half its width to stay inside the box, and the radius is reduced to
    // match.
    const double half = borderWidth / 2.0;
    painter.drawRoundedRect(box.adjusted(half, half, -half, -half), kPanelRadius - half,
                            kPanelRadius - half);
  }
  painter.restore();
}

QList<BoxShadow> panelShadows() {
  return {BoxShadow{QColor::fromRgba(0x4D000000), QPointF(0, 4), 0, 0},
          BoxShadow{QColor::fromRgba(0x29000000), QPointF(0, 5), 7, 0}};
}

QList<TextShadow> outlinedLabelShadows() {
  const QColor colour = QColor::fromRgba(0xFF341410);
  const QPointF directions[] = {{1, 0},       {-1, 0},       {0, 1},        {0, -1},
                                {0.71, 0.71}, {-0.71, 0.71}, {0.71, -0.71}, {-0.71, -0.71}};
  QList<TextShadow> shadows;
  // The diagonals use 0.71 per axis, so all eight offsets sit about 1.2 from the text; the ninth
  // shadow is lower and softer.
  for (const QPointF& d : directions) shadows.append(TextShadow{colour, d * 1.2, 0.4});
  shadows.append(TextShadow{colour, QPointF(0, 2.28), 0.6});
  return shadows;
}

}  // namespace zorvathan
