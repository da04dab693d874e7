/*
 * Gathers the inputs of the status texts into a GameStatusViewModel. The session supplies the
 * result and turn; AppModel supplies the player count, the engine settings and the lock on a
 * finished game. The caller supplies gameOver, so the session's own flag is not read here.
 */
#include "core/game/game_status_view_model.h"

#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/game/game_session_controller.h"

namespace zorvathan {

GameStatusViewModel gameStatusViewModelFromState(const AppModel& model,
                                                 const GameSessionController& session,
                                                 bool gameOver) {
  const GameController* controller = model.gameController();
  GameStatusViewModel viewModel;
  viewModel.gameOver = gameOver;
  viewModel.endReason = session.endReason();
  viewModel.stalemate = session.stalemate();
  viewModel.turn = session.turn();
  viewModel.resultWinner = session.resultWinner();
  viewModel.playerCount = int(model.playerCount());
  viewModel.isAIsTurn = model.isAIsTurn();
  // A player count of 3 is what marks engine against engine here.
  viewModel.isEngineVsEngine = model.playerCount() == 3;
  viewModel.engineVsEnginePaused = model.engineState().paused;
  viewModel.aiDifficulty = int(model.engineState().aiDifficulty);
  viewModel.engineWhiteDifficulty = int(model.engineState().engineWhiteDifficulty);
  viewModel.engineBlackDifficulty = int(model.engineState().engineBlackDifficulty);
  // True only when the game is not over, a controller exists, it has an evaluation and the
  // finished game is locked; a null controller gives false.
  viewModel.analysisShown =
      !gameOver && controller && controller->evaluationAvailable() && model.finishedGameLocked();
  return viewModel;
}

}  // namespace zorvathan
