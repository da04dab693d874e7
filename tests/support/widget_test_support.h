#pragma once

#include <qcoro/qcorotask.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVariant>
#include <memory>
#include <optional>

namespace zorvathan::testing {

// Runs an awaitable to its end in the background and keeps what it gave.
template <class T>
struct Awaited {
  std::optional<T> value;  // set once the awaitable finished
  QCoro::Task<> task;

  bool done() const { return value.has_value(); }
};

template <class T>
std::shared_ptr<Awaited<T>> start(QCoro::Task<T> awaitable) {
  auto state = std::make_shared<Awaited<T>>();
  // The test may drop its handle before the awaitable ends; the late result is then discarded.
  state->task = [](QCoro::Task<T> inner, std::weak_ptr<Awaited<T>> out) -> QCoro::Task<> {
    T result = co_await std::move(inner);
    if (auto alive = out.lock()) alive->value = std::move(result);
  }(std::move(awaitable), state);
  return state;
}

// A task without a result: its Awaited holds true once the task finished.
inline std::shared_ptr<Awaited<bool>> start(QCoro::Task<> awaitable) {
  return start([](QCoro::Task<> inner) -> QCoro::Task<bool> {
    co_await std::move(inner);
    co_return true;
  }(std::move(awaitable)));
}

// Lets queued events, zero timers and deferred deletions run.
inline void pumpEvents(int milliseconds = 0) {
  QElapsedTimer clock;
  clock.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  } while (clock.elapsed() < milliseconds);
}

// Lets events run until `done` holds or `limitMs` passed; gives whether it holds.
template <class Predicate>
bool pumpUntil(Predicate done, int limitMs = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < limitMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return done();
}

}  // namespace zorvathan::testing
