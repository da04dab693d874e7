/*
 * Collects what the move-history widgets show into a snapshot that compares by value. It also
 * wraps each GameController query so that a null controller gives a fixed empty answer.
 * readMoveHistory reads the session's list entries and played moves, then the controller's review
 * verdicts and ply notations. connectMoveHistoryNotifications sends three controller signals to
 * one refresh callback.
 */
#include "ui/kit/move_history_source.h"

#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "rules/move_notation.h"

namespace zorvathan {

std::optional<std::string> MoveHistorySnapshot::result() const {
  // Any entry beyond one per played ply counts as the result. Example: 4 entries against 3
  // notations gives entries.back().
  if (entries.size() > playedNotations.size()) return entries.back();
  return std::nullopt;
}

MoveHistorySnapshot readMoveHistory(const AppModel& appModel) {
  const GameSessionController& session = appModel.gameSession();
  MoveHistorySnapshot snapshot;
  snapshot.entries = buildMoveListEntries(session);
  // One notation per MoveMeta, so the size is known in advance.
  snapshot.playedNotations.reserve(session.moveMetaList().size());
  for (const MoveMeta& meta : session.moveMetaList()) {
    snapshot.playedNotations.push_back(moveToNotation(meta));
  }
  const GameController* controller = appModel.gameController();
  // Without a controller this copies the shared empty vector, so the field ends up empty.
  snapshot.reviewedMoves = reviewedMovesOf(controller);
  // A null reviewPlies() means no review, and reviewPlyNotations stays empty.
  if (controller && controller->reviewPlies()) {
    for (const ReviewPly& ply : *controller->reviewPlies()) {
      snapshot.reviewPlyNotations.push_back(ply.notation);
    }
  }
  snapshot.finished = appModel.isGameFinished();
  return snapshot;
}

const std::vector<std::optional<ReviewedMove>>& reviewedMovesOf(const GameController* controller) {
  // Static, so the reference handed back stays valid after the call returns.
  static const std::vector<std::optional<ReviewedMove>> none;
  return controller ? controller->reviewedMoves() : none;
}

bool reviewRunningOf(const GameController* controller) {
  return controller && controller->reviewRunning();
}

std::optional<ReviewSummary> reviewSummaryOf(const GameController* controller, Player side) {
  return controller ? controller->reviewSummary(side) : std::nullopt;
}

std::optional<double> reviewAccuracyOf(const GameController* controller, Player side) {
  return controller ? controller->reviewAccuracy(side) : std::nullopt;
}

int variationCountOf(const GameController* controller) {
  return controller ? controller->variationCount() : 1;
}

int shownLineOf(const GameController* controller) {
  return controller ? controller->lineIndex() : 0;
}

bool lineSwitchAvailableOf(const GameController* controller) {
  return controller && controller->lineSwitchAvailable();
}

void showVariationOn(GameController* controller, int index) {
  if (controller) controller->showVariation(index);
}

void connectMoveHistoryNotifications(GameController* controller, QObject* receiver,
                                     const std::function<void()>& refresh) {
  if (!controller) return;
  // One callback serves all three signals, so a change that emits several of them runs refresh
  // once per signal.
  QObject::connect(controller, &GameController::reviewedMovesChanged, receiver, refresh);
  QObject::connect(controller, &GameController::reviewRunningChanged, receiver, refresh);
  QObject::connect(controller, &GameController::variationsChanged, receiver, refresh);
}

}  // namespace zorvathan
