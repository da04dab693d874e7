/*
 * Manages the LAN side of a match: guards a client against sending a second move while one is
 * still pending, forwards moves to the installed submit callback, and resets every LAN field and
 * callback when a match ends.
 */
#include <QTimer>

#include "model/app_model.h"

namespace zorvathan {

// The host, or a game with no LAN match, goes ahead without the flag. A client may have only one
// submission outstanding and gets false while it waits.
bool AppModel::beginLanMoveSubmission() {
  if (!lanState.active || lanState.isHost) return true;
  if (lanState.moveSubmissionPending) return false;
  lanState.moveSubmissionPending = true;
  notifyListeners();
  return true;
}

QCoro::Task<> AppModel::submitLanMove(Move move) {
  if (!lanState.submitMove) co_return;
  QPointer<AppModel> self(this);
  try {
    co_await lanState.submitMove(move);
  } catch (...) {
    // The flag is cleared only on failure and only if the model still exists; the error is then
    // rethrown to the caller.
    if (self) lanState.moveSubmissionPending = false;
    throw;
  }
}

void AppModel::clearLanMatch(bool notify, bool preserveLocalPlayer) {
  lanState.active = false;
  lanState.isHost = false;
  lanState.connectionIssue = false;
  lanState.pausedForDisconnect = false;
  lanState.pausedInBackground = false;
  lanState.moveSubmissionPending = false;
  lanState.localDrawOfferPending = false;
  lanState.peerDrawOfferPending = false;
  lanState.pendingPromotionMove.reset();
  lanState.pausedBy.reset();
  lanState.submitMove = nullptr;
  lanState.submitPauseState = nullptr;
  lanState.submitResign = nullptr;
  lanState.submitDrawOffer = nullptr;
  lanState.submitDrawOfferResponse = nullptr;
  lanState.resetSession = nullptr;
  lanState.disconnectReason.reset();
  lanState.notice.reset();
  // preserveLocalPlayer keeps the side, so the board orientation and perspective checks that read
  // lanState.localPlayer still use it.
  if (!preserveLocalPlayer) lanState.localPlayer.reset();
  if (_lanNoticeTimer) {
    _lanNoticeTimer->stop();
    _lanNoticeTimer->deleteLater();
    _lanNoticeTimer = nullptr;
  }
  if (notify) notifyListeners();
}

}  // namespace zorvathan
