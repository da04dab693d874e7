#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QString>
#include <chrono>
#include <stdexcept>

#include "core/platform/app_error_code.h"
#include "core/platform/app_log.h"
#include "core/platform/recorded_task.h"
#include "support/test_support.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;
using testing::waitUntil;

class RecordedTaskTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::testApp(); }
};

// Throws after a turn of the event loop, as work that fails on an answer does.
QCoro::Task<> failLater(std::string message) {
  QCoro::Task<> waiting = QCoro::sleepFor(1ms);
  co_await std::move(waiting);
  throw std::runtime_error(message);
}

TEST_F(RecordedTaskTest, AFailureReachesTheJournalUnderItsCode) {
  struct Case {
    const char* name;
    std::optional<AppErrorCode> code;  // none: the default
    bool fails;
    QString expected;  // what the journal gains, or nothing
  };
  const Case cases[] = {
      {"a late failure, default code", std::nullopt, true, QStringLiteral("E9002 late 1")},
      {"a late failure, its own code", AppErrorCode::clearGameState, true,
       QStringLiteral("E1002 late 2")},
      {"work that ends well", AppErrorCode::clearGameState, false, QString()},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string message = "late " + std::to_string(++index);
    auto work = [fails = c.fails, message]() -> QCoro::Task<> {
      QCoro::Task<> waiting = QCoro::sleepFor(1ms);
      co_await std::move(waiting);
      if (fails) {
        QCoro::Task<> failing = failLater(message);
        co_await std::move(failing);
      }
    };
    const qsizetype before = AppLog::dump().size();
    QCoro::Task<> running = c.code ? runRecorded(work, *c.code) : runRecorded(work);
    ASSERT_TRUE(waitUntil([&running] { return running.isReady(); }));
    const QString recorded = AppLog::dump().mid(before);
    if (c.expected.isEmpty()) {
      EXPECT_TRUE(recorded.isEmpty()) << recorded.toStdString();
    } else {
      EXPECT_TRUE(recorded.contains(c.expected)) << recorded.toStdString();
    }
  }
}

// The work's callable lives until the work ends: a coroutine lambda reads what it captured after
// the caller and its copy of the lambda are gone.
TEST_F(RecordedTaskTest, ACoroutineLambdaKeepsItsCapturesUntilItEnds) {
  QString seen;
  {
    const QString captured = QStringLiteral("captured ") + QString(200, QLatin1Char('x'));
    runRecorded([captured, &seen]() -> QCoro::Task<> {
      QCoro::Task<> waiting = QCoro::sleepFor(5ms);
      co_await std::move(waiting);
      seen = captured;
    });
  }
  ASSERT_TRUE(waitUntil([&seen] { return !seen.isEmpty(); }));
  EXPECT_EQ(seen, QStringLiteral("captured ") + QString(200, QLatin1Char('x')));
}

}  // namespace
}  // namespace zorvathan
