#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include "board/qcolor_conversion.h"
#include "core/settings/app_themes.h"
#include "core/settings/argb_color.h"

class QPainter;
class QWidget;

namespace zorvathan {

// The colour with its HSL lightness moved by `delta` (clamped to 0..1); hue, saturation and
// alpha stay.
QColor shiftLightness(const QColor& color, double delta);
// The colour with its alpha fraction replaced, or multiplied.
QColor withAlpha(const QColor& color, double alpha);
QColor alphaTimes(const QColor& color, double factor);
// Channel-wise blend, alpha included; t = 0 gives a.
QColor lerp(const QColor& a, const QColor& b, double t);

// Viewport classes of a window size in logical pixels; independent of each other.
bool isPhoneViewport(QSizeF size);
bool isCompactViewport(QSizeF size);
// ... of the window that shows the widget.
bool isPhoneViewport(const QWidget* widget);
bool isCompactViewport(const QWidget* widget);

// The desktop always uses the wide arrangement.
inline bool useWideLayout(const QWidget*) {
  return true;
}
// Panel borders: 0.8 on screens of device pixel ratio 2 or more, else 1.
double adaptivePanelBorderWidth(const QWidget* widget);
// Widest a dialog panel may be: 465 in the wide layout, else the window less 32.
double dialogMaxWidthFor(const QWidget* widget);

// Colour roles of the theme, by what screens use them for.
inline QColor surfaceTone(const AppTheme& t) {
  return toQColor(t.panelFill);
}
inline QColor selectionTone(const AppTheme& t) {
  return toQColor(t.panelSoft);
}
inline QColor captionColor(const AppTheme& t) {
  return toQColor(t.border);
}
inline QColor primaryTextColor(const AppTheme& t) {
  return toQColor(t.textPrimary);
}
inline QColor secondaryTextColor(const AppTheme& t) {
  return toQColor(t.textSecondary);
}
inline QColor iconColor(const AppTheme& t) {
  return toQColor(t.textStrong);
}
inline QColor deepShadowColor(const AppTheme& t) {
  return toQColor(t.tone6);
}
inline QColor overlayTone(const AppTheme& t) {
  return toQColor(t.tone2);
}

// A drop shadow of a box: the box's shape moved by `offset`, grown by `spread` and blurred by
// `blur` (the blur radius; the Gaussian's sigma is blur x 0.57735 + 0.5).
struct BoxShadow {
  QColor color;
  QPointF offset;
  double blur = 0.0;
  double spread = 0.0;

  friend bool operator==(const BoxShadow&, const BoxShadow&) = default;
};

// How far a shadow reaches beyond the box on each side.
double shadowExtent(const BoxShadow& shadow);
// Paints every shadow of a rounded box, first one at the back. Blurred shadows are cached.
void paintBoxShadows(QPainter& painter, const QRectF& box, double radius,
                     const QList<BoxShadow>& shadows);

// The decoration of every menu panel and card: the palette's panel fill, a border of the panel
// border width in the palette's outline on dark themes (none on light ones), radius 12.
void paintPanelDecoration(QPainter& painter, const QRectF& box, const AppTheme& theme,
                          double borderWidth);
// Its two shadows.
QList<BoxShadow> panelShadows();
inline constexpr double kPanelRadius = 12.0;

// A shadow of a text run.
struct TextShadow {
  QColor color;
  QPointF offset;
  double blur = 0.0;

  friend bool operator==(const TextShadow&, const TextShadow&) = default;
};
// Nine dark shadows that draw an outline around a label.
QList<TextShadow> outlinedLabelShadows();

}  // namespace zorvathan
