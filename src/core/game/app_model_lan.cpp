#include <QTimer>
#include <utility>

#include "core/platform/app_log.h"

#include "core/game/app_model.h"
#include "core/platform/app_log.h"

namespace zorvathan {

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
  std::function<QCoro::Task<>(Move)> submit = lanState.submitMove;
  try {
    QCoro::Task<> sending = submit(move);
    co_await std::move(sending);
  } catch (...) {
    // A failed send answers the submission too; a promotion chosen meanwhile still goes out.
    if (self) completeLanMoveSubmission();
    throw;
  }
}

void AppModel::completeLanMoveSubmission() {
  if (!lanState.moveSubmissionPending) return;
  lanState.moveSubmissionPending = false;
  if (lanState.pendingPromotionMove && lanState.queuedPromotionType) {
    const ChessPieceType chosen = *lanState.queuedPromotionType;
    lanState.queuedPromotionType.reset();
    promote(chosen);  // notifies
    return;
  }
  notifyListeners();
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
  lanState.notice = notice;
  if (_lanNoticeTimer) _lanNoticeTimer->deleteLater();
  _lanNoticeTimer = new QTimer(this);
  _lanNoticeTimer->setSingleShot(true);
  QTimer* timer = _lanNoticeTimer;
  connect(timer, &QTimer::timeout, this, [this, timer] {
    if (_lanNoticeTimer == timer) _lanNoticeTimer = nullptr;
    timer->deleteLater();
    lanState.notice.reset();
    notifyListeners();
  });
  _lanNoticeTimer->start(int(duration.count()));
  notifyListeners();
}

QCoro::Task<> AppModel::closeLanSession() {
  std::function<void()> reset = std::exchange(lanState.resetSession, nullptr);
  if (reset) reset();
  co_return;
}

QCoro::Task<> AppModel::submitLanResignation() {
  if (!lanState.submitResign || !lanState.active || isGameFinished()) co_return;
  std::function<QCoro::Task<>()> resign = lanState.submitResign;
  QCoro::Task<> resigning = resign();
  co_await std::move(resigning);
}

QCoro::Task<> AppModel::submitLanDrawOffer() {
  if (!lanState.submitDrawOffer || !lanState.active || isGameFinished()) co_return;
  if (lanState.localDrawOfferPending || lanState.peerDrawOfferPending) co_return;
  lanState.localDrawOfferPending = true;
  notifyListeners();
  QPointer<AppModel> self(this);
  std::function<QCoro::Task<>()> offer = lanState.submitDrawOffer;
  try {
    QCoro::Task<> offering = offer();
    co_await std::move(offering);
  } catch (...) {
    if (self) {
      lanState.localDrawOfferPending = false;
      notifyListeners();
    }
    throw;
  }
  if (!self) co_return;
  _showLanNotice(LanMatchNoticeType::drawOfferedLocal, std::chrono::seconds(2));
}

QCoro::Task<> AppModel::respondToLanDrawOffer(bool accepted) {
  if (!lanState.submitDrawOfferResponse || !lanState.peerDrawOfferPending) co_return;
  lanState.peerDrawOfferPending = false;
  notifyListeners();
  std::function<QCoro::Task<>(bool)> respond = lanState.submitDrawOfferResponse;
  QCoro::Task<> responding = respond(accepted);
  co_await std::move(responding);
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
  lanState.queuedPromotionType.reset();
  lanState.pausedBy.reset();
  lanState.submitMove = nullptr;
  lanState.submitPauseState = nullptr;
  lanState.submitResign = nullptr;
  lanState.submitDrawOffer = nullptr;
  lanState.submitDrawOfferResponse = nullptr;
  lanState.resetSession = nullptr;
  lanState.disconnectReason.reset();
  lanState.notice.reset();
  if (!preserveLocalPlayer) lanState.localPlayer.reset();
  if (_lanNoticeTimer) {
    _lanNoticeTimer->stop();
    _lanNoticeTimer->deleteLater();
    _lanNoticeTimer = nullptr;
  }
  if (notify) notifyListeners();
}

namespace {

// Runs a peer callback without waiting for it; a failure goes to the error log.
void sendWithoutWaiting(QCoro::Task<> task) {
  [](QCoro::Task<> inner) -> QCoro::Task<> {
    try {
      co_await std::move(inner);
    } catch (...) {
      AppLog::record(AppErrorCode::uncaught, std::current_exception());
    }
  }(std::move(task));
}

}  // namespace

void AppModel::showLanMatchNotice(LanMatchNoticeType notice, bool persistent) {
  if (_lanNoticeTimer) {
    _lanNoticeTimer->stop();
    _lanNoticeTimer->deleteLater();
    _lanNoticeTimer = nullptr;
  }
  lanState.notice = notice;
  if (!persistent) {
    _lanNoticeTimer = new QTimer(this);
    _lanNoticeTimer->setSingleShot(true);
    QTimer* timer = _lanNoticeTimer;
    connect(timer, &QTimer::timeout, this, [this, timer] {
      if (_lanNoticeTimer == timer) _lanNoticeTimer = nullptr;
      timer->deleteLater();
      lanState.notice.reset();
      notifyListeners();
    });
    timer->start(2000);
  }
  notifyListeners();
}

void AppModel::toggleLanMatchPause() {
  if (!lanState.active || isGameFinished()) return;
  if (!isPaused()) {
    pauseMatch();
    lanState.pausedBy = lanState.localPlayer;
    lanState.pausedAt = QDateTime::currentDateTime();
    showLanMatchNotice(LanMatchNoticeType::pausedLocal, true);
    if (lanState.submitPauseState) sendWithoutWaiting(lanState.submitPauseState(true));
    return;
  }
  if (!canLocalPlayerResumeLanMatch()) return;
  resumeMatch();
  lanState.pausedBy.reset();
  lanState.pausedAt.reset();
  showLanMatchNotice(LanMatchNoticeType::resumedLocal);
  if (lanState.submitPauseState) sendWithoutWaiting(lanState.submitPauseState(false));
}

void AppModel::handleLanBackground() {
  if (!lanState.active || isGameFinished() || lanState.connectionIssue || isPaused() ||
      lanState.pausedInBackground) {
    return;
  }
  lanState.pausedInBackground = true;
  pauseMatch();
  if (lanState.submitPauseState) sendWithoutWaiting(lanState.submitPauseState(true));
  notifyListeners();
}

void AppModel::handleLanForeground() {
  if (!lanState.active || isGameFinished()) {
    lanState.pausedInBackground = false;
    return;
  }
  if (lanState.connectionIssue) {
    lanState.pausedInBackground = false;
    if (!lanState.isHost) {
      if (lanState.reconnect) sendWithoutWaiting(lanState.reconnect());
    } else {
      notifyListeners();
    }
    return;
  }
  if (!lanState.pausedInBackground) return;
  lanState.pausedInBackground = false;
  resumeMatch();
  if (lanState.submitPauseState) sendWithoutWaiting(lanState.submitPauseState(false));
  notifyListeners();
}

}  // namespace zorvathan
