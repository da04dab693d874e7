#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <chrono>

class QTimer;

namespace zorvathan {

class AppModel;

// The running game's autosave: a write shortly after each change (the latest change wins), the
// clearing of the stored game once it ended, and the loading of it at start. Owned by the
// AppModel it saves, as its child.
class GameAutosave : public QObject {
  Q_OBJECT

 public:
  GameAutosave(AppModel& model, std::chrono::milliseconds delay);

  // Schedules a write after the delay, replacing one already scheduled; `immediate` writes now
  // and completes with the write. A finished game clears the stored one instead; a LAN match is
  // not saved.
  QCoro::Task<> save(bool immediate = false);
  // Drops a scheduled write without writing it.
  void cancelPending();
  bool pending() const { return _timer != nullptr; }
  // Writes started so far.
  int writes() const { return _writes; }
  // The last write failed; the next successful one clears it.
  bool failed() const { return _failed; }
  // Deletes the stored game without waiting; a failure goes to the error log.
  void clearStored();
  // Loads the stored game and hands it to the model's restore; nothing without one.
  QCoro::Task<> restore();

 signals:
  void failedChanged(bool failed);

 private:
  QCoro::Task<> _write();
  void _setFailed(bool failed);

  AppModel& _model;
  // Child of this object while a write is scheduled.
  QTimer* _timer = nullptr;
  const std::chrono::milliseconds _delay;
  int _writes = 0;
  bool _failed = false;
};

}  // namespace zorvathan
