// GCC 12 and the temporaries of an awaited expression. A task returned by a call is fine even
// when the call's arguments are temporaries with destructors (a QString, a vector, a counted
// object below). A lambda written inside the awaited expression is not:
//
//   co_await callLater([counted] { return counted.value; });   // the closure is destroyed twice
//
// GCC 12.2 destroys that closure once at the end of the full expression and once more when the
// coroutine resumes; with a shared_ptr capture ASan reports a heap-use-after-free, and the
// count below drops to -1. Naming the task first is the sound form, and tests/layout refuses
// the inline one in src/. (A braced list inside the awaited expression does not compile.)
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <vector>

#include "support/test_support.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;

// Counts its living copies; a copy destroyed twice leaves the count below zero.
struct Counted {
  static inline int living = 0;
  int value = 0;
  explicit Counted(int v) : value(v) { ++living; }
  Counted(const Counted& other) : value(other.value) { ++living; }
  Counted(Counted&& other) noexcept : value(other.value) { ++living; }
  Counted& operator=(const Counted&) = default;
  ~Counted() { --living; }
};

QCoro::Task<> waitABit() {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(1ms);
  co_await timer;
}

// Suspends before using its arguments, so the caller's temporaries must live across the wait.
QCoro::Task<int> sumLater(QString text, std::vector<int> numbers, Counted counted) {
  co_await waitABit();
  co_return int(text.size() + numbers.size()) + counted.value;
}

QCoro::Task<int> callLater(std::function<int()> callback) {
  co_await waitABit();
  co_return callback();
}

QCoro::Task<int> awaitCallWithTemporaries() {
  co_return co_await sumLater(QStringLiteral("abc"), std::vector<int>(2, 0), Counted(10));
}

QCoro::Task<int> awaitNamedTaskWithLambda() {
  const Counted counted(20);
  QCoro::Task<int> calling = callLater([counted] { return counted.value; });
  co_return co_await std::move(calling);
}

class CoroutineTemporariesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::testApp();
    Counted::living = 0;
  }
};

TEST_F(CoroutineTemporariesTest, EachAwaitedFormReleasesItsTemporariesOnce) {
  struct Case {
    const char* form;
    QCoro::Task<int> (*run)();
    int expected;
  };
  const Case cases[] = {
      {"a call's task awaited directly, temporaries as arguments", awaitCallWithTemporaries, 15},
      {"a named task built with a capturing lambda", awaitNamedTaskWithLambda, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    Counted::living = 0;
    EXPECT_EQ(testing::awaitTask(c.run()), c.expected);
    EXPECT_EQ(Counted::living, 0) << "a temporary was released more or less than once";
  }
}

}  // namespace
}  // namespace zorvathan
