#include "views/components/chess_view/move_history_source.h"

#include "logic/game_controller.h"
#include "logic/move_notation.h"
#include "model/app_model.h"

namespace zorvathan {

// An extra entry beyond the played moves is taken as the result line. For example, 3 notations and
// 4 entries return the last entry; equal counts return nothing. A larger `entries` is never empty,
// so `back()` is valid.
std::optional<std::string> MoveHistorySnapshot::result() const {
  if (entries.size() > playedNotations.size()) return entries.back();
  return std::nullopt;
}

MoveHistorySnapshot readMoveHistory(const AppModel& appModel) {
  const GameSessionController& session = appModel.gameSession();
  MoveHistorySnapshot snapshot;
  snapshot.entries = buildMoveListEntries(session);
  // One notation is reserved for each move meta, matching the loop below.
  snapshot.playedNotations.reserve(session.moveMetaList().size());
  for (const MoveMeta& meta : session.moveMetaList()) {
    snapshot.playedNotations.push_back(moveToNotation(meta));
  }
  const GameController* controller = appModel.gameController();
  snapshot.reviewedMoves = reviewedMovesOf(controller);
  // TODO(review binding): the review plies' notations once the controller exposes them.
  snapshot.finished = appModel.isGameFinished();
  return snapshot;
}

const std::vector<std::optional<ReviewedMove>>& reviewedMovesOf(const GameController*) {
  // A static empty vector, so the returned reference stays valid after the call.
  static const std::vector<std::optional<ReviewedMove>> none;
  return none;
}

bool reviewRunningOf(const GameController*) {
  return false;
}

std::optional<ReviewSummary> reviewSummaryOf(const GameController*, Player) {
  return std::nullopt;
}

std::optional<double> reviewAccuracyOf(const GameController*, Player) {
  return std::nullopt;
}

int variationCountOf(const GameController*) {
  return 1;
}

int shownLineOf(const GameController*) {
  return 0;
}

bool lineSwitchAvailableOf(const GameController*) {
  return false;
}

void showVariationOn(GameController*, int) {}

void connectMoveHistoryNotifications(GameController*, QObject*, const std::function<void()>&) {}

}  // namespace zorvathan
