#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/game_review.h"
#include "rules/player.h"

namespace zorvathan {

class AppModel;
class GameController;

// What the move history widgets read of the running game, in one place: the session's played
// plies and entries, and the controller's review and lines. Every reader answers "nothing"
// without a controller, so the widgets show no review data then.
struct MoveHistorySnapshot {
  // buildMoveListEntries of the session: numbered plies, then the result token when over.
  std::vector<std::string> entries;
  // The notation of each played ply.
  std::vector<std::string> playedNotations;
  // The review's verdict per ply of the reviewed game (empty without a review).
  std::vector<std::optional<ReviewedMove>> reviewedMoves;
  // The notation of every ply of the reviewed game, played or not (empty without a review).
  std::vector<std::string> reviewPlyNotations;
  // The game is over or locked as finished.
  bool finished = false;

  int plies() const { return static_cast<int>(playedNotations.size()); }
  // The result token, when the entries hold one beyond the plies.
  std::optional<std::string> result() const;

  friend bool operator==(const MoveHistorySnapshot&, const MoveHistorySnapshot&) = default;
};

MoveHistorySnapshot readMoveHistory(const AppModel& appModel);

// The controller's review, read with the same "nothing without a controller" rule.
const std::vector<std::optional<ReviewedMove>>& reviewedMovesOf(const GameController* controller);
bool reviewRunningOf(const GameController* controller);
std::optional<ReviewSummary> reviewSummaryOf(const GameController* controller, Player side);
std::optional<double> reviewAccuracyOf(const GameController* controller, Player side);

// The controller's lines: how many, which one is shown, whether the switch may be offered.
int variationCountOf(const GameController* controller);
int shownLineOf(const GameController* controller);
bool lineSwitchAvailableOf(const GameController* controller);
void showVariationOn(GameController* controller, int index);

// Calls `refresh` (in the receiver's context) whenever the controller's review or lines
// change; the connections end with either object.
void connectMoveHistoryNotifications(GameController* controller, QObject* receiver,
                                     const std::function<void()>& refresh);

}  // namespace zorvathan
