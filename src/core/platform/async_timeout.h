#pragma once

#include <QCoro/QCoroTask>
#include <QTimer>
#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

namespace zorvathan {

struct TimeoutError : std::runtime_error {
  TimeoutError() : std::runtime_error("The request timed out.") {}
};

namespace detail {

struct TimeoutRace {
  bool finished = false;
  bool timedOut = false;
  std::exception_ptr error;
  std::coroutine_handle<> waiter;
};

inline QCoro::Task<> runRacing(QCoro::Task<> task, std::shared_ptr<TimeoutRace> race) {
  try {
    co_await std::move(task);
  } catch (...) {
    race->error = std::current_exception();
  }
  if (race->timedOut) co_return;
  race->finished = true;
  if (std::coroutine_handle<> waiter = std::exchange(race->waiter, {})) waiter.resume();
}

struct TimeoutAwaiter {
  std::shared_ptr<TimeoutRace> race;
  std::chrono::milliseconds limit;

  bool await_ready() const noexcept { return race->finished; }
  void await_suspend(std::coroutine_handle<> handle) {
    race->waiter = handle;
    QTimer::singleShot(limit, [race = race] {
      if (race->finished) return;
      race->timedOut = true;
      if (std::coroutine_handle<> waiter = std::exchange(race->waiter, {})) waiter.resume();
    });
  }
  void await_resume() const {
    if (race->timedOut) throw TimeoutError();
    if (race->error) std::rethrow_exception(race->error);
  }
};

}  // namespace detail

// Waits for the task at most `limit`; a late task runs on to its end but is no longer waited for.
inline QCoro::Task<> withTimeout(QCoro::Task<> task, std::chrono::milliseconds limit) {
  auto race = std::make_shared<detail::TimeoutRace>();
  detail::runRacing(std::move(task), race);
  // A named awaiter: GCC 12 mishandles temporaries with destructors in co_await operands.
  detail::TimeoutAwaiter awaiter{race, limit};
  co_await awaiter;
}

}  // namespace zorvathan
