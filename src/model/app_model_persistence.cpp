#include <QTimer>

#include "model/app_model.h"

namespace zorvathan {

void AppModel::saveGameState(bool immediate) {
  if (_disposed || lanState.active) return;
  flushPendingSave();
  if (immediate) {
    _writeAutosave();
    return;
  }
  _autosaveTimer = new QTimer(this);
  _autosaveTimer->setSingleShot(true);
  QTimer* timer = _autosaveTimer;
  connect(timer, &QTimer::timeout, this, [this, timer] {
    if (_autosaveTimer == timer) _autosaveTimer = nullptr;
    timer->deleteLater();
    _writeAutosave();
  });
  _autosaveTimer->start(_autosaveDelay);
}

void AppModel::flushPendingSave() {
  if (!_autosaveTimer) return;
  _autosaveTimer->stop();
  _autosaveTimer->deleteLater();
  _autosaveTimer = nullptr;
}

bool AppModel::autosavePending() const {
  return _autosaveTimer != nullptr;
}

void AppModel::_writeAutosave() {
  // The state map and its storage come with the saved-games library; until then there is
  // nothing to write the game into.
  ++_autosaveWrites;
}

void AppModel::_clearSavedGameState() {
  // Deleting the autosave row comes with the saved-games library.
}

}  // namespace zorvathan
