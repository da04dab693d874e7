/*
 * Tests the text notation of a single move and the move-list entries of a whole game. A
 * parameterised suite plays moves on a board built from a FEN, sets the check and no-reply flags
 * on the last MoveMeta, and compares moveToNotation with the expected text. Other tests replay
 * stored Move histories through buildMoveListEntriesForHistory, feed a FakeSession to
 * buildMoveListEntries, and check gameResultToken against a table of session states. The replay
 * tests pin down three behaviours: numbering goes by list position, replayed entries carry no
 * check or mate signs, and a move the board cannot hold ends the replay before the result token.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "rules/chess_board.h"
#include "rules/custom_setup_validator.h"
#include "rules/move_notation.h"
#include "rules_test_support.h"
#include "support/perft.h"

namespace zorvathan {
namespace {

using rules_testing::boardFromFen;
using rules_testing::sq;

// One played line and the exact text expected for its final move; name also serves as the
// generated test name, so it must be unique and contain only letters, digits and underscores.
struct NotationCase {
  std::string name;
  std::string fen;
  // Played in order; the notation of the last one is checked.
  std::vector<std::pair<const char*, const char*>> moves;
  // Applied to the final move only; none means no piece was chosen, which PromotionNotChosen shows
  // is rendered as "=?".
  ChessPieceType promotion;
  std::string expected;
};

// Lets gtest print the case name on failure instead of the raw bytes of the struct.
void PrintTo(const NotationCase& c, std::ostream* os) {
  *os << c.name;
}

class Notation : public ::testing::TestWithParam<NotationCase> {};

// Plays the moves and fills in check and mate the way the running game does after a move.
TEST_P(Notation, OfThePlayedMove) {
  const NotationCase& c = GetParam();
  // side starts as the side to move and is flipped after each push, so after the loop it names the
  // side that must answer the last move.
  auto [board, side] = boardFromFen(c.fen);
  MoveMeta meta;
  for (std::size_t i = 0; i < c.moves.size(); ++i) {
    const bool last = i + 1 == c.moves.size();
    const ChessPieceType promotion = last ? c.promotion : ChessPieceType::promotion;
    // meta is overwritten on each pass, so only the MoveMeta of the last move reaches
    // moveToNotation.
    meta =
        board.push(Move{sq(c.moves[i].first), sq(c.moves[i].second), promotion}, true, promotion);
    side = oppositePlayer(side);
  }
  // The three flags exclude each other: check is set only when a legal reply exists, and
  // endedWithoutMate only when none exists without check. Mate therefore expects "Qxf7#" and
  // StalemateHasNoSign expects a bare "Qb6".
  const bool check = board.kingInCheck(side);
  meta.noLegalReply = board.kingInCheckmate(side);
  meta.check = check && !meta.noLegalReply;
  meta.endedWithoutMate = meta.noLegalReply && !check;
  EXPECT_EQ(moveToNotation(meta), c.expected);
}

// The value a Move carries when no promotion piece has been chosen.
constexpr auto none = ChessPieceType::promotion;
// Kings and rooks on their home squares with all rights. The cases show that king-onto-rook and
// rook-onto-king both read as castling.
const char* const castlingFen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
// White pawn on e7 with e8 empty; the black king on a3 and white king on e1 keep every promotion
// legal and free of check.
const char* const promotionFen = "8/4P3/8/8/8/k7/8/4K3 w - - 0 1";

// The trailing lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, Notation,
    ::testing::Values(
        NotationCase{"PawnStep",
                     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                     {{"e2", "e4"}},
                     none,
                     "e4"},
        NotationCase{
            "PawnCapture", "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", {{"e4", "d5"}}, none, "exd5"},
        NotationCase{"EnPassant",
                     "4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1",
                     {{"d7", "d5"}, {"e5", "d6"}},
                     none,
                     "exd6"},
        NotationCase{"PromotionCaptureWithCheck",
                     "3r3k/4P3/8/8/8/8/8/K7 w - - 0 1",
                     {{"e7", "d8"}},
                     ChessPieceType::queen,
                     "exd8=Q+"},
        NotationCase{"PromotionNotChosen", promotionFen, {{"e7", "e8"}}, none, "e8=?"},
        NotationCase{"PromotionToArchbishop",
                     promotionFen,
                     {{"e7", "e8"}},
                     ChessPieceType::archbishop,
                     "e8=A"},
        NotationCase{"PromotionToChancellor",
                     promotionFen,
                     {{"e7", "e8"}},
                     ChessPieceType::chancellor,
                     "e8=C"},
        NotationCase{
            "PromotionToZorvathan", promotionFen, {{"e7", "e8"}}, ChessPieceType::amazon, "e8=Z"},
        NotationCase{
            "ZorvathanMove", "4k3/8/8/8/8/8/8/Z3K3 w - - 0 1", {{"a1", "c3"}}, none, "Zc3"},
        NotationCase{"ArchbishopLeapCaptures",
                     "4k3/8/8/3n4/8/2A5/8/4K3 w - - 0 1",
                     {{"c3", "d5"}},
                     none,
                     "Axd5"},
        NotationCase{"KingOntoKingSideRook", castlingFen, {{"e1", "h1"}}, none, "O-O"},
        NotationCase{"RookOntoKingKingSide", castlingFen, {{"h1", "e1"}}, none, "O-O"},
        NotationCase{"KingOntoQueenSideRook", castlingFen, {{"e1", "a1"}}, none, "O-O-O"},
        NotationCase{"RookOntoKingQueenSide", castlingFen, {{"a1", "e1"}}, none, "O-O-O"},
        NotationCase{
            "BlackCastles", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", {{"e8", "a8"}}, none, "O-O-O"},
        NotationCase{
            "CastlingGivesCheck", "5k2/8/8/8/8/8/8/4K2R w K - 0 1", {{"e1", "h1"}}, none, "O-O+"},
        NotationCase{"RooksOnOneRankNeedTheFile",
                     "4k3/8/8/8/8/8/4K3/R6R w - - 0 1",
                     {{"a1", "d1"}},
                     none,
                     "Rad1"},
        NotationCase{"RooksOnOneFileNeedTheRank",
                     "4k3/8/8/R7/8/8/4K3/R7 w - - 0 1",
                     {{"a1", "a3"}},
                     none,
                     "R1a3"},
        NotationCase{
            "KnightsOnTwoFiles", "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", {{"b1", "d2"}}, none, "Nbd2"},
        NotationCase{"ThreeKnightsNeedFileAndRank",
                     "4k3/8/8/8/8/1N6/8/1N2KN2 w - - 0 1",
                     {{"b1", "d2"}},
                     none,
                     "Nb1d2"},
        NotationCase{"PinnedTwinDoesNotCount",
                     "k3r3/8/8/8/8/8/4N3/1N2K3 w - - 0 1",
                     {{"b1", "c3"}},
                     none,
                     "Nc3"},
        NotationCase{"Check", "4k3/8/8/8/8/8/4K3/3R4 w - - 0 1", {{"d1", "d8"}}, none, "Rd8+"},
        NotationCase{"Mate",
                     "r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 0 1",
                     {{"h5", "f7"}},
                     none,
                     "Qxf7#"},
        NotationCase{
            "StalemateHasNoSign", "k7/8/8/8/8/8/8/1Q2K3 w - - 0 1", {{"b1", "b6"}}, none, "Qb6"}),
    [](const auto& info) { return info.param.name; });

// A MoveMeta that has only its move set has no moving piece type, so its letter is "?" even for a
// pawn-like e2-e4.
TEST(Notation, UnknownMovingTypeReadsAsQuestionMark) {
  MoveMeta meta;
  meta.move = Move{sq("e2"), sq("e4")};
  EXPECT_EQ(moveToNotation(meta), "?e4");
  EXPECT_EQ(colToChar(0), 'a');
  EXPECT_EQ(colToChar(7), 'h');
}

// Builds Moves without a promotion choice from pairs of square names.
std::vector<Move> moves(std::initializer_list<std::pair<const char*, const char*>> list) {
  std::vector<Move> result;
  for (const auto& [from, to] : list) result.push_back(Move{sq(from), sq(to)});
  return result;
}

// A number goes before every entry at an even index of the list, and an optional result token is
// appended last.
TEST(MoveListEntries, NumberedByPositionInTheList) {
  const std::vector<Move> opening = moves({{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}});
  EXPECT_EQ(buildMoveListEntriesForHistory(opening, std::nullopt, std::nullopt),
            (std::vector<std::string>{"1. e4", "e5", "2. Nf3"}));
  EXPECT_EQ(buildMoveListEntriesForHistory(opening, "1-0", std::nullopt),
            (std::vector<std::string>{"1. e4", "e5", "2. Nf3", "1-0"}));

  // Black moving first still gets number 1.
  const std::vector<Move> blackFirst = moves({{"e7", "e5"}, {"g1", "f3"}, {"b8", "c6"}});
  // With Black to move in the setup, Black's e5 is entry 0, so it gets "1." and White's reply gets
  // none.
  EXPECT_EQ(
      buildMoveListEntriesForHistory(blackFirst, std::nullopt, buildStandardSetup(Player::player2)),
      (std::vector<std::string>{"1. e5", "Nf3", "2. Nc6"}));
}

// Qh4 mates here, yet the replayed entry has no "#" because history replay adds no signs.
TEST(MoveListEntries, ReplayedHistoryCarriesNoSigns) {
  const std::vector<Move> foolsMate =
      moves({{"f2", "f3"}, {"e7", "e5"}, {"g2", "g4"}, {"d8", "h4"}});
  EXPECT_EQ(buildMoveListEntriesForHistory(foolsMate, "0-1", std::nullopt),
            (std::vector<std::string>{"1. f3", "e5", "2. g4", "Qh4", "0-1"}));
}

// The setup is copied from the FEN board's pieces. The chancellor chosen in the first Move must
// survive the replay for e8-e4 to read "Ce4".
TEST(MoveListEntries, ReplayedHistoryKeepsPromotionTypes) {
  auto [board, side] = boardFromFen("8/4P3/8/8/8/k7/8/4K3 w - - 0 1");
  CustomGameSetup setup;
  for (const ChessPiecePtr& piece : board.player1Pieces) setup.pieces.push_back(piece);
  for (const ChessPiecePtr& piece : board.player2Pieces) setup.pieces.push_back(piece);
  const std::vector<Move> line{Move{sq("e7"), sq("e8"), ChessPieceType::chancellor},
                               Move{sq("a3"), sq("b3")}, Move{sq("e8"), sq("e4")}};
  EXPECT_EQ(buildMoveListEntriesForHistory(line, std::nullopt, setup),
            (std::vector<std::string>{"1. e8=C", "Kb3", "2. Ce4"}));
}

// Stored histories arrive from disk and from the network peer.
TEST(MoveListEntries, ReplayStopsAtAMoveTheBoardCannotHold) {
  // Three moves the board cannot apply: a target one past the highest square, a negative source,
  // and a source square with no piece.
  const struct {
    const char* name;
    Move bad;
  } cases[] = {
      {"target off the board", Move{sq("e7"), 64}},
      {"source off the board", Move{-1, sq("e5")}},
      {"empty source tile", Move{sq("e3"), sq("e5")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The bad move comes second, so replay stops after "1. e4" and the later e7-e5 never appears,
    // yet the result token is still appended.
    const std::vector<Move> history{Move{sq("e2"), sq("e4")}, c.bad, Move{sq("e7"), sq("e5")}};
    EXPECT_EQ(buildMoveListEntriesForHistory(history, "1/2-1/2", std::nullopt),
              (std::vector<std::string>{"1. e4", "1/2-1/2"}));
  }
}

// Supplies the members buildMoveListEntries reads from a session; tests set the fields directly.
struct FakeSession {
  bool over = false;
  bool drawn = false;
  Player side = Player::player1;
  std::optional<Player> winner;
  std::vector<MoveMeta> metas;

  bool gameOver() const { return over; }
  bool stalemate() const { return drawn; }
  Player turn() const { return side; }
  std::optional<Player> resultWinner() const { return winner; }
  const std::vector<MoveMeta>& moveMetaList() const { return metas; }
};

TEST(MoveListEntries, LiveGameEndsWithTheResultToken) {
  ChessBoard board;
  FakeSession session;
  for (const Move& move : moves({{"e2", "e4"}, {"e7", "e5"}, {"d1", "h5"}})) {
    // Each push's MoveMeta is stored in play order as the session's move list.
    session.metas.push_back(board.push(move, true));
  }
  // While over is false no result token is added.
  EXPECT_EQ(buildMoveListEntries(session), (std::vector<std::string>{"1. e4", "e5", "2. Qh5"}));

  // Black resigned: the winner is recorded.
  session.over = true;
  // A finished game with a recorded winner ends in that side's score.
  session.winner = Player::player1;
  EXPECT_EQ(buildMoveListEntries(session),
            (std::vector<std::string>{"1. e4", "e5", "2. Qh5", "1-0"}));
}

// Cases: a running game gives no token even with a leftover winner, a draw gives "1/2-1/2", a
// recorded winner decides the score, and without a winner the side to move is scored as the loser.
TEST(GameResultToken, FromTheSessionState) {
  const struct {
    const char* name;
    bool gameOver;
    bool stalemate;
    Player turn;
    std::optional<Player> winner;
    std::optional<std::string> expected;
  } cases[] = {
      {"running", false, false, Player::player1, std::nullopt, std::nullopt},
      {"running with a stale winner", false, false, Player::player2, Player::player1, std::nullopt},
      {"drawn", true, true, Player::player1, std::nullopt, "1/2-1/2"},
      {"white won", true, false, Player::player1, Player::player1, "1-0"},
      {"black won", true, false, Player::player1, Player::player2, "0-1"},
      {"no winner, black to move lost", true, false, Player::player2, std::nullopt, "1-0"},
      {"no winner, white to move lost", true, false, Player::player1, std::nullopt, "0-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gameResultToken(c.gameOver, c.stalemate, c.turn, c.winner), c.expected);
  }
}

}  // namespace
}  // namespace zorvathan
