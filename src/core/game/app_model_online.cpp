#include <QTimer>
#include <utility>

#include "core/game/app_model.h"

namespace zorvathan {

void AppModel::configureOnlineMatch(std::optional<std::int64_t> baseSeconds,
                                    std::optional<Player> localPlayer,
                                    std::optional<QString> playerUserId,
                                    std::optional<QString> sessionId,
                                    std::shared_ptr<NetworkMatchPeer> peer) {
  _onlineState.active = true;
  _onlineState.localPlayer = localPlayer;
  _onlineState.reportPlayer = localPlayer;
  _onlineState.appliedMoveEvents = 0;
  _onlineState.playerUserId = std::move(playerUserId);
  _onlineState.sessionId = std::move(sessionId);
  _timers->configure(baseSeconds ? static_cast<int>(*baseSeconds / 60) : 0);
  _onlineState.moveSending = false;
  _onlineState.pendingPromotionFrom.reset();
  _onlineState.pendingPromotionTo.reset();
  _onlineState.pausedBy.reset();
  _onlineState.pauseBlocked = false;
  _onlinePeer = std::move(peer);
  _playerCount = 2;
  if (localPlayer) _playerSide = _selectedSide = *localPlayer;
}

bool AppModel::beginOnlineMoveSubmission() {
  if (_onlineState.moveSending) return false;
  _onlineState.moveSending = true;
  _notifyNetworkMatch();
  return true;
}

QCoro::Task<> AppModel::submitOnlineMove(NetworkMatchMove move) {
  std::shared_ptr<NetworkMatchPeer> peer = _onlinePeer;
  if (!peer) co_return;
  QCoro::Task<> sending = peer->sendMove(std::move(move));
  co_await std::move(sending);
}

void AppModel::completeOnlineMoveSubmission() {
  if (!_onlineState.moveSending) return;
  _onlineState.moveSending = false;
  _notifyNetworkMatch();
}

void AppModel::holdOnlinePromotion(int from, int to) {
  _onlineState.pendingPromotionFrom = from;
  _onlineState.pendingPromotionTo = to;
}

std::optional<std::pair<int, int>> AppModel::takeOnlinePromotion() {
  const std::optional<int> from = std::exchange(_onlineState.pendingPromotionFrom, std::nullopt);
  const std::optional<int> to = std::exchange(_onlineState.pendingPromotionTo, std::nullopt);
  if (!from || !to) return std::nullopt;
  return std::pair{*from, *to};
}

void AppModel::receiveOnlineDrawOffer(std::int64_t sequenceNo) {
  if (sequenceNo <= _onlineState.lastDrawOfferEvent) return;
  _onlineState.lastDrawOfferEvent = sequenceNo;
  _onlineState.localDrawOfferPending = false;
  _onlineState.peerDrawOfferPending = true;
  _onlineState.peerDrawOfferEvent = sequenceNo;
  _notifyNetworkMatch();
}

void AppModel::clearOnlineDrawOfferPending() {
  _onlineState.localDrawOfferPending = false;
  _notifyNetworkMatch();
}

void AppModel::showOnlineMoveNotSentNotice() {
  _onlineState.moveNotSentNotice = true;
  if (_onlineNoticeTimer) _onlineNoticeTimer->deleteLater();
  _onlineNoticeTimer = new QTimer(this);
  _onlineNoticeTimer->setSingleShot(true);
  QTimer* timer = _onlineNoticeTimer;
  connect(timer, &QTimer::timeout, this, [this, timer] {
    if (_onlineNoticeTimer == timer) _onlineNoticeTimer = nullptr;
    timer->deleteLater();
    _onlineState.moveNotSentNotice = false;
    _notifyNetworkMatch();
  });
  _onlineNoticeTimer->start(3000);
  _notifyNetworkMatch();
}

void AppModel::clearOnlineMatch(bool notify) {
  const bool wasActive = _onlineState.active;
  const bool hadLocalPlayer = _onlineState.localPlayer.has_value();
  if (wasActive) {
    const auto player1 = _timers->player1Remaining();
    const auto player2 = _timers->player2Remaining();
    _timers->configure(static_cast<int>(preferredTimeLimit(_playerCount)));
    _timers->syncRemaining(player1, player2);
  }
  for (QTimer** timer : {&_onlineNoticeTimer, &_drawDeclinedTimer}) {
    if (!*timer) continue;
    (*timer)->stop();
    (*timer)->deleteLater();
    *timer = nullptr;
  }
  _onlineState.active = false;
  _onlineState.localPlayer.reset();
  _onlineState.moveSending = false;
  _onlineState.pendingPromotionFrom.reset();
  _onlineState.pendingPromotionTo.reset();
  _onlineState.pausedBy.reset();
  _onlineState.pauseBlocked = false;
  _onlinePeer.reset();
  _onlineState.localDrawOfferPending = false;
  _onlineState.peerDrawOfferPending = false;
  _onlineState.drawDeclinedNotice = false;
  _onlineState.moveNotSentNotice = false;
  _onlineState.connectionProblem = false;
  _onlineState.appliedMoveEvents = 0;
  _onlineState.peerDrawOfferEvent = 0;
  _onlineState.lastDrawOfferEvent = -1;
  _onlineState.lastDrawResponseEvent = -1;
  if (wasActive || hadLocalPlayer) {
    _selectedSide = Player::player1;
    _playerSide = Player::player1;
  }
  if (notify) _notifyNetworkMatch();
}

void AppModel::showOnlineDrawDeclinedNotice() {
  // Its own timer, so that it times out independently of the move-not-sent notice.
  _onlineState.drawDeclinedNotice = true;
  if (_drawDeclinedTimer) _drawDeclinedTimer->deleteLater();
  _drawDeclinedTimer = new QTimer(this);
  _drawDeclinedTimer->setSingleShot(true);
  QTimer* timer = _drawDeclinedTimer;
  connect(timer, &QTimer::timeout, this, [this, timer] {
    if (_drawDeclinedTimer == timer) _drawDeclinedTimer = nullptr;
    timer->deleteLater();
    _onlineState.drawDeclinedNotice = false;
    _notifyNetworkMatch();
  });
  timer->start(3000);
  _notifyNetworkMatch();
}

void AppModel::syncOnlineClocks(std::int64_t whiteRemainingMs, std::int64_t blackRemainingMs) {
  if (!_onlineState.active || _timers->timeLimit() == 0) return;
  _timers->syncRemaining(std::chrono::milliseconds(whiteRemainingMs),
                         std::chrono::milliseconds(blackRemainingMs));
  if (!isGameFinished() && !isPaused() && whiteRemainingMs > 0 && blackRemainingMs > 0) {
    _timers->resume();
  }
}

void AppModel::applyOnlinePauseState(bool paused, bool pausedByLocalPlayer) {
  if (!_onlineState.active || isGameFinished()) return;
  if (paused && !_gamePaused) {
    const std::optional<Player> local = _onlineState.localPlayer;
    _onlineState.pausedBy = !local                ? std::nullopt
                           : pausedByLocalPlayer ? local
                                                 : std::optional(oppositePlayer(*local));
    pauseMatch();
  } else if (!paused && _gamePaused) {
    _onlineState.pausedBy.reset();
    resumeMatch();
  }
}

QCoro::Task<> AppModel::toggleOnlineMatchPause() {
  std::shared_ptr<NetworkMatchPeer> peer = _onlinePeer;
  if (!_onlineState.active || isGameFinished() || !peer) co_return;
  const bool wantsPause = !isPaused();
  if (!wantsPause && !canLocalPlayerResumeOnlineMatch()) co_return;
  if (wantsPause && _onlineState.pauseBlocked) co_return;
  // The server's answer arrives as session state; nothing changes here.
  QCoro::Task<> asking = peer->sendPauseState(wantsPause);
  co_await std::move(asking);
}

}  // namespace zorvathan

