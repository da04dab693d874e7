/*
 * Starts the native engine under a timeout and reports its status to listeners. waitForStart runs
 * the engine's start against a single-shot timer, and whichever ends first settles the future.
 * initialize awaits that, maps the outcome to ready or unavailable and emits changed.
 * markUnavailable lets callers set the status directly.
 */
#include "services/native_engine_service.h"

#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QtDebug>
#include <memory>

#include <qcoro/qcorofuture.h>

#include "zorvathan_ffi/zorvathan_engine.h"

namespace zorvathan {

namespace {

// refused: the start answered false; failed: it threw; timedOut: the timer fired first.
enum class StartOutcome { started, refused, timedOut, failed };

struct StartWait {
  StartOutcome outcome;
  QString error;
};

// Waits for the cached start at most `ms`; the start itself is never cancelled.
QFuture<StartWait> waitForStart(int ms, QObject* context) {
  auto promise = std::make_shared<QPromise<StartWait>>();
  promise->start();
  // Shared by both settlers, so the promise gets one result and is finished once; the later
  // settler does nothing.
  auto done = std::make_shared<bool>(false);
  auto settle = [promise, done](const StartWait& wait) {
    if (*done) return;
    *done = true;
    promise->addResult(wait);
    promise->finish();
  };
  // The coroutine starts at once and holds its own copy of settle, so it can settle after this
  // function has returned.
  [](auto settle) -> QCoro::Task<> {
    // Stays failed only if ensureInitialized throws, with the exception's text as the error.
    StartWait wait{StartOutcome::failed, {}};
    try {
      wait.outcome = co_await ZorvathanEngine::ensureInitialized() ? StartOutcome::started
                                                                   : StartOutcome::refused;
    } catch (const std::exception& e) {
      wait.error = QString::fromUtf8(e.what());
    }
    settle(wait);
  }(settle);
  // Parented to the context, so it goes with it; after a start that wins, it still fires once and
  // settle ignores it.
  auto* timer = new QTimer(context);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, context, [settle, timer] {
    settle(StartWait{StartOutcome::timedOut, QStringLiteral("The engine did not start in time.")});
    timer->deleteLater();
  });
  timer->start(ms);
  return promise->future();
}

}  // namespace

NativeEngineService::NativeEngineService(QObject* parent) : QObject(parent) {}

QCoro::Task<bool> NativeEngineService::initialize(bool silent) {
  // Already ready and the engine still reports itself started: no wait and no signal.
  if (_status == NativeEngineStatus::ready && ZorvathanEngine::initialized()) co_return true;
  _status = NativeEngineStatus::initializing;
  // silent skips only the initializing notice; the final status is always emitted.
  if (!silent) emit changed();
  // The service may be destroyed during the wait; then nothing of it is touched.
  QPointer<NativeEngineService> self(this);
  const StartWait wait = co_await waitForStart(_startTimeoutMs, this);
  if (!self) co_return false;
  const bool ready = wait.outcome == StartOutcome::started;
  // A refusal carries no error text and is not logged.
  if (wait.outcome == StartOutcome::timedOut || wait.outcome == StartOutcome::failed) {
    // Error log: record under AppErrorCode::engineInit once the application log is available.
    qWarning("engine start failed: %s", qPrintable(wait.error));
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
