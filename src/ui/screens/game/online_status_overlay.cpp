/*
 * Chooses the single status banner an online match calls for and hands it to the base overlay's
 * showBanner, recomputing it whenever the match source or the app model signals a change.
 * currentMessage walks the cases in a fixed priority and returns the first that applies. refresh
 * first brings the delayed sending notice up to date, then keys the banner by its title, body and
 * action label. Two timers also drive refresh: one ticks so a lost connection's text can turn to
 * recovery failed with nothing else changing, the other delays the sending notice. The pause
 * countdown runs on the server's clock, kept from the last server time seen plus the local time
 * since.
 */
#include "ui/screens/game/online_status_overlay.h"

#include <algorithm>

#include "core/game/app_model.h"
#include "core/online/online_match_source.h"
#include "core/platform/recorded_task.h"
#include "l10n/app_localizations.h"
#include "ui/kit/countdown_body_text.h"
#include "ui/kit/notification_banner.h"
#include "ui/screens/game/chess_view_dialogs.h"
#include "ui/shell/ui_context.h"
#include "ui/shell/model_refresh.h"

namespace zorvathan {

namespace {

const BackendGameSessionPlayer* findPlayer(const BackendGameSession& session,
                                           const std::optional<QString>& userId, bool mine) {
  // Without a known user neither this player nor the opponent can be told apart, so both lookups
  // give null.
  if (!userId) return nullptr;
  const auto found = std::find_if(
      session.players.begin(), session.players.end(),
      [&](const BackendGameSessionPlayer& player) { return (player.userId == *userId) == mine; });
  return found == session.players.end() ? nullptr : &*found;
}

OnlineStatusOverlay::Message notice(const QString& title, const QString& body,
                                    bool isError = false) {
  OnlineStatusOverlay::Message message;
  message.title = title;
  message.body = body;
  message.isError = isError;
  return message;
}

}  // namespace

OnlineStatusOverlay::OnlineStatusOverlay(AppModel& model, OnlineMatchSource& controller,
                                         QWidget* parent)
    : OnlineStatusOverlay(model, controller, Timings{}, parent) {}

OnlineStatusOverlay::OnlineStatusOverlay(AppModel& model, OnlineMatchSource& controller,
                                         Timings timings, QWidget* parent)
    : StatusBannerOverlay(parent),
      _model(model),
      _controller(&controller),
      _timings(std::move(timings)) {
  setObjectName(QStringLiteral("online-status-overlay"));
  _lostTicker.setInterval(_timings.lostTick);
  connect(&_lostTicker, &QTimer::timeout, this, [this] {
    // The tick refreshes only while a loss is open.
    if (_controller && _controller->connectionLostSince()) refresh();
  });
  _lostTicker.start();
  _sendingDelay.setSingleShot(true);
  _sendingDelay.setInterval(_timings.sendingNoticeDelay);
  connect(&_sendingDelay, &QTimer::timeout, this, [this] {
    // A move answered before the delay ran out never shows the notice.
    if (!_model.networkMatch().moveSubmissionPending) return;
    _showSendingNotice = true;
    refresh();
  });
  // Every followed signal runs the same refresh, which recomputes the whole message.
  auto* followModel = new ModelRefresh(this, [this] { refresh(); });
  followModel->follow(&controller, &OnlineMatchSource::changed);
  followModel->follow(&model, &AppModel::networkMatchChanged);
  followModel->follow(&model, &AppModel::gameStateChanged);
  followModel->follow(&model, &AppModel::changed);
  // Shows the right banner at once instead of after the first change.
  refresh();
}

std::optional<int> OnlineStatusOverlay::pauseSecondsRemaining(const BackendGameSession& session) {
  if (!session.pausedAtUtc) return std::nullopt;
  const QDateTime now = _timings.now();
  // The local time is stored only when a new server time arrives, so repeated reports of the same
  // time do not reset the extrapolation.
  if (session.serverNowUtc && session.serverNowUtc != _lastServerNow) {
    _lastServerNow = session.serverNowUtc;
    _lastServerNowSeenAt = now;
  }
  // The server's time at its last report, moved on by the local time since that report came.
  const qint64 elapsedMs =
      _lastServerNow && _lastServerNowSeenAt
          ? session.pausedAtUtc->msecsTo(*_lastServerNow) + _lastServerNowSeenAt->msecsTo(now)
          : session.pausedAtUtc->msecsTo(now);
  // Example: paused at server second 0, last report at server second 20 seen 5 s ago locally gives
  // 25 000 ms elapsed and 60 000 − 25 000 = 35 000 ms left; with no server report local time alone
  // is used.
  const qint64 remainingMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(_timings.pauseLength).count() -
      elapsedMs;
  // Rounds down and stops at zero: 35 999 ms left shows 35.
  return remainingMs <= 0 ? 0 : static_cast<int>(remainingMs / 1000);
}

OnlineStatusOverlay::Message OnlineStatusOverlay::_connectionMessage(const QString& title,
                                                                    const QString& body) const {
  const AppLocalizations& text = UiContext::of(this)->localizations();
  // Every connection banner is an error and offers the way to the main menu.
  Message message = notice(title, body, true);
  message.actionLabel = text.mainMenu();
  return message;
}

std::optional<OnlineStatusOverlay::Message> OnlineStatusOverlay::currentMessage() {
  if (!_controller || !_model.networkMatch().isOnline() || _model.isGameFinished())
    return std::nullopt;
  const OnlineMatchSource& controller = *_controller;
  const NetworkMatchState& match = _model.networkMatch();
  const AppLocalizations& text = UiContext::of(this)->localizations();

  const std::optional<QDateTime>& lostSince = controller.connectionLostSince();
  // A loss counts as failed once it is lostThreshold seconds old (30 by default); before that the
  // recovering text shows.
  const bool lost =
      lostSince && lostSince->secsTo(_timings.now()) >= _timings.lostThreshold.count();
  const QString connectionBody =
      lost ? text.onlineRecoveryFailedReason() : text.lanRecoveringDisconnectReason();
  // Only an unanswered request is a connection problem; a refused move has its own notice.
  if (lostSince) return _connectionMessage(text.onlineConnectionLostTitle(), connectionBody);
  // The board keeps the last position that was a game; the user can only leave or wait.
  if (match.online.positionRefused) {
    Message message =
        notice(text.onlinePositionRefusedTitle(), text.onlinePositionRefusedBody(), true);
    message.actionLabel = text.mainMenu();
    return message;
  }

  const std::optional<BackendGameSession> session = controller.session();
  // The remaining notices need an active session; a missing or inactive one shows nothing.
  if (!session || session->status != BackendGameSession::statusActive) return std::nullopt;
  const std::optional<QString> userId = controller.currentUserId();
  // The server's record of this player being disconnected gets the same banner as a local loss.
  if (const BackendGameSessionPlayer* me = findPlayer(*session, userId, true);
      me && !me->isConnected()) {
    return _connectionMessage(text.onlineConnectionLostTitle(), connectionBody);
  }
  // The other player's connection is theirs to mend: told apart from this device's.
  if (const BackendGameSessionPlayer* peer = findPlayer(*session, userId, false);
      peer && !peer->isConnected()) {
    // The opponent's clock is described as running only when the session has clock times and is
    // not paused.
    const bool clockRuns = session->whiteRemainingMs.has_value() && !session->isPaused;
    return _connectionMessage(text.onlineOpponentConnectionLostTitle(),
                              clockRuns ? text.onlineOpponentClockRunningBody() : connectionBody);
  }
  if (session->isPaused) {
    Message message;
    message.title = text.onlineMatchPausedTitle();
    // Paused by this user gets its own text; otherwise an automatic pause after a disconnect, else
    // a pause by the opponent.
    if (userId && session->pausedByUserId == userId) {
      message.body = text.onlineMatchPausedBodyBothScreens();
    } else if (session->pauseAutoGranted) {
      message.body = text.onlineMatchPausedByDisconnectBody();
    } else {
      message.body = text.onlineMatchPausedBodyByOpponent();
    }
    // Reads the session each second: a later report of the server's clock moves the countdown.
    message.countdown = [self = QPointer<OnlineStatusOverlay>(this)]() -> std::optional<int> {
      // The QPointer makes a call after the overlay is gone yield none, as does a session no
      // longer paused.
      if (!self || !self->_controller) return std::nullopt;
      const std::optional<BackendGameSession> now = self->_controller->session();
      if (!now || !now->isPaused) return std::nullopt;
      return self->pauseSecondsRemaining(*now);
    };
    return message;
  }
  if (session->pendingDrawOfferByUserId) {
    // Without a known user the offer is always treated as received.
    const bool mine = userId && *session->pendingDrawOfferByUserId == *userId;
    return notice(text.onlineDrawOfferTitle(),
                  mine ? text.onlineDrawOfferBodySent() : text.onlineDrawOfferBodyReceived());
  }
  if (match.online.drawDeclinedNotice) {
    return notice(text.onlineDrawOfferDeclinedTitle(), text.onlineDrawOfferDeclinedBody());
  }
  if (match.online.moveNotSentNotice) {
    return notice(text.onlineMoveNotSentTitle(), text.onlineMoveNotSentBody(), true);
  }
  if (_showSendingNotice && match.moveSubmissionPending) {
    return notice(text.onlineMoveSendingTitle(), text.onlineMoveSendingBody());
  }
  return std::nullopt;
}

void OnlineStatusOverlay::_syncSendingState() {
  // While a move waits the delay starts only once, so a running timer or a shown notice is left
  // alone and the delay counts from the first refresh that saw the wait.
  if (_model.networkMatch().moveSubmissionPending && !_model.isGameFinished()) {
    if (!_showSendingNotice && !_sendingDelay.isActive()) _sendingDelay.start();
    return;
  }
  // Once nothing waits, the notice and its timer are cleared so the next move waits the full delay
  // again.
  _sendingDelay.stop();
  _showSendingNotice = false;
}

void OnlineStatusOverlay::refresh() {
  // Has to run before currentMessage, which reads _showSendingNotice.
  _syncSendingState();
  const std::optional<Message> message = currentMessage();
  // A countdown's seconds are no part of the identity: only a change of text makes a new banner.
  const QString identity =
      message ? QStringList{message->title, message->body,
                            message->actionLabel.isEmpty() ? QStringLiteral("-")
                                                           : message->actionLabel}
                    .join(QLatin1Char(':'))
              : QString();
  showBanner(identity, [this, &message]() -> QWidget* {
    const UiContext* ui = UiContext::of(this);
    auto* body = new CountdownBodyText(message->body, message->countdown);
    body->setObjectName(QStringLiteral("online-status-body"));
    body->setTextFont(ui->font(14));
    body->setColor(NotificationBannerColors::of(ui->theme()).body);
    QList<QWidget*> actions;
    if (!message->actionLabel.isEmpty()) {
      auto* button = new NotificationBannerAction(
          message->actionLabel, [self = QPointer<OnlineStatusOverlay>(this)] {
            if (self) self->_returnToMainMenu();
          });
      button->setObjectName(QStringLiteral("online-status-action"));
      actions.append(button);
    }
    auto* banner = new NotificationBanner(new NotificationBannerIcon(message->isError),
                                          message->title, body, actions, message->isError);
    banner->setObjectName(QStringLiteral("online-status-banner"));
    return banner;
  });
}

void OnlineStatusOverlay::_returnToMainMenu() {
  runRecorded([&] { return exitOnlineMatchToMainMenu(parentWidget(), _model); });
}

}  // namespace zorvathan
