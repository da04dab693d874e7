/*
 * Tests the draw rules: the seventy-five-move rule, castling resetting the move count,
 * insufficient material at the start and after a capture, mating material on time, and repetition
 * counting. The tests treat a setup string ending in " -" as a standard board and one carrying the
 * extra Vv mark as non-standard, and they expect each draw to end the game only in the standard
 * case. playQuietMove drives long games by making real moves that keep the half-move clock running
 * while spreading play over fresh positions. It tracks those positions by positionKey, which keeps
 * only what decides whether two positions are the same.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "core/game/game_controller.h"
#include "support/game_test_support.h"

namespace zorvathan {
namespace {

class DrawRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ensureApplication();
    model.setPlayerCount(2);
  }
  GameSessionController& session() { return model.gameSession(); }

  // Plays a quiet move (no pawn, no capture, nothing onto an occupied square) that leads to the
  // least repeated position so far, so the move count grows without a repetition draw.
  bool playQuietMove(std::map<std::string, int>& seen) {
    GameController& controller = *model.gameController();
    ChessBoard& board = controller.board;
    const Player side = session().turn();
    std::optional<Move> best;
    int bestCount = 0;
    // The loop walks a copy of the piece list, so the trial push and pop below leave the sequence
    // being walked untouched. Pawns are skipped because a pawn move would reset the half-move
    // clock.
    for (const ChessPiecePtr& piece : std::vector<ChessPiecePtr>(board.piecesOf(side))) {
      if (piece->type == ChessPieceType::pawn) continue;
      for (int to : board.movesForPiece(*piece)) {
        // A move onto an occupied tile would be a capture, which also resets the clock.
        if (board.tiles[to]) continue;
        // The move is tried and then taken back, only to read the resulting key and to see whether
        // it mates. A mating move would end the game before the count reaches 150 plies.
        board.push(Move{piece->tile, to});
        const std::string key = positionKey(board, oppositePlayer(side));
        const bool stuck = board.kingInCheckmate(oppositePlayer(side));
        board.pop();
        if (stuck) continue;
        // seen[key] inserts 0 for a position never reached, so unseen positions win. The strict <
        // keeps the first move found among equally rare ones.
        const int count = seen[key];
        if (!best || count < bestCount) {
          best = Move{piece->tile, to};
          bestCount = count;
        }
      }
    }
    if (!best) return false;
    // The move goes through selectPiece and movePiece, so the controller's own clock, repetition
    // and draw checks run on it.
    controller.selectPiece(board.tiles[best->from]);
    controller.movePiece(best->to);
    // The position is recorded with the side now to move, which is the same form the trial keys
    // used, so later lookups match.
    ++seen[positionKey(board, session().turn())];
    return true;
  }

  // Placement, side to move, castling and en passant: what makes positions the same.
  static std::string positionKey(const ChessBoard& board, Player side) {
    // Only the first four space-separated FEN fields are kept, each followed by a space. The
    // clocks are dropped, so the same placement with clocks "12 7" and "30 16" gives one key.
    std::istringstream fields(board.toFen(side));
    std::string key;
    std::string field;
    for (int i = 0; i < 4 && fields >> field; ++i) key += field + ' ';
    return key;
  }

  AppModel model;
};

// After 149 quiet plies the clock reads 149 and the game is still running. The 150th ply (75 full
// moves) ends it only on the standard board.
TEST_F(DrawRulesTest, SeventyFiveMoveRuleOnlyOnStandardBoards) {
  struct Case {
    const char* fen;
    bool ends;
  };
  for (const Case& c : {Case{"r3k3/8/8/8/8/8/8/R3K3 w - - 0 1 -", true},
                        Case{"r3k3/8/8/8/8/8/8/R3K3 w - - 0 1 Vv -", false}}) {
    SCOPED_TRACE(c.fen);
    model.newCustomGame(testing::setupFromFen(c.fen));
    std::map<std::string, int> seen;
    for (int ply = 0; ply < 149; ++ply) ASSERT_TRUE(playQuietMove(seen)) << ply;
    EXPECT_FALSE(session().gameOver());
    EXPECT_EQ(model.halfmoveClock(), 149);
    ASSERT_TRUE(playQuietMove(seen));
    EXPECT_EQ(session().gameOver(), c.ends);
    EXPECT_EQ(session().endReason(),
              c.ends ? GameEndReason::seventyFiveMoveRule : GameEndReason::none);
    // A repetition count below 5 shows that the ending came from the move rule and not from
    // repeated positions.
    EXPECT_LT(model.repetitionCount(), 5);
  }
}

TEST_F(DrawRulesTest, CastlingResetsTheMoveCount) {
  model.newCustomGame(testing::setupFromFen("4k3/8/8/8/8/8/8/1N2K2R w - - 0 1 -"));
  ASSERT_TRUE(testing::playTaps(model, "b1c3"));
  ASSERT_TRUE(testing::playTaps(model, "e8d8"));
  // b1c3 and e8d8 are both quiet, so the clock counts to 2.
  EXPECT_EQ(model.halfmoveClock(), 2);
  // e1h1 taps the king onto its own rook, which is castling here. It captures nothing and moves no
  // pawn, yet the clock drops to 0.
  ASSERT_TRUE(testing::playTaps(model, "e1h1"));
  EXPECT_EQ(model.halfmoveClock(), 0);
}

TEST_F(DrawRulesTest, InsufficientMaterialAtTheStartOfAStandardGame) {
  struct Case {
    const char* placement;
    bool draw;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3", true},    {"4k3/8/8/8/8/8/8/3BK3", true},
      {"4k3/8/8/8/8/8/8/3NK3", true},   {"4k3/8/8/8/8/8/8/2NNK3", true},
      {"3bk3/8/8/8/8/8/8/3NK3", true},  {"4k3/8/8/8/8/8/8/2BBK3", false},
      {"4k3/8/8/8/8/8/8/2BNK3", false}, {"3nk3/8/8/8/8/8/8/2BBK3", false},
      {"4k3/8/8/8/8/8/4P3/4K3", false}, {"4k3/8/8/8/8/8/8/3AK3", false},
  };
  for (const Case& c : cases) {
    for (const char* marks : {" w - - 0 1 -", " w - - 0 1 Vv -"}) {
      const std::string fen = std::string(c.placement) + marks;
      SCOPED_TRACE(fen);
      model.newCustomGame(testing::setupFromFen(fen));
      // The same placement is checked both ways, and only the standard variant is expected to end
      // at setup.
      const bool standard = std::string(marks) == " w - - 0 1 -";
      EXPECT_EQ(session().gameOver(), c.draw && standard);
      if (c.draw && standard) {
        EXPECT_EQ(session().endReason(), GameEndReason::insufficientMaterial);
        // An insufficient-material draw also reports itself through stalemate().
        EXPECT_TRUE(session().stalemate());
      }
    }
  }
}

TEST_F(DrawRulesTest, TheLastCaptureEndsAStandardGameAtOnce) {
  for (const char* marks : {" b - - 0 1 -", " b - - 0 1 Vv -"}) {
    // Black's knight on c3 takes the queen on d1. That leaves king against king and knight, which
    // is a draw at once only on the standard board.
    const std::string fen = std::string("4k3/8/8/8/8/2n5/8/3QK3") + marks;
    SCOPED_TRACE(fen);
    model.newCustomGame(testing::setupFromFen(fen));
    ASSERT_FALSE(session().gameOver());
    ASSERT_TRUE(testing::playTaps(model, "c3d1"));
    const bool standard = std::string(marks) == " b - - 0 1 -";
    EXPECT_EQ(session().gameOver(), standard);
  }
}

TEST_F(DrawRulesTest, MatingMaterialOnTime) {
  struct Case {
    const char* placement;
    bool cannotMate;
  };
  // hasInsufficientMatingMaterial is asked about player2 on non-standard boards. In the bishop
  // cases, opposite-coloured bishops still allow mate, while bishops on same-coloured squares do
  // not.
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3", true},      {"3bk3/8/8/8/8/8/8/4K3", true},
      {"3nk3/8/8/8/8/8/8/4K3", true},     {"2nnk3/8/8/8/8/8/8/4K3", true},
      {"3rk3/8/8/8/8/8/8/4K3", false},    {"2bnk3/8/8/8/8/8/8/4K3", false},
      {"2b1k3/8/8/8/8/8/8/2b1K3", false},  // c8 light, c1 dark
      {"4kb2/8/8/8/8/8/8/2b1K3", true},    // f8 and c1, both dark
      {"3ck3/8/8/8/8/8/8/4K3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placement);
    const ChessBoard board =
        ChessBoard::fromSetup(testing::setupFromFen(std::string(c.placement) + " w - - 0 1 Vv -"));
    EXPECT_EQ(AppModel::hasInsufficientMatingMaterial(board, Player::player2), c.cannotMate);
  }
  // Tile 0 is a8 and tile 63 is h1, both light. Tile 58 is c1, which is dark, matching the case
  // comments above.
  EXPECT_TRUE(AppModel::isLightSquare(0));
  EXPECT_TRUE(AppModel::isLightSquare(63));
  EXPECT_FALSE(AppModel::isLightSquare(58));
}

TEST_F(DrawRulesTest, APublishedDrawIsWithdrawnWhenTheMoveIsTakenBack) {
  model.newCustomGame(testing::setupFromFen("4k3/8/8/8/8/2n5/8/3QK3 w - - 0 1 -"));
  // The king steps aside so that c3d1 captures the queen and publishes insufficientMaterial.
  ASSERT_TRUE(testing::playTaps(model, "e1f1"));
  ASSERT_TRUE(testing::playTaps(model, "c3d1"));
  ASSERT_EQ(session().endReason(), GameEndReason::insufficientMaterial);
  // Taking the capture back must clear the game-over flag, the end reason and the stalemate flag
  // together.
  model.undoMove();
  EXPECT_FALSE(session().gameOver());
  EXPECT_EQ(session().endReason(), GameEndReason::none);
  EXPECT_FALSE(session().stalemate());
}

TEST_F(DrawRulesTest, ARepetitionStaysCountedAfterThePositionChanged) {
  model.newGame();
  // The knights go out and back twice, so the starting position occurs three times: before any
  // move, after 4 plies and after 8 plies.
  for (std::string_view move :
       {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8", "e2e4"}) {
    ASSERT_TRUE(testing::playTaps(model, move));
  }
  // e2e4 reaches a new position, yet the count stays at 3.
  EXPECT_EQ(model.repetitionCount(), 3);
}

}  // namespace
}  // namespace zorvathan
