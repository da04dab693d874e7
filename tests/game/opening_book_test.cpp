/*
 * Tests the classic opening book: its position count and the weighted moves it offers, position
 * keys that keep only the placement and the side to move, weighted random picks, transpositions,
 * and that every line replays legally on the ChessBoard. Positions are given as FEN strings, and
 * moves as coordinate text such as "e2e4".
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "core/game/opening_book.h"
#include "support/game_test_support.h"
#include "rules/chess_board.h"

namespace zorvathan {
namespace {

const std::string startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Makes move lists comparable regardless of order; where the order itself matters the test
// compares vectors directly.
std::map<std::string, int> asMap(const std::vector<std::pair<std::string, int>>& moves) {
  return {moves.begin(), moves.end()};
}

TEST(OpeningBookTest, StartAndFirstReplyWeights) {
  const OpeningBook& book = OpeningBook::classic();
  EXPECT_EQ(book.positionCount(), 135u);
  EXPECT_EQ(asMap(book.movesFor(startFen)),
            (std::map<std::string, int>{{"e2e4", 24}, {"d2d4", 11}, {"c2c4", 3}, {"g1f3", 3}}));
  const auto afterE4 = book.movesFor("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  const std::vector<std::pair<std::string, int>> expected{
      {"e7e5", 8}, {"c7c5", 6}, {"e7e6", 4}, {"c7c6", 2}, {"d7d5", 2}, {"d7d6", 1}, {"g8f6", 1}};
  // A vector comparison, so the order in which movesFor returns the replies is checked as well.
  EXPECT_EQ(afterE4, expected);
}

TEST(OpeningBookTest, KeysIgnoreCountersAndUnknownPositionsGiveNothing) {
  const OpeningBook& book = OpeningBook::classic();
  // A fixed seed makes the random picks repeatable.
  std::mt19937 random(7);
  // No castling rights, and counters of 40 and 90, still find the start position: the key drops
  // everything after the side to move.
  EXPECT_TRUE(book.pick("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 40 90", random));
  // The same placement with Black to move is a different key and is not in the book.
  EXPECT_FALSE(book.pick("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", random));
  EXPECT_FALSE(book.pick("4k3/8/8/8/8/8/8/4K3 w - - 0 1", random));
  EXPECT_EQ(OpeningBook::positionKey(startFen), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w");
}

TEST(OpeningBookTest, PicksFollowTheWeights) {
  const OpeningBook& book = OpeningBook::classic();
  std::mt19937 random(42);
  std::map<std::string, int> seen;
  // 4100 draws over a total weight of 24+11+3+3 = 41, so each weight unit should come up about 100
  // times: e2e4 about 2400, g1f3 about 300.
  for (int i = 0; i < 4100; ++i) ++seen[*book.pick(startFen, random)];
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_NEAR(seen["e2e4"] / 4100.0, 24.0 / 41, 0.03);
  EXPECT_NEAR(seen["g1f3"] / 4100.0, 3.0 / 41, 0.02);
}

TEST(OpeningBookTest, TranspositionsAreFound) {
  // 1. Nf3 Nf6 2. c4 g6 and 1. c4 Nf6 2. Nf3 g6 reach the same placement.
  ChessBoard board;
  // The c4-first order; the book is queried for the position it reaches.
  for (std::string_view move : {"c2c4", "g8f6", "g1f3", "g7g6"}) {
    board.push(Move{testing::tileOf(move.substr(0, 2)), testing::tileOf(move.substr(2, 2))});
  }
  // The position reached is looked up with White to move, and the only reply offered is b1c3.
  EXPECT_EQ(asMap(OpeningBook::classic().movesFor(board.toFen(Player::player1))),
            (std::map<std::string, int>{{"b1c3", 1}}));
}

// Every line replays move by move on the rules core: each move is legal where it stands, is
// offered by the book for the position before it, and the whole book agrees with the board.
TEST(OpeningBookTest, EveryLineReplaysLegally) {
  const OpeningBook& book = OpeningBook::classic();
  for (std::string_view line : OpeningBook::lines()) {
    SCOPED_TRACE(std::string(line));
    ChessBoard board;
    Player side = Player::player1;
    // A line is whitespace-separated coordinate moves, read in turn.
    std::istringstream moves{std::string(line)};
    std::string move;
    while (moves >> move) {
      const int from = testing::tileOf(move.substr(0, 2));
      const int to = testing::tileOf(move.substr(2, 2));
      // The piece must exist and belong to the side whose turn it is, or the line has moves out of
      // order.
      const ChessPiecePtr piece = board.tiles[from];
      ASSERT_TRUE(piece) << move;
      ASSERT_EQ(piece->player, side) << move;
      const std::vector<int> targets = board.movesForPiece(*piece);
      ASSERT_NE(std::find(targets.begin(), targets.end(), to), targets.end()) << move;
      // The book is asked for the position before the move is pushed, checking that each step of a
      // line is itself offered.
      const auto offered = asMap(book.movesFor(board.toFen(side)));
      EXPECT_TRUE(offered.contains(move)) << move;
      board.push(Move{from, to});
      side = oppositePlayer(side);
    }
  }
}

}  // namespace
}  // namespace zorvathan
