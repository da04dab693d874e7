#include "ui/screens/game/move_tape.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "ui/kit/style_helpers.h"
#include "ui/screens/game/review_mark_style.h"
#include "ui/screens/game/styled_runs_label.h"
#include "ui/shell/after_frame.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

constexpr int kGapBeforeOddPly = 6;
constexpr int kGapBeforeEvenPly = 12;
constexpr int kGapBeforeResult = 12;
constexpr double kFontSize = 13.0;
constexpr double kLaterPlyAlpha = 0.45;

}  // namespace

MoveTape::MoveTape(QWidget* parent)
    : QWidget(parent), _scroll(new QScrollArea(this)), _content(new QWidget) {
  setLayoutDirection(Qt::LeftToRight);
  _scroll->setObjectName(QStringLiteral("move-tape"));
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setWidgetResizable(false);
  _scroll->viewport()->setAutoFillBackground(false);
  _scroll->setWidget(_content);
  // The scroll area fills its widget with the window colour; the panel shows through instead.
  _content->setAutoFillBackground(false);
  _scroll->viewport()->installEventFilter(this);
  _content->installEventFilter(this);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  _rebuild();
}

void MoveTape::setData(MoveTapeData data) {
  if (data == _data) return;
  if (data.current != _data.current || data.plies.size() != _data.plies.size()) _follow = true;
  _data = std::move(data);
  _rebuild();
}

bool MoveTape::event(QEvent* event) {
  if (event->type() == UiContext::changeEventType()) _rebuild();
  return QWidget::event(event);
}

void MoveTape::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _scroll->setGeometry(rect());
  _layoutTiles();
}

void MoveTape::_rebuild() {
  const UiContext* context = UiContext::of(this);
  const QColor base = iconColor(context->theme());
  const QFont regular = context->font(kFontSize, QFont::Normal);
  const QFont bold = context->font(kFontSize, QFont::Bold);
  const int count = static_cast<int>(_data.plies.size());
  const int currentPly = _data.current - 1;

  while (_tiles.size() > count) {
    StyledRunsLabel* surplus = _tiles.takeLast();
    surplus->hide();
    // A tap on this tile may be what is being handled right now.
    surplus->deleteLater();
  }
  while (_tiles.size() < count) {
    auto* tile = new StyledRunsLabel(_content);
    _tiles.append(tile);
    tile->show();
  }
  _currentTile = nullptr;
  for (int i = 0; i < count; ++i) {
    StyledRunsLabel* tile = _tiles[i];
    tile->setObjectName(QStringLiteral("move-tape-%1").arg(i));
    const bool isCurrent = i == currentPly;
    const QColor color = i < _data.current ? base : withAlpha(base, kLaterPlyAlpha);
    QString text = i % 2 == 0 ? QStringLiteral("%1. ").arg(i / 2 + 1) : QString();
    text += _data.plies[i];
    QList<TextRun> runs{{text, isCurrent ? bold : regular, color}};
    if (i < static_cast<int>(_data.marks.size()) && _data.marks[i]) {
      const MoveMark mark = *_data.marks[i];
      runs.append({moveMarkSymbol(mark), bold, moveMarkColor(mark, context->theme())});
    }
    tile->setRuns(runs);
    if (isCurrent) {
      tile->setBox(RunsBox{currentMoveBoxFill(), currentMoveBoxBorder(), kCurrentMoveBoxRadius,
                           kCurrentMoveBoxInset});
      _currentTile = tile;
    } else {
      tile->setBox(std::nullopt);
    }
  }
  if (_data.result) {
    if (!_result) {
      _result = new StyledRunsLabel(_content);
      _result->setObjectName(QStringLiteral("move-tape-result"));
      _result->show();
    }
    _result->setRuns({{*_data.result, regular, base}});
  } else if (_result) {
    _result->deleteLater();
    _result = nullptr;
  }
  _layoutTiles();
}

void MoveTape::_layoutTiles() {
  const int inset = width() / 2;
  const int tapeHeight = std::max(0, height());
  int x = inset;
  for (int i = 0; i < _tiles.size(); ++i) {
    if (i > 0) x += i % 2 == 1 ? kGapBeforeOddPly : kGapBeforeEvenPly;
    const int tileWidth = _tiles[i]->sizeHint().width();
    _tiles[i]->setGeometry(x, 0, tileWidth, tapeHeight);
    x += tileWidth;
  }
  if (_result) {
    x += kGapBeforeResult;
    const int resultWidth = _result->sizeHint().width();
    _result->setGeometry(x, 0, resultWidth, tapeHeight);
    x += resultWidth;
  }
  _content->resize(x + (width() - inset), tapeHeight);
  if (_follow && !_centreQueued) {
    _centreQueued = true;
    runAfterFrame(this, [this] {
      _centreQueued = false;
      _centreCurrent();
    });
  }
}

void MoveTape::_centreCurrent() {
  if (!_follow) return;
  QScrollBar* bar = _scroll->horizontalScrollBar();
  int offset = 0;
  if (_currentTile) {
    const QRect tile = _currentTile->geometry();
    const double centre = tile.x() + tile.width() / 2.0;
    offset = static_cast<int>(std::lround(centre - _scroll->viewport()->width() / 2.0));
  }
  offset = std::clamp(offset, bar->minimum(), bar->maximum());
  if (bar->value() != offset) bar->setValue(offset);
}

void MoveTape::_tapAt(QPoint viewportPosition) {
  const QPoint at = _content->mapFrom(_scroll->viewport(), viewportPosition);
  for (int i = 0; i < _tiles.size(); ++i) {
    if (!_tiles[i]->geometry().contains(at)) continue;
    if (_onSeek) {
      const std::function<void(int)> onSeek = _onSeek;
      onSeek(i + 1);
    }
    return;
  }
}

bool MoveTape::eventFilter(QObject* watched, QEvent* event) {
  if (watched != _scroll->viewport() && watched != _content)
    return QWidget::eventFilter(watched, event);
  QScrollBar* bar = _scroll->horizontalScrollBar();
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) break;
      _pressAt = _scroll->viewport()->mapFromGlobal(mouse->globalPosition().toPoint());
      _pressScroll = bar->value();
      _dragging = false;
      return true;
    }
    case QEvent::MouseMove: {
      if (!_pressAt) break;
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint at = _scroll->viewport()->mapFromGlobal(mouse->globalPosition().toPoint());
      const int dx = at.x() - _pressAt->x();
      if (!_dragging && std::abs(dx) >= QApplication::startDragDistance()) {
        _dragging = true;
        // A scroll the user started: stop recentring until the next move or position change.
        _follow = false;
      }
      if (_dragging) bar->setValue(_pressScroll - dx);
      return true;
    }
    case QEvent::MouseButtonRelease: {
      if (!_pressAt) break;
      auto* mouse = static_cast<QMouseEvent*>(event);
      const bool tap = !_dragging;
      _pressAt.reset();
      _dragging = false;
      if (tap) _tapAt(_scroll->viewport()->mapFromGlobal(mouse->globalPosition().toPoint()));
      return true;
    }
    case QEvent::Wheel: {
      auto* wheel = static_cast<QWheelEvent*>(event);
      const QPoint delta =
          wheel->pixelDelta().isNull() ? wheel->angleDelta() / 4 : wheel->pixelDelta();
      const int step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
      if (step == 0) break;
      _follow = false;
      bar->setValue(bar->value() - step);
      return true;
    }
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zorvathan
