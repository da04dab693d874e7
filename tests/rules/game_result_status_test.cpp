/*
 * Table-driven checks of resolveGameResultStatus, which maps a GameResultStatusInputs snapshot to
 * one GameResultStatus, and of resolveGameResultStatusForViewModel, which reads the same fields
 * from a GameStatusViewModel. While a game runs, the status comes from the analysis and engine
 * flags, the player count and the turn. Once it is over, it comes from the end reason, and with no
 * reason from the winner, the stalemate flag and the turn.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "rules/game_result_status.h"

namespace zorvathan {
namespace {

using Status = GameResultStatus;
using Reason = GameEndReason;

constexpr Player white = Player::player1;
constexpr Player black = Player::player2;

// inputs uses designated initializers, so unnamed fields keep their defaults, and the names must
// follow the struct's declaration order.
struct StatusCase {
  std::string name;
  GameResultStatusInputs inputs;
  Status expected;
};

void PrintTo(const StatusCase& c, std::ostream* os) {
  *os << c.name;
}

class ResolveStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ResolveStatus, FromTheGameState) {
  EXPECT_EQ(resolveGameResultStatus(GetParam().inputs), GetParam().expected);
}

// Builds a finished game's inputs for two players by default, with no winner unless one is given.
GameResultStatusInputs over(Reason reason, Player turn, std::optional<Player> winner = {},
                            int playerCount = 2) {
  return {.endReason = reason,
          .gameOver = true,
          .playerCount = playerCount,
          .resultWinner = winner,
          .turn = turn};
}

// With one player the user faces the engine, and a shown analysis ranks above the engine's turn.
// The engine-vs-engine cases use three players, with a pause flag that turns thinking into paused.
INSTANTIATE_TEST_SUITE_P(
    Running, ResolveStatus,
    ::testing::Values(
        StatusCase{"UsersTurn", {.playerCount = 1}, Status::yourTurn},
        StatusCase{"EnginesTurn", {.isAIsTurn = true, .playerCount = 1}, Status::aiLevelThinking},
        StatusCase{"AnalysisOfALockedGame",
                   {.analysisShown = true, .isAIsTurn = true, .playerCount = 1},
                   Status::analysis},
        StatusCase{"EngineVsEnginePaused",
                   {.engineVsEnginePaused = true,
                    .isEngineVsEngine = true,
                    .playerCount = 3,
                    .turn = black},
                   Status::aiVsAiPaused},
        StatusCase{"EngineVsEnginePlaying",
                   {.isEngineVsEngine = true, .playerCount = 3},
                   Status::aiVsAiLevelThinking},
        StatusCase{"TwoPlayersWhite", {.playerCount = 2, .turn = white}, Status::whiteToMove},
        StatusCase{"TwoPlayersBlack", {.playerCount = 2, .turn = black}, Status::blackToMove},
        // An end reason left over does not matter while the game runs.
        StatusCase{"RunningIgnoresTheReason",
                   {.endReason = Reason::checkmate, .playerCount = 2, .turn = black},
                   Status::blackToMove}),
    [](const auto& info) { return info.param.name; });

// Without a named winner, checkmate and resignation declare the side in turn the winner, while a
// timeout or a reasonless end gives the win to the other side. A Player::random winner gives a
// plain checkmate.
INSTANTIATE_TEST_SUITE_P(
    Over, ResolveStatus,
    ::testing::Values(
        StatusCase{"MateWithWinnerBlack", over(Reason::checkmate, white, black),
                   Status::blackWinsByCheckmate},
        StatusCase{"MateWithoutWinnerTakesTheTurn", over(Reason::checkmate, white),
                   Status::whiteWinsByCheckmate},
        StatusCase{"MateWithRandomWinner", over(Reason::checkmate, white, Player::random),
                   Status::checkmate},
        StatusCase{"WhiteResignedTurnIsTheWinner", over(Reason::resignation, black),
                   Status::blackWinsByResignation},
        StatusCase{"BlackResigned", over(Reason::resignation, white),
                   Status::whiteWinsByResignation},
        StatusCase{"Stalemate", over(Reason::stalemate, white), Status::stalemate},
        StatusCase{"Agreement", over(Reason::drawAgreement, white), Status::drawByAgreement},
        StatusCase{"Threefold", over(Reason::threefoldRepetition, white), Status::drawByRepetition},
        StatusCase{"Fivefold", over(Reason::fivefoldRepetition, white),
                   Status::drawByFivefoldRepetition},
        StatusCase{"SeventyFive", over(Reason::seventyFiveMoveRule, white),
                   Status::drawBySeventyFiveMoveRule},
        StatusCase{"InsufficientMaterial", over(Reason::insufficientMaterial, white),
                   Status::drawByInsufficientMaterial},
        StatusCase{"WhiteFlagged", over(Reason::timeout, white), Status::blackWinsOnTime},
        StatusCase{"BlackFlagged", over(Reason::timeout, black), Status::whiteWinsOnTime},
        StatusCase{"TimeoutDraw", over(Reason::timeoutInsufficientMaterial, black),
                   Status::drawByTimeoutInsufficientMaterial},
        StatusCase{"Aborted", over(Reason::aborted, white), Status::gameAborted},
        StatusCase{"NoReasonDrawn",
                   {.gameOver = true, .playerCount = 1, .stalemate = true},
                   Status::stalemate},
        StatusCase{"NoReasonUserToMoveLost", over(Reason::none, white, std::nullopt, 1),
                   Status::youLose},
        StatusCase{"NoReasonEngineToMoveLost",
                   {.gameOver = true, .isAIsTurn = true, .playerCount = 1},
                   Status::youWin},
        StatusCase{"NoReasonNoWinnerWhiteToMove", over(Reason::none, white), Status::blackWins},
        StatusCase{"NoReasonNoWinnerBlackToMove", over(Reason::none, black), Status::whiteWins},
        StatusCase{"NoReasonWinnerWhite", over(Reason::none, white, white, 3), Status::whiteWins},
        StatusCase{"NoReasonWinnerBlack", over(Reason::none, black, black), Status::blackWins}),
    [](const auto& info) { return info.param.name; });

// The view-model path should give the same answers as the inputs path, so fields are changed one
// step at a time and each step checks the status it should produce.
TEST(ResolveStatusForViewModel, PassesEveryField) {
  GameStatusViewModel viewModel;
  viewModel.gameOver = true;
  viewModel.endReason = Reason::timeout;
  viewModel.turn = black;
  viewModel.playerCount = 2;
  EXPECT_EQ(resolveGameResultStatusForViewModel(viewModel), Status::whiteWinsOnTime);

  viewModel.gameOver = false;
  viewModel.playerCount = 3;
  viewModel.isEngineVsEngine = true;
  viewModel.engineVsEnginePaused = true;
  EXPECT_EQ(resolveGameResultStatusForViewModel(viewModel), Status::aiVsAiPaused);

  viewModel.isEngineVsEngine = false;
  viewModel.playerCount = 1;
  viewModel.isAIsTurn = true;
  EXPECT_EQ(resolveGameResultStatusForViewModel(viewModel), Status::aiLevelThinking);
  viewModel.analysisShown = true;
  EXPECT_EQ(resolveGameResultStatusForViewModel(viewModel), Status::analysis);

  // Resetting to defaults clears the engine and analysis flags. A stalemate flag then outranks the
  // named winner when no end reason is set.
  viewModel = {};
  viewModel.gameOver = true;
  viewModel.playerCount = 2;
  viewModel.stalemate = false;
  viewModel.resultWinner = black;
  EXPECT_EQ(resolveGameResultStatusForViewModel(viewModel), Status::blackWins);
  viewModel.stalemate = true;
  EXPECT_EQ(resolveGameResultStatusForViewModel(viewModel), Status::stalemate);
}

}  // namespace
}  // namespace zorvathan
