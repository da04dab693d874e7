#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <coroutine>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace zorvathan {

namespace detail {

template <typename... Args>
struct SignalArguments {
  using Type = std::tuple<std::decay_t<Args>...>;
};

template <typename Arg>
struct SignalArguments<Arg> {
  using Type = std::decay_t<Arg>;
};

template <typename Signal>
struct SignalValue;

template <typename Class, typename... Args>
struct SignalValue<void (Class::*)(Args...)> : SignalArguments<Args...> {};

}  // namespace detail

// Awaits the first emission of `signal` after construction, or the end of `limit`: the signal's
// argument (a tuple for none or several), or nothing when the limit ended the wait. Delivery is
// queued, so the waiting coroutine never runs inside the emitter.
//
// Every call reaches the awaiter through a receiver it owns, so an emission still queued when the
// limit ends the wait dies with the awaiter instead of running on freed memory (QCoro 0.8's own
// `qCoro(object, &Class::signal, limit)` lacks this; tests/layout refuses it).
//
// Name it and await the name (GCC 12); it cannot be copied or moved, and a temporary cannot be
// awaited.
//
//     SignalWait answering(this, &Service::answered, limit);
//     send(question);
//     const std::optional<QString> answer = co_await answering;
template <typename Sender, typename Signal>
class SignalWait {
 public:
  using Value = typename detail::SignalValue<Signal>::Type;

  SignalWait(Sender* sender, Signal signal, std::chrono::milliseconds limit) {
    if (!sender) {
      _finished = true;  // nothing can come from an object that is gone
      return;
    }
    connectSignal(sender, signal);
    _limit.setSingleShot(true);
    QObject::connect(&_limit, &QTimer::timeout, &_receiver, [this] { finish(std::nullopt); });
    _limit.start(limit);
  }

  SignalWait(const SignalWait&) = delete;
  SignalWait& operator=(const SignalWait&) = delete;

  // GCC 12 copies an awaited lvalue that is its own awaiter, so the wait hands out a plain view
  // of itself instead.
  struct Awaiter {
    SignalWait* wait;
    bool await_ready() const noexcept { return wait->_finished; }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { wait->_waiter = waiter; }
    std::optional<Value> await_resume() { return std::move(wait->_result); }
  };
  Awaiter operator co_await() & noexcept { return Awaiter{this}; }
  Awaiter operator co_await() && = delete;

 private:
  template <typename Class, typename... Args>
  void connectSignal(Sender* sender, void (Class::*signal)(Args...)) {
    _connection = QObject::connect(
        sender, signal, &_receiver,
        [this](const std::decay_t<Args>&... args) {
          finish(std::optional<Value>(std::in_place, args...));
        },
        Qt::QueuedConnection);
  }

  // The last thing it does is resume the waiter, which may destroy this awaiter.
  void finish(std::optional<Value> result) {
    if (_finished) return;
    _finished = true;
    _limit.stop();
    QObject::disconnect(_connection);
    _result = std::move(result);
    if (std::coroutine_handle<> waiter = std::exchange(_waiter, {})) waiter.resume();
  }

  // Declared before the timer, so the timer goes first.
  QObject _receiver;
  QTimer _limit;
  QMetaObject::Connection _connection;
  bool _finished = false;
  std::optional<Value> _result;
  std::coroutine_handle<> _waiter;
};

}  // namespace zorvathan
