/*
 * Carries out moves, promotions, history navigation and match endings on the game session and the
 * current game controller. Recording or removing a move marks the game as unsaved and starts an
 * autosave. The navigation methods act only while canNavigateHistory allows it, and every
 * endMatchBy method fills in the session's result through _endMatch before ending the game
 * silently through endGame.
 */
#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/platform/recorded_task.h"

namespace zorvathan {

void AppModel::changeTurn(bool silent) {
  _gameSession->setTurn(oppositePlayer(_gameSession->turn()));
  if (!silent) notifyListeners();
}

void AppModel::pushMoveMeta(const MoveMeta& meta) {
  _gameSession->pushMoveMeta(meta);
  _hasUnsavedMoves = true;
  // Unlike popMoveMeta, this does not notify listeners, and the autosave task is handed to
  // runRecorded instead of being awaited here.
  runRecorded([this] { return saveGameState(); });
}

void AppModel::popMoveMeta(bool silent) {
  _gameSession->popMoveMeta();
  _hasUnsavedMoves = true;
  if (!silent) notifyListeners();
  runRecorded([this] { return saveGameState(); });
}

void AppModel::undoEndGame() {
  _gameSession->setGameOver(false);
  // A locked finished game only stops being over: its stalemate flag, winner, celebration and end
  // reason stay as they were.
  if (_finishedGameLocked) return;
  _gameSession->setStalemate(false);
  _gameSession->setUserWon(false);
  _gameSession->setCelebrateResult(false);
  _gameSession->setResultWinner(std::nullopt);
  _gameSession->setEndReason(GameEndReason::none);
}

void AppModel::requestPromotion() {
  _gameSession->requestPromotion();
  notifyListeners();
}

void AppModel::promote(ChessPieceType type) {
  // Outside a network promotion the choice goes straight to the controller, and nothing happens
  // without one.
  if (!_match.pendingPromotionMove) {
    if (!_gameController) return;
    _gameController->promote(type);
    notifyListeners();
    return;
  }
  if (_match.moveSubmissionPending) {
    // The guest's earlier submission is still unanswered; dropping the choice would leave the
    // move waiting with no dialog to ask again, so it goes out once that answer arrives.
    _match.lan.queuedPromotionType = type;
    notifyListeners();
    return;
  }
  // The move is copied before the reset because the committed move is built from it with the
  // chosen piece, and any queued choice is dropped since this one replaces it.
  const Move waiting = *_match.pendingPromotionMove;
  _match.pendingPromotionMove.reset();
  _match.lan.queuedPromotionType.reset();
  if (_gameController) _gameController->commitNetworkMove(Move{waiting.from, waiting.to, type});
  notifyListeners();
}

bool AppModel::canNavigateHistory() const {
  // A finished or locked game can always be browsed, but a running one only while paused, and only
  // when an engine plays or the session was restored.
  if (_gameSession->gameOver() || _finishedGameLocked) return true;
  return (_hasAnyAI() || _restoredSession) && isPaused();
}

bool AppModel::canUndo() const {
  return canNavigateHistory() && _gameController && !_gameController->board.moveStack.empty();
}

bool AppModel::canRedo() const {
  return canNavigateHistory() && _gameController && !_gameController->board.redoStack.empty();
}

bool AppModel::hasMovesInCurrentGame() const {
  return _gameController &&
         (!_gameController->board.moveStack.empty() || !_gameController->board.redoStack.empty());
}

bool AppModel::canSaveCurrentSession() const {
  // A finished game restored from a save, and not imported, offers no save even when it has
  // unsaved moves.
  if (_restoredSession && isGameFinished() && !_importedGame) return false;
  return _hasUnsavedMoves;
}

void AppModel::undoMove() {
  if (canUndo()) _gameController->undoMove();
}

void AppModel::redoMove() {
  if (canRedo()) _gameController->redoMove();
}

void AppModel::undoAllMoves() {
  if (!canNavigateHistory() || !_gameController) return;
  // _gameController is a QPointer checked again on each pass, so the loop stops if the controller
  // is deleted meanwhile.
  while (_gameController && !_gameController->board.moveStack.empty()) {
    _gameController->undoMove();
  }
}

void AppModel::_replayRedoEntry() {
  _gameController->redoMove();
}

void AppModel::redoAllMoves() {
  if (!canNavigateHistory() || !_gameController) return;
  while (_gameController && !_gameController->board.redoStack.empty()) _replayRedoEntry();
}

void AppModel::goToPosition(int ply) {
  if (!canNavigateHistory() || !_gameController) return;
  // For example, with 10 moves played and ply 4, six moves are undone. With 4 played, 3 in the
  // redo stack and ply 9, three are redone and the loop stops once the redo stack is empty.
  const auto played = [this] { return static_cast<int>(_gameController->board.moveStack.size()); };
  while (_gameController && played() > ply) _gameController->undoMove();
  while (_gameController && played() < ply) {
    if (_gameController->board.redoStack.empty()) break;
    _replayRedoEntry();
  }
}

void AppModel::_zeroClockFor(Player side) {
  // An untimed game leaves its clocks untouched.
  if (_timers->timeLimit() == 0) return;
  _timers->setRemainingFor(side, TimerService::Duration::zero());
}

void AppModel::_endMatch(bool draw, std::optional<Player> winner, std::optional<Player> turn,
                         GameEndReason reason) {
  _gameSession->setStalemate(draw);
  _gameSession->setResultWinner(winner);
  if (turn) _gameSession->setTurn(*turn);
  _gameSession->setEndReason(reason);
}

void AppModel::_endMatchByWin(Player winner) {
  // A plain win leaves the loser on move and records no specific end reason.
  _endMatch(false, winner, oppositePlayer(winner), GameEndReason::none);
  endGame(true);
}

void AppModel::endMatchByCheckmate(Player winner) {
  // Checkmate and resignation put the winner on move, while a timeout win leaves the loser on move
  // with the loser's clock at zero.
  _endMatch(false, winner, winner, GameEndReason::checkmate);
  endGame(true);
}

void AppModel::endMatchByResignation(Player side) {
  const Player winner = oppositePlayer(side);
  _endMatch(false, winner, winner, GameEndReason::resignation);
  endGame(true);
}

void AppModel::endMatchByTimeout(Player winner) {
  const Player loser = oppositePlayer(winner);
  _endMatch(false, winner, loser, GameEndReason::timeout);
  _zeroClockFor(loser);
  endGame(true);
}

void AppModel::endMatchByTimeoutDraw(Player side) {
  // The side whose time ran out is left on move with its clock zeroed, and no winner is recorded.
  _endMatch(true, std::nullopt, side, GameEndReason::timeoutInsufficientMaterial);
  _zeroClockFor(side);
  endGame(true);
}

void AppModel::endMatchByAgreement() {
  _endMatch(true, std::nullopt, std::nullopt, GameEndReason::drawAgreement);
  endGame(true);
}

void AppModel::_endMatchByAutomaticDraw(GameEndReason reason) {
  _endMatch(true, std::nullopt, std::nullopt, reason);
  endGame(true);
}

void AppModel::endMatchByAbort() {
  // An abort is neither a draw nor a win: it records no winner and leaves the turn unchanged.
  _endMatch(false, std::nullopt, std::nullopt, GameEndReason::aborted);
  endGame(true);
}

}  // namespace zorvathan
