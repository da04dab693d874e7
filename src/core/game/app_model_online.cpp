/*
 * Handles the online side of a network match: two timed notices, each with its own timer, and
 * server snapshots that update connection flags, pause state and clocks. Only the fields a
 * snapshot carries are applied. This file notifies listeners only when a flag changed, while pause
 * changes notify through pauseMatch and resumeMatch.
 */
#include <QTimer>
#include <utility>

#include "core/game/app_model.h"

namespace zorvathan {

void AppModel::showOnlineMoveNotSentNotice() {
  _match.online.moveNotSentNotice = true;
  // A running notice timer is replaced, so the three-second window restarts on each new call.
  if (_onlineNoticeTimer) _onlineNoticeTimer->deleteLater();
  _onlineNoticeTimer = new QTimer(this);
  _onlineNoticeTimer->setSingleShot(true);
  QTimer* timer = _onlineNoticeTimer;
  connect(timer, &QTimer::timeout, this, [this, timer] {
    if (_onlineNoticeTimer == timer) _onlineNoticeTimer = nullptr;
    timer->deleteLater();
    _match.online.moveNotSentNotice = false;
    _notifyNetworkMatch();
  });
  _onlineNoticeTimer->start(3000);
  _notifyNetworkMatch();
}

void AppModel::_showOnlineDrawDeclinedNotice() {
  // Its own timer, so that it times out independently of the move-not-sent notice.
  _match.online.drawDeclinedNotice = true;
  if (_drawDeclinedTimer) _drawDeclinedTimer->deleteLater();
  _drawDeclinedTimer = new QTimer(this);
  _drawDeclinedTimer->setSingleShot(true);
  QTimer* timer = _drawDeclinedTimer;
  connect(timer, &QTimer::timeout, this, [this, timer] {
    if (_drawDeclinedTimer == timer) _drawDeclinedTimer = nullptr;
    timer->deleteLater();
    _match.online.drawDeclinedNotice = false;
    _notifyNetworkMatch();
  });
  timer->start(3000);
  _notifyNetworkMatch();
}

void AppModel::_applyOnlineSnapshot(const OnlineServerSnapshot& snapshot) {
  // std::exchange returns the old value, so comparing it with the new value shows whether the flag
  // changed.
  bool flagsChanged = std::exchange(_match.online.connectionProblem, snapshot.connectionLost) !=
                      snapshot.connectionLost;
  flagsChanged |= std::exchange(_match.online.positionRefused, snapshot.positionRefused) !=
                  snapshot.positionRefused;
  // Pause data is applied only when the snapshot carries it. pauseUsed blocks any further local
  // pause requests.
  if (_match.isOnline() && snapshot.paused) {
    if (snapshot.pauseUsed) {
      flagsChanged |=
          std::exchange(_match.online.pauseBlocked, *snapshot.pauseUsed) != *snapshot.pauseUsed;
    }
    _applyOnlinePauseState(*snapshot.paused, snapshot.pausedByLocalPlayer);
  }
  if (snapshot.whiteRemainingMs && snapshot.blackRemainingMs) {
    _syncOnlineClocks(*snapshot.whiteRemainingMs, *snapshot.blackRemainingMs);
  }
  if (flagsChanged) _notifyNetworkMatch();
}

void AppModel::_syncOnlineClocks(std::int64_t whiteRemainingMs, std::int64_t blackRemainingMs) {
  // An untimed match, with a limit of 0, ignores server times.
  if (!_match.isOnline() || _timers->timeLimit() == 0) return;
  _timers->syncRemaining(std::chrono::milliseconds(whiteRemainingMs),
                         std::chrono::milliseconds(blackRemainingMs));
  // The clocks run again only for a live, unpaused match in which neither side's time has reached
  // zero.
  if (!isGameFinished() && !isPaused() && whiteRemainingMs > 0 && blackRemainingMs > 0) {
    _timers->resume();
  }
}

void AppModel::_applyOnlinePauseState(bool paused, bool pausedByLocalPlayer) {
  if (!_match.isOnline() || isGameFinished()) return;
  // The pauser is set before pauseMatch notifies listeners; with no local player, it stays
  // unknown.
  if (paused && !_gamePaused) {
    const std::optional<Player> local = _match.localPlayer;
    _match.pausedBy = !local                ? std::nullopt
                      : pausedByLocalPlayer ? local
                                            : std::optional(oppositePlayer(*local));
    pauseMatch();
  } else if (!paused && _gamePaused) {
    _match.pausedBy.reset();
    resumeMatch();
  }
}

}  // namespace zorvathan
