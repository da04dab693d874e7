/*
 * Tests AudioService through a fake backend that keeps every handle it starts and can delay or
 * fail starts. The tests check which sounds are cut off, released or never started, which
 * end-of-game file is chosen, and how the Qt backend behaves with the bundled assets. The fixture
 * shares one FakeBackend between the test and the service. started[i] is therefore the i-th handle
 * the service asked for, and its stopped and disposed flags show what the service did to it.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QFile>
#include <vector>

#include "audio/qt_audio_backend.h"
#include "core/platform/app_log.h"
#include "core/platform/audio_service.h"
#include "support/fake_audio_backend.h"
#include "support/test_support.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;

using FakeHandle = testing::FakeAudioHandle;
using FakeBackend = testing::FakeAudioBackend;

class AudioServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::testApp(); }
  // Waits until the delayed starts have arrived; a loaded machine may take far longer than
  // the delay itself.
  void settleUntilStarted(std::size_t count) {
    // The second wait has a predicate that never holds, so it always runs its full 20 ms. This
    // gives the service time to handle the arrivals before the checks.
    ASSERT_TRUE(testing::waitUntil([&] { return backend->started.size() >= count; }, 10s));
    testing::waitUntil([] { return false; }, 20ms);
  }
  bool playing(const std::shared_ptr<FakeHandle>& h) const { return !h->stopped && !h->disposed; }

  std::shared_ptr<FakeBackend> backend = std::make_shared<FakeBackend>();
  // Declared after backend, so the service is built from the backend that was already made, and
  // both see the same started list.
  AudioService service{backend};
};

// Without a delay each start arrives at once. The second move stops the first, leaving one sound
// playing.
TEST_F(AudioServiceTest, NewMoveSoundCutsOffThePreviousOne) {
  service.playMovedSound();
  service.playMovedSound();
  ASSERT_EQ(backend->started.size(), 2u);
  EXPECT_FALSE(playing(backend->started[0]));
  EXPECT_TRUE(playing(backend->started[1]));
  EXPECT_EQ(backend->started[1]->file, "piece_moved.mp3");
  EXPECT_EQ(service.playingCount(), 1);
}

// Both starts are still pending when the second move comes. The first arrives outdated and is
// disposed instead of played.
TEST_F(AudioServiceTest, OnlyTheNewestOfQuickMovesPlaysWhileStartsArePending) {
  backend->startDelay = 20ms;
  service.playMovedSound();
  service.playMovedSound();
  settleUntilStarted(2);
  ASSERT_EQ(backend->started.size(), 2u);
  EXPECT_TRUE(backend->started[0]->disposed) << "the outdated sound is released on arrival";
  EXPECT_TRUE(playing(backend->started[1]));
  EXPECT_EQ(service.playingCount(), 1);
}

// The end sound stops the move sound, but a later move sound leaves the end sound alone, so two
// play.
TEST_F(AudioServiceTest, EndSoundCutsOffTheMoveSoundButNotTheReverse) {
  service.playMovedSound();
  service.playGameEndSound(false, 60s, 60s, Player::player1, true, false, Player::player1,
                           Player::player1);
  ASSERT_EQ(backend->started.size(), 2u);
  EXPECT_FALSE(playing(backend->started[0]));
  EXPECT_EQ(backend->started[1]->file, "win.wav");
  service.playMovedSound();
  EXPECT_TRUE(playing(backend->started[1])) << "a later move sound leaves the end sound alone";
  EXPECT_EQ(service.playingCount(), 2);
}

// Turning sound off stops the move sound but lets the end sound finish, and a move made after that
// starts nothing.
TEST_F(AudioServiceTest, DisablingStopsTheMoveSoundOnly) {
  service.playGameEndSound(false, 1s, 1s, Player::player1, false, true, Player::player1,
                           std::nullopt);
  service.playMovedSound();
  service.setEnabled(false);
  EXPECT_TRUE(playing(backend->started[0]));
  EXPECT_FALSE(playing(backend->started[1]));
  service.playMovedSound();
  EXPECT_EQ(backend->started.size(), 2u);
}

// Silences nest: the service stays silenced until the outer one ends. Requests made meanwhile are
// dropped, not queued: after the end, one more move makes two starts in all, not five.
TEST_F(AudioServiceTest, SilencesStartNothingUntilTheLastEndsAndLeaveTheSettingAlone) {
  service.playMovedSound();
  ASSERT_EQ(backend->started.size(), 1u);
  {
    const AudioService::Silence outer(service);
    {
      const AudioService::Silence inner(service);
      service.playMovedSound();
      service.playGameEndSound(false, 60s, 60s, Player::player1, true, false, Player::player1,
                               Player::player1);
    }
    EXPECT_TRUE(service.silenced());
    service.playMovedSound();
    EXPECT_EQ(backend->started.size(), 1u);
    EXPECT_TRUE(playing(backend->started[0])) << "what played before goes on";
    EXPECT_TRUE(service.enabled());
  }
  EXPECT_FALSE(service.silenced());
  service.playMovedSound();
  EXPECT_EQ(backend->started.size(), 2u);
}

TEST_F(AudioServiceTest, CompletedSoundsAreReleased) {
  service.playMovedSound();
  emit backend->started[0]->completed();
  EXPECT_TRUE(backend->started[0]->disposed);
  EXPECT_EQ(service.playingCount(), 0);
}

// dispose disposes every handle and clears the backend cache once. Later plays start nothing, and
// a second dispose clears nothing.
TEST_F(AudioServiceTest, DisposeStopsEverythingAndPlaysNothingAfter) {
  service.playMovedSound();
  service.playGameEndSound(false, 1s, 1s, Player::player1, false, false, Player::player1,
                           Player::player2);
  awaitTask(service.dispose());
  EXPECT_TRUE(backend->started[0]->disposed && backend->started[1]->disposed);
  EXPECT_EQ(backend->cacheClears, 1);
  service.playMovedSound();
  service.playGameEndSound(false, 1s, 1s, Player::player1, false, false, Player::player1,
                           Player::player2);
  EXPECT_EQ(backend->started.size(), 2u);
  awaitTask(service.dispose());
  EXPECT_EQ(backend->cacheClears, 1);
}

// dispose runs before the delayed start arrives, and the late handle is disposed on arrival rather
// than left playing.
TEST_F(AudioServiceTest, DisposeWhileAStartIsPendingReleasesItWhenItArrives) {
  backend->startDelay = 20ms;
  service.playGameEndSound(false, 1s, 1s, Player::player1, false, true, Player::player1,
                           std::nullopt);
  awaitTask(service.dispose());
  settleUntilStarted(1);
  ASSERT_EQ(backend->started.size(), 1u);
  EXPECT_TRUE(backend->started[0]->disposed);
}

// AppLog is process-wide, so its count is taken relative to before. The failed start logs E6005
// once and counts as one playing handle. The next move replaces that handle, keeping the count at
// one.
TEST_F(AudioServiceTest, FailingStartIsLoggedAndSilent) {
  backend->failPlay = true;
  const int before = int(AppLog::dump().count("E6005"));
  service.playMovedSound();
  EXPECT_EQ(int(AppLog::dump().count("E6005")), before + 1);
  EXPECT_EQ(service.playingCount(), 1) << "a no-op handle stands in until the next move";
  service.playMovedSound();
  EXPECT_EQ(service.playingCount(), 1);
}

TEST(GameEndSoundTest, ChoosesTheFileByModeAndResult) {
  struct Case {
    bool lan;
    int p1, p2;
    Player perspective;
    bool vsEngine, draw;
    Player turn;
    std::optional<Player> winner;
    bool usePerspective;
    const char* expected;
  };
  const Player w = Player::player1, b = Player::player2;
  // A draw gives tie.wav. At one machine without an engine or perspective, any winner gives
  // win.wav. With the engine, over LAN or online, the winner is compared with the perspective.
  // With no winner, the side whose clock is zero loses: p1 = 0 gives win for player2's view and
  // lose for player1's.
  for (const Case& c : {
           Case{false, 5, 5, w, true, true, w, std::nullopt, false, "tie.wav"},
           Case{true, 5, 5, w, false, true, w, w, true, "tie.wav"},
           Case{false, 5, 5, w, false, false, w, b, false, "win.wav"},  // two at one machine
           Case{false, 5, 5, w, true, false, w, b, false, "lose.wav"},
           Case{false, 5, 5, w, true, false, w, w, false, "win.wav"},
           Case{true, 5, 5, b, false, false, w, b, false, "win.wav"},
           Case{false, 5, 5, b, false, false, w, w, true, "lose.wav"},  // online
           Case{false, 0, 5, b, true, false, w, std::nullopt, false, "win.wav"},
           Case{false, 0, 5, w, true, false, w, std::nullopt, false, "lose.wav"},
           Case{false, 5, 0, w, true, false, b, std::nullopt, false, "win.wav"},
           Case{false, 5, 5, b, true, false, b, std::nullopt, false, "win.wav"},
       }) {
    EXPECT_EQ(AudioService::gameEndSoundAsset(c.lan, std::chrono::seconds(c.p1),
                                              std::chrono::seconds(c.p2), c.perspective, c.vsEngine,
                                              c.draw, c.turn, c.winner, c.usePerspective),
              c.expected);
  }
}

// The four assets must resolve through assetPath and preload, while an unknown file makes preload
// throw. Playing with the real backend and waiting 100 ms must leave the app log unchanged, with
// or without an audio device.
TEST(QtAudioBackendTest, PlaysTheCompiledInSoundsOrStaysSilent) {
  testing::testApp();
  for (const char* file : {"piece_moved.mp3", "win.wav", "lose.wav", "tie.wav"}) {
    EXPECT_TRUE(QFile::exists(QtAudioBackend::assetPath(file))) << file;
  }
  auto backend = std::make_shared<QtAudioBackend>();
  backend->preload({"piece_moved.mp3", "win.wav", "lose.wav", "tie.wav"});
  EXPECT_THROW(backend->preload({"missing.wav"}), std::runtime_error);

  AudioService service(backend);
  const QString before = AppLog::dump();
  service.playMovedSound();
  service.playGameEndSound(false, 1s, 1s, Player::player1, false, true, Player::player1,
                           std::nullopt);
  testing::waitUntil([] { return false; }, 100ms);
  awaitTask(service.dispose());
  EXPECT_EQ(AppLog::dump(), before) << "no device or a working one: no errors either way";
}

}  // namespace
}  // namespace zorvathan
