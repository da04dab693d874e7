#include <QTimer>

#include "core/game/app_model.h"

namespace zorvathan {

bool AppModel::beginOnlineMoveSubmission() {
  if (onlineState.moveSending) return false;
  onlineState.moveSending = true;
  notifyListeners();
  return true;
}

QCoro::Task<> AppModel::submitOnlineMove(QString moveText, QString fen) {
  if (!onlineState.submitMove) co_return;
  co_await onlineState.submitMove(std::move(moveText), std::move(fen));
}

void AppModel::completeOnlineMoveSubmission() {
  if (!onlineState.moveSending) return;
  onlineState.moveSending = false;
  notifyListeners();
}

void AppModel::showOnlineMoveNotSentNotice() {
  onlineState.moveNotSentNotice = true;
  if (_onlineNoticeTimer) _onlineNoticeTimer->deleteLater();
  _onlineNoticeTimer = new QTimer(this);
  _onlineNoticeTimer->setSingleShot(true);
  QTimer* timer = _onlineNoticeTimer;
  connect(timer, &QTimer::timeout, this, [this, timer] {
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
  if (wasActive) {
    const auto player1 = _timers->player1Remaining();
    const auto player2 = _timers->player2Remaining();
    _timers->configure(static_cast<int>(_preferredTimeLimitForMode(playerCount)));
    _timers->syncRemaining(player1, player2);
  }
  for (QTimer** timer : {&_onlineNoticeTimer, &_drawDeclinedTimer}) {
    if (!*timer) continue;
    (*timer)->stop();
    (*timer)->deleteLater();
    *timer = nullptr;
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
  onlineState.lastDrawResponseEvent = -1;
  if (wasActive || hadLocalPlayer) {
    selectedSide = Player::player1;
    playerSide = Player::player1;
  }
  if (notify) notifyListeners();
}

void AppModel::showOnlineDrawDeclinedNotice() {
  // Its own timer, so that it times out independently of the move-not-sent notice.
  onlineState.drawDeclinedNotice = true;
  if (_drawDeclinedTimer) _drawDeclinedTimer->deleteLater();
  _drawDeclinedTimer = new QTimer(this);
  _drawDeclinedTimer->setSingleShot(true);
  QTimer* timer = _drawDeclinedTimer;
  connect(timer, &QTimer::timeout, this, [this, timer] {
    if (_drawDeclinedTimer == timer) _drawDeclinedTimer = nullptr;
    timer->deleteLater();
    onlineState.drawDeclinedNotice = false;
    notifyListeners();
  });
  timer->start(3000);
  notifyListeners();
}

void AppModel::syncOnlineClocks(std::int64_t whiteRemainingMs, std::int64_t blackRemainingMs) {
  if (!onlineState.active || _timers->timeLimit() == 0) return;
  _timers->syncRemaining(std::chrono::milliseconds(whiteRemainingMs),
                         std::chrono::milliseconds(blackRemainingMs));
  if (!isGameFinished() && !isPaused() && whiteRemainingMs > 0 && blackRemainingMs > 0) {
    _timers->resume();
  }
}

void AppModel::applyOnlinePauseState(bool paused, bool pausedByLocalPlayer) {
  if (!onlineState.active || isGameFinished()) return;
  if (paused && !gamePaused) {
    const std::optional<Player> local = onlineState.localPlayer;
    onlineState.pausedBy = !local                ? std::nullopt
                           : pausedByLocalPlayer ? local
                                                 : std::optional(oppositePlayer(*local));
    pauseMatch();
  } else if (!paused && gamePaused) {
    onlineState.pausedBy.reset();
    resumeMatch();
  }
}

QCoro::Task<> AppModel::toggleOnlineMatchPause() {
  if (!onlineState.active || isGameFinished() || !onlineState.submitPauseState) co_return;
  const bool wantsPause = !isPaused();
  if (!wantsPause && !canLocalPlayerResumeOnlineMatch()) co_return;
  if (wantsPause && onlineState.pauseBlocked) co_return;
  // The server's answer arrives as session state; nothing changes here.
  std::function<QCoro::Task<>(bool)> submit = onlineState.submitPauseState;
  co_await submit(wantsPause);
}

}  // namespace zorvathan

namespace zorvathan {

QCoro::Task<> AppModel::submitOnlineResignation() {
  if (!onlineState.submitResign || !onlineState.active || isGameFinished()) co_return;
  std::function<QCoro::Task<>()> resign = onlineState.submitResign;
  QCoro::Task<> resigning = resign();
  co_await std::move(resigning);
}

QCoro::Task<> AppModel::submitOnlineDrawOffer() {
  if (!onlineState.submitDrawOffer || !onlineState.active || isGameFinished()) co_return;
  if (onlineState.localDrawOfferPending || onlineState.peerDrawOfferPending) co_return;
  onlineState.localDrawOfferPending = true;
  notifyListeners();
  QPointer<AppModel> self(this);
  std::function<QCoro::Task<>()> offer = onlineState.submitDrawOffer;
  try {
    QCoro::Task<> offering = offer();
    co_await std::move(offering);
  } catch (...) {
    if (self) {
      onlineState.localDrawOfferPending = false;
      notifyListeners();
    }
    throw;
  }
}

QCoro::Task<> AppModel::respondToOnlineDrawOffer(bool accepted) {
  if (!onlineState.submitDrawOfferResponse || !onlineState.peerDrawOfferPending) co_return;
  onlineState.peerDrawOfferPending = false;
  notifyListeners();
  std::function<QCoro::Task<>(bool)> respond = onlineState.submitDrawOfferResponse;
  QCoro::Task<> responding = respond(accepted);
  co_await std::move(responding);
}

}  // namespace zorvathan
