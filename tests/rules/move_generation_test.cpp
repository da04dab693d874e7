/*
 * Checks ChessBoard move generation through movesForPiece, which returns target tiles for one
 * piece: legal moves by default, pseudo-legal ones when the second argument is false. Castling
 * appears as the king moving onto its rook's tile and the rook onto the king's. Boards come from
 * boardFromFen, which also yields the side to move. The cases cover castling through attacked
 * squares, pawn double steps by side profile and move count, how long en passant lasts, pins,
 * check from each piece kind, promotion placeholders, and legality testing that leaves the board
 * as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rules/chess_board.h"
#include "support/perft.h"

namespace zorvathan {
namespace {

using rules_testing::boardFromFen;

bool contains(const std::vector<int>& tiles, int tile) {
  return std::ranges::find(tiles, tile) != tiles.end();
}

// legal defaults to true, so one-argument calls get legal targets.
std::vector<int> targetsFrom(ChessBoard& board, int tile, bool legal = true) {
  return board.movesForPiece(*board.tiles[tile], legal);
}

TEST(MoveGeneration, OrthodoxStartHasTwentyMovesAndNoCastling) {
  ChessBoard board;
  int moves = 0;
  // Loops over a copy because the legality test may reorder the live list; LegalityTest only
  // requires that a list end as a permutation of itself.
  for (const ChessPiecePtr& piece : std::vector(board.player1Pieces)) {
    moves += static_cast<int>(board.movesForPiece(*piece).size());
  }
  EXPECT_EQ(moves, 20);
  // The e1 king has no castling at the start because its own pieces fill the path.
  EXPECT_EQ(targetsFrom(board, 60), std::vector<int>{});
  // Knight leaps in the fixed direction order.
  EXPECT_EQ(targetsFrom(board, 57), (std::vector<int>{42, 40}));
}

// White: king e1, rooks a1 and h1, all unmoved; the rest varies per case.
struct CastlingCase {
  std::string name;
  std::string fen;
  bool queenSide;
  bool kingSide;
};

void PrintTo(const CastlingCase& c, std::ostream* os) {
  *os << c.name;
}

class Castling : public ::testing::TestWithParam<CastlingCase> {};

TEST_P(Castling, KingOntoRookAndRookOntoKing) {
  const CastlingCase& c = GetParam();
  // The side returned by boardFromFen is unused here.
  auto [board, side] = boardFromFen(c.fen);
  const std::vector<int> king = targetsFrom(board, 60);
  EXPECT_EQ(contains(king, 56), c.queenSide);
  EXPECT_EQ(contains(king, 63), c.kingSide);
  EXPECT_EQ(contains(targetsFrom(board, 56), 60), c.queenSide);
  EXPECT_EQ(contains(targetsFrom(board, 63), 60), c.kingSide);
}

// Only the squares the king crosses or lands on matter: b1 under attack still allows the
// queen-side castle, while an attack on c1 or d1 stops it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Castling,
    ::testing::Values(
        CastlingCase{"free_path", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},
        CastlingCase{"b1_attacked_only", "4k3/8/8/8/8/8/b7/R3K2R w KQ - 0 1", true, true},
        CastlingCase{"c1_attacked", "4k3/8/8/8/8/b7/8/R3K2R w KQ - 0 1", false, true},
        CastlingCase{"d1_attacked", "4k3/8/8/8/8/1b6/8/R3K2R w KQ - 0 1", false, true},
        CastlingCase{"b1_occupied", "4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", false, true},
        CastlingCase{"f1_attacked_by_rook", "4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, false},
        // A pawn attacks its forward diagonals even when they are empty: e2 covers d1 and f1,
        // g2 covers f1.
        CastlingCase{"pawn_on_e2_covers_d1_and_f1", "4k3/8/8/8/8/8/4p3/R3K2R w KQ - 0 1", false,
                     false},
        CastlingCase{"pawn_on_g2_covers_f1", "4k3/8/8/8/8/8/6p1/R3K2R w KQ - 0 1", true, false},
        // A pawn's forward step attacks nothing: Black's unmoved variant pawn on f3 could step
        // to f1 but does not stop White castling through it.
        CastlingCase{"pawn_step_onto_f1_does_not", "4k3/8/8/8/8/5p2/8/R3K2R w KQ - 0 1 v f3", true,
                     true},
        CastlingCase{"in_check", "4k3/4r3/8/8/8/8/8/R3K2R w KQ - 0 1", false, false},
        CastlingCase{"rook_moved", "4k3/8/8/8/8/8/8/R3K2R w K - 0 1", false, true},
        CastlingCase{"variant_side", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1 V -", false, false}),
    [](const auto& info) { return info.param.name; });

TEST(CastlingMend, TheF3PawnReallyCouldStepOntoF1) {
  auto [board, side] = boardFromFen("4k3/8/8/8/8/5p2/8/R3K2R w KQ - 0 1 v f3");
  // f3 is 45, and the pawn's targets are f2 (53) and f1 (61), a free double step for an unmoved
  // variant pawn.
  EXPECT_EQ(targetsFrom(board, 45, false), (std::vector<int>{53, 61}));
}

TEST(CastlingMend, BlackIsStoppedByAWhitePawnOnE7) {
  // The e7 pawn attacks d8 and f8, which stops both of Black's castles; without it both are
  // offered.
  auto [board, side] = boardFromFen("r3k2r/4P3/8/8/8/8/8/4K3 b kq - 0 1");
  const std::vector<int> king = targetsFrom(board, 4);
  EXPECT_FALSE(contains(king, 0));
  EXPECT_FALSE(contains(king, 7));
  auto [free, black] = boardFromFen("r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1");
  const std::vector<int> freeKing = targetsFrom(free, 4);
  EXPECT_TRUE(contains(freeKing, 0));
  EXPECT_TRUE(contains(freeKing, 7));
}

TEST(Castling, PseudoLegalListStillHoldsCastlingInCheck) {
  auto [board, side] = boardFromFen("4k3/4r3/8/8/8/8/8/R3K2R w KQ - 0 1");
  // The pseudo-legal list keeps castling while the king is in check, so the legal filter is what
  // removes it.
  const std::vector<int> king = targetsFrom(board, 60, false);
  EXPECT_TRUE(contains(king, 56));
  EXPECT_TRUE(contains(king, 63));
  EXPECT_TRUE(contains(targetsFrom(board, 63, false), 60));
}

TEST(Castling, VariantSideHasNoCastlingTargetsEvenPseudoLegally) {
  auto [board, side] = boardFromFen("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1 V -");
  EXPECT_FALSE(contains(targetsFrom(board, 60, false), 63));
  EXPECT_FALSE(contains(targetsFrom(board, 63, false), 60));
}

struct PawnStepCase {
  std::string name;
  std::string fen;
  int from;
  std::vector<int> targets;
};

void PrintTo(const PawnStepCase& c, std::ostream* os) {
  *os << c.name;
}

class PawnSteps : public ::testing::TestWithParam<PawnStepCase> {};

TEST_P(PawnSteps, DoubleStepDependsOnSideAndMoveCount) {
  const PawnStepCase& c = GetParam();
  auto [board, side] = boardFromFen(c.fen);
  // Forward steps come before captures, and the left capture before the right one.
  EXPECT_EQ(targetsFrom(board, c.from), c.targets);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PawnSteps,
    ::testing::Values(
        PawnStepCase{"variant_unmoved_row4", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1 V e4", 36, {28, 20}},
        PawnStepCase{"variant_moved_row4", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1 V -", 36, {28}},
        PawnStepCase{
            "variant_unmoved_home_row", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 V e2", 52, {44, 36}},
        PawnStepCase{
            "variant_black_unmoved_row3", "4k3/8/8/4p3/8/8/8/4K3 b - - 0 1 v e5", 28, {36, 44}},
        PawnStepCase{"orthodox_home_row", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 52, {44, 36}},
        PawnStepCase{"double_step_blocked", "4k3/8/8/8/4n3/8/4P3/4K3 w - - 0 1", 52, {44}},
        PawnStepCase{"single_step_blocked", "4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", 52, {}},
        PawnStepCase{"captures_left_then_right",
                     "4k3/8/8/8/8/3b1b2/4P3/4K3 w - - 0 1",
                     52,
                     {44, 36, 43, 45}}),
    [](const auto& info) { return info.param.name; });

TEST(PawnSteps, UnmovedPawnOffTheHomeRowOfAnOrthodoxSideStepsOnce) {
  // Only a setup can hold such a pawn: the FEN reader marks it as moved.
  CustomGameSetup setup;
  setup.rulesProfile = ZorvathanRulesProfile::standard;
  // Each pawn and king has move count 0; the pawn stands on e4 (36), which is not White's home
  // row.
  setup.pieces = {
      std::make_shared<ChessPiece>(ChessPiece{1, ChessPieceType::pawn, Player::player1, 0, 36}),
      std::make_shared<ChessPiece>(ChessPiece{2, ChessPieceType::king, Player::player1, 0, 60}),
      std::make_shared<ChessPiece>(ChessPiece{3, ChessPieceType::king, Player::player2, 0, 4})};
  ChessBoard board = ChessBoard::fromSetup(setup);
  EXPECT_EQ(targetsFrom(board, 36), std::vector<int>{28});
}

TEST(EnPassant, AfterAFreeDoubleStepForExactlyOneMove) {
  auto [board, side] = boardFromFen("7k/8/8/5p2/8/4P3/8/4K3 w - - 0 1 V e3");
  // Black's f5 pawn (29) may then take onto e4 (36).
  board.push(Move{44, 28});  // e3-e5 skips e4
  EXPECT_TRUE(contains(targetsFrom(board, 29), 36));
  // h8-h7 (7 to 15); after White's king move the chance has passed.
  board.push(Move{7, 15});  // Black plays something else
  board.push(Move{60, 52});
  EXPECT_FALSE(contains(targetsFrom(board, 29), 36));
}

TEST(EnPassant, OrthodoxDoubleStepBesideAWhitePawn) {
  auto [board, side] = boardFromFen("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1");
  board.push(Move{11, 27});  // d7-d5
  // The e5 pawn (28) gets e6 (20) and the en-passant capture onto d6 (19), which is lost after one
  // other move by each side.
  EXPECT_EQ(targetsFrom(board, 28), (std::vector<int>{20, 19}));
  board.push(Move{60, 59});
  board.push(Move{4, 5});
  EXPECT_EQ(targetsFrom(board, 28), std::vector<int>{20});
}

TEST(Pins, PinnedPiecesKeepOnlyThePinLine) {
  auto [rookBoard, white] = boardFromFen("4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1");
  // The rook pinned on the e-file keeps only e3 through e7 (44, 36, 28, 20, 12), the last being
  // the capture of the pinning rook.
  EXPECT_EQ(targetsFrom(rookBoard, 52), (std::vector<int>{44, 36, 28, 20, 12}));
  EXPECT_GT(targetsFrom(rookBoard, 52, false).size(), 5u);

  // An archbishop pinned on a diagonal keeps its diagonal moves along it, not its leaps.
  auto [archbishopBoard, side] = boardFromFen("4k3/8/8/8/1b6/8/3A4/4K3 w - - 0 1 V -");
  // The d2 archbishop (51) keeps c3 (42) and the capture on b4 (33).
  EXPECT_EQ(targetsFrom(archbishopBoard, 51), (std::vector<int>{42, 33}));
}

TEST(NoLegalMove, MateAndStalemateBothAnswerTrue) {
  auto [mate, black] = boardFromFen("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
  // kingInCheckmate answers whether the side has no legal move; kingInCheck tells mate from
  // stalemate.
  EXPECT_TRUE(mate.kingInCheckmate(Player::player2));
  EXPECT_TRUE(mate.kingInCheck(Player::player2));

  auto [stalemate, side] = boardFromFen("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
  EXPECT_TRUE(stalemate.kingInCheckmate(Player::player2));
  EXPECT_FALSE(stalemate.kingInCheck(Player::player2));

  ChessBoard start;
  EXPECT_FALSE(start.kingInCheckmate(Player::player1));
  EXPECT_FALSE(start.kingInCheck(Player::player1));
}

TEST(Check, EveryKindOfAttacker) {
  // The compound-piece cases add "v" so that Black is a variant side.
  const std::string cases[] = {
      "4k3/8/8/8/8/8/3p4/4K3 w - - 0 1",      // pawn d2
      "4k3/8/8/8/8/3n4/8/4K3 w - - 0 1",      // knight d3
      "4k3/8/8/8/8/8/8/r3K3 w - - 0 1",       // rook along the rank
      "4k3/8/8/b7/8/8/8/4K3 w - - 0 1",       // bishop along the diagonal
      "4k3/8/8/8/8/3a4/8/4K3 w - - 0 1 v -",  // archbishop leap
      "4k3/8/8/8/8/8/8/c3K3 w - - 0 1 v -",   // chancellor slide
      "4k3/8/8/8/8/5z2/8/4K3 w - - 0 1 v -",  // Zorvathan leap
  };
  for (const std::string& fen : cases) {
    SCOPED_TRACE(fen);
    auto [board, side] = boardFromFen(fen);
    EXPECT_TRUE(board.kingInCheck(Player::player1));
  }
  // A pawn straight ahead and a blocked slider give no check.
  for (const std::string fen :
       {"4k3/8/8/8/8/8/4p3/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/r1N1K3 w - - 0 1"}) {
    SCOPED_TRACE(fen);
    auto [board, side] = boardFromFen(fen);
    EXPECT_FALSE(board.kingInCheck(Player::player1));
  }
}

TEST(Promotion, PlaceholderPieceHasNoTargetsUntilChosen) {
  auto [board, side] = boardFromFen("7k/1P6/8/8/8/8/8/4K3 w - - 0 1");
  // b7-b8 (9 to 1) leaves a promotion placeholder with no targets, legal or pseudo-legal.
  board.push(Move{9, 1});
  ASSERT_EQ(board.tiles[1]->type, ChessPieceType::promotion);
  EXPECT_TRUE(targetsFrom(board, 1).empty());
  EXPECT_TRUE(targetsFrom(board, 1, false).empty());
  // Setting the type directly stands in for choosing a piece.
  board.tiles[1]->type = ChessPieceType::queen;
  EXPECT_FALSE(targetsFrom(board, 1).empty());
}

TEST(LegalityTest, LeavesTheBoardAsItWas) {
  // A crowded position with castling rights, pins and captures on both wings puts the legality
  // test through many kinds of move.
  auto [board, side] =
      boardFromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  const std::string before = board.toFen(side);
  const std::vector<ChessPiecePtr> black = board.player2Pieces;
  // Generating every White piece's moves must leave the text, the move stack, the ply count and
  // Black's piece list as they were.
  for (const ChessPiecePtr& piece : std::vector(board.player1Pieces)) board.movesForPiece(*piece);
  EXPECT_EQ(board.toFen(side), before);
  EXPECT_TRUE(board.moveStack.empty());
  EXPECT_EQ(board.plyCount, 0);
  EXPECT_TRUE(std::ranges::is_permutation(board.player2Pieces, black));
}

// The compound pieces are offered only to a side that left the orthodox formation under the
// variant's rules; the standard rules and an orthodox side keep the four.
TEST(Promotion, ChoicesFollowTheSideAndTheRules) {
  using T = ChessPieceType;
  // The four orthodox choices; the variant list adds amazon, chancellor and archbishop around
  // them.
  const std::vector<T> orthodox{T::queen, T::rook, T::bishop, T::knight};
  const std::vector<T> variant{T::amazon, T::queen,  T::chancellor, T::archbishop,
                               T::rook,   T::bishop, T::knight};
  struct Case {
    const char* fen;
    Player side;
    std::vector<T> choices;
  };
  // White plays "V", and its g1 pawn has left the start formation, so White gets the variant
  // choices while orthodox Black keeps four.
  const std::vector<Case> cases{
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", Player::player1, orthodox},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPP2/RNBZKBPR w kq - 0 1 V a2b2c2d2e2f2g1", Player::player1,
       variant},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPP2/RNBZKBPR w kq - 0 1 V a2b2c2d2e2f2g1", Player::player2,
       orthodox},
  };
  for (const Case& item : cases) {
    const auto [board, toMove] = boardFromFen(item.fen);
    EXPECT_EQ(promotionChoices(board, item.side), item.choices) << item.fen;
  }
}

}  // namespace
}  // namespace zorvathan
