/*
 * Answers the draw-rule questions for the running game and turns an expired clock into a result.
 * Each query reads the board of the current game controller and answers zero, false or none when
 * there is no controller. refreshDrawState publishes an automatic draw reason into the game
 * session, or withdraws one that no longer holds, and can end the game.
 */
#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "rules/automatic_draw.h"

namespace zorvathan {

std::int64_t AppModel::repetitionCount() const {
  return _gameController ? _gameController->repetitionCount(_customSetup) : 0;
}

std::int64_t AppModel::halfmoveClock() const {
  return _gameController ? halfmoveClockOfMoves(_gameController->board) : 0;
}

// 150 half-moves without a capture or pawn move is seventy-five full moves, and only the standard
// rules profile counts it.
bool AppModel::_hasSeventyFiveMoveAutomaticDraw() const {
  return _gameController &&
         _gameController->board.rulesProfile == ZorvathanRulesProfile::standard &&
         halfmoveClock() >= 150;
}

bool AppModel::hasInsufficientMaterialDraw() const {
  return _gameController && zorvathan::hasInsufficientMaterialDraw(_gameController->board);
}

std::optional<GameEndReason> AppModel::automaticDrawReason() const {
  if (!_gameController) return std::nullopt;
  return zorvathan::automaticDrawReason(_gameController->board, repetitionCount(), halfmoveClock());
}

void AppModel::refreshDrawState(bool endGameIfAutomatic) {
  const std::optional<GameEndReason> reason = automaticDrawReason();
  GameSessionController& session = *_gameSession;
  // When there is no automatic draw now, or the game already ended, a draw reason published
  // earlier is withdrawn only if the game is still running, e.g. after an undo took the position
  // back out of a fivefold repetition.
  if (!reason || session.gameOver()) {
    const GameEndReason published = session.endReason();
    if (!session.gameOver() && (published == GameEndReason::fivefoldRepetition ||
                                published == GameEndReason::seventyFiveMoveRule ||
                                published == GameEndReason::insufficientMaterial)) {
      session.setStalemate(false);
      session.setEndReason(GameEndReason::none);
    }
    return;
  }
  session.setStalemate(true);
  session.setEndReason(*reason);
  if (endGameIfAutomatic) endGame(true);
}

bool AppModel::isLightSquare(int tile) {
  return zorvathan::isLightSquare(tile);
}

bool AppModel::hasInsufficientMatingMaterial(const ChessBoard& board, Player side) {
  return zorvathan::hasInsufficientMatingMaterial(board, side);
}

// A clock below one microsecond counts as run out, checked only when a limit is set, and player
// 1's clock is checked first. When neither has run out, the side not on move wins.
Player AppModel::_resolveTimeoutWinner() const {
  const auto tiny = std::chrono::microseconds(1);
  if (_timers->timeLimit() != 0 && _timers->player1Remaining() < tiny) return Player::player2;
  if (_timers->timeLimit() != 0 && _timers->player2Remaining() < tiny) return Player::player1;
  return oppositePlayer(_gameSession->turn());
}

void AppModel::_handleTimeExpired() {
  if (_gameSession->gameOver()) return;
  // An online match or a LAN guest does not decide the result here: it only stops its clocks and
  // notifies.
  if (_match.isOnline() || (_match.isLan() && !_match.lan.isHost)) {
    _timers->pause();
    notifyListeners();
    return;
  }
  const Player other = oppositePlayer(_gameSession->turn());
  // If the side that did not run out of time cannot mate, the timeout is a draw instead of a loss.
  const bool cannotMate =
      _gameController && hasInsufficientMatingMaterial(_gameController->board, other);
  if (cannotMate) {
    _gameSession->setStalemate(true);
    _gameSession->setEndReason(GameEndReason::timeoutInsufficientMaterial);
  } else {
    _gameSession->setStalemate(false);
    _gameSession->setEndReason(GameEndReason::timeout);
  }
  endGame();
}

}  // namespace zorvathan
