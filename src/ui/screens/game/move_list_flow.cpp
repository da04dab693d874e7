/*
 * Lays out and paints the move list's elements as wrapping rows inside one widget, and turns a
 * left press and release on the same seekable element into a seek call. setEntries measures each
 * element once into _sizes, layoutForWidth turns those sizes into _rects and the widget's own
 * height, and painting and hit tests both read _rects by index, so _entries, _sizes and _rects
 * have to stay the same length and in the same order. A press keeps the element's index in
 * _pressed, and the release seeks only while the pointer is still over that element.
 */
#include "ui/screens/game/move_list_flow.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace zorvathan {

namespace {

constexpr int kTopInset = 10;
constexpr int kEntrySpacing = 10;
constexpr int kLineSpacing = 6;

}  // namespace

MoveListFlow::MoveListFlow(QWidget* parent) : QWidget(parent) {
  setLayoutDirection(Qt::LeftToRight);
  setMouseTracking(true);
}

void MoveListFlow::setEntries(QList<MoveListEntry> entries) {
  _entries = std::move(entries);
  _sizes.clear();
  _sizes.reserve(_entries.size());
  for (const MoveListEntry& entry : std::as_const(_entries)) {
    _sizes.push_back(styledRunsSize(entry.runs, entry.box));
  }
  // A press on an element that changed is no longer a tap on it.
  _pressed = -1;
  layoutForWidth(width());
  update();
}

void MoveListFlow::layoutForWidth(int width) {
  const int right = width - kSideInset;
  int x = kSideInset;
  int y = kTopInset;
  int lineHeight = 0;
  _rects.clear();
  _rects.reserve(_sizes.size());
  for (const QSize& size : _sizes) {
    // Wraps only when the row already holds an element, so an element wider than the row still
    // gets a row of its own: at width 200 (right edge 188) a 250-wide element sits alone at x 12.
    if (x > kSideInset && x + size.width() > right) {
      x = kSideInset;
      y += lineHeight + kLineSpacing;
      lineHeight = 0;
    }
    _rects.emplace_back(x, y, size.width(), size.height());
    x += size.width() + kEntrySpacing;
    lineHeight = std::max(lineHeight, size.height());
  }
  // The bottom margin repeats the top inset, so with no entries the height is 10 + 0 + 10 = 20.
  resize(width, y + lineHeight + kTopInset);
  update();
}

QRect MoveListFlow::entryRect(int index) const {
  if (index < 0 || index >= static_cast<int>(_rects.size())) return {};
  return _rects[index];
}

int MoveListFlow::indexOf(const QString& key) const {
  for (int i = 0; i < _entries.size(); ++i) {
    if (_entries[i].key == key) return i;
  }
  return -1;
}

void MoveListFlow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect dirty = event->rect();
  for (std::size_t i = 0; i < _rects.size(); ++i) {
    // Only elements that meet the dirty area are painted.
    if (!_rects[i].intersects(dirty)) continue;
    const MoveListEntry& entry = _entries[static_cast<qsizetype>(i)];
    paintStyledRuns(painter, _rects[i], entry.runs, entry.box, entry.opacity);
  }
}

int MoveListFlow::_tappableAt(QPoint point) const {
  for (std::size_t i = 0; i < _rects.size(); ++i) {
    // An element without seekTo is never hit, so a press on it falls through to the parent.
    if (_rects[i].contains(point) && _entries[static_cast<qsizetype>(i)].seekTo) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void MoveListFlow::mousePressEvent(QMouseEvent* event) {
  const int index =
      event->button() == Qt::LeftButton ? _tappableAt(event->position().toPoint()) : -1;
  if (index < 0) {
    QWidget::mousePressEvent(event);
    return;
  }
  _pressed = index;
  event->accept();
}

void MoveListFlow::mouseMoveEvent(QMouseEvent* event) {
  const bool overTappable = _tappableAt(event->position().toPoint()) >= 0;
  setCursor(overTappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
  QWidget::mouseMoveEvent(event);
}

void MoveListFlow::leaveEvent(QEvent* event) {
  unsetCursor();
  QWidget::leaveEvent(event);
}

void MoveListFlow::mouseReleaseEvent(QMouseEvent* event) {
  const int pressed = _pressed;
  _pressed = -1;
  // A release is a tap only over the element the press hit; a drag onto another element or off all
  // of them is passed on.
  if (pressed < 0 || _tappableAt(event->position().toPoint()) != pressed) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  event->accept();
  // The seek rebuilds the elements; keep what it needs.
  const int position = *_entries[pressed].seekTo;
  if (_onSeek) {
    // The callback is copied before the call so that it stays alive even if the call sets a new
    // one on this widget.
    const std::function<void(int)> onSeek = _onSeek;
    onSeek(position);
  }
}

}  // namespace zorvathan
