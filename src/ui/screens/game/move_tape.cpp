/*
 * Builds and paints one horizontal strip of ply tiles that the user can drag or wheel sideways and
 * that recentres on the current ply. setData and theme changes run _rebuild, which makes each
 * tile's runs and size; _layoutTiles then places them left to right with half the widget's width
 * of padding at each end, clamps the scroll and, while _follow holds, queues one _centreCurrent
 * for after the frame. A drag or a wheel turns _follow off, and only a setData that changes the
 * current position or the ply count turns it back on. A press and release without a drag is a tap,
 * which asks for the position after the tapped ply.
 */
#include "ui/screens/game/move_tape.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "ui/kit/review_mark_style.h"
#include "ui/kit/style_helpers.h"
#include "ui/shell/after_frame.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

constexpr int kGapBeforeOddPly = 6;
constexpr int kGapBeforeEvenPly = 12;
constexpr int kGapBeforeResult = 12;
constexpr double kTapeFontSize = 13.0;
constexpr double kLaterPlyAlpha = 0.45;

}  // namespace

MoveTape::MoveTape(QWidget* parent) : QWidget(parent) {
  setLayoutDirection(Qt::LeftToRight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  _rebuild();
}

void MoveTape::setData(MoveTapeData data) {
  if (data == _data) return;
  // A change of only the marks or the result leaves a hand scroll where it is.
  if (data.current != _data.current || data.plies.size() != _data.plies.size()) _follow = true;
  _data = std::move(data);
  _rebuild();
}

int MoveTape::maximumScroll() const {
  return std::max(0, _contentWidth - width());
}

bool MoveTape::event(QEvent* event) {
  if (event->type() == UiContext::changeEventType()) _rebuild();
  return QWidget::event(event);
}

void MoveTape::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _layoutTiles();
}

void MoveTape::_rebuild() {
  const UiContext* context = UiContext::of(this);
  const QColor base = iconColor(context->theme());
  const QFont regular = context->font(kTapeFontSize, QFont::Normal);
  const QFont bold = context->font(kTapeFontSize, QFont::Bold);
  const int count = static_cast<int>(_data.plies.size());
  // current counts played plies, so the current ply's index is one less; at the start position
  // (current 0) no tile is current.
  const int currentPly = _data.current - 1;

  _tiles.assign(count, {});
  _currentTile = -1;
  for (int i = 0; i < count; ++i) {
    MoveTapeTile& tile = _tiles[i];
    const bool isCurrent = i == currentPly;
    // Plies at index current and beyond come after the shown position and are dimmed.
    const QColor color = i < _data.current ? base : withAlpha(base, kLaterPlyAlpha);
    // Even indexes are White's plies and carry the move number: index 4 reads "3. " before its
    // notation.
    QString text = i % 2 == 0 ? QStringLiteral("%1. ").arg(i / 2 + 1) : QString();
    text += _data.plies[i];
    tile.runs = {{text, isCurrent ? bold : regular, color}};
    // marks may be shorter than plies; a missing entry means no mark.
    if (i < static_cast<int>(_data.marks.size()) && _data.marks[i]) {
      const MoveMark mark = *_data.marks[i];
      tile.runs.append({moveMarkSymbol(mark), bold, moveMarkColor(mark, context->theme())});
    }
    if (isCurrent) {
      tile.box = RunsBox{currentMoveBoxFill(), currentMoveBoxBorder(), kCurrentMoveBoxRadius,
                         kCurrentMoveBoxInset};
      _currentTile = i;
    }
    tile.rect.setSize(styledRunsSize(tile.runs, tile.box));
  }
  _result.reset();
  if (_data.result) {
    _result = MoveTapeTile{{{*_data.result, regular, base}}, std::nullopt, {}};
    _result->rect.setSize(styledRunsSize(_result->runs, std::nullopt));
  }
  _layoutTiles();
}

void MoveTape::_layoutTiles() {
  // Half the width of padding on each side lets the first and the last tile reach the middle when
  // centred.
  const int inset = width() / 2;
  const int tapeHeight = std::max(0, height());
  int x = inset;
  for (std::size_t i = 0; i < _tiles.size(); ++i) {
    // The gap before Black's plies (odd index) is smaller than before White's, so each move's two
    // plies sit together.
    if (i > 0) x += i % 2 == 1 ? kGapBeforeOddPly : kGapBeforeEvenPly;
    QRect& rect = _tiles[i].rect;
    rect = QRect(x, 0, rect.width(), tapeHeight);
    x += rect.width();
  }
  if (_result) {
    x += kGapBeforeResult;
    _result->rect = QRect(x, 0, _result->rect.width(), tapeHeight);
    x += _result->rect.width();
  }
  // The right padding is the rest of the width: width 300 and tiles ending at x 500 give 500 + 150
  // = 650, so maximumScroll is 350.
  _contentWidth = x + (width() - inset);
  // Re-clamps the present offset, since new content or a wider widget can lower the maximum.
  _scrollTo(_offset);
  update();
  // _centreQueued keeps several layouts before the frame to a single recentre.
  if (_follow && !_centreQueued) {
    _centreQueued = true;
    runAfterFrame(this, [this] {
      _centreQueued = false;
      _centreCurrent();
    });
  }
}

