/*
 * Drives engine replies through ScriptedEngine, which answers with whatever the test scripts and
 * records every call into a shared log. The fixture keeps a raw pointer to the engine to script
 * it, while the model owns it. The log is shared, so the test reads the counts of positions,
 * searches, profiles, FEN strings and shutdowns that the engine saw. The tests cover book replies,
 * the rules profile sent, replies that arrive after the game moved on, engine failures, the
 * legality gate for resolved moves, parsing of answer text, and the settings that depend on mode.
 */
#include <gtest/gtest.h>

#include "core/game/game_controller.h"
#include "core/game/opening_book.h"
#include "support/game_test_support.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedEngine;
using testing::waitUntil;

class EngineReplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ensureApplication();
    auto scripted = std::make_unique<ScriptedEngine>(log);
    engine = scripted.get();
    model = std::make_unique<AppModel>(
        AppModelServices{.engine = std::move(scripted), .timings = {.personReplyDelay = 1ms}});
    // A 1 ms move delay keeps the engine reply asynchronous while still letting the waits finish
    // quickly.
    model->setEngineMoveDelay(1ms);
  }

  GameSessionController& session() { return model->gameSession(); }
  ChessBoard& board() { return model->gameController()->board; }

  std::shared_ptr<ScriptedEngine::Log> log = std::make_shared<ScriptedEngine::Log>();
  ScriptedEngine* engine = nullptr;
  std::unique_ptr<AppModel> model;
};

// The person (White) moves, the engine answers.
using testing::outOfBook;

// After e2e4 the reply comes from the classic opening book, so the engine is never sent a position
// or asked to search.
TEST_F(EngineReplyTest, ABookReplyMakesNoEngineRequest) {
  model->newGame();
  ASSERT_TRUE(testing::playTaps(*model, "e2e4"));
  ASSERT_TRUE(waitUntil([&] { return board().moveStack.size() == 2; }));
  EXPECT_EQ(log->positions, 0);
  EXPECT_EQ(log->searches, 0);
  const Move reply = board().moveStack.back().move;
  // The reply is written as from and to square names, the same form as the book's entries. It must
  // be one of the moves the book offers for the position after e2e4.
  std::string text = squareName(reply.from) + squareName(reply.to);
  const auto offered =
      OpeningBook::classic().movesFor("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  EXPECT_TRUE(std::any_of(offered.begin(), offered.end(), [&](const auto& entry) {
    return entry.first == text;
  })) << text;
  EXPECT_EQ(session().turn(), Player::player1);
}

TEST_F(EngineReplyTest, TheEngineAnswersOutsideTheBookWithTheBoardsProfile) {
  // Out of the book, the scripted answer e8d8 is played as Move{4, 3}: e8 is tile 4 and d8 is tile
  // 3.
  engine->answer = [](const std::string&) { return std::string("e8d8"); };
  model->setAIDifficulty(2);
  model->newCustomGame(testing::setupFromFen(outOfBook));
  ASSERT_TRUE(testing::playTaps(*model, "e2e4"));
  ASSERT_TRUE(waitUntil([&] { return board().moveStack.size() == 2; }));
  EXPECT_EQ(board().moveStack.back().move, (Move{4, 3}));
  ASSERT_EQ(log->profiles.size(), 1u);
  EXPECT_EQ(log->profiles[0], ZorvathanRulesProfile::standard);
  // The engine receives one standard profile and difficulty 2 from setAIDifficulty. The FEN it
  // gets records e3 as the en passant square.
  EXPECT_EQ(log->difficulties, std::vector<int>{2});
  EXPECT_TRUE(log->fens[0].starts_with("4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1")) << log->fens[0];
}

