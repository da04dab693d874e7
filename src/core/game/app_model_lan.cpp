#include <QTimer>
#include <functional>
#include <utility>

#include "core/game/app_model.h"
#include "core/persistence/game_state_storage.h"
#include "core/platform/app_log.h"

namespace zorvathan {

void AppModel::configureLanMatch(bool isHost, std::optional<Player> localPlayer,
                                 std::shared_ptr<NetworkMatchPeer> peer, bool notify,
                                 bool preserveDrawOfferState) {
  const bool localOffer = _lanState.localDrawOfferPending;
  const bool peerOffer = _lanState.peerDrawOfferPending;
  _lanState.active = true;
  _lanState.isHost = isHost;
  _lanState.connectionIssue = false;
  _lanState.moveSubmissionPending = false;
  _lanState.localDrawOfferPending = preserveDrawOfferState && localOffer;
  _lanState.peerDrawOfferPending = preserveDrawOfferState && peerOffer;
  _lanState.pendingPromotionMove.reset();
  _lanState.queuedPromotionType.reset();
  _lanState.pausedBy.reset();
  _lanState.localPlayer = localPlayer;
  _lanState.reportPlayer = localPlayer;
  _lanPeer = std::move(peer);
  _lanState.notice.reset();
  if (_lanNoticeTimer) {
    _lanNoticeTimer->stop();
    _lanNoticeTimer->deleteLater();
    _lanNoticeTimer = nullptr;
  }
  _playerCount = 2;
  if (localPlayer) _playerSide = _selectedSide = *localPlayer;
  if (notify) _notifyNetworkMatch();
}

void AppModel::_notifyNetworkMatch() {
  if (_disposed) return;
  emit networkMatchChanged();
  notifyListeners();
}

bool AppModel::beginLanMoveSubmission() {
  if (!_lanState.active || _lanState.isHost) return true;
  if (_lanState.moveSubmissionPending) return false;
  _lanState.moveSubmissionPending = true;
  _notifyNetworkMatch();
  return true;
}

QCoro::Task<> AppModel::submitLanMove(Move move) {
  // Held here: leaving the match drops the model's reference while the send may still run.
  std::shared_ptr<NetworkMatchPeer> peer = _lanPeer;
  if (!peer) co_return;
  QPointer<AppModel> self(this);
  NetworkMatchMove sent{move, QString::fromStdString(GameStateStorage::moveToNotationString(move)),
                        {}};
  try {
    QCoro::Task<> sending = peer->sendMove(std::move(sent));
    co_await std::move(sending);
  } catch (...) {
    // A failed send answers the submission too; a promotion chosen meanwhile still goes out.
    if (self) completeLanMoveSubmission();
    throw;
  }
}

void AppModel::completeLanMoveSubmission() {
  if (!_lanState.moveSubmissionPending) return;
  _lanState.moveSubmissionPending = false;
  if (_lanState.pendingPromotionMove && _lanState.queuedPromotionType) {
    const ChessPieceType chosen = *_lanState.queuedPromotionType;
    _lanState.queuedPromotionType.reset();
    promote(chosen);  // notifies
    return;
  }
  _notifyNetworkMatch();
}

void AppModel::_sendLanMove(Move move) {
  // Nobody waits for the submission; its failure is recorded like any other uncaught error.
  [](QPointer<AppModel> self, Move move) -> QCoro::Task<> {
    try {
      QCoro::Task<> sending = self->submitLanMove(move);
      co_await std::move(sending);
    } catch (...) {
      AppLog::record(AppErrorCode::uncaught, std::current_exception());
    }
  }(QPointer<AppModel>(this), move);
}

void AppModel::_showLanNotice(LanMatchNoticeType notice, std::chrono::milliseconds duration) {
  _lanState.notice = notice;
  if (_lanNoticeTimer) _lanNoticeTimer->deleteLater();
  _lanNoticeTimer = new QTimer(this);
  _lanNoticeTimer->setSingleShot(true);
  QTimer* timer = _lanNoticeTimer;
  connect(timer, &QTimer::timeout, this, [this, timer] {
    if (_lanNoticeTimer == timer) _lanNoticeTimer = nullptr;
    timer->deleteLater();
    _lanState.notice.reset();
    _notifyNetworkMatch();
  });
  _lanNoticeTimer->start(int(duration.count()));
  _notifyNetworkMatch();
}

QCoro::Task<> AppModel::closeLanSession() {
  // Taken out first, so that a reset that notifies cannot leave twice.
  std::shared_ptr<NetworkMatchPeer> peer = std::move(_lanPeer);
  if (!peer) co_return;
  QCoro::Task<> leaving = peer->leave();
  co_await std::move(leaving);
}

QCoro::Task<> AppModel::submitLanResignation() {
  std::shared_ptr<NetworkMatchPeer> peer = _lanPeer;
  if (!peer || !_lanState.active || isGameFinished()) co_return;
  QCoro::Task<> resigning = peer->resign();
  co_await std::move(resigning);
}

QCoro::Task<> AppModel::submitLanDrawOffer() {
  std::shared_ptr<NetworkMatchPeer> peer = _lanPeer;
  if (!peer || !_lanState.active || isGameFinished()) co_return;
  if (_lanState.localDrawOfferPending || _lanState.peerDrawOfferPending) co_return;
  _lanState.localDrawOfferPending = true;
  _notifyNetworkMatch();
  QPointer<AppModel> self(this);
  try {
    QCoro::Task<> offering = peer->offerDraw();
    co_await std::move(offering);
  } catch (...) {
    if (self) {
      _lanState.localDrawOfferPending = false;
      _notifyNetworkMatch();
    }
    throw;
  }
  if (!self) co_return;
  _showLanNotice(LanMatchNoticeType::drawOfferedLocal, std::chrono::seconds(2));
}

QCoro::Task<> AppModel::respondToLanDrawOffer(bool accepted) {
  std::shared_ptr<NetworkMatchPeer> peer = _lanPeer;
  if (!peer || !_lanState.peerDrawOfferPending) co_return;
  _lanState.peerDrawOfferPending = false;
  _notifyNetworkMatch();
  QCoro::Task<> responding = peer->answerDrawOffer(accepted);
  co_await std::move(responding);
}

void AppModel::receiveLanDrawOffer() {
  _lanState.localDrawOfferPending = false;
  _lanState.peerDrawOfferPending = true;
  ++_lanState.peerDrawOfferCount;
}

void AppModel::clearLanMatch(bool notify, bool preserveLocalPlayer) {
  _lanState.active = false;
  _lanState.isHost = false;
  _lanState.connectionIssue = false;
  _lanState.pausedForDisconnect = false;
  _lanState.pausedInBackground = false;
  _lanState.moveSubmissionPending = false;
  _lanState.localDrawOfferPending = false;
  _lanState.peerDrawOfferPending = false;
  _lanState.pendingPromotionMove.reset();
  _lanState.queuedPromotionType.reset();
  _lanState.pausedBy.reset();
  _lanPeer.reset();
  _lanState.disconnectReason.reset();
  _lanState.notice.reset();
  if (!preserveLocalPlayer) _lanState.localPlayer.reset();
  if (_lanNoticeTimer) {
    _lanNoticeTimer->stop();
    _lanNoticeTimer->deleteLater();
    _lanNoticeTimer = nullptr;
  }
  if (notify) _notifyNetworkMatch();
}

namespace {

// Runs a call to the peer without waiting for it, keeping the peer alive until it completes; a
// failure goes to the error log.
void sendWithoutWaiting(std::shared_ptr<NetworkMatchPeer> peer,
                        std::function<QCoro::Task<>(NetworkMatchPeer&)> call) {
  [](std::shared_ptr<NetworkMatchPeer> peer,
     std::function<QCoro::Task<>(NetworkMatchPeer&)> call) -> QCoro::Task<> {
    try {
      QCoro::Task<> inner = call(*peer);
      co_await std::move(inner);
    } catch (...) {
      AppLog::record(AppErrorCode::uncaught, std::current_exception());
    }
  }(std::move(peer), std::move(call));
}

// The pause state goes to the other side, if there is one.
void sendPauseState(const std::shared_ptr<NetworkMatchPeer>& peer, bool paused) {
  if (!peer) return;
  sendWithoutWaiting(peer, [paused](NetworkMatchPeer& to) { return to.sendPauseState(paused); });
}

}  // namespace

void AppModel::showLanMatchNotice(LanMatchNoticeType notice, bool persistent) {
  if (_lanNoticeTimer) {
    _lanNoticeTimer->stop();
    _lanNoticeTimer->deleteLater();
    _lanNoticeTimer = nullptr;
  }
  _lanState.notice = notice;
  if (!persistent) {
    _lanNoticeTimer = new QTimer(this);
    _lanNoticeTimer->setSingleShot(true);
    QTimer* timer = _lanNoticeTimer;
    connect(timer, &QTimer::timeout, this, [this, timer] {
      if (_lanNoticeTimer == timer) _lanNoticeTimer = nullptr;
      timer->deleteLater();
      _lanState.notice.reset();
      _notifyNetworkMatch();
    });
    timer->start(2000);
  }
  _notifyNetworkMatch();
}

void AppModel::toggleLanMatchPause() {
  if (!_lanState.active || isGameFinished()) return;
  if (!isPaused()) {
    pauseMatch();
    _lanState.pausedBy = _lanState.localPlayer;
    _lanState.pausedAt = QDateTime::currentDateTime();
    showLanMatchNotice(LanMatchNoticeType::pausedLocal, true);
    sendPauseState(_lanPeer, true);
    return;
  }
  if (!canLocalPlayerResumeLanMatch()) return;
  resumeMatch();
  _lanState.pausedBy.reset();
  _lanState.pausedAt.reset();
  showLanMatchNotice(LanMatchNoticeType::resumedLocal);
  sendPauseState(_lanPeer, false);
}

void AppModel::handleLanBackground() {
  if (!_lanState.active || isGameFinished() || _lanState.connectionIssue || isPaused() ||
      _lanState.pausedInBackground) {
    return;
  }
  _lanState.pausedInBackground = true;
  pauseMatch();
  sendPauseState(_lanPeer, true);
  _notifyNetworkMatch();
}

void AppModel::handleLanForeground() {
  if (!_lanState.active || isGameFinished()) {
    _lanState.pausedInBackground = false;
    return;
  }
  if (_lanState.connectionIssue) {
    _lanState.pausedInBackground = false;
    if (!_lanState.isHost) {
      if (_lanPeer) {
        sendWithoutWaiting(_lanPeer, [](NetworkMatchPeer& peer) { return peer.reconnect(); });
      }
    } else {
      _notifyNetworkMatch();
    }
    return;
  }
  if (!_lanState.pausedInBackground) return;
  _lanState.pausedInBackground = false;
  resumeMatch();
  sendPauseState(_lanPeer, false);
  _notifyNetworkMatch();
}

}  // namespace zorvathan
