/*
 * A runRecorded taking a std::function: it starts the work at once and records anything thrown as
 * uncaught.
 */
#include "core/platform/recorded_task.h"

#include "core/platform/app_log.h"

namespace zorvathan {

QCoro::Task<> runRecorded(std::function<QCoro::Task<>()> work) {
  try {
    QCoro::Task<> running = work();
    co_await std::move(running);
  } catch (...) {
    AppLog::record(AppErrorCode::uncaught, std::current_exception());
  }
}

}  // namespace zorvathan
