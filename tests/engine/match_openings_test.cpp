#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "engine_test_support.h"
#include "rules/custom_setup_validator.h"
#include "rules/extended_fen.h"
#include "support/perft.h"

namespace zorvathan::engine {
namespace {

// Only the pieces of one side, as that side's hidden setup.
CustomGameSetup sideOf(const CustomGameSetup& setup, Player player) {
  CustomGameSetup side = setup;
  side.pieces.clear();
  for (const ChessPiecePtr& piece : setup.pieces)
    if (piece->player == player) side.pieces.push_back(piece);
  return side;
}

// The variant openings of engine matches are armies a player could set up, and the engine
// plays them by the rules core's moves: a drawn army that breaks a setup rule, or one that the
// two read differently, would measure something the game never plays.
TEST(MatchOpenings, ArmiesAreHiddenSetupsTheEnginePlaysByTheRules) {
  std::ifstream in(ZORVATHAN_SOURCE_DIR "/bench/openings/armies.txt");
  ASSERT_TRUE(in) << "bench/openings/armies.txt not found";
  int count = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    ++count;
    SCOPED_TRACE(line);
    const std::optional<CustomGameSetup> setup = parseFenToCustomSetup(line);
    ASSERT_TRUE(setup);
    for (Player player : {Player::player1, Player::player2})
      EXPECT_EQ(CustomSetupValidator::validateSingleSideSetup(sideOf(*setup, player), player),
                std::nullopt);
    EXPECT_TRUE(CustomSetupValidator::validateCombinedSetup(*setup).empty());

    auto [board, side] = rules_testing::boardFromFen(line);
    auto pos = testing::positionFrom(line);
    ASSERT_TRUE(pos);
    EXPECT_EQ(perft(*pos, 2), rules_testing::perft(board, side, 2));
  }
  EXPECT_GE(count, 200);
}

}  // namespace
}  // namespace zorvathan::engine
