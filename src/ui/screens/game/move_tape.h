#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/analysis/game_review.h"

class QScrollArea;

namespace zorvathan {

class StyledRunsLabel;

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

// One line of moves that scrolls sideways and keeps the current move in the middle, until the
// user scrolls it by hand; the next move or position change recentres it. A tap on a move asks
// for the position after it. Written left to right in every language.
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
  QScrollArea* scrollArea() const { return _scroll; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _rebuild();
  void _layoutTiles();
  void _centreCurrent();
  void _tapAt(QPoint viewportPosition);

  MoveTapeData _data;
  std::function<void(int)> _onSeek;
  QScrollArea* _scroll;
  QWidget* _content;
  QList<StyledRunsLabel*> _tiles;
  StyledRunsLabel* _result = nullptr;
  QPointer<StyledRunsLabel> _currentTile;
  bool _follow = true;
  bool _centreQueued = false;
  // A press on the tape: where, the scroll position then, and whether it became a drag.
  std::optional<QPoint> _pressAt;
  int _pressScroll = 0;
  bool _dragging = false;
};

}  // namespace zorvathan
