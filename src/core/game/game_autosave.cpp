/*
 * Saves, clears and reloads the running game for its AppModel. save either writes at once or arms
 * a single-shot timer whose timeout starts a write, and every save first cancels the scheduled
 * one, so only the latest change is written. A finished game clears the stored game instead.
 * _write counts attempts and keeps the failed flag, which emits failedChanged only when it
 * changes.
 */
#include "core/game/game_autosave.h"

#include <QPointer>
#include <QTimer>

#include "core/game/app_model.h"
#include "core/persistence/game_state_storage.h"
#include "core/platform/app_log.h"
#include "core/platform/recorded_task.h"

namespace zorvathan {

GameAutosave::GameAutosave(AppModel& model, std::chrono::milliseconds delay)
    : QObject(&model), _model(model), _delay(delay) {}

QCoro::Task<> GameAutosave::save(bool immediate) {
  if (_model.disposed() || _model.networkMatch().isLan()) co_return;
  if (_model.isGameFinished()) {
    cancelPending();
    auto clearing = GameStateStorage::clearGameState();
    try {
      co_await clearing;
    } catch (const std::exception& error) {
      AppLog::record(AppErrorCode::clearGameState, error);
    }
    co_return;
  }
  // Dropping the scheduled write first keeps at most one timer alive.
  cancelPending();
  if (immediate) {
    auto writing = _write();
    co_await writing;
    co_return;
  }
  _timer = new QTimer(this);
  _timer->setSingleShot(true);
  QTimer* timer = _timer;
  connect(timer, &QTimer::timeout, this, [this, timer] {
    // Clears _timer only while it still points at this timer, so a newer scheduled write stays
    // pending.
    if (_timer == timer) _timer = nullptr;
    timer->deleteLater();
    // Started without waiting: the write reports its own failure.
    runRecorded([this] { return _write(); });
  });
  _timer->start(_delay);
}

void GameAutosave::cancelPending() {
  if (!_timer) return;
  _timer->stop();
  _timer->deleteLater();
  _timer = nullptr;
}

QCoro::Task<> GameAutosave::_write() {
  // The write is awaited, so this object may be gone when it resumes; the guarded pointer tells.
  QPointer<GameAutosave> self(this);
  ++_writes;
  bool failed = false;
  auto writing = GameStateStorage::saveGameState(_model);
  try {
    co_await writing;
  } catch (const std::exception& error) {
    AppLog::record(AppErrorCode::saveGameState, error);
    failed = true;
  }
  // This object is the model's child: while it lives, so does the model.
  if (self && !_model.disposed()) _setFailed(failed);
}

void GameAutosave::_setFailed(bool failed) {
  // A run of failures emits failedChanged once, and so does the success that ends it.
  if (_failed == failed) return;
  _failed = failed;
  emit failedChanged(failed);
}

void GameAutosave::clearStored() {
  // A failure leaves the row until the next write or delete.
  runRecorded([] { return GameStateStorage::clearGameState(); }, AppErrorCode::clearGameState);
}

QCoro::Task<> GameAutosave::restore() {
  QPointer<GameAutosave> self(this);
  auto loading = GameStateStorage::loadGameState();
  std::optional<StateMap> state = co_await loading;
  // With no stored game the model is left as it is; a map the restore rejects throws out of this
  // task.
  if (!self || !state) co_return;
  _model.restoreGameStateFromMap(*state);
}

}  // namespace zorvathan
