/*
 * Tests TimerService on its own, with a 1 ms tick so the tests finish quickly. The fixture starts
 * the clocks through callbacks that read its side and over fields on each tick, so a test can
 * change the side to move or end the game while the timer runs. Each tick takes 100 ms from one
 * clock, and each expiry increments a counter.
 */
#include <gtest/gtest.h>

#include "core/game/timer_service.h"
#include "support/game_test_support.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;
using testing::waitUntil;

class TimerServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ensureApplication();
    // Ticks come every 1 ms, yet each still takes a fixed 100 ms of game time, as the exact
    // arithmetic in the tests shows.
    timers.setTickInterval(1ms);
    timers.onTimeExpired = [this] { ++expired; };
  }
  // The callbacks capture the fixture, so later changes to side and over are seen on the next
  // tick.
  void startWith(Player mover) {
    side = mover;
    timers.start([this]() -> std::optional<Player> { return side; },
                 [this]() -> std::optional<bool> { return over; });
  }

  TimerService timers;
  // Unset means no side to move.
  std::optional<Player> side = Player::player1;
  bool over = false;
  int expired = 0;
};

TEST_F(TimerServiceTest, ConfigureSetsBothClocksAndAZeroLimitRunsNoTimer) {
  timers.configure(5);
  EXPECT_EQ(timers.player1Remaining(), 5min);
  EXPECT_EQ(timers.player2Remaining(), 5min);
  // A zero limit leaves both clocks at zero, and start runs no timer at all.
  timers.configure(0);
  startWith(Player::player1);
  EXPECT_FALSE(timers.isRunning());
  EXPECT_EQ(timers.player1Remaining(), 0ms);
}

TEST_F(TimerServiceTest, EachTickTakesExactlyOneTenthOfASecondFromTheSideToMove) {
  timers.configure(1);
  int ticks = 0;
  // Every tick emits changed, so this counter counts the ticks.
  QObject::connect(&timers, &TimerService::changed, [&] { ++ticks; });
  startWith(Player::player1);
  ASSERT_TRUE(waitUntil([&] { return ticks >= 50; }));
  timers.pause();
  // For example, 50 ticks leave exactly 60 s - 5 s = 55 s on White's clock, while Black's is
  // untouched.
  EXPECT_EQ(timers.player1Remaining(), 60s - ticks * 100ms);
  EXPECT_EQ(timers.player2Remaining(), 60s);
}

TEST_F(TimerServiceTest, AClockNearZeroRunsOutAndCallsTheExpiryOnThatTick) {
  timers.configure(1);
  // 150 ms lasts two ticks: 150 to 50 ms, then down to zero, where expiry fires.
  timers.syncRemaining(150ms, 60s);
  startWith(Player::player1);
  ASSERT_TRUE(waitUntil([&] { return timers.player1Remaining() <= 50ms; }));
  EXPECT_EQ(expired, 0);
  ASSERT_TRUE(waitUntil([&] { return expired > 0; }));
  EXPECT_EQ(timers.player1Remaining(), 0ms);
}

TEST_F(TimerServiceTest, AZeroClockOfTheSideNotToMoveAlsoExpires) {
  timers.configure(1);
  // White's clock runs, yet Black's empty clock is enough to call the expiry.
  timers.syncRemaining(60s, 0ms);
  startWith(Player::player1);
  ASSERT_TRUE(waitUntil([&] { return expired > 0; }));
}

TEST_F(TimerServiceTest, ResumeNeedsAStartAndNeverRunsTwoTimers) {
  timers.configure(1);
  startWith(Player::player2);
  timers.stop();
  // resume after stop does nothing; only start sets the clocks running.
  timers.resume();
  EXPECT_FALSE(timers.isRunning());

  int ticks = 0;
  QObject::connect(&timers, &TimerService::changed, [&] { ++ticks; });
  startWith(Player::player2);
  // resume on a running clock starts no second timer, so each tick still takes 100 ms once.
  timers.resume();
  ASSERT_TRUE(waitUntil([&] { return ticks >= 10; }));
  timers.pause();
  const auto paused = timers.player2Remaining();
  // One timer only: every change took exactly one step.
  EXPECT_EQ(paused, 60s - ticks * 100ms);
  testing::runEventsFor(20ms);
  EXPECT_EQ(timers.player2Remaining(), paused);
  timers.resume();
  ASSERT_TRUE(waitUntil([&] { return timers.player2Remaining() < paused; }));
}

TEST_F(TimerServiceTest, NoSideToMoveRunsWhitesClockAndAFinishedGameStopsTheClocks) {
  timers.configure(1);
  startWith(Player::player1);
  // With no side to move, White's clock is the one that runs.
  side.reset();
  ASSERT_TRUE(waitUntil([&] { return timers.player1Remaining() < 60s; }));
  EXPECT_EQ(timers.player2Remaining(), 60s);

  // The game-over callback makes the timer stop itself on its next tick.
  over = true;
  ASSERT_TRUE(waitUntil([&] { return !timers.isRunning(); }));
  const auto stopped = timers.player1Remaining();
  testing::runEventsFor(20ms);
  EXPECT_EQ(timers.player1Remaining(), stopped);
}

}  // namespace
}  // namespace zorvathan