void MoveTape::_scrollTo(int offset) {
  offset = std::clamp(offset, 0, maximumScroll());
  if (offset == _offset) return;
  _offset = offset;
  update();
}

void MoveTape::_centreCurrent() {
  if (!_follow) return;
  int offset = 0;
  if (_currentTile >= 0) {
    const QRect tile = _tiles[_currentTile].rect;
    const double centre = tile.x() + tile.width() / 2.0;
    // Puts the tile's centre at the widget's centre: a tile at x 400, width 40, in a 300-wide tape
    // gives 420 − 150 = 270, which _scrollTo then clamps.
    offset = static_cast<int>(std::lround(centre - width() / 2.0));
  }
  _scrollTo(offset);
}

void MoveTape::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Only the tiles in sight: a long game has thousands.
  const QRect dirty = event->rect().translated(_offset, 0);
  // Tile rects are in tape coordinates, so the dirty rect is shifted by the offset and the painter
  // by its negative.
  painter.translate(-_offset, 0);
  for (const MoveTapeTile& tile : _tiles) {
    if (tile.rect.intersects(dirty)) paintStyledRuns(painter, tile.rect, tile.runs, tile.box, 1.0);
  }
  if (_result && _result->rect.intersects(dirty)) {
    paintStyledRuns(painter, _result->rect, _result->runs, std::nullopt, 1.0);
  }
}

int MoveTape::_tileAt(QPoint point) const {
  // Finds by binary search the last tile starting at or before the point; it counts only if its
  // rect holds the point, so a gap or the result gives -1.
  const QPoint at = point + QPoint(_offset, 0);
  // The tiles are in order along the tape.
  const auto after = std::upper_bound(
      _tiles.begin(), _tiles.end(), at.x(),
      [](int x, const MoveTapeTile& tile) { return x < tile.rect.left(); });
  if (after == _tiles.begin()) return -1;
  const auto tile = std::prev(after);
  return tile->rect.contains(at) ? static_cast<int>(tile - _tiles.begin()) : -1;
}

void MoveTape::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  _pressAt = event->position().toPoint();
  // The offset at the press is the anchor: a drag scrolls to it minus the pointer's travel, so the
  // tape moves with the finger.
  _pressScroll = _offset;
  _dragging = false;
  event->accept();
}

void MoveTape::mouseMoveEvent(QMouseEvent* event) {
  if (!_pressAt) {
    QWidget::mouseMoveEvent(event);
    return;
  }
  const int dx = event->position().toPoint().x() - _pressAt->x();
  // Movement shorter than the platform's drag distance still ends as a tap.
  if (!_dragging && std::abs(dx) >= QApplication::startDragDistance()) {
    _dragging = true;
    // A scroll the user started: stop recentring until the next move or position change.
    _follow = false;
  }
  if (_dragging) _scrollTo(_pressScroll - dx);
  event->accept();
}

void MoveTape::mouseReleaseEvent(QMouseEvent* event) {
  if (!_pressAt) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  const bool tap = !_dragging;
  _pressAt.reset();
  _dragging = false;
  event->accept();
  if (!tap) return;
  const int tile = _tileAt(event->position().toPoint());
  if (tile >= 0 && _onSeek) {
    const std::function<void(int)> onSeek = _onSeek;
    // Tile i is ply i + 1, and position i + 1 is the one after that ply.
    onSeek(tile + 1);
  }
}

void MoveTape::wheelEvent(QWheelEvent* event) {
  // Without pixel deltas the angle delta is divided by four: a usual 120-unit notch scrolls 30
  // pixels.
  const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() / 4 : event->pixelDelta();
  // The larger axis wins, so a vertical wheel scrolls the tape too; a positive step lowers the
  // offset.
  const int step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
  if (step == 0) {
    QWidget::wheelEvent(event);
    return;
  }
  _follow = false;
  _scrollTo(_offset - step);
  event->accept();
}

}  // namespace zorvathan
