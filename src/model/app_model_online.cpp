/*
 * Manages the online side of a match: a one-at-a-time flag around sending a move, a short notice
 * when a move was not sent, and a reset that ends the match while keeping the clocks' remaining
 * times. Call beginOnlineMoveSubmission() before submitOnlineMove() and
 * completeOnlineMoveSubmission() once it is done.
 */
#include <QTimer>

#include "model/app_model.h"

namespace zorvathan {

bool AppModel::beginOnlineMoveSubmission() {
  // Refuses while a move is still being sent; canAcceptLocalBoardInput() reads the same flag.
  if (onlineState.moveSending) return false;
  onlineState.moveSending = true;
  notifyListeners();
  return true;
}

QCoro::Task<> AppModel::submitOnlineMove(QString moveText, QString fen) {
  if (!onlineState.submitMove) co_return;
  co_await onlineState.submitMove(std::move(moveText), std::move(fen));
}

// Does nothing when no send is in progress, so repeated calls do not notify again.
void AppModel::completeOnlineMoveSubmission() {
  if (!onlineState.moveSending) return;
  onlineState.moveSending = false;
  notifyListeners();
}

// Each call replaces the previous timer and shows the notice for 3000 ms from this point.
void AppModel::showOnlineMoveNotSentNotice() {
  onlineState.moveNotSentNotice = true;
  if (_onlineNoticeTimer) _onlineNoticeTimer->deleteLater();
  _onlineNoticeTimer = new QTimer(this);
  _onlineNoticeTimer->setSingleShot(true);
  QTimer* timer = _onlineNoticeTimer;
  connect(timer, &QTimer::timeout, this, [this, timer] {
    // An older timer's slot must not clear the pointer to a newer one, hence the identity check.
    if (_onlineNoticeTimer == timer) _onlineNoticeTimer = nullptr;
    timer->deleteLater();
    onlineState.moveNotSentNotice = false;
    notifyListeners();
  });
  _onlineNoticeTimer->start(3000);
  notifyListeners();
}

void AppModel::clearOnlineMatch(bool notify) {
  const bool wasActive = onlineState.active;
  const bool hadLocalPlayer = onlineState.localPlayer.has_value();
  // The match's clocks give way to this mode's preferred limit, and the remaining times are put
  // back afterwards, so the reset does not restart the clocks.
  if (wasActive) {
    const auto player1 = _timers->player1Remaining();
    const auto player2 = _timers->player2Remaining();
    _timers->configure(static_cast<int>(_preferredTimeLimitForMode(playerCount)));
    _timers->syncRemaining(player1, player2);
  }
  if (_onlineNoticeTimer) {
    _onlineNoticeTimer->stop();
    _onlineNoticeTimer->deleteLater();
    _onlineNoticeTimer = nullptr;
  }
  onlineState.active = false;
  onlineState.localPlayer.reset();
  onlineState.moveSending = false;
  onlineState.pendingPromotionFrom.reset();
  onlineState.pendingPromotionTo.reset();
  onlineState.pausedBy.reset();
  onlineState.pauseBlocked = false;
  onlineState.submitMove = nullptr;
  onlineState.submitPauseState = nullptr;
  onlineState.submitResign = nullptr;
  onlineState.submitDrawOffer = nullptr;
  onlineState.submitDrawOfferResponse = nullptr;
  onlineState.localDrawOfferPending = false;
  onlineState.peerDrawOfferPending = false;
  onlineState.drawDeclinedNotice = false;
  onlineState.moveNotSentNotice = false;
  onlineState.connectionProblem = false;
  onlineState.appliedMoveEvents = 0;
  onlineState.peerDrawOfferEvent = 0;
  onlineState.lastDrawOfferEvent = -1;
  // A match that was active or had assigned a side leaves both sides back on player1.
  if (wasActive || hadLocalPlayer) {
    selectedSide = Player::player1;
    playerSide = Player::player1;
  }
  if (notify) notifyListeners();
}

}  // namespace zorvathan
