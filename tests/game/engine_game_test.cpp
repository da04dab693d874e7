/*
 * Plays whole games with the native engine library, with person reply delays removed and thinking
 * capped at a few milliseconds so that games finish quickly. One test runs engine against engine,
 * on the standard start and on a variant start. The other plays a person against the engine, then
 * pauses, undoes, redoes and resumes the game. TearDown disposes the model and waits until the
 * engine reports that it is no longer initialized, because the next test's model starts the engine
 * again.
 */
#include <gtest/gtest.h>

#include "core/engine_binding/native_engine_gateway.h"
#include "core/engine_binding/zorvathan_engine.h"
#include "core/game/game_controller.h"
#include "support/game_test_support.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;

// Whole games with the real engine library, thinking a few milliseconds a move.
class EngineGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ensureApplication();
    // Every seat is set to difficulty 1 and there is no move delay, which keeps each game short.
    model = std::make_unique<AppModel>(
        AppModelServices{.engine = std::make_unique<NativeEngineGateway>(),
                         .timings = {.personReplyDelay = 0ms, .thinkTimeCapMs = 5}});
    model->setEngineMoveDelay(0ms);
    model->setEngineWhiteDifficulty(1);
    model->setEngineBlackDifficulty(1);
    model->setAIDifficulty(1);
  }
  // The next test's model starts the engine again only once this one has shut it down.
  void TearDown() override {
    model->dispose();
    ASSERT_TRUE(testing::waitUntil([] { return !ZorvathanEngine::initialized(); }));
  }
  GameSessionController& session() { return model->gameSession(); }

  std::unique_ptr<AppModel> model;
};

TEST_F(EngineGameTest, EngineAgainstEngineGamesEndWithAReason) {
  const std::optional<CustomGameSetup> variant =
      testing::setupFromFen("rnbzkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBAKCNR w - - 0 1 Vv -");
  for (int game = 0; game < 2; ++game) {
    SCOPED_TRACE(game);
    // Player count 3 is the engine-against-engine mode that this test exercises.
    model->setPlayerCount(3);
    if (game == 0) {
      model->newGame();
    } else {
      model->newCustomGame(*variant);
    }
    // The 25-second bound covers a whole game. On failure the message reports how many plies were
    // played.
    ASSERT_TRUE(testing::waitUntil([&] { return session().gameOver(); }, 25s))
        << model->gameController()->board.moveStack.size();
    const GameEndReason reason = session().endReason();
    EXPECT_NE(reason, GameEndReason::none);
    EXPECT_NE(model->nativeEngineStatus(), NativeEngineStatus::unavailable);
    // A checkmate names a winner. Any other reason reached here is expected to be a draw, reported
    // through stalemate().
    if (reason == GameEndReason::checkmate) {
      EXPECT_TRUE(session().resultWinner().has_value());
    } else {
      EXPECT_TRUE(session().stalemate());
    }
    // No person played, so nobody won and the main menu statistics version stays at 0.
    EXPECT_FALSE(session().userWon());
    EXPECT_EQ(model->mainMenuStatsVersion(), 0);
  }
}

TEST_F(EngineGameTest, PersonAgainstEngineWithUndoAndRedo) {
  model->setPlayerCount(1);
  model->newCustomGame(testing::setupFromFen("4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1 -"));
  std::size_t plies = 0;
  // Each person move is answered by the engine, so the move stack grows by two plies and the turn
  // returns to player1.
  for (std::string_view move : {"a2a3", "b2b3", "c2c3"}) {
    ASSERT_TRUE(testing::playTaps(*model, move)) << move;
    plies += 2;
    ASSERT_TRUE(testing::waitUntil(
        [&] { return model->gameController()->board.moveStack.size() == plies; }, 10s));
    EXPECT_EQ(session().turn(), Player::player1);
  }
  // Undo is refused while the match runs and becomes available once it is paused.
  EXPECT_FALSE(model->canUndo());
  model->pauseMatch();
  ASSERT_TRUE(model->canUndo());
  // Two undos take back the engine's reply and the person's c2c3, so both the stack and the move
  // records go from 6 to 4.
  model->undoMove();
  model->undoMove();
  EXPECT_EQ(model->gameController()->board.moveStack.size(), 4u);
  EXPECT_EQ(session().moveMetaList().size(), 4u);
  EXPECT_EQ(session().turn(), Player::player1);
  // Redo replays c2c3, which puts player2 to move. The next undo returns to 4 plies with player1
  // to move.
  model->redoMove();
  EXPECT_EQ(session().turn(), Player::player2);
  model->undoMove();
  // Resumed on the person's turn, the engine stays quiet until the person moves.
  model->resumeMatch();
  // 30 ms of events pass without an engine move.
  testing::runEventsFor(30ms);
  EXPECT_EQ(model->gameController()->board.moveStack.size(), 4u);
  ASSERT_TRUE(testing::playTaps(*model, "h2h3"));
  ASSERT_TRUE(testing::waitUntil(
      [&] { return model->gameController()->board.moveStack.size() == 6u; }, 10s));
  // Playing a new move after the undo clears the redo stack.
  EXPECT_TRUE(model->gameController()->board.redoStack.empty());
}

}  // namespace
}  // namespace zorvathan
