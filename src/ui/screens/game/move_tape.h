#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/analysis/game_review.h"
#include "ui/kit/styled_runs_label.h"

namespace zorvathan {

// What the tape shows: the notation of each ply from the first move (the played plies, then the
// later plies the review knows), the review mark of each ply, the number of played plies (the
// index of the shown position) and the result token.
struct MoveTapeData {
  std::vector<QString> plies;
  std::vector<std::optional<MoveMark>> marks;
  int current = 0;
  std::optional<QString> result;

  friend bool operator==(const MoveTapeData&, const MoveTapeData&) = default;
};

// One element of the tape: its runs, the box of the current move and its place on the whole
// tape, before the tape is scrolled.
struct MoveTapeTile {
  QList<TextRun> runs;
  std::optional<RunsBox> box;
  QRect rect;

  QString text() const { return styledRunsText(runs); }
};

// One line of moves that scrolls sideways and keeps the current move in the middle, until the
// user scrolls it by hand; the next move or position change recentres it. A tap on a move asks
// for the position after it. Written left to right in every language, and painted by this one
// widget: a long game would cost seconds as a widget per ply.
class MoveTape : public QWidget {
  Q_OBJECT

 public:
  explicit MoveTape(QWidget* parent = nullptr);

  void setData(MoveTapeData data);
  const MoveTapeData& data() const { return _data; }
  // Called with the position index to show.
  void setOnSeek(std::function<void(int)> onSeek) { _onSeek = std::move(onSeek); }

  // The tape recentres on the current move after each layout while this holds.
  bool follows() const { return _follow; }
  // The moves and the result, for the screen's tests.
  const std::vector<MoveTapeTile>& tiles() const { return _tiles; }
  const std::optional<MoveTapeTile>& resultTile() const { return _result; }
  // How far the tape is scrolled: from 0 to maximumScroll().
  int scrollOffset() const { return _offset; }
  int maximumScroll() const;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void _rebuild();
  void _layoutTiles();
  void _centreCurrent();
  void _scrollTo(int offset);
  // The move under a point of the widget, or -1.
  int _tileAt(QPoint point) const;

  MoveTapeData _data;
  std::function<void(int)> _onSeek;
  std::vector<MoveTapeTile> _tiles;
  std::optional<MoveTapeTile> _result;
  int _currentTile = -1;
  int _contentWidth = 0;
  int _offset = 0;
  bool _follow = true;
  bool _centreQueued = false;
  // A press on the tape: where, the scroll position then, and whether it became a drag.
  std::optional<QPoint> _pressAt;
  int _pressScroll = 0;
  bool _dragging = false;
};

}  // namespace zorvathan
