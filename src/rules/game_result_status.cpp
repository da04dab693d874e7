/*
 * Chooses the one GameResultStatus shown for a snapshot of game facts. resolveGameResultStatus
 * splits on gameOver: a running game goes to runningGameStatus, and a finished one is picked by
 * endReason. An ending recorded without a reason falls to statusWithoutReason.
 * resolveGameResultStatusForViewModel copies the matching view model fields into
 * GameResultStatusInputs and delegates, so the difficulty fields never affect the result. No
 * function keeps state between calls.
 */
#include "rules/game_result_status.h"

namespace zorvathan {

namespace {

// Checks run in priority order. An open analysis view wins even over an engine game, then engine
// against engine, then a game against the engine, and only a two-person game names the colour to
// move.
GameResultStatus runningGameStatus(const GameResultStatusInputs& in) {
  if (in.analysisShown) return GameResultStatus::analysis;
  if (in.isEngineVsEngine) {
    return in.engineVsEnginePaused ? GameResultStatus::aiVsAiPaused
                                   : GameResultStatus::aiVsAiLevelThinking;
  }
  if (in.playerCount == 1) {
    return in.isAIsTurn ? GameResultStatus::aiLevelThinking : GameResultStatus::yourTurn;
  }
  return in.turn == Player::player1 ? GameResultStatus::whiteToMove : GameResultStatus::blackToMove;
}

// An ending recorded without a reason: a draw flag, a game against the engine, or a winner.
GameResultStatus statusWithoutReason(const GameResultStatusInputs& in) {
  if (in.stalemate) return GameResultStatus::stalemate;
  // The side to move after the last move is the side that lost.
  if (in.playerCount == 1) {
    return in.isAIsTurn ? GameResultStatus::youWin : GameResultStatus::youLose;
  }
  if (!in.resultWinner) {
    return in.turn == Player::player1 ? GameResultStatus::blackWins : GameResultStatus::whiteWins;
  }
  // A recorded winner decides a two-person game, while in a game against the engine resultWinner
  // is never read.
  return *in.resultWinner == Player::player1 ? GameResultStatus::whiteWins
                                             : GameResultStatus::blackWins;
}

}  // namespace

GameResultStatus resolveGameResultStatus(const GameResultStatusInputs& in) {
  if (!in.gameOver) return runningGameStatus(in);
  switch (in.endReason) {
    case GameEndReason::checkmate: {
      // The recorded winner is used when present, otherwise in.turn; a value that is neither
      // player1 nor player2 gives the plain checkmate status.
      const Player winner = in.resultWinner.value_or(in.turn);
      if (winner == Player::player1) return GameResultStatus::whiteWinsByCheckmate;
      if (winner == Player::player2) return GameResultStatus::blackWinsByCheckmate;
      return GameResultStatus::checkmate;
    }
    // A resigning side hands the turn to the winner.
    case GameEndReason::resignation:
      return in.turn == Player::player1 ? GameResultStatus::whiteWinsByResignation
                                        : GameResultStatus::blackWinsByResignation;
    case GameEndReason::stalemate: return GameResultStatus::stalemate;
    case GameEndReason::drawAgreement: return GameResultStatus::drawByAgreement;
    case GameEndReason::threefoldRepetition: return GameResultStatus::drawByRepetition;
    case GameEndReason::fivefoldRepetition: return GameResultStatus::drawByFivefoldRepetition;
    case GameEndReason::seventyFiveMoveRule: return GameResultStatus::drawBySeventyFiveMoveRule;
    case GameEndReason::insufficientMaterial: return GameResultStatus::drawByInsufficientMaterial;
    // The side to move is the one whose clock ran out.
    case GameEndReason::timeout:
      return in.turn == Player::player1 ? GameResultStatus::blackWinsOnTime
                                        : GameResultStatus::whiteWinsOnTime;
    case GameEndReason::timeoutInsufficientMaterial:
      return GameResultStatus::drawByTimeoutInsufficientMaterial;
    case GameEndReason::aborted: return GameResultStatus::gameAborted;
    case GameEndReason::none: return statusWithoutReason(in);
  }
  // Reached only for an endReason value outside the listed enumerators, as from a cast.
  return statusWithoutReason(in);
}

GameResultStatus resolveGameResultStatusForViewModel(const GameStatusViewModel& viewModel) {
  // Designated initializers must follow the declaration order of GameResultStatusInputs, which is
  // why the fields appear in that order here.
  return resolveGameResultStatus({
      .analysisShown = viewModel.analysisShown,
      .endReason = viewModel.endReason,
      .engineVsEnginePaused = viewModel.engineVsEnginePaused,
      .gameOver = viewModel.gameOver,
      .isAIsTurn = viewModel.isAIsTurn,
      .isEngineVsEngine = viewModel.isEngineVsEngine,
      .playerCount = viewModel.playerCount,
      .resultWinner = viewModel.resultWinner,
      .stalemate = viewModel.stalemate,
      .turn = viewModel.turn,
  });
}

}  // namespace zorvathan
