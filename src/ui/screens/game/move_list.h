#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/kit/move_history_source.h"
#include "ui/screens/game/move_list_flow.h"
#include "ui/screens/game/move_tape.h"

class QScrollArea;

namespace zorvathan {

class AppModel;
class GameController;
class ModelRefresh;
class MoveTape;
class ReviewGraph;
class UiContext;
class TextBlock;
class VariationBar;

struct MoveListOptions {
  // Put the review graph to the right of the list instead of above it.
  bool graphBeside = false;
  // Turn into the move tape once review data exists (phones).
  bool moveTape = false;

  friend bool operator==(const MoveListOptions&, const MoveListOptions&) = default;
};

// Where the parts of the move history panel go for a size.
struct MoveListGeometry {
  bool tapeMode = false;
  // The list's place; in tape mode it is laid out there but not shown.
  QRect list;
  std::optional<QRect> graph;
  std::optional<QRect> tape;
  std::optional<QRect> variationBar;
  int variationBarHeight = 0;
  bool variationLabel = false;

  friend bool operator==(const MoveListGeometry&, const MoveListGeometry&) = default;
};

// The move history panel: the game's moves in numbered notation with their review marks, the
// shown position highlighted once the game is finished, the moves after it dimmed and the better
// move at the first of them; the review graph beside or above the list when a review exists, and
// the line switch when the game has several lines. With the tape option and review data it turns
// into the one-line move tape with the graph under it.
//
// It asks for 320 of height and yields to a layout that gives it less (the phone panel does).
class MoveList : public QWidget {
  Q_OBJECT

 public:
  MoveList(AppModel& appModel, MoveListOptions options, QWidget* parent = nullptr);
  explicit MoveList(AppModel& appModel, QWidget* parent = nullptr)
      : MoveList(appModel, MoveListOptions{}, parent) {}

  // The arrangement for a size, the number of reviewed-move elements and whether the line
  // switch is offered; `barWidth` gives the switch's width for a height and label flag.
  static MoveListGeometry geometryFor(QSize size, MoveListOptions options, int reviewedCount,
                                      bool lineSwitch,
                                      const std::function<int(int height, bool label)>& barWidth);

  // The list's elements for the history read from the game, in the context's theme and fonts;
  // taps on moves seek only when the history may be browsed.
  static QList<MoveListEntry> entriesFor(const MoveHistorySnapshot& snapshot,
                                         const UiContext& context, bool navigable);
  // The tape's plies, marks, position and result for the same history.
  static MoveTapeData tapeDataFor(const MoveHistorySnapshot& snapshot);

  void setOptions(MoveListOptions options);
  const MoveListOptions& options() const { return _options; }

  // Parts, for the screen's tests.
  QScrollArea* scrollArea() const { return _scroll; }
  MoveListFlow* flow() const { return _flow; }
  ReviewGraph* reviewGraph() const { return _graph; }
  MoveTape* moveTape() const { return _tape; }
  VariationBar* variationBar() const { return _variationBar; }
  bool tapeMode() const { return _tapeMode; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _refresh();
  void _layoutFlow();
  void _relayout();
  void _scrollToNewestAfterFrame();
  void _applyTheme();
  void _seek(int position);

  AppModel& _appModel;
  MoveListOptions _options;
  QPointer<GameController> _controller;
  MoveHistorySnapshot _snapshot;
  bool _tapeMode = false;
  bool _switch = false;
  bool _scrollQueued = false;
  ModelRefresh* _followModel = nullptr;

  QWidget* _listFrame;
  QScrollArea* _scroll;
  MoveListFlow* _flow;
  TextBlock* _emptyHint;
  ReviewGraph* _graph;
  MoveTape* _tape;
  VariationBar* _variationBar;
};

}  // namespace zorvathan
