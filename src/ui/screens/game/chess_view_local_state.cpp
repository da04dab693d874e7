/*
 * Holds the game screen's attached controller and game behind guarded pointers, which read as null
 * once those objects are destroyed, and resets the celebration mark whenever another pair is
 * attached.
 */
#include "ui/screens/game/chess_view_local_state.h"

#include "board/chess_game.h"
#include "core/game/game_controller.h"

namespace zorvathan {

ChessGame* ChessViewLocalState::attachedGame() const {
  return _attachedGame.data();
}

GameController* ChessViewLocalState::attachedController() const {
  return _attachedController.data();
}

void ChessViewLocalState::attachGame(GameController* controller, ChessGame* game) {
  if (controller == _attachedController && game == _attachedGame) return;
  _attachedController = controller;
  _attachedGame = game;
  _confettiCelebrated = false;
  emit changed();
}

}  // namespace zorvathan
