#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "rules/chess_board.h"
#include "rules/extended_fen.h"
#include "rules/repetition_history.h"

namespace zorvathan {
namespace {

// One change to the running game: a move, taking the last move back, or giving the pawn that
// reached the last row its piece (as the game does once the player picks it).
struct Step {
  enum class Kind { play, undo, choose } kind = Kind::play;
  Move move{};
  ChessPieceType piece = ChessPieceType::queen;
};

Step play(int from, int to) {
  Step step;
  step.move = Move{from, to};
  return step;
}
Step undo() {
  Step step;
  step.kind = Step::Kind::undo;
  return step;
}
Step choose(ChessPieceType piece) {
  Step step;
  step.kind = Step::Kind::choose;
  step.piece = piece;
  return step;
}

void apply(ChessBoard& board, const Step& step) {
  switch (step.kind) {
    case Step::Kind::play: board.push(step.move); break;
    case Step::Kind::undo: board.pop(); break;
    case Step::Kind::choose: {
      MoveStackObject& entry = board.moveStack.back();
      entry.movedPiece->type = step.piece;
      entry.promotionType = step.piece;
      board.addPromotedPiece(entry);
      break;
    }
  }
}

std::vector<Step> repeated(const std::vector<Step>& steps, int times) {
  std::vector<Step> all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), steps.begin(), steps.end());
  return all;
}

std::vector<Step> joined(std::vector<Step> first, const std::vector<Step>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Both knights out and home again: the start position comes back.
const std::vector<Step> knightsOutAndHome = {play(62, 45), play(6, 21), play(45, 62),
                                             play(21, 6)};
// Kingside of both sides cleared, so the kings can step aside and back.
const std::vector<Step> kingsideCleared = {play(62, 45), play(6, 21), play(54, 46),
                                           play(14, 22), play(61, 54), play(5, 14)};
const std::vector<Step> kingsAsideAndBack = {play(60, 61), play(4, 5), play(61, 60), play(5, 4)};

struct RepetitionCase {
  std::string name;
  std::string fen;  // empty: the orthodox start
  std::vector<Step> steps;
  std::int64_t expected;
};

void PrintTo(const RepetitionCase& c, std::ostream* os) {
  *os << c.name;
}

class RepetitionCount : public ::testing::TestWithParam<RepetitionCase> {};

// The count must be the same whether the history followed every step or sees the game only at
// its end (a fresh history replays it whole).
TEST_P(RepetitionCount, SameWhenFollowedStepByStepOrCountedAtTheEnd) {
  const RepetitionCase& c = GetParam();
  std::optional<CustomGameSetup> setup;
  if (!c.fen.empty()) {
    setup = parseFenToCustomSetup(c.fen);
    ASSERT_TRUE(setup) << c.fen;
  }
  ChessBoard board = setup ? ChessBoard::fromSetup(*setup) : ChessBoard();
  RepetitionHistory followed;
  for (const Step& step : c.steps) {
    apply(board, step);
    RepetitionHistory fresh;
    EXPECT_EQ(followed.highestCount(board.moveStack, setup),
              fresh.highestCount(board.moveStack, setup))
        << "after ply " << board.moveStack.size();
  }
  EXPECT_EQ(followed.highestCount(board.moveStack, setup), c.expected);
  EXPECT_EQ(RepetitionHistory().highestCount(board.moveStack, setup), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Games, RepetitionCount,
    ::testing::Values(
        RepetitionCase{"NoMoveYet", "", {}, 1},
        RepetitionCase{"Threefold", "", repeated(knightsOutAndHome, 2), 3},
        RepetitionCase{"Fivefold", "", repeated(knightsOutAndHome, 4), 5},
        RepetitionCase{"UndoTakesTheLastOccurrenceBack", "",
                       joined(repeated(knightsOutAndHome, 2), {undo()}), 2},
        RepetitionCase{"UndoThenAnotherMove", "",
                       joined(repeated(knightsOutAndHome, 2), {undo(), undo(), play(45, 30)}),
                       2},
        // The placement before the kings stepped aside comes back three times, but only the
        // first time with castling rights.
        RepetitionCase{"LostCastlingRightsMakeADifferentPosition", "",
                       joined(kingsideCleared, repeated(kingsAsideAndBack, 2)), 2},
        // After the double step en passant is possible; the same placement later is not.
        RepetitionCase{"EnPassantRightMakesADifferentPosition", "4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1",
                       joined({play(11, 27)},
                              repeated({play(60, 59), play(4, 3), play(59, 60), play(3, 4)}, 2)),
                       2},
        // The pawn gets its piece after the move. The two queens then swap squares, which
        // repeats the position only if the new one counts as the queen it became.
        RepetitionCase{"PromotionCountsWithTheChosenPiece", "2Q5/P7/7k/8/8/8/8/K7 w - - 0 1",
                       {play(8, 0), choose(ChessPieceType::queen), play(23, 31), play(0, 9),
                        play(31, 30), play(2, 0), play(30, 23), play(9, 2)},
                       2}),
    [](const ::testing::TestParamInfo<RepetitionCase>& info) { return info.param.name; });

// Between two queries the game may change by several plies at once (a line replaced, a game
// loaded): the history must notice, not only the number of moves.
TEST(RepetitionCountBetweenQueries, FollowsMovesReplacedAndGamesLoaded) {
  ChessBoard board;
  RepetitionHistory history;
  for (const Step& step : repeated(knightsOutAndHome, 2)) apply(board, step);
  ASSERT_EQ(history.highestCount(board.moveStack, std::nullopt), 3);

  // The knights leave for other squares instead of going home: as many moves as before.
  for (const Step& step : {undo(), undo(), play(45, 39), play(21, 31)}) apply(board, step);
  EXPECT_EQ(history.highestCount(board.moveStack, std::nullopt), 2);

  // A new orthodox game on the same board: new pieces, no moves.
  board = ChessBoard();
  EXPECT_EQ(history.highestCount(board.moveStack, std::nullopt), 1);
  for (const Step& step : knightsOutAndHome) apply(board, step);
  EXPECT_EQ(history.highestCount(board.moveStack, std::nullopt), 2);

  // Black to move first: a side to move the orthodox start never has.
  const std::optional<CustomGameSetup> setup =
      parseFenToCustomSetup("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
  ASSERT_TRUE(setup);
  board.loadCustomSetup(*setup);
  EXPECT_EQ(history.highestCount(board.moveStack, setup), 1);
  for (const Step& step : {play(4, 3), play(60, 59), play(3, 4), play(59, 60)}) apply(board, step);
  EXPECT_EQ(history.highestCount(board.moveStack, setup), 2);
}

}  // namespace
}  // namespace zorvathan
