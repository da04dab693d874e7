/*
 * Checks that ChessBoard::push and pop are exact inverses across double steps, castling, en
 * passant, promotion, captures and the halfmove clock. Each test compares FEN strings, tile
 * contents, type lists and per-piece move counts before and after. push returns a MoveMeta
 * describing the move (capture, promotion, castling side, notation disambiguation) and appends a
 * MoveStackObject, which pop hands back and pushMSO can replay. Tiles run from 0 at a8 to 63 at
 * h1, so 52 is e2 and 60 is e1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "rules/chess_board.h"
#include "support/perft.h"

namespace zorvathan {
namespace {

using rules_testing::boardFromFen;

// Membership is by pointer identity, because the tests check that the very same piece object
// leaves and rejoins each list.
bool holds(const std::vector<ChessPiecePtr>& list, const ChessPiecePtr& piece) {
  return std::ranges::find(list, piece) != list.end();
}

TEST(PushPop, DoubleStepAndBack) {
  ChessBoard board;
  const std::string start = board.toFen(Player::player1);
  // Tile 52 is e2. Keeping the pointer lets the test prove that pop puts back this same object.
  const ChessPiecePtr pawn = board.tiles[52];

  // With the second argument true, push computes the from-file and from-rank flags; a lone pawn
  // push needs neither.
  const MoveMeta meta = board.push(Move{52, 36}, true);
  EXPECT_EQ(meta.movedType, ChessPieceType::pawn);
  EXPECT_FALSE(meta.capture || meta.promotion || meta.kingSideCastle || meta.queenSideCastle ||
               meta.showFromFile || meta.showFromRank);
  EXPECT_EQ(meta.promotionType, std::nullopt);
  // A two-square pawn step makes that pawn the en passant target, which the FEN shows as e3.
  EXPECT_EQ(board.enPassantPawn, pawn);
  EXPECT_EQ(board.halfmoveClock, 0);
  EXPECT_EQ(board.plyCount, 1);
  EXPECT_EQ(pawn->moveCount, 1);
  EXPECT_EQ(board.toFen(Player::player2),
            "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1 -");

  // pop returns the record it removed, so a caller can inspect the undone move or replay it.
  const MoveStackObject record = board.pop();
  EXPECT_EQ(record.movedPiece, pawn);
  EXPECT_EQ(record.move, (Move{52, 36}));
  EXPECT_EQ(board.tiles[52], pawn);
  EXPECT_EQ(board.tiles[36], nullptr);
  EXPECT_EQ(pawn->moveCount, 0);
  EXPECT_EQ(board.enPassantPawn, nullptr);
  EXPECT_EQ(board.plyCount, 0);
  EXPECT_EQ(board.toFen(Player::player1), start);
}

// One castling input: the move as entered, the tiles where king and rook must land, and which wing
// it is.
struct CastlingMove {
  std::string name;
  Move move;
  int kingTile;
  int rookTile;
  bool kingSide;
};

void PrintTo(const CastlingMove& c, std::ostream* os) {
  *os << c.name;
}

class CastlingPush : public ::testing::TestWithParam<CastlingMove> {};

TEST_P(CastlingPush, EitherPieceMayStartIt) {
  const CastlingMove& c = GetParam();
  // White king on e1 (60) with rooks on a1 (56) and h1 (63), and White holding both castling
  // rights.
  auto [board, side] = boardFromFen("4k3/8/8/8/8/8/8/R3K2R w KQ - 7 1");
  // A nonzero clock lets the test see castling reset it to 0 and pop bring back 7.
  board.halfmoveClock = 7;
  const std::string before = board.toFen(side);
  const ChessPiecePtr king = board.player1King;
  const ChessPiecePtr rook = board.tiles[c.kingSide ? 63 : 56];

  const MoveMeta meta = board.push(c.move, true);
  EXPECT_EQ(board.tiles[c.kingTile], king);
  EXPECT_EQ(board.tiles[c.rookTile], rook);
  EXPECT_EQ(board.tiles[60], nullptr);
  EXPECT_EQ(meta.kingSideCastle, c.kingSide);
  EXPECT_EQ(meta.queenSideCastle, !c.kingSide);
  EXPECT_FALSE(meta.capture);
  EXPECT_TRUE(board.moveStack.back().castle);
  EXPECT_EQ(board.halfmoveClock, 0);
  EXPECT_EQ(king->moveCount, 1);
  EXPECT_EQ(rook->moveCount, 1);
  EXPECT_TRUE(holds(board.player1Rooks, rook));

  board.pop();
  EXPECT_EQ(board.toFen(side), before);
  EXPECT_EQ(board.halfmoveClock, 7);
  EXPECT_EQ(king->moveCount, 0);
  EXPECT_EQ(rook->moveCount, 0);
}

// Castling may be entered as the king onto its own rook or the rook onto the king. Either form
// must put the king on g1 or c1 (62 or 58) and the rook on f1 or d1 (61 or 59).
INSTANTIATE_TEST_SUITE_P(
    Cases, CastlingPush,
    ::testing::Values(CastlingMove{"king_onto_h1", {60, 63}, 62, 61, true},
                      CastlingMove{"rook_h1_onto_king", {63, 60}, 62, 61, true},
                      CastlingMove{"king_onto_a1", {60, 56}, 58, 59, false},
                      CastlingMove{"rook_a1_onto_king", {56, 60}, 58, 59, false}),
    [](const auto& info) { return info.param.name; });

TEST(PushPop, EnPassantCaptureAndBack) {
  // Black to move with a pawn on d7 (11) and a white pawn on e5 (28), so d7-d5 lands beside it and
  // allows e5xd6.
  auto [board, side] = boardFromFen("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1");
  board.push(Move{11, 27});  // d7-d5
  const ChessPiecePtr taken = board.tiles[27];

  // The capturing pawn ends on d6 (19) while the taken pawn stands on d5 (27). The capture
  // therefore has to be found through the en passant pawn rather than the target tile.
  const MoveMeta meta = board.push(Move{28, 19}, true);  // e5xd6
  EXPECT_TRUE(meta.capture);
  EXPECT_TRUE(meta.showFromFile);
  EXPECT_TRUE(board.moveStack.back().enPassantCapture);
  // The record keeps the en passant pawn as it was before this move, so pop can restore it as the
  // target.
  EXPECT_EQ(board.moveStack.back().previousEnPassantPawn, taken);
  EXPECT_EQ(board.tiles[27], nullptr);
  EXPECT_FALSE(holds(board.player2Pieces, taken));

  board.pop();
  EXPECT_EQ(board.tiles[27], taken);
  EXPECT_EQ(board.enPassantPawn, taken);
  EXPECT_TRUE(holds(board.player2Pieces, taken));
  EXPECT_EQ(taken->tile, 27);
}

TEST(PushPop, PromotionWithAndWithoutAChoice) {
  // A white pawn on a7 (8) can promote on a8 (0) or capture the knight on b8 (1).
  auto [board, side] = boardFromFen("1n5k/P7/8/8/8/8/8/4K3 w - - 0 1");
  const ChessPiecePtr pawn = board.tiles[8];

  // With no type chosen, the pawn takes the placeholder type promotion and joins neither the queen
  // list nor the rook list.
  MoveMeta meta = board.push(Move{8, 0});
  EXPECT_TRUE(meta.promotion);
  EXPECT_EQ(meta.promotionType, ChessPieceType::promotion);
  EXPECT_EQ(board.moveStack.back().promotionType, ChessPieceType::promotion);
  EXPECT_EQ(pawn->type, ChessPieceType::promotion);
  EXPECT_TRUE(board.player1Queens.empty());
  EXPECT_TRUE(board.player1Rooks.empty());
  board.pop();
  EXPECT_EQ(pawn->type, ChessPieceType::pawn);

  // With a capture, as a queen.
  const ChessPiecePtr knight = board.tiles[1];
  // The capture by a pawn also sets showFromFile, as in the en passant case.
  meta = board.push(Move{8, 1}, true, ChessPieceType::queen);
  EXPECT_TRUE(meta.capture && meta.promotion && meta.showFromFile);
  EXPECT_EQ(pawn->type, ChessPieceType::queen);
  EXPECT_TRUE(holds(board.player1Queens, pawn));
  EXPECT_FALSE(holds(board.player2Pieces, knight));
  board.pop();
  EXPECT_EQ(pawn->type, ChessPieceType::pawn);
  EXPECT_FALSE(holds(board.player1Queens, pawn));
  EXPECT_EQ(board.tiles[1], knight);
  EXPECT_TRUE(holds(board.player2Pieces, knight));

  // A chosen type registers the pawn in the matching list even when the notation flag is false.
  board.push(Move{8, 0}, false, ChessPieceType::rook);
  EXPECT_TRUE(holds(board.player1Rooks, pawn));
  board.pop();
  EXPECT_FALSE(holds(board.player1Rooks, pawn));
}

// Models a promotion chosen after the push: the caller changes the type on the stored record, then
// calls addPromotedPiece to list the piece. pop must undo both the listing and the type.
TEST(PushPop, LateChoiceRegistersThePromotedPiece) {
  auto [board, side] = boardFromFen("7k/P7/8/8/8/8/8/4K3 w - - 0 1");
  board.push(Move{8, 0});
  MoveStackObject& record = board.moveStack.back();
  record.movedPiece->type = ChessPieceType::queen;
  record.promotionType = ChessPieceType::queen;
  board.addPromotedPiece(record);
  EXPECT_TRUE(holds(board.player1Queens, record.movedPiece));
  const MoveStackObject popped = board.pop();
  EXPECT_FALSE(holds(board.player1Queens, popped.movedPiece));
  EXPECT_EQ(popped.movedPiece->type, ChessPieceType::pawn);
}

// Quiet knight or king moves add one to the clock, while a capture or a pawn move resets it. Each
// pop restores the earlier value, so after all pushes are undone it is back at the starting 0.
TEST(PushPop, HalfmoveClock) {
  auto [board, side] = boardFromFen("4k3/8/8/3p4/8/8/4P3/1N2K3 w - - 0 1");
  board.push(Move{57, 42});  // knight
  EXPECT_EQ(board.halfmoveClock, 1);
  board.push(Move{4, 5});  // king
  EXPECT_EQ(board.halfmoveClock, 2);
  board.push(Move{42, 27});  // knight takes d5
  EXPECT_EQ(board.halfmoveClock, 0);
  board.pop();
  EXPECT_EQ(board.halfmoveClock, 2);
  board.push(Move{52, 44});  // pawn
  EXPECT_EQ(board.halfmoveClock, 0);
  board.pop();
  board.pop();
  board.pop();
  EXPECT_EQ(board.halfmoveClock, 0);
}

// Expected disambiguation for one move: whether its notation needs the source file, the source
// rank, or both.
struct AmbiguityCase {
  std::string name;
  std::string fen;
  Move move;
  bool fromFile;
  bool fromRank;
};

void PrintTo(const AmbiguityCase& c, std::ostream* os) {
  *os << c.name;
}

class Disambiguation : public ::testing::TestWithParam<AmbiguityCase> {};

TEST_P(Disambiguation, NamesWhatTellsTheMoverApart) {
  const AmbiguityCase& c = GetParam();
  auto [board, side] = boardFromFen(c.fen);
  const MoveMeta meta = board.push(c.move, true);
  EXPECT_EQ(meta.showFromFile, c.fromFile);
  EXPECT_EQ(meta.showFromRank, c.fromRank);
  // Pops and pushes the same move again with the flag off, to show that disambiguation is computed
  // only on request.
  const MoveMeta without = [&] {
    board.pop();
    return board.push(c.move, false);
  }();
  EXPECT_FALSE(without.showFromFile || without.showFromRank);
}

// Each case moves the b1 knight (57) to d2 (51), or the a1 rook (56) to d1 (59). A rival of the
// same type that could reach the target and stands on another file is told apart by file, one on
// the same file by rank, and rivals of both kinds need both. A pinned rival or a piece of another
// type needs neither.
INSTANTIATE_TEST_SUITE_P(
    Cases, Disambiguation,
    ::testing::Values(
        AmbiguityCase{"knights_b1_f3", "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", {57, 51}, true, false},
        AmbiguityCase{"knights_b1_b3", "4k3/8/8/8/8/1N6/8/1N2K3 w - - 0 1", {57, 51}, false, true},
        AmbiguityCase{
            "knights_b1_b3_f1", "4k3/8/8/8/8/1N6/8/1N2KN2 w - - 0 1", {57, 51}, true, true},
        AmbiguityCase{
            "other_knight_pinned", "4k3/8/8/8/4b3/5N2/8/1N5K w - - 0 1", {57, 51}, false, false},
        AmbiguityCase{
            "different_types", "4k3/8/8/8/8/4B3/8/1N2K3 w - - 0 1", {57, 51}, false, false},
        AmbiguityCase{"rooks_a1_h1", "4k3/8/8/8/8/8/4K3/R6R w - - 0 1", {56, 59}, true, false}),
    [](const auto& info) { return info.param.name; });

// Each move is pushed from the same start, because every iteration pops again. Replaying the
// popped record through pushMSO must give the same MoveMeta, the same promotionType and the same
// position, for a promotion capture, castling and a plain rook move.
TEST(PushMSO, ReplayGivesTheSameFacts) {
  auto [board, side] = boardFromFen("1n4k1/P7/8/8/8/8/8/R3K2R w KQ - 0 1");
  for (const Move& move : {Move{8, 1}, Move{60, 63}, Move{56, 57}}) {
    const MoveMeta first = board.push(move, true, ChessPieceType::knight);
    const std::string after = board.toFen(Player::player2);
    const MoveStackObject record = board.pop();
    const MoveMeta replayed = board.pushMSO(record);
    EXPECT_EQ(replayed, first);
    EXPECT_EQ(replayed.promotionType, first.promotionType);
    EXPECT_EQ(board.toFen(Player::player2), after);
    board.pop();
  }
}

// A captured piece leaves its side's type list but keeps its tile field, and pop puts that same
// object back on both the tile and the list.
TEST(PushPop, CapturedPieceComesBackAsTheSameObject) {
  auto [board, side] = boardFromFen("4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1");
  const ChessPiecePtr queen = board.tiles[27];
  board.push(Move{59, 27});
  EXPECT_TRUE(board.player2Queens.empty());
  EXPECT_EQ(board.moveStack.back().targetPiece, queen);
  EXPECT_EQ(queen->tile, 27);  // a taken piece keeps its tile
  board.pop();
  EXPECT_EQ(board.tiles[27], queen);
  ASSERT_EQ(board.player2Queens.size(), 1u);
  EXPECT_EQ(board.player2Queens[0], queen);
}

}  // namespace
}  // namespace zorvathan