namespace zorvathan {

QCoro::Task<> AppModel::submitOnlineResignation() {
  std::shared_ptr<NetworkMatchPeer> peer = _onlinePeer;
  if (!peer || !_onlineState.active || isGameFinished()) co_return;
  QCoro::Task<> resigning = peer->resign();
  co_await std::move(resigning);
}

QCoro::Task<> AppModel::submitOnlineDrawOffer() {
  std::shared_ptr<NetworkMatchPeer> peer = _onlinePeer;
  if (!peer || !_onlineState.active || isGameFinished()) co_return;
  if (_onlineState.localDrawOfferPending || _onlineState.peerDrawOfferPending) co_return;
  _onlineState.localDrawOfferPending = true;
  _notifyNetworkMatch();
  QPointer<AppModel> self(this);
  try {
    QCoro::Task<> offering = peer->offerDraw();
    co_await std::move(offering);
  } catch (...) {
    if (self) {
      _onlineState.localDrawOfferPending = false;
      _notifyNetworkMatch();
    }
    throw;
  }
}

QCoro::Task<> AppModel::respondToOnlineDrawOffer(bool accepted) {
  std::shared_ptr<NetworkMatchPeer> peer = _onlinePeer;
  if (!peer || !_onlineState.peerDrawOfferPending) co_return;
  _onlineState.peerDrawOfferPending = false;
  _notifyNetworkMatch();
  QCoro::Task<> responding = peer->answerDrawOffer(accepted);
  co_await std::move(responding);
}

}  // namespace zorvathan
