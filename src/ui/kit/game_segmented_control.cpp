/*
 * Draws a row of equal segments with a raised thumb under the selected one, and reports taps
 * through a callback. The caller owns the selection: a left-button release reports the tapped
 * value, and only setSelected moves the thumb. The thumb slides through a QVariantAnimation that
 * writes the fractional _thumbPosition, which thumbRect reads. Segments are separated by one-pixel
 * gaps, which segmentRect, thumbRect, segmentAt and the separator painting all assume, and every
 * rectangle is mirrored in right-to-left layouts. Labels wrap, so height depends on width and the
 * size hints go through heightForWidth.
 */
#include "ui/kit/game_segmented_control.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

#include "ui/kit/game_face.h"
#include "ui/kit/widget_shadow.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// The smallest label height, used even when every label is shorter.
constexpr double kMinLabelHeight = 28.0;
// Room kept free at each side of a label inside its segment.
constexpr double kLabelInset = 4.0;
const QColor kSeparator = QColor::fromRgba(0x4D8E8E93);

}  // namespace

GameSegmentedControl::GameSegmentedControl(QList<Segment> segments, QVariant selected,
                                           std::function<void(const QVariant&)> onValueChanged,
                                           QMargins padding, QWidget* parent)
    : QWidget(parent),
      _segments(std::move(segments)),
      _selected(std::move(selected)),
      _onValueChanged(std::move(onValueChanged)),
      _padding(padding),
      _slide(new QVariantAnimation(this)) {
  // A fixed vertical policy with height-for-width makes layouts give the control exactly the
  // height its labels need at the width they allot.
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setCursor(Qt::PointingHandCursor);
  // This is -1 when the initial selection matches no segment, which hides the thumb.
  _thumbPosition = selectedIndex();
  _slide->setDuration(260);
  _slide->setEasingCurve(QEasingCurve::OutCubic);
  // Each animation step moves the thumb and repaints.
  connect(_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _thumbPosition = v.toDouble();
    update();
  });
}

void GameSegmentedControl::setSelected(const QVariant& value) {
  // Values are compared with QVariant equality, so repeating the current value starts no slide.
  if (value == _selected) return;
  const int from = selectedIndex();
  _selected = value;
  const int to = selectedIndex();
  _slide->stop();
  if (_animated && from >= 0 && to >= 0 && isVisible()) {
    // The slide starts from where the thumb is now, so a change during a slide turns it around
    // instead of jumping back to the old segment.
    _slide->setStartValue(_thumbPosition >= 0 ? _thumbPosition : double(from));
    _slide->setEndValue(double(to));
    _slide->start();
  } else {
    // Changes made while hidden, unanimated or unmatched jump straight to the target. An unmatched
    // value gives -1 and removes the thumb.
    _thumbPosition = to;
  }
  update();
}

int GameSegmentedControl::selectedIndex() const {
  for (int i = 0; i < _segments.size(); ++i) {
    if (_segments[i].value == _selected) return i;
  }
  return -1;
}

double GameSegmentedControl::innerWidth() const {
  return width() - _padding.left() - _padding.right();
}

QRectF GameSegmentedControl::segmentRect(int index) const {
  const int n = int(_segments.size());
  if (n == 0) return {};
  // Segments share the inner width less one pixel per gap. An inner width of 302 with 3 segments
  // gives 100 each, at x 0, 101 and 202 past the left padding.
  const double w = (innerWidth() - (n - 1)) / n;
  const double h = height() - _padding.top() - _padding.bottom();
  int visual = index;
  // In right-to-left layouts index 0 is drawn rightmost.
  if (layoutDirection() == Qt::RightToLeft) visual = n - 1 - index;
  return QRectF(_padding.left() + visual * (w + 1), _padding.top(), w, h);
}

QRectF GameSegmentedControl::labelRect(int index) const {
  return segmentRect(index).adjusted(kLabelInset, 0, -kLabelInset, 0);
}

QRectF GameSegmentedControl::thumbRect() const {
  const int n = int(_segments.size());
  if (n == 0 || _thumbPosition < 0 || selectedIndex() < 0) return {};
  const double innerW = innerWidth();
  const double w = (innerW - (n - 1)) / n;
  double position = _thumbPosition;
  if (layoutDirection() == Qt::RightToLeft) position = n - 1 - position;
  // The thumb reaches one pixel into the gap on each side to cover it. At position 1 with 100-wide
  // segments it starts at 100 and is 102 wide. During a slide, fractional positions land between
  // segments.
  const double left = std::clamp(position * (w + 1) - 1, -1.0, innerW);
  return QRectF(_padding.left() + left, _padding.top(), w + 2,
                height() - _padding.top() - _padding.bottom());
}

bool GameSegmentedControl::separatorVisible(int index) const {
  const int selected = selectedIndex();
  // The separator before `index` lies between index-1 and index, so the two touching the thumb are
  // hidden: with selection 1, separators 1 and 2 are hidden. All separators show while nothing is
  // selected.
  return !(selected >= 0 && (index == selected || index == selected + 1));
}

int GameSegmentedControl::segmentAt(QPoint position) const {
  for (int i = 0; i < _segments.size(); ++i) {
    // Each rectangle is widened one pixel to the right, so a click on a gap still hits a segment.
    if (segmentRect(i).adjusted(0, 0, 1, 0).contains(position)) return i;
  }
  return -1;
}

