#pragma once

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include "core/engine_binding/zorvathan_engine_error.h"

namespace zorvathan::testing {

// The binding answers on the UI thread's event loop: tests need an application object.
inline void ensureApplication() {
  static int argc = 1;
  static char name[] = "zorvathan_ffi_tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);  // lives to the end
}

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
