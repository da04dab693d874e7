#pragma once

#include <QCoro/QCoroTask>
#include <exception>
#include <utility>

#include "core/platform/app_error_code.h"
#include "core/platform/app_log.h"

namespace zorvathan {

// The one way to start work that nobody awaits: runs `work()` (any callable returning a
// `QCoro::Task`) to its end, and what it throws goes to the error journal under `code` instead of
// vanishing with the task. The work starts at once; the returned task may be awaited where the
// caller needs the end, or dropped.
//
// `work()` is called before runRecorded returns, so a lambda that only makes the call may capture
// by reference: `runRecorded([&] { return save(entry); })`. The callable itself lives in this
// coroutine's frame until the work ends, so a coroutine lambda may keep what it captured by
// value; pointers to QObjects among them are still checked after each co_await.
template <typename Work>
QCoro::Task<> runRecorded(Work work, AppErrorCode code = AppErrorCode::uncaught) {
  try {
    auto running = work();
    co_await std::move(running);
  } catch (...) {
    AppLog::record(code, std::current_exception());
  }
}

}  // namespace zorvathan
