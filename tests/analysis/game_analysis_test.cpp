/*
 * Exercises the game analysis around GameController: threat positions, and the evaluation cache
 * that is saved and restored with the game. It also covers hints and threats from the real engine,
 * and the post-game review that marks moves, keeps the user's mistakes as puzzles and stores its
 * values with library games. Three fixtures supply the engine: one that never answers, the real
 * engine library with an optional search cap, and a scripted engine whose answers, delays and
 * logged searches the tests control.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/game_test_support.h"
#include "support/test_support.h"
#include "core/analysis/mistake_puzzles.h"
#include "core/engine_binding/native_engine_gateway.h"
#include "core/engine_binding/zorvathan_engine.h"
#include "core/game/game_controller.h"
#include "core/game/mistake_puzzle_session.h"
#include "core/persistence/game_state_storage.h"
#include "core/platform/preferences_store.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using testing::moveOf;

// A threat position hands the move to the other side. An en passant target only applies to the
// side that was to move, so it becomes '-', while the counters and trailing variant fields are
// copied unchanged.
TEST(ThreatFenTest, SwapsTheSideToMoveAndDropsEnPassant) {
  const struct {
    std::string fen;
    std::string threat;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 b - - 3 40", "4k3/8/8/8/8/8/8/4K3 w - - 3 40"},
      // The variant fields stay as they are.
      {"rnbzkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBAKCNR w - c6 0 1 Vv a2b2",
       "rnbzkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBAKCNR b - - 0 1 Vv a2b2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    EXPECT_EQ(GameController::threatFen(c.fen), c.threat);
  }
}

// A game whose engine never answers: the evaluation caches are filled only by restores.
class EvaluationSnapshotTest : public ::testing::Test {
 protected:
  // Three moves give four positions, matching the four entries in each list of validSnapshot.
  void SetUp() override {
    testing::testApp();
    model = std::make_unique<AppModel>();
    model->setPlayerCount(2);
    model->newGame();
    for (std::string_view move : {"e2e4", "e7e5", "g1f3"}) {
      ASSERT_TRUE(testing::playTaps(*model, move)) << move;
    }
  }
  void TearDown() override { model->dispose(); }
  GameController& controller() { return *model->gameController(); }

  // Four positions for three moves; the second has an entry in both caches.
  static Json validSnapshot() {
    // Each list holds one entry per position, either null or [white share, mate, best move as
    // text]. The damaged cases below show that another engine text is rejected.
    return Json{
        {"engine", "1.3.2"},
        {"short", Json::array({Json::array({0.55, 0, "e2e4"}), Json::array({0.5, 0, "e7e5"}),
                               nullptr, Json::array({0.25, -3, "b8c6"})})},
        {"deep", Json::array({nullptr, Json::array({0.48, 0, "c7c5"}), nullptr, nullptr})}};
  }

  std::unique_ptr<AppModel> model;
};

TEST_F(EvaluationSnapshotTest, RoundTripsThroughTheStateMap) {
  EXPECT_FALSE(controller().evaluationSnapshot()) << "nothing is known yet";
  controller().restoreEvaluations(validSnapshot());
  // Restoring and then snapshotting gives back the same JSON.
  ASSERT_EQ(controller().evaluationSnapshot(), validSnapshot());

  // The cache is saved under the "evaluation" key, and restoring that state rebuilds the
  // controller with the same cache.
  const StateMap state = GameStateStorage::buildStateSnapshot(*model);
  ASSERT_TRUE(state.contains("evaluation"));
  model->restoreGameStateFromMap(state);
  EXPECT_EQ(model->gameController()->evaluationSnapshot(), validSnapshot());
  // The restored game shows the cached value of the position on the board.
  ASSERT_TRUE(model->gameController()->evaluation());
  // The board shows the position after g1f3, the fourth entry, so its short value of 0.25 with
  // mate -3 is displayed.
  EXPECT_DOUBLE_EQ(model->gameController()->evaluation()->whiteShare, 0.25);
  EXPECT_EQ(model->gameController()->evaluation()->mate, -3);
}

TEST_F(EvaluationSnapshotTest, DamagedSnapshotsChangeNothing) {
  auto with = [](const std::function<void(Json&)>& damage) {
    Json snapshot = validSnapshot();
    damage(snapshot);
    return snapshot;
  };
  const struct {
    const char* why;
    Json value;
  } cases[] = {
      {"not a map", Json::array({1, 2})},
      {"another engine", with([](Json& s) { s["engine"] = "1.3.1"; })},
      {"engine not text", with([](Json& s) { s["engine"] = 132; })},
      {"a position short", with([](Json& s) { s["short"].erase(3); })},
      {"a position more", with([](Json& s) { s["deep"].push_back(nullptr); })},
      {"no deep list", with([](Json& s) { s.erase("deep"); })},
      {"entry of two items", with([](Json& s) {
         // Two items instead of three is rejected, even though the share and the mate are both
         // well formed.
         s["short"][0] = Json::array({0.5, 0});
       })},
      {"share as text", with([](Json& s) { s["short"][0][0] = "0.5"; })},
      {"mate not whole", with([](Json& s) { s["deep"][1][1] = 1.5; })},
      {"move not text", with([](Json& s) { s["short"][1][2] = 12; })},
      {"share beyond one", with([](Json& s) { s["short"][1][0] = 1.5; })},
      {"entry not a list", with([](Json& s) {
         s["deep"][1] = Json{{"share", 0.5}};
       })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Any single defect rejects the whole snapshot and keeps none of the well-formed entries, so
    // the snapshot stays empty case after case.
    controller().restoreEvaluations(c.value);
    EXPECT_FALSE(controller().evaluationSnapshot());
  }
}

TEST_F(EvaluationSnapshotTest, DeepValuesAloneMakeNoSnapshot) {
  Json snapshot = validSnapshot();
  // With every short entry null, the deep value at position 1 is not enough for anything to be
  // kept.
  snapshot["short"] = Json::array({nullptr, nullptr, nullptr, nullptr});
  controller().restoreEvaluations(snapshot);
  EXPECT_FALSE(controller().evaluationSnapshot());
}

TEST_F(EvaluationSnapshotTest, AFinishedGameShowsItsResult) {
  // This fixture's engine never answers, so the 100% can only come from the finished result.
  model->endMatchByResignation(Player::player2);
  ASSERT_TRUE(controller().evaluation());
  EXPECT_EQ(controller().evaluation()->whitePercent(), 100);
  EXPECT_TRUE(controller().evaluationShown());
}

// Hints and evaluations with the real engine library.
class RealEngineAnalysisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::testApp();
    // Subclasses set thinkTimeCapMs in their constructors, which run before SetUp, so the cap
    // reaches the model built here.
    model = std::make_unique<AppModel>(
        AppModelServices{.engine = std::make_unique<NativeEngineGateway>(),
                         .timings = {.personReplyDelay = 0ms, .thinkTimeCapMs = thinkTimeCapMs}});
    model->setAIDifficulty(5);
  }
  // The engine is one per process: a start still under way would outlive this model's
  // shutdown and leave the next test's model with a stopped engine.
  void waitForEngineStart() {
    ASSERT_TRUE(testing::waitUntil(
        [&] { return model->nativeEngineStatus() != NativeEngineStatus::initializing; }, 10s));
  }
  void TearDown() override {
    model->dispose();
    // Also waits until the shared engine reports it is no longer initialized, so the next test
    // does not meet a shutdown still in progress.
    ASSERT_TRUE(testing::waitUntil([] { return !ZorvathanEngine::initialized(); }));
  }
  GameController& controller() { return *model->gameController(); }

  // None: the searches last as the difficulty sets them.
  std::optional<int> thinkTimeCapMs;
  std::unique_ptr<AppModel> model;
};

// The same with each search cut to 50 ms, enough for an evaluation.
class QuickEvaluationTest : public RealEngineAnalysisTest {
 protected:
  QuickEvaluationTest() { thinkTimeCapMs = 50; }
};

// The same with each search cut to 100 ms, enough to review a short game.
class ShortSearchAnalysisTest : public RealEngineAnalysisTest {
 protected:
  ShortSearchAnalysisTest() { thinkTimeCapMs = 100; }
};

TEST_F(RealEngineAnalysisTest, HintMatesAndThreatShowsTheOpponentsMate) {
  model->setPlayerCount(1);
  model->setPlayerSide(Player::player1);
  // Either rook mates on the back rank when its side is to move.
  model->newCustomGame(testing::setupFromFen("r5k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1 -"));
  GameController& game = controller();
  ASSERT_TRUE(game.canRequestHint());
  ASSERT_TRUE(game.canRequestThreat());

  QCoro::Task<> hint = game.requestHint();
  EXPECT_TRUE(game.hintLoading());
  EXPECT_FALSE(game.canRequestHint()) << "one search at a time";
  ASSERT_TRUE(testing::waitUntil([&] { return !game.hintLoading(); }, 15s));
  ASSERT_TRUE(game.hintMove());
  // Ra8 mates because the pawns on f7, g7 and h7 leave the black king no escape from the back
  // rank.
  EXPECT_EQ(*game.hintMove(), moveOf("a1a8"));
  EXPECT_EQ(game.hintKind(), GameController::HintKind::bestMove);
  EXPECT_FALSE(game.hintArrowIsOpponents());

  QCoro::Task<> threat = game.requestThreat();
  EXPECT_FALSE(game.hintMove()) << "a new request hides the old arrow";
  ASSERT_TRUE(testing::waitUntil([&] { return !game.hintLoading(); }, 15s));
  ASSERT_TRUE(game.hintMove());
  // The threat search runs on the threat FEN with black to move. It finds black's mirror mate
  // a8a1, and the arrow is drawn as the opponent's.
  EXPECT_EQ(*game.hintMove(), moveOf("a8a1"));
  EXPECT_EQ(game.hintKind(), GameController::HintKind::threat);
  EXPECT_TRUE(game.hintArrowIsOpponents());
  EXPECT_TRUE(game.showsExchangeCounts());

  // Clearing removes the arrow and also resets the kind to bestMove.
  game.clearHint();
  EXPECT_FALSE(game.hintMove());
  EXPECT_EQ(game.hintKind(), GameController::HintKind::bestMove);
}

TEST_F(RealEngineAnalysisTest, ALateHintIsDroppedAfterClearing) {
  model->setPlayerCount(1);
  model->newCustomGame(testing::setupFromFen("r5k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1 -"));
  GameController& game = controller();
  QCoro::Task<> hint = game.requestHint();
  // Clearing while the search still runs ends the loading state at once. The 1800 ms wait lets the
  // search finish, and its answer must not bring the arrow back.
  game.clearHint();
  EXPECT_FALSE(game.hintLoading());
  testing::runEventsFor(1800ms);
  EXPECT_FALSE(game.hintMove());
  EXPECT_FALSE(game.hintLoading());
}

TEST_F(RealEngineAnalysisTest, WhoMayAskForHints) {
  // In check the threat is meaningless; the hint still helps.
  model->setPlayerCount(1);
  // The black rook on e8 checks the white king on e1, so canRequestThreat is false and
  // requestThreat starts nothing.
  model->newCustomGame(testing::setupFromFen("4r1k1/8/8/8/8/8/8/4K3 w - - 0 1 -"));
  EXPECT_TRUE(controller().canRequestHint());
  EXPECT_FALSE(controller().canRequestThreat());
  QCoro::Task<> threat = controller().requestThreat();
  EXPECT_FALSE(controller().hintLoading());

  model->setPlayerCount(2);
  model->newGame();
  // Two people at one board get no hints at all, and any request is ignored.
  EXPECT_FALSE(controller().hintsAvailable());
  EXPECT_FALSE(controller().canRequestHint());
  QCoro::Task<> hint = controller().requestHint();
  EXPECT_FALSE(controller().hintLoading());
  // The engine began starting when the model was built, so this waits for that start to settle
  // before TearDown shuts it down.
  waitForEngineStart();
}

TEST_F(QuickEvaluationTest, TheShownPositionIsEvaluatedOnceTheEngineIsReady) {
  model->setPlayerCount(2);
  model->newCustomGame(testing::setupFromFen("6k1/5ppp/8/8/8/8/5PPP/Q5K1 w - - 0 1 -"));
  // No call after the start: the engine turning ready brings the search.
  ASSERT_TRUE(testing::waitUntil([&] { return controller().evaluation().has_value(); }, 10s));
  EXPECT_GT(controller().evaluation()->whitePercent(), 90) << "a queen up";
}

TEST_F(ShortSearchAnalysisTest, APlantedBlunderIsMarkedReviewedAndBecomesAPuzzle) {
  // The preferences store persists across tests, so the stored puzzles and solved list are cleared
  // first and the puzzle count below starts from zero.
  PreferencesStore::instance().remove("mistakePuzzles");
  PreferencesStore::instance().remove("mistakePuzzlesSolved");
  model->setPlayerCount(1);
  model->setPlayerSide(Player::player1);
  model->newCustomGame(testing::setupFromFen("4r1k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1 -"));
  waitForEngineStart();
  // The start position with white to move, which the saved puzzle must record.
  const std::string startFen = controller().board.toFen(Player::player1);
  // The rook leaves the back rank and the engine mates at once.
  ASSERT_TRUE(testing::playTaps(*model, "a1a3"));
  ASSERT_TRUE(testing::waitUntil([&] { return model->gameSession().gameOver(); }, 10s));
  ASSERT_EQ(model->gameSession().endReason(), GameEndReason::checkmate);
  GameController& game = controller();
  // The review covers both plies, the user's and the engine's. The wait lasts until both are done
  // and the review has stopped.
  ASSERT_TRUE(testing::waitUntil(
      [&] {
        const GameController::ReviewProgress progress = game.reviewProgress();
        return !game.reviewRunning() && progress.total == 2 && progress.done == 2;
      },
      20s));

  const auto& verdicts = game.reviewedMoves();
  ASSERT_EQ(verdicts.size(), 2u);
  ASSERT_TRUE(verdicts[0] && verdicts[1]);
  EXPECT_EQ(verdicts[0]->mark, MoveMark::blunder);
  ASSERT_TRUE(verdicts[0]->better);
  EXPECT_NE(*verdicts[0]->better, moveOf("a1a3"));
  EXPECT_FALSE(verdicts[1]->mark) << "the engine's own mate";
  EXPECT_DOUBLE_EQ(verdicts[1]->whiteAfter, 0.0) << "the mate settles the final value";
  ASSERT_TRUE(game.reviewPlies());
  // reviewPlies holds the notation of each played move, including the mate sign on the engine's
  // reply.
  EXPECT_EQ((*game.reviewPlies())[0].notation, "Ra3");
  EXPECT_EQ((*game.reviewPlies())[1].notation, "Re1#");

  // Each side made one reviewed move: white's is a blunder and black's carries no mark.
  EXPECT_EQ(game.reviewSummary(Player::player1), (ReviewSummary{1, 0, 0, 1, 1}));
  EXPECT_EQ(game.reviewSummary(Player::player2), (ReviewSummary{0, 0, 0, 1, 1}));
  // One move each: the accuracy is that move's own score.
  const double whiteLoss = 100 * (verdicts[0]->whiteBefore - verdicts[0]->whiteAfter);
  ASSERT_TRUE(game.reviewAccuracy(Player::player1));
  EXPECT_NEAR(*game.reviewAccuracy(Player::player1), GameReview::moveAccuracy(whiteLoss), 1e-9);
  ASSERT_TRUE(game.reviewAccuracy(Player::player2));
  // Black's move lost nothing, and a zero loss scores 99.9999, as in the math tests.
  EXPECT_NEAR(*game.reviewAccuracy(Player::player2), 99.9999, 1e-9);

  // The user's blunder is kept; the engine's move never is.
  std::vector<MistakePuzzle> puzzles = testing::awaitTask(MistakePuzzles::load());
  ASSERT_EQ(puzzles.size(), 1u);
  const MistakePuzzle& puzzle = puzzles.front();
  EXPECT_EQ(puzzle.fen, startFen);
  EXPECT_EQ(puzzle.played, "Ra3");
  EXPECT_EQ(puzzle.mark, MoveMark::blunder);
  EXPECT_EQ(puzzle.best, *verdicts[0]->better);
  // The verdict's notation is that of the better move, which the puzzle keeps as bestNotation next
  // to the played Ra3.
  EXPECT_EQ(puzzle.bestNotation, verdicts[0]->notation);
  EXPECT_EQ(puzzle.gameMoves, (std::vector<std::string>{"Ra3", "Re1#"}));
  EXPECT_EQ(puzzle.ply, 0);
  EXPECT_GT(puzzle.bestShare, 0.3);

  // The evaluations travel with the game.
  const std::optional<Json> snapshot = game.evaluationSnapshot();
  ASSERT_TRUE(snapshot);
  const StateMap state = GameStateStorage::buildStateSnapshot(*model);
  model->restoreGameStateFromMap(state);
  EXPECT_EQ(model->gameController()->evaluationSnapshot(), snapshot);

  // The puzzle with the engine judging: the mistake again, another loser, the better move.
  MistakePuzzleSession session(puzzles, MistakePuzzleSession::engineAnalysis(*model));
  // Taps the from and to tiles, then waits until the session leaves the checking state that lasts
  // while the engine judges the attempt.
  auto play = [&](std::string_view move) {
    session.tap(testing::tileOf(move.substr(0, 2)));
    session.tap(testing::tileOf(move.substr(2, 2)));
    return testing::waitUntil([&] { return session.status() != MistakePuzzleStatus::checking; },
                              10s);
  };
  ASSERT_TRUE(play("a1a3"));
  EXPECT_EQ(session.status(), MistakePuzzleStatus::wrong);
  ASSERT_TRUE(play("a1a2"));
  EXPECT_EQ(session.status(), MistakePuzzleStatus::wrong);
  const Move best = puzzle.best;
  session.tap(best.from);
  session.tap(best.to);
  // Promotes to a queen in case the stored best move is a pawn promotion.
  if (session.pendingPromotion()) session.promote(ChessPieceType::queen);
  EXPECT_EQ(session.status(), MistakePuzzleStatus::solved);
  // Solving the puzzle removes it from the stored list.
  EXPECT_TRUE(testing::awaitTask(MistakePuzzles::load()).empty());
}

TEST_F(ShortSearchAnalysisTest, StepsBackAfterTheGameShowTheBetterMove) {
  model->setPlayerCount(2);
  model->newCustomGame(testing::setupFromFen("4r1k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1 -"));
  waitForEngineStart();
  ASSERT_TRUE(testing::playTaps(*model, "a1a3"));
  // In this two-player game both moves are played by hand, and e8e1 mates, so the game ends at
  // once.
  ASSERT_TRUE(testing::playTaps(*model, "e8e1"));
  ASSERT_TRUE(model->gameSession().gameOver());
  GameController& game = controller();
  ASSERT_TRUE(testing::waitUntil(
      [&] { return !game.reviewRunning() && game.reviewProgress().done == 2; }, 20s));
  ASSERT_TRUE(game.reviewedMoves()[0] && game.reviewedMoves()[0]->better);
  EXPECT_FALSE(game.hintMove()) << "no arrow on the final position";

  model->goToPosition(0);
  ASSERT_EQ(game.board.moveStack.size(), 0u);
  // goToPosition(0) takes back both moves, and the arrow now equals verdict 0's better move.
  ASSERT_TRUE(game.hintMove());
  EXPECT_EQ(*game.hintMove(), *game.reviewedMoves()[0]->better);
  EXPECT_EQ(game.hintKind(), GameController::HintKind::review);
  EXPECT_FALSE(game.showsExchangeCounts());

  model->goToPosition(1);
  EXPECT_FALSE(game.hintMove()) << "the mate was the engine's choice";
  EXPECT_EQ(game.hintKind(), GameController::HintKind::bestMove);
}

// Review runs against an engine whose answers and timing the test controls.
class ScriptedReviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::testApp();
    log = std::make_shared<testing::ScriptedEngine::Log>();
    auto engine = std::make_unique<testing::ScriptedEngine>(log);
    scripted = engine.get();
    // Replies e7e5 to any position and reports a2a3 with a 0 score for every analysis, so every
    // position looks level unless a test overrides it.
    scripted->answer = [](const std::string&) { return std::string("e7e5"); };
    scripted->analysis = [](const std::string&) {
      return ZorvathanAnalysis{QStringLiteral("a2a3"), 0, 0, 12};
    };
    // Each engine answer takes 20 ms, so results arrive while the tests poll.
    scripted->answerDelay = 20ms;
    model = std::make_unique<AppModel>(
        AppModelServices{.engine = std::move(engine), .timings = {.personReplyDelay = 0ms}});
    model->setPlayerCount(1);
    model->setPlayerSide(Player::player1);
    model->newGame();
    // The tests count logged searches, so setup waits until the engine is ready before any move is
    // played.
    ASSERT_TRUE(testing::waitUntil(
        [&] { return model->nativeEngineStatus() == NativeEngineStatus::ready; }));
  }
  void TearDown() override { model->dispose(); }
  std::vector<std::string> shortSearches() const {
    std::vector<std::string> fens;
    for (std::size_t i = 0; i < log->analysedFens.size(); ++i) {
      // The log records each search's FEN and time in parallel lists. A time of 300 marks a short
      // review search, and longer ones such as 1500 are left out.
      if (log->analysisTimes[i] == 300) fens.push_back(log->analysedFens[i]);
    }
    return fens;
  }

  std::shared_ptr<testing::ScriptedEngine::Log> log;
  testing::ScriptedEngine* scripted = nullptr;
  std::unique_ptr<AppModel> model;
};

TEST_F(ScriptedReviewTest, ALiveReviewOfTheSameMovesRunsOnce) {
  ASSERT_TRUE(testing::playTaps(*model, "e2e4"));
  GameController& game = *model->gameController();
  ASSERT_TRUE(testing::waitUntil([&] { return game.reviewPlies().has_value(); }));
  // Two extra refreshes of the position already under review must not add searches of it.
  game.refreshEvaluation();
  game.refreshEvaluation();
  ASSERT_TRUE(
      testing::waitUntil([&] { return !game.reviewRunning() && game.reviewProgress().done == 2; }));
  std::vector<std::string> fens = shortSearches();
  std::sort(fens.begin(), fens.end());
  EXPECT_EQ(std::adjacent_find(fens.begin(), fens.end()), fens.end()) << "a position twice";
  EXPECT_EQ(fens.size(), 3u) << "the start and the positions after both moves";
  // Equal values everywhere: nothing lost, nothing marked, nothing verified.
  for (const auto& verdict : game.reviewedMoves()) {
    ASSERT_TRUE(verdict);
    EXPECT_FALSE(verdict->mark);
  }
  // No search ran beyond the three short ones, so the live evaluation and the refreshes reused the
  // review's results.
  EXPECT_EQ(log->analysedFens.size(), 3u);
}

TEST_F(ScriptedReviewTest, LeavingTheGameDropsTheReview) {
  // A slower engine keeps the review running long enough to leave in the middle of it.
  scripted->answerDelay = 60ms;
  ASSERT_TRUE(testing::playTaps(*model, "e2e4"));
  ASSERT_TRUE(testing::waitUntil(
      [&] { return model->gameController() && model->gameController()->reviewRunning(); }));
  model->exitChessView();
  // Counts the searches asked for so far; 400 ms of events after leaving must add none.
  const std::size_t asked = log->analysedFens.size();
  testing::runEventsFor(400ms);
  EXPECT_EQ(log->analysedFens.size(), asked) << "no search after leaving";
}

TEST_F(ScriptedReviewTest, AFailedEvaluationShowsNothing) {
  scripted->analysis = [](const std::string&) -> std::optional<ZorvathanAnalysis> {
    throw std::runtime_error("engine thread died");
  };
  // With two players the engine plays no moves, and only the evaluation search runs, which throws.
  model->setPlayerCount(2);
  model->newGame();
  ASSERT_TRUE(testing::playTaps(*model, "e2e4"));
  ASSERT_TRUE(testing::waitUntil([&] { return !log->analysedFens.empty(); }));
  testing::runEventsFor(100ms);
  EXPECT_FALSE(model->gameController()->evaluation());
}

TEST_F(ScriptedReviewTest, TheEnginesBlundersAreMarkedButNeverKept) {
  PreferencesStore::instance().remove("mistakePuzzles");
  PreferencesStore::instance().remove("mistakePuzzlesSolved");
  scripted->answer = [](const std::string&) { return std::string("d7d5"); };
  // After 1. e4 d5 White stands far better; everywhere else the game is level.
  scripted->analysis = [](const std::string& fen) {
    // The ranks /3p4/4P3/ occur here only with black's pawn on d5 and white's on e4, the position
    // after 1. e4 d5.
    const bool afterD5 = fen.find("/3p4/4P3/") != std::string::npos;
    const bool blackToMove = fen.find(" b ") != std::string::npos;
    // With black to move the best move is e7e5, which the review then offers as the better choice
    // to d7d5.
    return ZorvathanAnalysis{QString::fromLatin1(blackToMove ? "e7e5" : "g1f3"), afterD5 ? 400 : 0,
                             0, 12};
  };
  // Pawns and kings only: no opening book answers for the engine.
  model->newCustomGame(testing::setupFromFen("4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1 -"));
  ASSERT_TRUE(testing::playTaps(*model, "e2e4"));
  GameController& game = *model->gameController();
  ASSERT_TRUE(testing::waitUntil([&] {
    return game.reviewedMoves().size() == 2 && game.reviewedMoves()[1] && !game.reviewRunning();
  }));
  ASSERT_TRUE(game.reviewedMoves()[0]);
  EXPECT_FALSE(game.reviewedMoves()[0]->mark);
  // d5 takes black from a level position to one scored 400 in white's favour, which is a blunder.
  EXPECT_EQ(game.reviewedMoves()[1]->mark, MoveMark::blunder);
  EXPECT_EQ(game.reviewedMoves()[1]->better, moveOf("e7e5"));
  EXPECT_EQ(game.reviewedMoves()[1]->notation, "e5");
  EXPECT_TRUE(std::find(log->analysisTimes.begin(), log->analysisTimes.end(), 1500) !=
              log->analysisTimes.end())
      << "the blunder was searched again, longer";
  EXPECT_TRUE(testing::awaitTask(MistakePuzzles::load()).empty());
}

TEST_F(ScriptedReviewTest, SettledDrawsAreNotSearchedAgreedOnesAre) {
  // A score of 50 means a searched final position would not show exactly 0.5, so a whiteAfter of
  // 0.5 shows the settled draw was valued without a search.
  scripted->analysis = [](const std::string&) {
    return ZorvathanAnalysis{QStringLiteral("e1d2"), 50, 0, 12};
  };
  model->setPlayerCount(2);
  // Both runs share one model and one log. The final positions differ, with the rook taken or
  // still on d2, so each check finds only its own game's search.
  for (const bool agreed : {false, true}) {
    SCOPED_TRACE(agreed);
    model->newCustomGame(testing::setupFromFen("4k3/8/8/8/8/8/3r4/4K3 w - - 0 1 -"));
    // Taking the rook leaves two kings: a draw the rules settle.
    ASSERT_TRUE(testing::playTaps(*model, agreed ? "e1f1" : "e1d2"));
    if (agreed) model->endMatchByAgreement();
    ASSERT_TRUE(model->gameSession().gameOver());
    EXPECT_EQ(model->gameSession().endReason(),
              agreed ? GameEndReason::drawAgreement : GameEndReason::insufficientMaterial);
    GameController& game = *model->gameController();
    // After white's single move black is to move, so the final FEN is written with player2 to move
    // to match the logged FEN.
    const std::string finalFen = game.board.toFen(Player::player2);
    ASSERT_TRUE(testing::waitUntil(
        [&] { return !game.reviewRunning() && game.reviewProgress().done == 1; }));
    const bool searched = std::find(log->analysedFens.begin(), log->analysedFens.end(), finalFen) !=
                          log->analysedFens.end();
    EXPECT_EQ(searched, agreed);
    if (!agreed) {
      EXPECT_DOUBLE_EQ(game.reviewedMoves()[0]->whiteAfter, 0.5);
    }
  }
}

TEST_F(ScriptedReviewTest, TheFinishedReviewIsStoredWithTheLibraryGame) {
  // 1... e5 loses here, so the review searches it again and fills the deep cache, which the
  // library entry cannot hold from its save during the game.
  scripted->analysis = [](const std::string& fen) {
    return ZorvathanAnalysis{QStringLiteral("a2a3"),
                             fen.find("/4p3/4P3/") != std::string::npos ? 300 : 0, 0, 12};
  };
  model->setPlayerCount(2);
  model->newGame();
  ASSERT_TRUE(testing::playTaps(*model, "e2e4"));
  ASSERT_TRUE(testing::playTaps(*model, "e7e5"));
  // Saving to the library during the game links the model to the new entry, as librarySaveId
  // shows.
  const std::optional<QString> id = testing::awaitTask(
      GameStateStorage::saveLibrarySavedGame(*model, QStringLiteral("Reviewed")));
  ASSERT_TRUE(id);
  ASSERT_EQ(model->librarySaveId(), id);
  model->endMatchByAgreement();
  GameController& game = *model->gameController();
  ASSERT_TRUE(
      testing::waitUntil([&] { return !game.reviewRunning() && game.reviewProgress().done == 2; }));
  const std::optional<Json> snapshot = game.evaluationSnapshot();
  ASSERT_TRUE(snapshot);
  std::optional<StateMap> stored;
  // The library entry is rewritten after the review finishes, so this polls the saved descriptors
  // until this game's stored evaluation holds a non-null deep entry.
  ASSERT_TRUE(testing::waitUntil([&] {
    for (const SavedGameDescriptor& row :
         testing::awaitTask(GameStateStorage::listSavedGameDescriptors())) {
      if (row.id != *id || !row.state || !row.state->contains("evaluation")) continue;
      for (const Json& deep : (*row.state)["evaluation"]["deep"]) {
        if (!deep.is_null()) stored = row.state;
      }
    }
    return stored.has_value();
  }));
  // The stored evaluation must equal the controller's snapshot in full, short and deep lists
  // alike.
  EXPECT_EQ((*stored)["evaluation"], *snapshot);
}

}  // namespace
}  // namespace zorvathan
