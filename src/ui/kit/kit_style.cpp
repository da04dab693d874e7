/*
 * A proxy style that swaps the platform's scroll bars for slim bars with no arrows and passes
 * every other metric, rectangle and complex control on to the base style. pixelMetric sets the
 * bar's thickness and the thumb's shortest length. subControlRect places the groove, the thumb and
 * the two page areas along the bar. drawComplexControl paints only the thumb, in the same
 * rectangle, so what is drawn and what is hit-tested always agree. install is meant to run once a
 * QApplication exists.
 */
#include "ui/kit/kit_style.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionSlider>
#include <algorithm>

#include "ui/kit/style_helpers.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// The thumb keeps this much clear of the bar's long edges.
constexpr int kThumbInset = 2;

}  // namespace

KitStyle::KitStyle() : QProxyStyle() {}

void KitStyle::install() {
  // A KitStyle that is already installed is kept, so a second call changes nothing.
  if (qobject_cast<KitStyle*>(QApplication::style())) return;
  QApplication::setStyle(new KitStyle);  // the application owns its style
}

int KitStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                          const QWidget* widget) const {
  switch (metric) {
    case PM_ScrollBarExtent: return kScrollBarExtent;
    case PM_ScrollBarSliderMin: return kThumbMinimum;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
  }
}

QRect KitStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                               SubControl subControl, const QWidget* widget) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (control != CC_ScrollBar || !bar) {
    return QProxyStyle::subControlRect(control, option, subControl, widget);
  }
  const QRect area = bar->rect;
  const bool horizontal = bar->orientation == Qt::Horizontal;
  const int length = horizontal ? area.width() : area.height();
  const qint64 range = qint64(bar->maximum) - bar->minimum;
  // With an empty or inverted range the thumb fills the whole bar.
  int thumb = length;
  if (range > 0) {
    // The thumb's share of the bar matches the page's share of range plus page. For example,
    // length 200, range 0..100 and pageStep 20 give 200*20/120 = 33. The result is clamped to at
    // least kThumbMinimum, but never beyond a bar shorter than that.
    const qint64 share = qint64(length) * bar->pageStep / (range + std::max(bar->pageStep, 1));
    thumb = int(std::clamp<qint64>(share, std::min(kThumbMinimum, length), length));
  }
  // Maps the slider position onto 0..length-thumb, reversed when upsideDown. For example, position
  // 50 of 0..100 with length 200 and thumb 33 starts at 83.
  const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                            length - thumb, bar->upsideDown);
  // Spans along the bar, turned into rectangles across its whole width.
  const auto span = [&](int from, int size) {
    return horizontal ? QRect(area.x() + from, area.y(), size, area.height())
                      : QRect(area.x(), area.y() + from, area.width(), size);
  };
  switch (subControl) {
    case SC_ScrollBarGroove: return area;
    case SC_ScrollBarSlider: return span(start, thumb);
    case SC_ScrollBarSubPage: return span(0, start);
    case SC_ScrollBarAddPage: return span(start + thumb, length - start - thumb);
    // Arrows and any other sub-control get an empty rectangle, so they take no room and no clicks.
    default: return {};  // no arrows
  }
}

void KitStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                  QPainter* painter, const QWidget* widget) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (control != CC_ScrollBar || !bar) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  // A bar with nothing to scroll draws nothing at all, not even a groove.
  if (bar->maximum <= bar->minimum) return;
  const bool onThumb = bar->activeSubControls & SC_ScrollBarSlider;
  // Opacity rises only while the pointer is on the thumb: 0.55 when pressed, 0.42 when hovered,
  // and 0.28 otherwise.
  double alpha = 0.28;
  if (onThumb && (bar->state & State_Sunken)) {
    alpha = 0.55;
  } else if (onThumb && (bar->state & State_MouseOver)) {
    alpha = 0.42;
  }
  const QColor colour = withAlpha(iconColor(appThemeOf(widget)), alpha);
  QRectF thumb = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
  // The thumb is inset by kThumbInset across the bar and by 1 along it.
  thumb = bar->orientation == Qt::Horizontal ? thumb.adjusted(1, kThumbInset, -1, -kThumbInset)
                                             : thumb.adjusted(kThumbInset, 1, -kThumbInset, -1);
  // A radius of half the short side turns the thumb into a pill.
  const double radius = std::min(thumb.width(), thumb.height()) / 2.0;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(colour);
  painter->drawRoundedRect(thumb, radius, radius);
  painter->restore();
}

}  // namespace zorvathan