QFont GameSegmentedControl::labelFont(bool selected) const {
  // Only the weight changes with selection; the size is 13 in both cases.
  return UiContext::of(this)->font(13, selected ? QFont::DemiBold : QFont::Medium);
}

double GameSegmentedControl::labelHeight(double segmentWidth) const {
  // Measured in the heavier weight, so that selecting never changes a size.
  const QFontMetricsF metrics(labelFont(true));
  double tallest = kMinLabelHeight;
  for (const Segment& segment : _segments) {
    // The width the label is drawn in: measured in a wider box it could wrap to fewer lines.
    const double textWidth = std::max(1.0, segmentWidth - 2 * kLabelInset);
    // The very tall box keeps the measured height from being cut short.
    const QRectF box = metrics.boundingRect(QRectF(0, 0, textWidth, 1e6),
                                            Qt::AlignCenter | Qt::TextWordWrap, segment.label);
    tallest = std::max(tallest, std::ceil(box.height()));
  }
  return tallest;
}

QSize GameSegmentedControl::sizeHint() const {
  const QFontMetricsF metrics(labelFont(true));
  double widest = 0;
  for (const Segment& segment : _segments) {
    // Each label gets 16 of extra room, and every segment takes the widest label's width so all
    // stay equal.
    widest = std::max(widest, metrics.horizontalAdvance(segment.label) + 16);
  }
  const int n = int(_segments.size());
  // For example, widest 60 with 3 segments gives 180, plus 2 gap pixels, plus the padding.
  const int w = int(std::ceil(widest * n + (n - 1))) + _padding.left() + _padding.right();
  return QSize(w, heightForWidth(w));
}

QSize GameSegmentedControl::minimumSizeHint() const {
  // A width of 0 makes heightForWidth measure the labels unwrapped.
  return QSize(0, heightForWidth(0));
}

int GameSegmentedControl::heightForWidth(int width) const {
  // The count is at least 1 so an empty control does not divide by zero.
  const int n = std::max(1, int(_segments.size()));
  const double segmentWidth = (width - _padding.left() - _padding.right() - (n - 1)) / double(n);
  // Non-positive widths measure with a huge segment width, so each label sits on one line.
  return int(std::ceil(labelHeight(width > 0 ? segmentWidth : 1e6))) + _padding.top() +
         _padding.bottom();
}

void GameSegmentedControl::paintEvent(QPaintEvent*) {
  const UiContext* context = UiContext::of(this);
  const GamePalette& palette = context->palette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);

  const QRectF thumb = thumbRect();
  // No thumb is drawn while nothing is selected or there are no segments.
  if (!thumb.isEmpty()) {
    GameFaceStyle style;
    style.faceColor = toQColor(palette.tab);
    style.outlineColor = shiftLightness(toQColor(palette.face), -0.12);
    style.radius = 7;
    style.depth = 2;
    style.borderWidth = 1.2;
    style.highlight = true;
    // The thumb's shadow is painted before the face, so the face lies on top of it.
    paintBoxShadows(painter, thumb, style.radius,
                    {BoxShadow{QColor::fromRgba(0x2E000000), QPointF(0, 1.5), 3, 0}});
    paintGameFace(painter, thumb, style);
  }

  const int n = int(_segments.size());
  const int selected = selectedIndex();
  for (int i = 1; i < n; ++i) {
    if (!separatorVisible(i)) continue;
    // This is the gap to the right of the segment on the left. In right-to-left layouts segment i
    // is the one on the left, so its rectangle is used.
    const QRectF before = segmentRect(layoutDirection() == Qt::RightToLeft ? i : i - 1);
    // A one-pixel bar fills the gap, inset 5 from the top and bottom.
    const QRectF bar(before.right(), before.top() + 5, 1, before.height() - 10);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kSeparator);
    painter.drawRoundedRect(bar, 0.5, 0.5);
  }

  // labelOn picks each label colour for the fill behind it: the tab under the selected label, the
  // well under the others.
  const QColor selectedColour = toQColor(GamePalette::labelOn(palette.tab, ArgbColor{0xFFFFFFFF}));
  const QColor idleColour = toQColor(GamePalette::labelOn(palette.well, ArgbColor{0xFFFFFFFF}));
  for (int i = 0; i < n; ++i) {
    const bool isSelected = i == selected;
    painter.setFont(labelFont(isSelected));
    painter.setPen(isSelected ? selectedColour : idleColour);
    // Labels are painted last so they lie above the thumb and separators.
    painter.drawText(labelRect(i), Qt::AlignCenter | Qt::TextWordWrap, _segments[i].label);
  }
}

void GameSegmentedControl::mousePressEvent(QMouseEvent* event) {
  // Accepting presses and moves keeps them from reaching parent widgets.
  event->accept();
}

void GameSegmentedControl::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
}

void GameSegmentedControl::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
}

void GameSegmentedControl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int index = segmentAt(event->position().toPoint());
  // This only reports the value; the thumb moves once the caller calls setSelected. A release
  // outside every segment, or with no callback set, does nothing.
  if (index >= 0 && _onValueChanged) _onValueChanged(_segments[index].value);
}

}  // namespace zorvathan
