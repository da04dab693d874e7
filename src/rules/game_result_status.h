#pragma once

#include <cstdint>
#include <optional>

#include "rules/game_end_reason.h"
#include "rules/player.h"

namespace zorvathan {

// The state of a game as the status line and the end-of-game dialog name it. Each value has a
// text in the message catalogue.
enum class GameResultStatus : std::uint8_t {
  whiteToMove,
  blackToMove,
  yourTurn,
  analysis,
  aiLevelThinking,
  aiVsAiLevelThinking,
  aiVsAiPaused,
  checkmate,
  whiteWinsByCheckmate,
  blackWinsByCheckmate,
  whiteWinsByResignation,
  blackWinsByResignation,
  stalemate,
  drawByAgreement,
  drawByRepetition,
  drawByFivefoldRepetition,
  drawBySeventyFiveMoveRule,
  drawByInsufficientMaterial,
  whiteWinsOnTime,
  blackWinsOnTime,
  drawByTimeoutInsufficientMaterial,
  whiteWins,
  blackWins,
  youWin,
  youLose,
  gameAborted,
};

// What the status depends on, gathered from the application state and the game session.
struct GameStatusViewModel {
  bool gameOver = false;
  GameEndReason endReason = GameEndReason::none;
  bool stalemate = false;
  Player turn = Player::player1;
  std::optional<Player> resultWinner{};
  // 1 against the engine, 2 two people, 3 engine against engine.
  int playerCount = 1;
  bool isAIsTurn = false;
  bool isEngineVsEngine = false;
  bool engineVsEnginePaused = false;
  int aiDifficulty = 0;
  int engineWhiteDifficulty = 0;
  int engineBlackDifficulty = 0;
  bool analysisShown = false;

  bool operator==(const GameStatusViewModel&) const = default;
};

// The inputs of resolveGameResultStatus, named so that callers can spell them out.
struct GameResultStatusInputs {
  bool analysisShown = false;
  GameEndReason endReason = GameEndReason::none;
  bool engineVsEnginePaused = false;
  bool gameOver = false;
  bool isAIsTurn = false;
  bool isEngineVsEngine = false;
  int playerCount = 1;
  std::optional<Player> resultWinner{};
  bool stalemate = false;
  Player turn = Player::player1;

  bool operator==(const GameResultStatusInputs&) const = default;
};

GameResultStatus resolveGameResultStatus(const GameResultStatusInputs& inputs);
GameResultStatus resolveGameResultStatusForViewModel(const GameStatusViewModel& viewModel);

}  // namespace zorvathan
