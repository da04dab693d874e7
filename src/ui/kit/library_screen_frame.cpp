/*
 * A frame that keeps a backdrop behind everything and places a content widget holding the column
 * by hand on every resize. A left press followed by a left release on the frame itself, which no
 * child took, runs the background-tap callback. The file also holds helpers: a see-through scroll
 * area, a layout clearer, and a timer-driven spinner.
 */
#include "ui/kit/library_screen_frame.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/kit/backgrounds.h"
#include "ui/kit/style_helpers.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

QScrollArea* makeClearScrollArea(QWidget* page, QWidget* parent) {
  auto* area = new QScrollArea(parent);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->viewport()->setAutoFillBackground(false);
  area->setWidget(page);
  // setWidget turns filling on; the backdrop must show through.
  page->setAutoFillBackground(false);
  return area;
}

LibraryScreenFrame::LibraryScreenFrame(int bottomInset, QWidget* parent)
    : QWidget(parent),
      _backdrop(new BackgroundGlows(false, this)),
      _content(new QWidget(this)),
      _column(new QVBoxLayout(_content)),
      _bottomInset(bottomInset) {
  _column->setContentsMargins(0, 0, 0, 0);
  _column->setSpacing(0);
  // Lowered so the content widget, made after it, stays on top.
  _backdrop->lower();
}

void LibraryScreenFrame::resizeEvent(QResizeEvent* event) {
  _backdrop->setGeometry(rect());
  // At most 1400 wide, centred between the side insets.
  const int side = useWideLayout(this) ? 24 : 16;
  // For example, 1000 wide on the narrow layout gives 1000 - 32 = 968. 2000 wide on the wide
  // layout gives min(1952, 1400) = 1400, placed at x = 300. Negative sizes clamp to 0.
  const int width = std::max(0, std::min(this->width() - 2 * side, kMaxContentWidth));
  _content->setGeometry((this->width() - width) / 2, 12, width,
                        std::max(0, height() - 12 - _bottomInset));
  QWidget::resizeEvent(event);
}

void clearLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // Hidden at once so the widget vanishes before its deferred deletion.
      widget->hide();
      widget->deleteLater();
    } else if (QLayout* nested = item->layout()) {
      clearLayout(nested);
    }
    delete item;
  }
}

void LibraryScreenFrame::mousePressEvent(QMouseEvent* event) {
  // Only a left press arms the tap; any release disarms it.
  _armed = event->button() == Qt::LeftButton;
}

void LibraryScreenFrame::mouseReleaseEvent(QMouseEvent* event) {
  const bool tapped = _armed && event->button() == Qt::LeftButton;
  _armed = false;
  if (tapped && _onBackgroundTap) _onBackgroundTap();
}

LibrarySpinner::LibrarySpinner(double radius, QWidget* parent) : QWidget(parent), _radius(radius) {
  // Room for the diameter plus margin for the 2.5-wide pen; for example, radius 10 gives 26.
  const int side = int(std::ceil(2 * radius + 6));
  setFixedSize(side, side);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* timer = new QTimer(this);
  timer->setInterval(16);
  connect(timer, &QTimer::timeout, this, [this] {
    // Six degrees every 16 ms, about one turn per 0.96 s.
    _angle = (_angle + 6) % 360;
    update();
  });
  timer->start();
}

void LibrarySpinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(iconColor(appThemeOf(this)), 2.5, Qt::SolidLine, Qt::RoundCap));
  const QPointF centre = QRectF(rect()).center();
  const QRectF arc(centre.x() - _radius, centre.y() - _radius, 2 * _radius, 2 * _radius);
  // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negative start turns
  // the 270-degree arc clockwise.
  painter.drawArc(arc, -_angle * 16, 270 * 16);
}

}  // namespace zorvathan
