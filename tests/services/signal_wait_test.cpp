/*
 * Tests SignalWait, which suspends a coroutine until an object's signal fires, a time limit passes
 * or the sender is destroyed, and yields the signal's arguments or nothing. Each case starts the
 * wait through startWaitForFired, which drops its task at once, so the coroutine frame lives only
 * while the wait is pending. WaitRecord sits outside the frame and records what the coroutine
 * received and how often it resumed. Delivery is queued rather than made inside the emit, so the
 * tests pump events with waitUntil and runEventsFor, then check that the coroutine resumed exactly
 * once.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "core/platform/signal_wait.h"
#include "support/test_support.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;
using testing::runEventsFor;
using testing::waitUntil;

class Emitter : public QObject {
  Q_OBJECT

 signals:
  void fired(QString text);
  void pinged();
};

// Lives on the test's stack, so results stay readable after the frame is gone; resumed would read
// 2 if the wait ever woke the coroutine twice.
struct WaitRecord {
  int resumed = 0;
  std::optional<QString> value;
};

QCoro::Task<> waitForFired(Emitter* emitter, std::chrono::milliseconds limit, WaitRecord& record) {
  SignalWait waiting(emitter, &Emitter::fired, limit);
  record.value = co_await waiting;
  ++record.resumed;
}

// Drops the task at once: the coroutine's frame, and the awaiter in it, go the moment the
// wait ends, as they do for work nobody holds on to.
void startWaitForFired(Emitter* emitter, std::chrono::milliseconds limit, WaitRecord& record) {
  QCoro::Task<> waiting = waitForFired(emitter, limit, record);
}

class SignalWaitTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::testApp(); }
};

// The emitting timer and the 1 ms limit are both due after the 30 ms sleep, so the emission is
// queued behind an ending wait. runEventsFor(50ms) then lets that stale call run after the frame
// is gone; resumed must stay 1 and the value nullopt.
TEST_F(SignalWaitTest, AnEmissionQueuedWhenTheLimitEndsTheWaitIsDroppedWithTheAwaiter) {
  Emitter emitter;
  QTimer emitting;
  emitting.setSingleShot(true);
  QObject::connect(&emitting, &QTimer::timeout, &emitter,
                   [&emitter] { emit emitter.fired(QStringLiteral("late")); });
  emitting.start(1ms);
  WaitRecord record;
  startWaitForFired(&emitter, 1ms, record);
  // Both timers are due when the loop next runs. The emission is queued first; the limit then
  // ends the wait, the coroutine finishes and its frame goes while that call is still queued.
  std::this_thread::sleep_for(30ms);
  ASSERT_TRUE(waitUntil([&record] { return record.resumed > 0; }));
  runEventsFor(50ms);
  EXPECT_EQ(record.resumed, 1);
  EXPECT_EQ(record.value, std::nullopt);
}

TEST_F(SignalWaitTest, TheWaitEndsWithTheFirstEmissionOrTheLimit) {
  // emitTwice uses a 60 s limit so only an emission can end the wait, expecting "first"; nothing
  // and senderDeleted use 20 ms and expect nullopt.
  enum class Event { emitTwice, nothing, senderDeleted };
  struct Case {
    const char* name;
    Event event;
    std::chrono::milliseconds limit;
    std::optional<QString> expected;
  };
  const Case cases[] = {
      {"the first of two emissions", Event::emitTwice, 60s, QStringLiteral("first")},
      {"no emission within the limit", Event::nothing, 20ms, std::nullopt},
      {"the sender deleted while waiting", Event::senderDeleted, 20ms, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto emitter = std::make_unique<Emitter>();
    WaitRecord record;
    startWaitForFired(emitter.get(), c.limit, record);
    if (c.event == Event::emitTwice) {
      emit emitter->fired(QStringLiteral("first"));
      emit emitter->fired(QStringLiteral("second"));
    } else if (c.event == Event::senderDeleted) {
      // Destroys the emitter while the coroutine is still suspended on it.
      emitter.reset();
    }
    EXPECT_EQ(record.resumed, 0) << "delivery is queued, never inside the emitter";
    ASSERT_TRUE(waitUntil([&record] { return record.resumed > 0; }, 30s));
    // Gives a second emission or the limit's timer time to arrive; if either resumed the coroutine
    // again, the next check would see 2.
    runEventsFor(30ms);
    EXPECT_EQ(record.resumed, 1);
    EXPECT_EQ(record.value, c.expected);
  }
}

TEST_F(SignalWaitTest, ASignalWithoutArgumentsGivesAnEmptyTuple) {
  Emitter emitter;
  // The outer optional tells "not resumed yet" from "resumed with nullopt"; the inner has_value
  // shows the emission, not the 60 s limit, ended the wait.
  std::optional<std::optional<std::tuple<>>> result;
  QCoro::Task<> waiting = [](Emitter& from, auto& out) -> QCoro::Task<> {
    SignalWait pinging(&from, &Emitter::pinged, 60s);
    out = co_await pinging;
  }(emitter, result);
  emit emitter.pinged();
  ASSERT_TRUE(waitUntil([&result] { return result.has_value(); }, 30s));
  EXPECT_TRUE(result->has_value());
}

TEST_F(SignalWaitTest, AnAwaiterForAnObjectAlreadyGoneDoesNotWait) {
  WaitRecord record;
  startWaitForFired(nullptr, 60s, record);
  // Checked without pumping any events: with a null object, the co_await resumes at once with
  // nullopt.
  EXPECT_EQ(record.resumed, 1);
  EXPECT_EQ(record.value, std::nullopt);
}

}  // namespace
}  // namespace zorvathan

#include "signal_wait_test.moc"
