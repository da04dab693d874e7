/*
 * Tracks whether the native engine can be used, and starts it with a time limit. initialize()
 * awaits waitForStart(), which races the engine's cached start against a single-shot timer and
 * takes whichever finishes first. The outcome sets the status and emits changed(). A start that
 * times out keeps running, so a later initialize() awaits that same start and can still end as
 * ready.
 */
#include "core/engine_binding/native_engine_service.h"

#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <memory>
#include <optional>

#include <qcoro/qcorofuture.h>

#include "core/engine_binding/zorvathan_engine.h"
#include "core/engine_binding/zorvathan_engine_error.h"
#include "core/platform/app_error_code.h"
#include "core/platform/app_log.h"
#include "core/platform/recorded_task.h"

namespace zorvathan {

namespace {

enum class StartOutcome { started, refused, timedOut, failed };

struct StartWait {
  StartOutcome outcome;
  QString error;
  std::optional<QString> stack;
};

// Waits for the cached start at most `ms`; the start itself is never cancelled.
QFuture<StartWait> waitForStart(int ms, QObject* context) {
  auto promise = std::make_shared<QPromise<StartWait>>();
  promise->start();
  auto done = std::make_shared<bool>(false);
  // Only the first call settles the promise, so the loser of the race between the start and the
  // timer is ignored and the future gets at most one result.
  auto settle = [promise, done](const StartWait& wait) {
    if (*done) return;
    *done = true;
    promise->addResult(wait);
    promise->finish();
  };
  runRecorded([settle]() -> QCoro::Task<> {
    // Stays failed unless the start answers. A std::exception that is not a ZorvathanEngineError
    // gives a message but leaves no stack.
    StartWait wait{StartOutcome::failed, {}, std::nullopt};
    try {
      QCoro::Task<bool> starting = ZorvathanEngine::ensureInitialized();
      wait.outcome = co_await std::move(starting) ? StartOutcome::started : StartOutcome::refused;
    } catch (const ZorvathanEngineError& e) {
      wait.error = e.message();
      wait.stack = e.stackTrace();
    } catch (const std::exception& e) {
      wait.error = QString::fromUtf8(e.what());
    }
    settle(wait);
  });
  // The timer is parented to the context, so destroying the context before the time-out also
  // removes the timer. The future then settles only when the start does.
  auto* timer = new QTimer(context);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, context, [settle, timer] {
    settle(StartWait{StartOutcome::timedOut, QStringLiteral("The engine did not start in time."),
                     std::nullopt});
    timer->deleteLater();
  });
  timer->start(ms);
  return promise->future();
}

}  // namespace

NativeEngineService::NativeEngineService(QObject* parent) : QObject(parent) {}

QCoro::Task<bool> NativeEngineService::initialize(bool silent) {
  // Both checks are needed: the status can still say ready after a shutdown has made
  // ZorvathanEngine::initialized() false.
  if (_status == NativeEngineStatus::ready && ZorvathanEngine::initialized()) co_return true;
  _status = NativeEngineStatus::initializing;
  // A silent call announces only the outcome, not the initializing state.
  if (!silent) emit changed();
  QPointer<NativeEngineService> self(this);
  const StartWait wait = co_await waitForStart(_startTimeoutMs, this);
  // The service may have been destroyed during the wait, and its members must not be touched then.
  if (!self) co_return false;
  const bool ready = wait.outcome == StartOutcome::started;
  // A refused start is not logged; only a time-out or an exception is.
  if (wait.outcome == StartOutcome::timedOut || wait.outcome == StartOutcome::failed) {
    AppLog::record(AppErrorCode::engineInit, wait.error, wait.stack);
  }
  _status = ready ? NativeEngineStatus::ready : NativeEngineStatus::unavailable;
  emit changed();
  co_return ready;
}

void NativeEngineService::markUnavailable() {
  _status = NativeEngineStatus::unavailable;
  emit changed();
}

}  // namespace zorvathan
