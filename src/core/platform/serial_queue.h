#pragma once

#include <QCoro/QCoroTask>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>

namespace zorvathan {

// Runs asynchronous jobs one after the other: each starts when the previous one has finished,
// whether it succeeded or failed. The state is shared with the running jobs, so a job that
// finishes after the queue's owner is gone still hands over safely.
class SerialQueue {
 public:
  SerialQueue() : _state(std::make_shared<State>()) {}

  template <typename T>
  QCoro::Task<T> run(std::function<QCoro::Task<T>()> action) {
    std::shared_ptr<State> state = _state;
    // A named awaiter: GCC 12 mishandles temporaries with destructors in co_await operands.
    Turn turn{state};
    co_await turn;
    Release release{state};
    co_return co_await action();
  }

  bool busy() const { return _state->busy; }

 private:
  struct State {
    bool busy = false;
    std::deque<std::coroutine_handle<>> waiting;
  };

  struct Turn {
    std::shared_ptr<State> state;
    bool await_ready() const noexcept {
      if (state->busy) return false;
      state->busy = true;
      return true;
    }
    void await_suspend(std::coroutine_handle<> handle) { state->waiting.push_back(handle); }
    void await_resume() const noexcept {}
  };

  struct Release {
    explicit Release(std::shared_ptr<State> owner) : state(std::move(owner)) {}
    Release(const Release&) = delete;
    Release& operator=(const Release&) = delete;
    ~Release() {
      if (state->waiting.empty()) {
        state->busy = false;
        return;
      }
      // The queue stays busy: the turn passes straight to the next job.
      std::coroutine_handle<> next = state->waiting.front();
      state->waiting.pop_front();
      next.resume();
    }
    std::shared_ptr<State> state;
  };

  std::shared_ptr<State> _state;
};

}  // namespace zorvathan
