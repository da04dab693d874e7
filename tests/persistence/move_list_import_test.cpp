/*
 * Checks importMoveList, which turns pasted text into a list of Move values plus optional facts
 * from a snapshot header (setup, player count, clocks, result, end reason), or into an issue that
 * names the failing token and its move number. tileOf and mv write expected moves as algebraic
 * squares. shuffleOfKnights and quietGame generate long legal games that reach the automatic-draw
 * rules. The remaining tests cover form-encoded text, refusals, promotion, castling, the move
 * limit and the two cheap looksLike detectors.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "rules/automatic_draw.h"
#include "rules/chess_board.h"
#include "rules/extended_fen.h"
#include "rules/move_list_import.h"
#include "rules/move_notation.h"
#include "rules/tile_geometry.h"

namespace zorvathan {
namespace {

// Rank 8 is row 0 and file a is column 0, so "e2" gives ('8'-'2')*8 + ('e'-'a') = 6*8+4 = 52, "a8"
// gives 0 and "h1" gives 63. The square must have at least two characters; nothing checks this.
int tileOf(std::string_view square) {
  return ('8' - square[1]) * 8 + (square[0] - 'a');
}

// The default promotionType is the one an imported plain move carries (see the "e3=Q" case below),
// so mv("e2","e4") compares equal to an ordinary move.
Move mv(std::string_view from, std::string_view to,
        ChessPieceType promotion = ChessPieceType::promotion) {
  return Move{tileOf(from), tileOf(to), promotion};
}

// The text has no header, so every optional fact stays empty and the orthodox start is used.
TEST(MoveListImport, ReadsAPlainListFromTheOrthodoxStart) {
  const MoveListImportResult result = importMoveList("1. e4 e5 2. Nf3 Nc6 3. Bb5 a6");
  ASSERT_FALSE(result.issue);
  const std::vector<Move> expected{mv("e2", "e4"), mv("e7", "e5"), mv("g1", "f3"),
                                   mv("b8", "c6"), mv("f1", "b5"), mv("a7", "a6")};
  EXPECT_EQ(result.moves, expected);
  EXPECT_FALSE(result.setup);
  EXPECT_FALSE(result.playerCount);
  EXPECT_FALSE(result.hasResult);
  EXPECT_FALSE(result.winner);
}

// The two cases show the rule: in text with no spaces, '+' stands for a space; in text that
// already has spaces, '+' is kept as a check mark. "1...e5" shows a black move written against its
// own number.
TEST(MoveListImport, FormEncodedTextAndTokensStuckToTheirNumbers) {
  EXPECT_EQ(undoFormSpaceEncoding("1.e4+e5+2.Nf3"), "1.e4 e5 2.Nf3");
  EXPECT_EQ(undoFormSpaceEncoding("1. e4 Nf3+"), "1. e4 Nf3+");
  const MoveListImportResult result = importMoveList("1.e4+e5+2.Nf3");
  ASSERT_FALSE(result.issue);
  EXPECT_EQ(result.moves.size(), 3u);
  const MoveListImportResult black = importMoveList("1. e4 1...e5");
  ASSERT_FALSE(black.issue);
  EXPECT_EQ(black.moves.back(), mv("e7", "e5"));
}

// In a bare list, a trailing "1-0" is skipped as a token and sets no result. Only a snapshot's
// Result line does that (see SnapshotHeaderFacts).
TEST(MoveListImport, AResultTokenInTheListIsNotAResult) {
  const MoveListImportResult result = importMoveList("1. e4 e5 2. Nf3+ 1-0");
  ASSERT_FALSE(result.issue);
  EXPECT_EQ(result.moves.size(), 3u);
  EXPECT_FALSE(result.hasResult);
}

// One refused text, with the issue, the failing token as written (annotations included) and the
// move number that should be reported.
struct ImportErrorCase {
  const char* text;
  MoveListImportIssue issue;
  const char* token;
  int moveNumber;
};

class MoveListImportErrors : public ::testing::TestWithParam<ImportErrorCase> {};

TEST_P(MoveListImportErrors, NameTheTokenAndItsMoveNumber) {
  const ImportErrorCase& c = GetParam();
  const MoveListImportResult result = importMoveList(c.text);
  ASSERT_EQ(result.issue, c.issue);
  EXPECT_EQ(result.failingToken, c.token);
  EXPECT_EQ(result.moveNumber, c.moveNumber);
  // On any issue no moves are returned, not even the ones read before the failing token.
  EXPECT_TRUE(result.moves.empty());
}

// Ke3 is out of the king's reach. Xy9! cannot be read at all. Nd5+? is out of reach of the f3
// knight, and its "+?" stays in the token. Nd2 can come from b1 or f3 once d3 is played. O-O at
// move 2 has pieces still between king and rook.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveListImportErrors,
    ::testing::Values(
        ImportErrorCase{"1. e4 e5 2. Ke3", MoveListImportIssue::illegalMove, "Ke3", 2},
        ImportErrorCase{"1. e4 e5 2. Nf3 Nc6 3. Xy9!", MoveListImportIssue::unreadableMove, "Xy9!",
                        3},
        ImportErrorCase{"1. e4 e5 2. Nf3 Nc6 3. Nd5+?", MoveListImportIssue::illegalMove, "Nd5+?",
                        3},
        ImportErrorCase{"1. Nf3 a6 2. d3 a5 3. Nd2", MoveListImportIssue::ambiguousMove, "Nd2", 3},
        ImportErrorCase{"1. e4 e5 2. O-O", MoveListImportIssue::illegalMove, "O-O", 2}));

// "Nbd2" names the b-file, which settles the same position that is refused as ambiguous in the
// cases above.
TEST(MoveListImport, SourceFileResolvesAnAmbiguity) {
  const MoveListImportResult result = importMoveList("1. Nf3 a6 2. d3 a5 3. Nbd2");
  ASSERT_FALSE(result.issue);
  EXPECT_EQ(result.moves.back(), mv("b1", "d2"));
}

// The FEN puts a white pawn on a7. Without a suffix it promotes to a queen; with "=X" it takes the
// named piece; a trailing "+" is only a check mark.
TEST(MoveListImport, PromotionsTakeTheNamedPieceOrTheQueen) {
  const char* start = "Start FEN: 4k3/P7/8/8/8/8/4P3/4K3 w - - 0 1";
  for (const auto& [token, type] :
       std::vector<std::pair<std::string, ChessPieceType>>{{"a8", ChessPieceType::queen},
                                                           {"a8=Z", ChessPieceType::amazon},
                                                           {"a8=A", ChessPieceType::archbishop},
                                                           {"a8=C", ChessPieceType::chancellor},
                                                           {"a8=N+", ChessPieceType::knight}}) {
    // Appended step by step: GCC 12 warns falsely about the chained operator+ here.
    std::string text = start;
    // A "Moves:" line ends the header; the list follows it.
    text += "\nMoves:\n1. ";
    text += token;
    const MoveListImportResult result = importMoveList(text);
    ASSERT_FALSE(result.issue) << token;
    ASSERT_EQ(result.moves.size(), 1u);
    EXPECT_EQ(result.moves[0].promotionType, type) << token;
  }
  // e3 is not a promotion square, so "=Q" is accepted and ignored, and the move keeps the plain
  // type.
  const MoveListImportResult plain = importMoveList(std::string(start) + "\nMoves:\n1. e3=Q");
  ASSERT_FALSE(plain.issue);
  EXPECT_EQ(plain.moves[0].promotionType, ChessPieceType::promotion);
}

// Castling is recorded as the king moving onto its own rook's tile, e1 to h1, whether it is
// written with letters O or digits 0.
TEST(MoveListImport, CastlingMovesTheKingOntoItsRook) {
  for (const char* castle : {"O-O", "0-0"}) {
    const MoveListImportResult result =
        importMoveList(std::string("1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. ") + castle);
    ASSERT_FALSE(result.issue) << castle;
    EXPECT_EQ(result.moves.back(), mv("e1", "h1"));
  }
  // Ke2 and Ke1 bring the king back to e1, but the right to castle is gone, so O-O at move 6 is
  // refused.
  const MoveListImportResult moved =
      importMoveList("1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. Ke2 d6 5. Ke1 d5 6. O-O");
  EXPECT_EQ(moved.issue, MoveListImportIssue::illegalMove);
  EXPECT_EQ(moved.moveNumber, 6);
}

// Clock seconds become milliseconds per player (300 gives 300000, 295 gives 295000). Viewing Move
// 99 comes back as 10, the number of plies in the list. The AI difficulty line yields nothing in
// this 2-player snapshot, and "0-1" makes player2 the winner.
TEST(MoveListImport, SnapshotHeaderFacts) {
  const std::string text =
      "Zorvathan Analysis Snapshot\nMode: 2 Player\nTurn: white\nTime Limit: 5\n"
      "Clock: 300/295\nResult: 0-1\nEnd Reason: resignation\nViewing Move: 99\n"
      "White AI Difficulty: 4\n\nMoves:\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 0-1";
  const MoveListImportResult result = importMoveList(text);
  ASSERT_FALSE(result.issue);
  EXPECT_EQ(result.moves.size(), 10u);
  EXPECT_EQ(result.playerCount, 2);
  EXPECT_EQ(result.timeLimit, 5);
  EXPECT_EQ(result.player1TimeLeftMs, 300000);
  EXPECT_EQ(result.player2TimeLeftMs, 295000);
  EXPECT_EQ(result.viewingMove, 10);
  EXPECT_FALSE(result.aiDifficulty);
  EXPECT_TRUE(result.hasResult);
  EXPECT_FALSE(result.isDrawResult);
  EXPECT_EQ(result.winner, Player::player2);
  EXPECT_EQ(result.endReason, GameEndReason::resignation);
}

// A custom setup is refused outright. A Current FEN with an empty list gives a setup of its three
// pieces and no moves. Blank text, and text that holds only numbers and a result, both count as
// noMoves.
TEST(MoveListImport, SnapshotsWithoutMovesOrWithoutTheirStart) {
  const MoveListImportResult custom =
      importMoveList("Zorvathan Analysis Snapshot\nCustom Setup: true\n\nMoves:\n1. e4");
  EXPECT_EQ(custom.issue, MoveListImportIssue::customSetupUnsupported);

  const MoveListImportResult position = importMoveList(
      "Zorvathan Analysis Snapshot\nCurrent FEN: 4k3/8/8/8/8/8/8/4K2Z w - - 0 1\n\nMoves:\n");
  ASSERT_FALSE(position.issue);
  EXPECT_TRUE(position.moves.empty());
  ASSERT_TRUE(position.setup);
  EXPECT_EQ(position.setup->pieces.size(), 3u);

  EXPECT_EQ(importMoveList("  \n ").issue, MoveListImportIssue::noMoves);
  EXPECT_EQ(importMoveList("1. 2... 1-0").issue, MoveListImportIssue::noMoves);
  EXPECT_EQ(importMoveList("Zorvathan Analysis Snapshot\nStart FEN: nonsense\nMoves:\n1. e4").issue,
            MoveListImportIssue::unreadableStartFen);
}

// Every four plies (Nf3 Nf6 Ng1 Ng8) return to the start position, and a number is written before
// each white ply. Four plies give "1. Nf3 Nf6 2. Ng1 Ng8 ". After 16 plies the start has been seen
// five times: at plies 0, 4, 8, 12 and 16.
std::string shuffleOfKnights(int plies) {
  const char* cycle[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
  std::string text;
  for (int ply = 0; ply < plies; ++ply) {
    if (ply % 2 == 0) text += std::to_string(ply / 2 + 1) + ". ";
    text += cycle[ply % 4];
    text += ' ';
  }
  return text;
}

// A game from `fen` of quiet moves (no pawn, no capture) that each lead to the least repeated
// position so far, as snapshot text: the count towards the seventy-five-move rule only grows.
std::string quietGame(const std::string& fen, int plies) {
  // The FEN must parse, because the optional setup is dereferenced unchecked.
  const CustomGameSetup setup = *importPositionFen(fen).setup;
  ChessBoard board = ChessBoard::fromSetup(setup);
  Player side = setup.sideToMove;
  std::map<std::string, int> seen;
  std::vector<Move> moves;
  for (int ply = 0; ply < plies; ++ply) {
    std::optional<Move> best;
    int bestCount = 0;
    // Loops over a copy of the piece list, because push and pop change the board inside the loop.
    for (const ChessPiecePtr& piece : std::vector<ChessPiecePtr>(board.piecesOf(side))) {
      for (int to : board.movesForPiece(*piece)) {
        // Occupied targets are skipped, so no move is a capture. The test positions have no pawns,
        // so no move resets the fifty-move count either.
        if (board.tiles[to]) continue;
        board.push(Move{piece->tile, to});
        const int count = seen[repetitionKey(board, oppositePlayer(side))];
        const bool stuck = board.kingInCheckmate(oppositePlayer(side));
        board.pop();
        // A move that would checkmate is skipped so the game never ends early. The strict < keeps
        // the first of equal counts, so the same FEN always yields the same game.
        if (!stuck && (!best || count < bestCount)) {
          best = Move{piece->tile, to};
          bestCount = count;
        }
      }
    }
    // If no quiet move is left, the test fails and the game stops short at that ply.
    EXPECT_TRUE(best) << ply;
    if (!best) break;
    board.push(*best);
    moves.push_back(*best);
    side = oppositePlayer(side);
    ++seen[repetitionKey(board, side)];
  }
  std::string text = "Zorvathan Analysis Snapshot\nStart FEN: " + fen + "\n\nMoves:\n";
  // The list is written by the game's own notation builder from the same setup, so the import
  // reads back what play would produce.
  for (const std::string& entry : buildMoveListEntriesForHistory(moves, std::nullopt, setup)) {
    text += entry + ' ';
  }
  return text;
}

// A pasted game that reached an automatic draw used to open as "in progress". It ends there as
// a draw, as it would have in play, and a move after it is refused like a move after a mate.
TEST(MoveListImport, AutomaticDrawsEndTheImportedGame) {
  // 15 plies show each position at most four times, so no draw is found.
  const MoveListImportResult four = importMoveList(shuffleOfKnights(15));
  ASSERT_FALSE(four.issue);
  EXPECT_FALSE(four.hasResult);

  // The 16th ply brings the start position back a fifth time, so the import ends the game as a
  // draw with no winner.
  const MoveListImportResult five = importMoveList(shuffleOfKnights(16));
  ASSERT_FALSE(five.issue);
  EXPECT_EQ(five.moves.size(), 16u);
  EXPECT_TRUE(five.hasResult);
  EXPECT_TRUE(five.isDrawResult);
  EXPECT_FALSE(five.winner);
  EXPECT_EQ(five.endReason, GameEndReason::fivefoldRepetition);

  // Ply 17 is the first ply of move 16/2+1 = 9, and it is refused the way a move after mate is.
  const MoveListImportResult after = importMoveList(shuffleOfKnights(17));
  EXPECT_EQ(after.issue, MoveListImportIssue::illegalMove);
  EXPECT_EQ(after.failingToken, "Nf3");
  EXPECT_EQ(after.moveNumber, 9);

  // A result the text gives stays as given.
  const MoveListImportResult given = importMoveList(
      "Zorvathan Analysis Snapshot\nResult: 0-1\nEnd Reason: resignation\n\nMoves:\n" +
      shuffleOfKnights(16));
  // The header's resignation wins over the fivefold draw that the moves reach.
  ASSERT_FALSE(given.issue);
  EXPECT_EQ(given.endReason, GameEndReason::resignation);
  EXPECT_EQ(given.winner, Player::player2);

  // With only a bishop against a bare king, the start itself ends the game, so even the first move
  // is refused.
  const MoveListImportResult bare =
      importMoveList("Zorvathan Analysis Snapshot\nStart FEN: 4k3/8/8/8/8/8/8/2B1K3 w - - 0 1"
                     "\n\nMoves:\n1. Bd2");
  EXPECT_EQ(bare.issue, MoveListImportIssue::illegalMove) << "no move after a dead position";
}

TEST(MoveListImport, TheSeventyFiveMoveRuleOnStandardBoardsOnly) {
  // The test calls the FEN with " -" appended standard; with " Vv" appended, the same quiet play
  // never ends by the seventy-five-move rule.
  const std::string position = "r3k3/8/8/8/8/8/8/R3K3 w - - 0 1";
  const std::string standard = position + " -";
  // 150 quiet plies are 75 moves by each side. 149 plies fall short, 150 end the game, and ply 151
  // is refused.
  const MoveListImportResult under = importMoveList(quietGame(standard, 149));
  ASSERT_FALSE(under.issue);
  EXPECT_FALSE(under.hasResult);
  const MoveListImportResult full = importMoveList(quietGame(standard, 150));
  ASSERT_FALSE(full.issue);
  EXPECT_TRUE(full.isDrawResult);
  EXPECT_EQ(full.endReason, GameEndReason::seventyFiveMoveRule);
  EXPECT_EQ(importMoveList(quietGame(standard, 151)).issue, MoveListImportIssue::illegalMove);

  const MoveListImportResult variant = importMoveList(quietGame(position + " Vv", 151));
  ASSERT_FALSE(variant.issue);
  EXPECT_FALSE(variant.hasResult);
}

// 41 plies over a limit of 40 are refused as tooManyMoves. At exactly 40 the list is replayed, and
// it fails at ply 17 after the fivefold draw. 12 plies never reach a fifth repetition, so they
// import cleanly.
TEST(MoveListImport, MoreMovesThanTheLimitAreRefusedBeforeReplaying) {
  // Past the limit nothing is replayed, so the repetition inside is never reached.
  EXPECT_EQ(importMoveList(shuffleOfKnights(41), 40).issue, MoveListImportIssue::tooManyMoves);
  EXPECT_EQ(importMoveList(shuffleOfKnights(40), 40).issue, MoveListImportIssue::illegalMove);
  EXPECT_FALSE(importMoveList(shuffleOfKnights(12), 12).issue);
}

// Only these cases pin the rules. "1." followed by a move counts, even after a prefix; "11.e4" and
// a number with nothing after it do not. Form-encoded text and the snapshot header count as a
// shared game, and a FEN alone does not.
TEST(MoveListImport, CheapTests) {
  EXPECT_TRUE(looksLikeMoveList("1. e4"));
  EXPECT_TRUE(looksLikeMoveList("game: 1.e4"));
  EXPECT_FALSE(looksLikeMoveList("11.e4"));
  EXPECT_FALSE(looksLikeMoveList("1.   "));
  EXPECT_TRUE(looksLikeSharedGame("1.e4+e5"));
  EXPECT_TRUE(looksLikeSharedGame("Zorvathan Analysis Snapshot"));
  EXPECT_FALSE(looksLikeSharedGame("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w"));
}

}  // namespace
}  // namespace zorvathan
