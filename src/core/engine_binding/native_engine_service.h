#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

#include "core/engine_binding/engine_gateway.h"

namespace zorvathan {

// Whether the native engine can be used, and its start. Lives on the UI thread.
class NativeEngineService : public QObject {
  Q_OBJECT

 public:
  static constexpr int kStartTimeoutMs = 5000;

  explicit NativeEngineService(QObject* parent = nullptr);

  NativeEngineStatus status() const { return _status; }

  // True when the engine is started and usable. A start that takes longer than the time-out
  // answers false but keeps running; a later call receives its outcome.
  QCoro::Task<bool> initialize(bool silent);
  void markUnavailable();

  // For tests: how long initialize() waits for the start.
  void setStartTimeoutForTesting(int ms) { _startTimeoutMs = ms; }

 signals:
  void changed();

 private:
  NativeEngineStatus _status = NativeEngineStatus::initializing;
  int _startTimeoutMs = kStartTimeoutMs;
};

}  // namespace zorvathan