TEST_F(EngineReplyTest, OneOrthodoxSideSendsAutoDetect) {
  engine->answer = [](const std::string&) { return std::string("e8d8"); };
  // With this "v -" setup the engine is sent autoDetect instead of the standard profile.
  model->newCustomGame(testing::setupFromFen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 v -"));
  ASSERT_TRUE(testing::playTaps(*model, "e2e4"));
  ASSERT_TRUE(waitUntil([&] { return log->searches == 1; }));
  EXPECT_EQ(log->profiles.at(0), ZorvathanRulesProfile::autoDetect);
}

TEST_F(EngineReplyTest, AStaleReplyIsDropped) {
  enum class Interruption { pause, newGame, leave };
  for (Interruption interruption :
       {Interruption::pause, Interruption::newGame, Interruption::leave}) {
    SCOPED_TRACE(static_cast<int>(interruption));
    *log = {};
    engine->answer = [](const std::string&) { return std::string("e8d8"); };
    // The 60 ms delay makes the interruption land while the search is still running.
    engine->answerDelay = 60ms;
    model->newCustomGame(testing::setupFromFen(outOfBook));
    ASSERT_TRUE(testing::playTaps(*model, "e2e4"));
    ASSERT_TRUE(waitUntil([&] { return log->searches == 1; }));
    switch (interruption) {
      case Interruption::pause: model->pauseMatch(); break;
      case Interruption::newGame: model->newGame(); break;
      case Interruption::leave: model->exitChessView(); break;
    }
    // The test waits until the search has really finished, then gives events 10 ms to deliver any
    // reply. The late reply must not be played.
    ASSERT_TRUE(waitUntil([&] { return log->completedSearches == 1; }));
    testing::runEventsFor(10ms);
    EXPECT_FALSE(session().gameOver());
    if (interruption == Interruption::pause) {
      EXPECT_EQ(board().moveStack.size(), 1u);
      EXPECT_EQ(session().turn(), Player::player2);
      // Resuming asks again and plays the new answer.
      model->resumeMatch();
      // Resuming sends a fresh request and plays its answer.
      ASSERT_TRUE(waitUntil([&] { return board().moveStack.size() == 2; }));
    } else if (interruption == Interruption::newGame) {
      EXPECT_TRUE(board().moveStack.empty());
      EXPECT_TRUE(session().moveMetaList().empty());
    } else {
      EXPECT_EQ(model->gameController(), nullptr);
      EXPECT_TRUE(session().moveMetaList().empty());
    }
  }
}

// An empty answer while the side to move has legal moves is an engine failure, not a mate.
TEST_F(EngineReplyTest, AnEmptyAnswerWithLegalMovesLeavesTheGameWaiting) {
  // The text "(none)" and no answer at all are both treated as an engine failure. The status turns
  // unavailable, the game does not end, and only the person's move stands.
  for (std::optional<std::string> answer :
       {std::optional<std::string>("(none)"), std::optional<std::string>()}) {
    engine->answer = [answer](const std::string&) { return answer; };
    model->newCustomGame(testing::setupFromFen(outOfBook));
    ASSERT_TRUE(testing::playTaps(*model, "e2e4"));
    ASSERT_TRUE(
        waitUntil([&] { return model->nativeEngineStatus() == NativeEngineStatus::unavailable; }));
    testing::runEventsFor(10ms);
    EXPECT_FALSE(session().gameOver());
    EXPECT_EQ(session().endReason(), GameEndReason::none);
    EXPECT_EQ(board().moveStack.size(), 1u);
  }
}

TEST_F(EngineReplyTest, AnEngineThatDoesNotStartPlaysNothing) {
  // An engine that fails to start gets no search request, and the game keeps waiting with only the
  // person's move played.
  engine->startSucceeds = false;
  engine->answer = [](const std::string&) { return std::string("e8d8"); };
  model->newCustomGame(testing::setupFromFen(outOfBook));
  ASSERT_TRUE(testing::playTaps(*model, "e2e4"));
  testing::runEventsFor(30ms);
  EXPECT_EQ(log->searches, 0);
  EXPECT_EQ(board().moveStack.size(), 1u);
  EXPECT_FALSE(session().gameOver());
}

TEST_F(EngineReplyTest, ARefusedPositionMarksTheEngineUnavailable) {
  // A refused position marks the engine unavailable before any search is asked for.
  engine->positionAccepted = false;
  model->newCustomGame(testing::setupFromFen(outOfBook));
  ASSERT_TRUE(testing::playTaps(*model, "e2e4"));
  ASSERT_TRUE(
      waitUntil([&] { return model->nativeEngineStatus() == NativeEngineStatus::unavailable; }));
  EXPECT_EQ(log->searches, 0);
  EXPECT_FALSE(session().gameOver());
}

// The door for engine, LAN and server moves refuses anything the board would not allow.
TEST_F(EngineReplyTest, AnIllegalResolvedMoveIsRefusedBeforeItTouchesTheBoard) {
  model->setPlayerCount(2);
  model->newGame();
  GameController& controller = *model->gameController();
  const std::string before = board().toFen(Player::player1);
  struct Case {
    const char* what;
    Move move;
  };
  // Each case must be refused with the FEN, the move stack, the move records and the turn all left
  // untouched. e2e5 is three squares for a pawn, and -1 and 64 fall outside tiles 0 to 63.
  const Case cases[] = {
      {"empty source", Move{testing::tileOf("e4"), testing::tileOf("e5")}},
      {"opponent's piece", Move{testing::tileOf("e7"), testing::tileOf("e5")}},
      {"not a target", Move{testing::tileOf("e2"), testing::tileOf("e5")}},
      {"source off the board", Move{-1, testing::tileOf("e4")}},
      {"target off the board", Move{testing::tileOf("e2"), 64}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(controller.applyResolvedEngineMove(c.move));
    EXPECT_EQ(board().toFen(Player::player1), before);
    EXPECT_TRUE(board().moveStack.empty());
    EXPECT_TRUE(session().moveMetaList().empty());
    EXPECT_EQ(session().turn(), Player::player1);
  }
  // A legal e2e4 passes through the same gate and hands the turn to player2.
  EXPECT_TRUE(
      controller.applyResolvedEngineMove(Move{testing::tileOf("e2"), testing::tileOf("e4")}));
  EXPECT_EQ(session().turn(), Player::player2);
}

// An engine move that cannot be played ends the game without a result, and such a game is
// counted neither as won nor as lost.
TEST_F(EngineReplyTest, AnUnplayableEngineMoveEndsTheGameUncounted) {
  // e8e6 moves the king two squares, which the board refuses. The game then ends with no winner,
  // no stalemate and no end reason, and it is neither celebrated nor counted in the statistics.
  engine->answer = [](const std::string&) { return std::string("e8e6"); };
  model->newCustomGame(testing::setupFromFen(outOfBook));
  ASSERT_TRUE(testing::playTaps(*model, "e2e4"));
  ASSERT_TRUE(waitUntil([&] { return session().gameOver(); }));
  EXPECT_EQ(board().moveStack.size(), 1u);
  EXPECT_FALSE(session().resultWinner());
  EXPECT_FALSE(session().stalemate());
  EXPECT_EQ(session().endReason(), GameEndReason::none);
  EXPECT_FALSE(session().userWon());
  EXPECT_FALSE(session().celebrateResult());
  EXPECT_EQ(model->mainMenuStatsVersion(), 0);
}

TEST_F(EngineReplyTest, AnswersAreParsedIntoTheBoardsOwnForm) {
  model->setPlayerCount(2);
  model->newCustomGame(testing::setupFromFen("r3k2r/P7/8/8/8/8/8/R3K2R w - - 0 1 v -"));
  GameController& controller = *model->gameController();
  struct Case {
    const char* text;
    Player mover;
    Move expected;
    ChessPieceType promotion;
  };
  // Tiles count from a8 as 0, so e1 is 7*8+4 = 60 and a1 is 56. Castling text such as e1g1 becomes
  // the king moving onto its rook's tile, 63. ChessPieceType::promotion is kept when there is no
  // promotion letter or an unknown one such as x.
  const Case cases[] = {
      {"e1g1", Player::player1, Move{60, 63}, ChessPieceType::promotion},
      {"e1c1", Player::player1, Move{60, 56}, ChessPieceType::promotion},
      {"e8c8", Player::player2, Move{4, 0}, ChessPieceType::promotion},
      // White started orthodox on a variant board: a compound piece becomes a queen.
      {"a7a8a", Player::player1, Move{8, 0}, ChessPieceType::queen},
      {"a7a8n", Player::player1, Move{8, 0}, ChessPieceType::knight},
      // Black did not start orthodox: it keeps the archbishop.
      {"a2a1a", Player::player2, Move{48, 56}, ChessPieceType::archbishop},
      {"a2a1x", Player::player2, Move{48, 56}, ChessPieceType::promotion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Move move = controller.parseEngineMove(c.text, nullptr, c.mover);
    EXPECT_EQ(move, c.expected);
    EXPECT_EQ(move.promotionType, c.promotion);
  }
  // On a standard board every side is held to the orthodox pieces.
  model->newCustomGame(testing::setupFromFen("4k3/P7/8/8/8/8/8/4K3 w - - 0 1 -"));
  // Even the unknown letter z becomes a queen on the standard board.
  EXPECT_EQ(model->gameController()->parseEngineMove("a7a8z").promotionType, ChessPieceType::queen);
}

TEST_F(EngineReplyTest, EngineSettingsFollowTheMode) {
  model->setPlayerCount(3);
  model->setEngineWhiteDifficulty(1);
  model->setEngineBlackDifficulty(5);
  model->setEngineMoveDelay(0ms);
  // With player count 3 the difficulty follows the side to move: 1 for player1 and 5 once player2
  // is to move.
  EXPECT_EQ(model->currentEngineDifficulty(), 1);
  model->gameSession().setTurn(Player::player2);
  EXPECT_EQ(model->currentEngineDifficulty(), 5);
  EXPECT_EQ(model->configuredAIMoveDelay(), 0ms);
  model->setPlayerCount(1);
  // In one-player mode the difficulty reads 3, a value this test never sets.
  EXPECT_EQ(model->currentEngineDifficulty(), 3);

  int notified = 0;
  QObject::connect(model.get(), &AppModel::changed, [&] { ++notified; });
  // Clearing a difficulty that is already unset sends no change notification.
  model->setAIDifficulty(std::nullopt);
  EXPECT_EQ(notified, 0);

  // Levels 0 and 6 both give 3000 ms, while level 4 gives 4000 ms.
  EXPECT_EQ(AppModel::thinkTimeMsForDifficulty(0), 3000);
  EXPECT_EQ(AppModel::thinkTimeMsForDifficulty(4), 4000);
  EXPECT_EQ(AppModel::thinkTimeMsForDifficulty(6), 3000);
  // At level 5 with the flag set, 1, 6 and 32 as the last argument give 1, 3 and 8 threads. Level
  // 4, or the flag cleared, gives 1 thread.
  EXPECT_EQ(AppModel::searchThreads(5, true, 1), 1);
  EXPECT_EQ(AppModel::searchThreads(5, true, 6), 3);
  EXPECT_EQ(AppModel::searchThreads(5, true, 32), 8);
  EXPECT_EQ(AppModel::searchThreads(4, true, 32), 1);
  EXPECT_EQ(AppModel::searchThreads(5, false, 32), 1);
}

TEST_F(EngineReplyTest, DisposalShutsAStartedEngineDownOnce) {
  // The engine starts when the model is built, and the test waits until it reports ready.
  ASSERT_TRUE(waitUntil([&] { return model->nativeEngineStatus() == NativeEngineStatus::ready; }));
  model->dispose();
  // A shutdown after disposal does not shut the engine down a second time, so the count stays at
  // 1.
  model->shutdownForAutomationExit();
  EXPECT_EQ(log->shutdowns, 1);

  int notified = 0;
  QObject::connect(model.get(), &AppModel::changed, [&] { ++notified; });
  // Once disposed, the model emits no change signal.
  model->notifyListeners();
  EXPECT_EQ(notified, 0);

  // A model built without services has no scripted engine, so disposing it leaves the log at one
  // shutdown.
  AppModel withoutEngine;
  withoutEngine.dispose();
  EXPECT_EQ(log->shutdowns, 1);
}

TEST_F(EngineReplyTest, TimeLimitsAreRememberedPerMode) {
  model->setTimeLimitMinutes(10);
  model->setPlayerCount(2);
  // The 10 minutes disappear in two-player mode and return in one-player mode, so each mode keeps
  // its own limit.
  EXPECT_EQ(model->timeLimit(), 0);
  model->setPlayerCount(1);
  EXPECT_EQ(model->timeLimit(), 10);

  model->setPlayerSide(Player::random);
  // Choosing a random side reports player1 here.
  EXPECT_EQ(model->playerSide(), Player::player1);
  model->setPlayerSide(Player::player2);
  EXPECT_EQ(model->playerSide(), Player::player2);
  EXPECT_EQ(model->selectedSide(), Player::player2);
}

}  // namespace
}  // namespace zorvathan
