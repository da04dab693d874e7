/*
 * Measures and paints a single unwrapped line built from differently styled text runs, optionally
 * on a rounded box. It also provides a fixed-size label that reports taps. Other widgets can use
 * the free functions to paint such lines directly. The label stores runs, box and opacity, takes
 * its size hint from the runs and box, and fires its callback only when a left press and its
 * release both land inside it.
 */
#include "ui/kit/styled_runs_label.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace zorvathan {

QString styledRunsText(const QList<TextRun>& runs) {
  QString joined;
  for (const TextRun& run : runs) joined += run.text;
  return joined;
}

QSize styledRunsSize(const QList<TextRun>& runs, const std::optional<RunsBox>& box) {
  double width = 0.0;
  double height = 0.0;
  for (const TextRun& run : runs) {
    const QFontMetricsF metrics(run.font);
    width += metrics.horizontalAdvance(run.text);
    // Widths add up across runs while the height is the tallest run's, and the box adds its inset
    // on both sides only; runs 40 and 12.5 wide with inset 6 give a width of 65.
    height = std::max(height, metrics.height());
  }
  if (box) width += 2 * box->horizontalInset;
  return {int(std::ceil(width)), int(std::ceil(height))};
}

void paintStyledRuns(QPainter& painter, const QRectF& rect, const QList<TextRun>& runs,
                     const std::optional<RunsBox>& box, double opacity) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setLayoutDirection(Qt::LeftToRight);
  painter.setOpacity(painter.opacity() * opacity);
  if (box) {
    painter.setPen(QPen(box->border, 1.0));
    painter.setBrush(box->fill);
    // The half-pixel inset keeps the 1-pixel border inside the rect.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), box->radius, box->radius);
  }
  double ascent = 0.0;
  double lineHeight = 0.0;
  double runsWidth = 0.0;
  for (const TextRun& run : runs) {
    const QFontMetricsF metrics(run.font);
    // The baseline uses the tallest ascent and line height, so a 30-high rect with line height 20
    // and ascent 16 puts the baseline 21 below the top.
    ascent = std::max(ascent, metrics.ascent());
    lineHeight = std::max(lineHeight, metrics.height());
    runsWidth += metrics.horizontalAdvance(run.text);
  }
  // Centred in the rectangle, which may be wider than its text (a tap target).
  const double baseline = rect.top() + (rect.height() - lineHeight) / 2.0 + ascent;
  double x = rect.left() + (rect.width() - runsWidth) / 2.0;
  for (const TextRun& run : runs) {
    painter.setFont(run.font);
    painter.setPen(run.color);
    painter.drawText(QPointF(x, baseline), run.text);
    x += QFontMetricsF(run.font).horizontalAdvance(run.text);
  }
  painter.restore();
}

StyledRunsLabel::StyledRunsLabel(QWidget* parent) : QWidget(parent) {
  setLayoutDirection(Qt::LeftToRight);
  // A fixed policy keeps layouts at the size hint, so the line is never squeezed.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StyledRunsLabel::setRuns(const QList<TextRun>& runs) {
  if (runs == _runs) return;
  _runs = runs;
  // The runs set the width, so layouts must ask for the size hint again.
  updateGeometry();
  update();
}

QString StyledRunsLabel::text() const {
  return styledRunsText(_runs);
}

void StyledRunsLabel::setBox(std::optional<RunsBox> box) {
  if (box == _box) return;
  _box = std::move(box);
  updateGeometry();
  update();
}

void StyledRunsLabel::setOpacity(double opacity) {
  if (opacity == _opacity) return;
  _opacity = opacity;
  update();
}

void StyledRunsLabel::setOnTap(std::function<void()> onTap) {
  _onTap = std::move(onTap);
  // The cursor shows whether the label is tappable, and clearing the callback restores the arrow.
  setCursor(_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QSize StyledRunsLabel::sizeHint() const {
  return styledRunsSize(_runs, _box);
}

void StyledRunsLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintStyledRuns(painter, rect(), _runs, _box, _opacity);
}

void StyledRunsLabel::mousePressEvent(QMouseEvent* event) {
  if (!_onTap || event->button() != Qt::LeftButton) {
    // QWidget's handler ignores the event, so it goes on to the parent.
    QWidget::mousePressEvent(event);
    return;
  }
  _pressed = true;
  event->accept();
}

void StyledRunsLabel::mouseReleaseEvent(QMouseEvent* event) {
  // A release counts only after a press accepted here, and only when it lands inside the label.
  const bool tapped = _pressed && rect().contains(event->position().toPoint());
  _pressed = false;
  if (!tapped || !_onTap) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  event->accept();
  // The tap may rebuild the list that owns this label; keep the callback alive for the call.
  const std::function<void()> onTap = _onTap;
  onTap();
}

}  // namespace zorvathan
