/*
 * Tests the material queries on ChessBoard. exchangeCountsOf returns {attackers, defenders}
 * bearing on a piece, where the attackers belong to the opposite side and lines continue through
 * pieces that also bear on the square. pieceCanBeWon says whether the attacking side gains from
 * the exchange. capturedBy lists a side's captured pieces, heaviest first. armyPointsOnBoard sums
 * the type weights of one side's pieces on the board.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/chess_board.h"
#include "rules_test_support.h"
#include "support/perft.h"

namespace zorvathan {
namespace {

using rules_testing::boardFromFen;
using rules_testing::sq;

// One exchange case: the position, the square of the piece in question, the expected {attackers,
// defenders} counts, and whether that piece can be won.
struct BearingCase {
  std::string name;
  std::string fen;
  const char* square;
  ExchangeCounts counts;
  bool canBeWon;
};

void PrintTo(const BearingCase& c, std::ostream* os) {
  *os << c.name;
}

class Exchange : public ::testing::TestWithParam<BearingCase> {};

TEST_P(Exchange, CountsAndOutcome) {
  const BearingCase& c = GetParam();
  auto [board, side] = boardFromFen(c.fen);
  const ChessPiecePtr piece = board.tiles[sq(c.square)];
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(board.exchangeCountsOf(*piece), c.counts);
  EXPECT_EQ(board.pieceCanBeWon(*piece), c.canBeWon);
}

// In RookWouldLoseMoreThanTheKnight the rook takes the knight (3) but the d4 pawn retakes the rook
// (5), so the knight cannot be won. In QueenTakenByPawnDespiteDefence the pawn wins 9 and loses
// only 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, Exchange,
    ::testing::Values(
        // The walk from a4 passes a3, counts the rook on a2 and goes on to the rook on a1.
        BearingCase{"RookBattery", "4k3/8/8/8/n7/8/R7/R3K3 w - - 0 1", "a4", {2, 0}, true},
        BearingCase{"BishopBehindPawn", "4k3/8/8/4n3/3P4/2B5/8/4K3 w - - 0 1", "e5", {2, 0}, true},
        // A white pawn on d6 captures toward rank 7 only; a black one there defends e5.
        BearingCase{
            "WhitePawnAheadDoesNotBear", "4k3/8/3P4/4n3/8/8/8/4K3 w - - 0 1", "e5", {0, 0}, false},
        BearingCase{
            "BlackPawnBehindDefends", "4k3/8/3p4/4n3/8/8/8/4K3 w - - 0 1", "e5", {0, 1}, false},
        BearingCase{"QueenTakenByPawnDespiteDefence",
                    "4k3/8/3p4/4q3/3P4/8/8/4K3 w - - 0 1",
                    "e5",
                    {1, 1},
                    true},
        BearingCase{"RookWouldLoseMoreThanTheKnight",
                    "4k3/4r3/8/4N3/3P4/8/8/K7 w - - 0 1",
                    "e5",
                    {1, 1},
                    false},
        BearingCase{"KingAloneCannotTakeADefendedPiece",
                    "8/8/8/3k4/4N3/3P4/8/K7 w - - 0 1",
                    "e4",
                    {1, 1},
                    false},
        BearingCase{
            "KingTakesAnUndefendedPiece", "8/8/8/3k4/4N3/8/8/K7 w - - 0 1", "e4", {1, 0}, true},
        // Archbishop on the diagonal, chancellor by its leap, Zorvathan down the file.
        BearingCase{
            "CompoundPiecesBear", "4k3/8/8/3r4/5C2/1A6/8/3ZK3 w - - 0 1", "d5", {3, 0}, true},
        // A knight on d3 blocks the file and bears on nothing there; the chancellor on b3 is
        // on a diagonal it cannot use.
        BearingCase{"CompoundPiecesOnTheWrongLine",
                    "4k3/8/8/3r4/8/1C1N4/8/3ZK3 w - - 0 1",
                    "d5",
                    {0, 0},
                    false},
        // The king counts and ends its line: the queen behind it is not counted.
        BearingCase{
            "NothingBehindTheKing", "4k3/8/8/3n4/4K3/5Q2/8/8 w - - 0 1", "d5", {1, 0}, true},
        // Chancellor for a Zorvathan still gains 13 - 8.
        BearingCase{
            "ZorvathanForAChancellor", "4k3/8/3p4/4z3/8/5C2/8/4K3 w - - 0 1", "e5", {1, 1}, true},
        BearingCase{"PawnDefendedByPawnAgainstAQueen",
                    "4k3/8/3p4/4p3/8/8/7Q/4K3 w - - 0 1",
                    "e5",
                    {1, 1},
                    false},
        BearingCase{"TwoAttackersOneDefender",
                    "4k3/8/3p4/4n3/3P4/5N2/8/4K3 w - - 0 1",
                    "e5",
                    {2, 1},
                    true}),
    [](const auto& info) { return info.param.name; });

// Plays d1xd4 (bishop), castling by moving the rook onto the king, Qd4xd6 (knight) and Qd6xd8
// (chancellor), with black king moves in between. The list is ordered by weight, so chancellor 8
// comes first, and the knight precedes the bishop although both weigh 3. Castling onto one's own
// rook captures nothing.
TEST(CapturedBy, HeaviestFirstKnightBeforeBishopCastlingTakesNothing) {
  auto [board, side] = boardFromFen("k2c4/8/3n4/8/3b4/8/8/3QK2R w K - 0 1");
  for (const auto& [from, to] : {std::pair{"d1", "d4"},
                                 {"a8", "b8"},
                                 {"e1", "h1"},
                                 {"b8", "a8"},
                                 {"d4", "d6"},
                                 {"a8", "b8"},
                                 {"d6", "d8"}}) {
    board.push(Move{sq(from), sq(to)}, true);
  }
  std::vector<ChessPieceType> types;
  for (const ChessPiecePtr& piece : board.capturedBy(Player::player1)) types.push_back(piece->type);
  EXPECT_EQ(types, (std::vector<ChessPieceType>{ChessPieceType::chancellor, ChessPieceType::knight,
                                                ChessPieceType::bishop}));
  EXPECT_TRUE(board.capturedBy(Player::player2).empty());
}

// The taken pawn stood on d5, not on the capture square d6, yet it is listed; pop removes it from
// the list again.
TEST(CapturedBy, EnPassantListsTheTakenPawn) {
  auto [board, side] = boardFromFen("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1");
  const ChessPiecePtr blackPawn = board.tiles[sq("d7")];
  board.push(Move{sq("d7"), sq("d5")}, true);
  board.push(Move{sq("e5"), sq("d6")}, true);
  EXPECT_EQ(board.capturedBy(Player::player1), std::vector<ChessPiecePtr>{blackPawn});
  board.pop();
  EXPECT_TRUE(board.capturedBy(Player::player1).empty());
}

TEST(ArmyPoints, CountsWeightsOnTheBoard) {
  ChessBoard start;
  EXPECT_EQ(start.armyPointsOnBoard(Player::player1), 39);
  EXPECT_EQ(start.armyPointsOnBoard(Player::player2), 39);

  // White's ZACK on rank 1 is amazon 13, archbishop 6, chancellor 8 and king 0, and the three
  // pawns add 3.
  auto [variant, side] = boardFromFen("4k3/8/8/8/8/8/PPP5/ZACK4 w - - 0 1");
  EXPECT_EQ(variant.armyPointsOnBoard(Player::player1), 13 + 6 + 8 + 3);
  EXPECT_EQ(variant.armyPointsOnBoard(Player::player2), 0);
}

// A promotion with no chosen type leaves the placeholder type, which weighs 0, so White's total
// drops from 1 to 0. Choosing the amazon raises it to 13.
TEST(ArmyPoints, PendingPromotionCountsNothing) {
  auto [board, side] = boardFromFen("8/4P3/8/8/8/k7/8/4K3 w - - 0 1");
  EXPECT_EQ(board.armyPointsOnBoard(Player::player1), 1);
  board.push(Move{sq("e7"), sq("e8")}, true);
  EXPECT_EQ(board.armyPointsOnBoard(Player::player1), 0);
  board.pop();
  board.push(Move{sq("e7"), sq("e8")}, true, ChessPieceType::amazon);
  EXPECT_EQ(board.armyPointsOnBoard(Player::player1), 13);
}

}  // namespace
}  // namespace zorvathan
