/*
 * Tests the app model assembled from injected services: a scripted engine, a fake audio backend
 * and a fake screen wake lock, all against a preferences file that is wiped before each test. The
 * fixture builds the model in makeModel and keeps raw pointers to the engine and wake lock, so
 * tests can steer answers and read state after ownership has passed to the model. The engine log
 * and the audio fake are shared pointers, so they outlive any one model. Tests drive games by taps
 * or by end-of-match calls, then check sounds, statistics, error-log records, the wake lock and
 * shutdown counts.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <vector>

#include "core/game/game_controller.h"
#include "core/platform/app_log.h"
#include "core/platform/main_menu_stats_storage.h"
#include "core/platform/preferences_store.h"
#include "support/fake_audio_backend.h"
#include "support/game_test_support.h"
#include "l10n/app_language.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;
using testing::recordsOf;
using testing::ScriptedEngine;
using testing::waitUntil;

using FakeAudio = testing::FakeAudioBackend;

// Records the requested state in `on`, so a test can read whether the model asked the screen to
// stay awake; both coroutines finish without suspending.
class FakeWakeLock : public ScreenAwakeController {
 public:
  QCoro::Task<> enable() override {
    on = true;
    co_return;
  }
  QCoro::Task<> disable() override {
    on = false;
    co_return;
  }
  bool on = false;
};

// Blocks until the stored main-menu statistics are loaded, so a test can compare counts taken
// before and after a game.
MainMenuStats stats() {
  return QCoro::waitFor(MainMenuStatsStorage::loadStats());
}

// Runs a coroutine setter to completion on the calling thread; reading a setting back before that
// could still see the old value.
void await(QCoro::Task<> task) {
  QCoro::waitFor(std::move(task));
}

// White to move, the engine plays Black.
using testing::outOfBook;
// White mates with Ra8.
constexpr const char* mateInOne = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1 -";

class AppModelServicesTest : public ::testing::Test {
 protected:
  // The model is built only after the store reloads the removed file, so it starts from defaults
  // rather than from an earlier test's settings.
  void SetUp() override {
    testing::ensureApplication();
    // Every test starts from an empty preferences file: default settings, no statistics.
    PreferencesStore& store = PreferencesStore::instance();
    QFile::remove(store.filePath());
    store.reload();
    model = makeModel();
  }

  // The raw `engine` and `wakeLock` pointers are taken before the unique pointers move into the
  // model, and they stay valid only while that model lives; after model.reset() they must not be
  // used until makeModel runs again. The shared `audio` is captured as it is at this moment, so a
  // test that wants a fresh fake must replace it before calling this. The 1 ms delays let engine
  // replies arrive well within waitUntil.
  std::unique_ptr<AppModel> makeModel() {
    auto scripted = std::make_unique<ScriptedEngine>(log);
    engine = scripted.get();
    auto wake = std::make_unique<FakeWakeLock>();
    wakeLock = wake.get();
    auto made =
        std::make_unique<AppModel>(AppModelServices{.engine = std::move(scripted),
                                                    .audioBackend = audio,
                                                    .screenAwakeController = std::move(wake),
                                                    .timings = {.personReplyDelay = 1ms}});
    made->setEngineMoveDelay(1ms);
    return made;
  }

  GameSessionController& session() { return model->gameSession(); }
  ChessBoard& board() { return model->gameController()->board; }

  // Shared with every scripted engine the fixture makes, so its counters survive a model being
  // replaced; tests clear it with `*log = {}`.
  std::shared_ptr<ScriptedEngine::Log> log = std::make_shared<ScriptedEngine::Log>();
  std::shared_ptr<FakeAudio> audio = std::make_shared<FakeAudio>();
  ScriptedEngine* engine = nullptr;
  FakeWakeLock* wakeLock = nullptr;
  std::unique_ptr<AppModel> model;
};

TEST_F(AppModelServicesTest, SettingsSurviveANewModelOnTheSamePreferences) {
  ASSERT_TRUE(model->initialized());
  int notified = 0;
  QObject::connect(model.get(), &AppModel::changed, [&] { ++notified; });
  model->setSoundEnabled(false);
  await(model->setEnableRotation(false));
  await(model->setMultiThreadedEngine(false));
  await(model->setKeepScreenAwakeDuringGames(false));
  await(model->setShowHints(false));
  await(model->setEvaluationDuringGame(false));
  await(model->setTheme(2));
  await(model->setBoardTheme(3));
  await(model->setPieceTheme(1));
  await(model->setLanguageCode(QStringLiteral("fr")));
  // There are ten setters above, so this expects at least one change notification per setter on
  // average.
  EXPECT_GE(notified, 10);
  // The first model is destroyed before the store reloads, so the second model sees only what
  // reached the file.
  model.reset();

  // Read back from the file, not from what the store holds in memory.
  PreferencesStore::instance().reload();
  model = makeModel();
  ASSERT_TRUE(model->initialized());
  const UserPreferences& loaded = model->preferences();
  EXPECT_FALSE(loaded.soundEnabled());
  EXPECT_FALSE(model->audio().enabled());
  EXPECT_FALSE(loaded.enableRotation());
  EXPECT_FALSE(loaded.multiThreadedEngine());
  EXPECT_FALSE(loaded.keepScreenAwakeDuringGames());
  EXPECT_FALSE(loaded.showHints());
  EXPECT_FALSE(loaded.evaluationDuringGame());
  EXPECT_EQ(model->themeIndex(), 2);
  EXPECT_EQ(model->boardThemeIndex(), 3);
  EXPECT_EQ(model->pieceThemeIndex(), 1);
  EXPECT_EQ(model->locale(), QLocale(QStringLiteral("fr")));

  // The loaded switches act on the game: level 5 searches on one thread, and a game at one
  // machine keeps the board turned to the chosen side.
  model->setAIDifficulty(5);
  EXPECT_EQ(model->currentEngineThreads(), 1);
  model->setPlayerCount(2);
  model->newGame();
  ASSERT_TRUE(testing::playTaps(*model, "e2e4"));
  EXPECT_EQ(session().turn(), Player::player2);
  EXPECT_FALSE(model->isBoardInverted());
  // Sound was switched off before the new model was made, so the person's move started no sound.
  EXPECT_TRUE(audio->started.empty());

  // After the defaults are restored, rotation is on again, so the two-player board turns to Black,
  // who is to move after e2e4.
  await(model->resetSettingsToDefaults());
  EXPECT_TRUE(model->preferences().enableRotation());
  EXPECT_TRUE(model->audio().enabled());
  EXPECT_TRUE(model->isBoardInverted());
}

TEST_F(AppModelServicesTest, TurningSoundOffStopsTheMoveSound) {
  model->setPlayerCount(2);
  model->newGame();
  ASSERT_TRUE(testing::playTaps(*model, "e2e4"));
  ASSERT_EQ(audio->files(), QStringList{AudioService::movedSound});
  // Switching sound off stops the handle that is already playing; the next move starts none, so
  // one handle remains.
  model->setSoundEnabled(false);
  EXPECT_FALSE(audio->started[0]->playing());
  ASSERT_TRUE(testing::playTaps(*model, "e7e5"));
  EXPECT_EQ(audio->started.size(), 1u);
}

TEST_F(AppModelServicesTest, MovesOfThePersonAndTheEngineSoundAndTheNewestCutsTheOlderOff) {
  // Every engine request is answered with e8d8. The wait for two entries on the move stack covers
  // the person's move and the engine's reply, each of which starts a move sound.
  engine->answer = [](const std::string&) { return std::string("e8d8"); };
  model->newCustomGame(testing::setupFromFen(outOfBook));
  ASSERT_TRUE(testing::playTaps(*model, "e2e4"));
  ASSERT_TRUE(waitUntil([&] { return board().moveStack.size() == 2; }));
  ASSERT_EQ(audio->files(), (QStringList{AudioService::movedSound, AudioService::movedSound}));
  EXPECT_FALSE(audio->started[0]->playing());
  EXPECT_TRUE(audio->started[1]->playing());
}

TEST_F(AppModelServicesTest, TheEndOfTheGameSoundsFromTheLocalPlayersSide) {
  struct Case {
    const char* what;
    std::int64_t players;
    bool soundOn;
    std::function<void(AppModel&)> end;
    // Empty: no end sound.
    QString expected;
  };
  const Case cases[] = {
      {"the person mates the engine", 1, true,
       [](AppModel& m) { ASSERT_TRUE(testing::playTaps(m, "a1a8")); }, AudioService::winSound},
      {"the engine mates the person", 1, true,
       [](AppModel& m) { m.endMatchByCheckmate(m.aiTurn()); }, AudioService::loseSound},
      {"the person resigns", 1, true, [](AppModel& m) { m.endMatchByResignation(m.playerSide()); },
       AudioService::loseSound},
      {"a draw by agreement", 1, true, [](AppModel& m) { m.endMatchByAgreement(); },
       AudioService::tieSound},
      {"a mate at one machine", 2, true,
       [](AppModel& m) { ASSERT_TRUE(testing::playTaps(m, "a1a8")); }, AudioService::winSound},
      {"engine against engine", 3, true,
       [](AppModel& m) { m.endMatchByCheckmate(Player::player2); }, AudioService::winSound},
      {"an aborted match", 1, true, [](AppModel& m) { m.endMatchByAbort(); }, QString()},
      {"sound off", 1, false, [](AppModel& m) { ASSERT_TRUE(testing::playTaps(m, "a1a8")); },
       QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new audio fake before makeModel captures it, so files() lists only this
    // case's sounds.
    model.reset();
    audio = std::make_shared<FakeAudio>();
    model = makeModel();
    model->setSoundEnabled(c.soundOn);
    model->setPlayerCount(c.players);
    model->newCustomGame(testing::setupFromFen(mateInOne));
    c.end(*model);
    ASSERT_TRUE(model->isGameFinished());
    // Move sounds are removed so only end sounds remain; an empty expected value means that no end
    // sound may appear at all.
    QStringList endSounds = audio->files();
    endSounds.removeAll(QString::fromLatin1(AudioService::movedSound));
    EXPECT_EQ(endSounds, c.expected.isEmpty() ? QStringList() : QStringList{c.expected});
    // The end sound cuts off the move sound that led to it.
    for (const auto& handle : audio->started) {
      if (handle->file == AudioService::movedSound) {
        EXPECT_FALSE(handle->playing());
      }
    }
  }
}

TEST_F(AppModelServicesTest, FinishedGamesAreCountedInTheMainMenuStatistics) {
  struct Case {
    const char* what;
    std::int64_t players;
    const char* fen;
    std::function<void(AppModel&, ScriptedEngine&)> end;
    MainMenuStats expected;
  };
  const Case cases[] = {
      {"the person mates the engine",
       1,
       mateInOne,
       [](AppModel& m, ScriptedEngine&) { ASSERT_TRUE(testing::playTaps(m, "a1a8")); },
       {1, 1}},
      {"the engine mates the person",
       1,
       mateInOne,
       [](AppModel& m, ScriptedEngine&) { m.endMatchByCheckmate(m.aiTurn()); },
       {1, 0}},
      {"the person resigns",
       1,
       mateInOne,
       [](AppModel& m, ScriptedEngine&) { m.endMatchByResignation(m.playerSide()); },
       {1, 0}},
      {"a draw by agreement",
       1,
       mateInOne,
       [](AppModel& m, ScriptedEngine&) { m.endMatchByAgreement(); },
       {1, 0}},
      {"an aborted match",
       1,
       mateInOne,
       [](AppModel& m, ScriptedEngine&) { m.endMatchByAbort(); },
       {1, 0}},
      // Neither won nor lost: not counted at all.
      {"the engine's move could not be played",
       1,
       outOfBook,
       [](AppModel& m, ScriptedEngine& e) {
         // From outOfBook this reply cannot be played, so the game ends without a winner or loser,
         // and the wait lasts until the session reports it over.
         e.answer = [](const std::string&) { return std::string("e8e6"); };
         ASSERT_TRUE(testing::playTaps(m, "e2e4"));
         ASSERT_TRUE(waitUntil([&] { return m.gameSession().gameOver(); }));
       },
       {0, 0}},
      {"a mate at one machine",
       2,
       mateInOne,
       [](AppModel& m, ScriptedEngine&) { ASSERT_TRUE(testing::playTaps(m, "a1a8")); },
       {0, 0}},
      {"engine against engine",
       3,
       mateInOne,
       [](AppModel& m, ScriptedEngine&) { m.endMatchByCheckmate(Player::player1); },
       {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The file is not wiped between cases in this test, so counts are compared as differences
    // against the state before each game.
    const MainMenuStats before = stats();
    model->setPlayerCount(c.players);
    model->newCustomGame(testing::setupFromFen(c.fen));
    // Taken after the game starts; the model's stats version must advance by exactly as many games
    // as were counted.
    const std::int64_t version = model->mainMenuStatsVersion();
    c.end(*model, *engine);
    ASSERT_TRUE(model->isGameFinished());
    const MainMenuStats after = stats();
    EXPECT_EQ(after.gamesPlayed - before.gamesPlayed, c.expected.gamesPlayed);
    EXPECT_EQ(after.gamesWon - before.gamesWon, c.expected.gamesWon);
    EXPECT_EQ(model->mainMenuStatsVersion() - version, c.expected.gamesPlayed);

    // Browsing back and ending again does not count the game a second time.
    if (!board().moveStack.empty()) {
      // Undoing a move and ending again must leave the stored statistics unchanged.
      model->undoMove();
      model->endGame();
      EXPECT_EQ(stats(), after);
    }
  }
}

TEST_F(AppModelServicesTest, EngineFailuresAreRecordedInTheErrorLogWithTheirCodes) {
  struct Case {
    const char* what;
    std::optional<std::string> answer;
    AppErrorCode expected;
  };
  const Case cases[] = {
      {"a move that cannot be played", "e8e6", AppErrorCode::engineMoveApply},
      {"no move although there are legal ones", "(none)", AppErrorCode::engineUnavailable},
      {"no answer", std::nullopt, AppErrorCode::engineUnavailable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    model.reset();
    model = makeModel();
    // Taken per case because error-log records accumulate across cases and models.
    const int before = recordsOf(c.expected);
    // The answer is captured by value so the lambda does not depend on the loop's Case;
    // std::nullopt makes the engine give no answer.
    engine->answer = [answer = c.answer](const std::string&) { return answer; };
    model->newCustomGame(testing::setupFromFen(outOfBook));
    ASSERT_TRUE(testing::playTaps(*model, "e2e4"));
    // Waits until the engine has finished its search, then runs events briefly so the failure can
    // reach the error log before the records are counted.
    ASSERT_TRUE(waitUntil([&] { return log->completedSearches > 0; }));
    testing::runEventsFor(10ms);
    // Once per failure: the refused move is not recorded a second time on its way up.
    EXPECT_EQ(recordsOf(c.expected), before + 1);
    *log = {};
  }
}

TEST_F(AppModelServicesTest, AFailingEngineShutdownIsRecorded) {
  // Waits for initialization so that dispose really has an engine to shut down; the scripted
  // shutdown is then made to fail.
  ASSERT_TRUE(waitUntil([&] { return model->engineInitialized(); }));
  engine->shutdownSucceeds = false;
  const int before = recordsOf(AppErrorCode::engineShutdown);
  model->dispose();
  EXPECT_EQ(log->shutdowns, 1);
  EXPECT_EQ(recordsOf(AppErrorCode::engineShutdown), before + 1);
}

TEST_F(AppModelServicesTest, TheScreenStaysAwakeOnlyWhileARunningGameIsShown) {
  struct Case {
    const char* what;
    bool visible;
    bool keepAwake;
    bool finished;
    bool expected;
  };
  const Case cases[] = {
      {"a running game on screen", true, true, false, true},
      {"the game screen closed", false, true, false, false},
      {"the user does not want it", true, false, false, false},
      {"the game is over", true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    await(model->setKeepScreenAwakeDuringGames(c.keepAwake));
    model->setPlayerCount(2);
    model->newGame();
    if (c.finished) model->endMatchByAgreement();
    // All cases share one model, so each case switches the view off again and checks that the lock
    // is released before the next case runs.
    model->updateScreenAwakeForChessView(c.visible);
    EXPECT_EQ(wakeLock->on, c.expected);
    model->updateScreenAwakeForChessView(false);
    EXPECT_FALSE(wakeLock->on);
  }
}

TEST_F(AppModelServicesTest, DisposeTurnsScreenWakeOffStopsSoundAndShutsTheEngineDownOnce) {
  ASSERT_TRUE(waitUntil([&] { return model->engineInitialized(); }));
  model->setPlayerCount(2);
  model->newGame();
  model->updateScreenAwakeForChessView(true);
  ASSERT_TRUE(wakeLock->on);
  ASSERT_TRUE(testing::playTaps(*model, "e2e4"));
  ASSERT_EQ(audio->started.size(), 1u);
  ASSERT_TRUE(audio->started[0]->playing());

  // The move sound must be playing before this call, so the checks afterwards show that dispose
  // stopped and released it, cleared the audio cache once and shut the engine down once.
  model->dispose();
  EXPECT_FALSE(wakeLock->on);
  EXPECT_TRUE(audio->started[0]->stopped);
  EXPECT_TRUE(audio->started[0]->disposed);
  EXPECT_EQ(audio->cacheClears, 1);
  EXPECT_EQ(log->shutdowns, 1);

  // Inert afterwards: no sound, no wake, no second shutdown.
  model->playMovedSound();
  model->updateScreenAwakeForChessView(true);
  EXPECT_FALSE(wakeLock->on);
  // Destroying the disposed model runs its destructor, which must neither start a sound nor shut
  // the engine down a second time.
  model.reset();
  EXPECT_EQ(audio->started.size(), 1u);
  EXPECT_EQ(log->shutdowns, 1);
}

}  // namespace
}  // namespace zorvathan
