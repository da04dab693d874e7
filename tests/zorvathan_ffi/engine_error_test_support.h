#pragma once

#include <qcoro/qcorotask.h>

#include "core/engine_binding/zorvathan_engine_error.h"
#include "support/test_application.h"

namespace zorvathan::testing {

// QCoro::waitFor never returns from a task that throws: catch inside a coroutine instead.
template <typename T>
QCoro::Task<bool> failsWithEngineError(QCoro::Task<T> task) {
  try {
    co_await std::move(task);
  } catch (const ZorvathanEngineError&) {
    co_return true;
  }
  co_return false;
}

}  // namespace zorvathan::testing
