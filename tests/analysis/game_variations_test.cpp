#include <gtest/gtest.h>

#include <vector>

#include "core/analysis/game_variations.h"

namespace zorvathan {
namespace {

using Line = std::vector<Move>;

const Move a{52, 36}, b{12, 28}, c{62, 45}, d{1, 18}, e{61, 34};
const Move x{51, 35}, y{11, 27}, z{6, 21};

void expectLines(const GameVariations& variations, const std::vector<Line>& expected) {
  ASSERT_EQ(variations.lines().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Line& line = variations.lines()[i];
    ASSERT_EQ(line.size(), expected[i].size()) << "line " << i;
    for (std::size_t k = 0; k < line.size(); ++k) {
      EXPECT_TRUE(sameMoveAndPromotion(line[k], expected[i][k])) << "line " << i << " ply " << k;
    }
  }
}

TEST(GameVariationsTest, FinishedGameBranchesExtendsAndReuses) {
  GameVariations variations({a, b, c, d});

  // A different move inside the played game opens a line; the game itself never grows.
  EXPECT_EQ(variations.play(0, 2, x, false), 1);
  EXPECT_EQ(variations.play(0, 4, e, false), 2);
  // At the end of a variation the line grows; inside it a new one branches off.
  EXPECT_EQ(variations.play(1, 3, y, false), 1);
  EXPECT_EQ(variations.play(1, 3, z, false), 3);
  // A move some line already has after the same moves switches to that line.
  EXPECT_EQ(variations.play(0, 2, x, false), 1);
  EXPECT_EQ(variations.play(3, 2, x, false), 1);
  EXPECT_EQ(variations.play(2, 2, c, false), 0);

  expectLines(variations, {{a, b, c, d}, {a, b, x, y}, {a, b, c, d, e}, {a, b, x, z}});
}

TEST(GameVariationsTest, PromotionPieceTellsLinesApart) {
  const Move toQueen{8, 0, ChessPieceType::queen};
  const Move toKnight{8, 0, ChessPieceType::knight};
  GameVariations variations({a, toQueen});
  EXPECT_EQ(variations.play(0, 1, toKnight, false), 1);
  EXPECT_EQ(variations.play(1, 1, toQueen, false), 0);
  expectLines(variations, {{a, toQueen}, {a, toKnight}});
}

TEST(GameVariationsTest, TakeBackAndPlayOnAgainstTheEngine) {
  // Two moves taken back, then another move: the abandoned continuation stays line 0.
  GameVariations variations({a, b, c, d});
  int line = variations.play(0, 2, x, true);
  EXPECT_EQ(line, 1);
  line = variations.play(line, 3, y, true);
  EXPECT_EQ(line, 1);
  // Repeating the abandoned continuation follows line 0 again.
  EXPECT_EQ(variations.play(0, 2, c, true), 0);
  // While the game runs, its line grows at the end.
  EXPECT_EQ(variations.play(0, 4, e, true), 0);
  expectLines(variations, {{a, b, c, d, e}, {a, b, x, y}});

  // The game ends on line 1: it becomes the game, the rest keep their order.
  variations.makeGame(1);
  expectLines(variations, {{a, b, x, y}, {a, b, c, d, e}});
  variations.makeGame(0);
  variations.makeGame(7);
  expectLines(variations, {{a, b, x, y}, {a, b, c, d, e}});
}

TEST(GameVariationsTest, LinesAreIndependentCopies) {
  Line first{a, b};
  GameVariations variations(first);
  first.push_back(c);
  EXPECT_EQ(variations.play(0, 1, x, false), 1);
  EXPECT_EQ(variations.play(1, 2, y, false), 1);
  expectLines(variations, {{a, b}, {a, x, y}});
}

}  // namespace
}  // namespace zorvathan
