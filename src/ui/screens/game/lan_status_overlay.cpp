/*
 * Builds the game screen's LAN banner from AppModel state and hands it to StatusBannerOverlay's
 * showBanner. A ModelRefresh calls refresh on network-match, game-state and general model changes.
 * Each refresh computes currentMessage, derives an identity string from it and passes showBanner a
 * factory that builds the banner widget. A one-second timer asks the model to end a pause whose
 * time has run out. Every action captures a QPointer to the overlay, so a press after the overlay
 * is gone does nothing.
 */
#include "ui/screens/game/lan_status_overlay.h"

#include "core/game/app_model.h"
#include "core/platform/recorded_task.h"
#include "l10n/app_localizations.h"
#include "ui/kit/countdown_body_text.h"
#include "ui/kit/notification_banner.h"
#include "ui/screens/game/chess_view_dialogs.h"
#include "ui/shell/ui_context.h"
#include "ui/shell/model_refresh.h"

namespace zorvathan {

LanStatusOverlay::LanStatusOverlay(AppModel& model, QWidget* parent)
    : StatusBannerOverlay(parent), _model(model) {
  setObjectName(QStringLiteral("lan-status-overlay"));
  // Runs from construction whatever the match type; maybeAutoResumeLanPause decides whether there
  // is anything to end.
  _tick.setInterval(1000);
  connect(&_tick, &QTimer::timeout, this, [this] { _model.maybeAutoResumeLanPause(); });
  _tick.start();
  auto* followModel = new ModelRefresh(this, [this] { refresh(); });
  followModel->follow(&model, &AppModel::networkMatchChanged);
  followModel->follow(&model, &AppModel::gameStateChanged);
  followModel->follow(&model, &AppModel::changed);
  // The first refresh makes the banner match the model at construction, without waiting for a
  // signal.
  refresh();
}

std::optional<LanStatusOverlay::Message> LanStatusOverlay::currentMessage() {
  if (!_model.networkMatch().isLan()) return std::nullopt;
  const LanMatchState& lan = _model.networkMatch().lan;
  const AppLocalizations& text = UiContext::of(this)->localizations();
  // A finished game counts as over when either the session says so or the model holds it locked.
  const bool over = _model.gameSession().gameOver() || _model.finishedGameLocked();
  QPointer<LanStatusOverlay> self(this);
  if (lan.connectionIssue) {
    // Once the game is over, a lost connection shows nothing, and notices are not consulted
    // either.
    if (over) return std::nullopt;
    Message message;
    message.title = text.lanConnectionLost();
    message.isError = true;
    // A missing reason is shown as the default lost-connection text.
    const LanDisconnectReasonType reason =
        lan.disconnectReason.value_or(LanDisconnectReasonType::defaultLost);
    switch (reason) {
      case LanDisconnectReasonType::guestDisconnected:
        message.body = text.lanGuestDisconnectedReason();
        break;
      case LanDisconnectReasonType::hostDisconnected:
        message.body = text.lanHostDisconnectedReason();
        break;
      case LanDisconnectReasonType::recovering:
        message.body = text.lanRecoveringDisconnectReason();
        break;
      case LanDisconnectReasonType::recoveryFailed:
        message.body = text.lanRecoveryFailedReason();
        break;
      case LanDisconnectReasonType::defaultLost:
        message.body = text.lanDefaultDisconnectReason();
        break;
    }
    // The action checks the overlay pointer first; the inner lambda reads `self` through the
    // by-value copy held by this closure.
    const Action mainMenu{text.mainMenu(), [self] {
                            if (!self) return;
                            runRecorded([&] { return exitLanMatchToMainMenu(self, self->_model); });
                          }};
    // Only the guest reconnects: the host keeps listening for it.
    if (reason == LanDisconnectReasonType::recoveryFailed && !lan.isHost) {
      // Only a guest after a failed recovery gets two actions: reconnect first, then the main
      // menu. Every other connection issue offers the main menu alone as the primary action.
      message.primary = Action{text.lanReconnectToHost(), [self] {
                                 if (!self) return;
                                 runRecorded([&] { return reconnectLanMatch(self->_model); });
                               }};
      message.secondary = mainMenu;
    } else {
      message.primary = mainMenu;
    }
    return message;
  }
  // With no connection issue and no notice, there is no banner.
  if (!lan.notice) return std::nullopt;
  Message message;
  message.title = text.localNetwork();
  // One opponent text is shared by all the peer-caused notices.
  const QString opponent = text.lanOpponent();
  switch (*lan.notice) {
    case LanMatchNoticeType::pausedLocal: message.body = text.lanPausedLocal(); break;
    case LanMatchNoticeType::pausedByPeer: message.body = text.lanPausedByPeer(opponent); break;
    case LanMatchNoticeType::resumedLocal: message.body = text.lanResumedLocal(); break;
    case LanMatchNoticeType::resumedByPeer: message.body = text.lanResumedByPeer(opponent); break;
    case LanMatchNoticeType::drawOfferedLocal: message.body = text.lanDrawOfferSent(); break;
    case LanMatchNoticeType::drawDeclinedByPeer:
      message.body = text.lanDrawOfferDeclined(opponent);
      break;
  }
  if (*lan.notice == LanMatchNoticeType::pausedLocal ||
      *lan.notice == LanMatchNoticeType::pausedByPeer) {
    // Pause notices get a live countdown. The model is captured as a QPointer so the countdown
    // yields nothing once the model is gone.
    message.countdown = [model = QPointer<AppModel>(&_model)]() -> std::optional<int> {
      return model ? model->lanPauseSecondsRemaining() : std::nullopt;
    };
  }
  return message;
}

void LanStatusOverlay::refresh() {
  const std::optional<Message> message = currentMessage();
  // Built as title:body:primary label; for example, title "T", body "B" and no primary give
  // "T:B:". No message gives an empty string. The countdown and the secondary action are not part
  // of it.
  const QString identity =
      message ? QStringList{message->title, message->body,
                            message->primary ? message->primary->label : QString()}
                    .join(QLatin1Char(':'))
              : QString();
  // The factory captures `message` by reference and reads the message computed in this refresh.
  showBanner(identity, [this, &message]() -> QWidget* {
    const UiContext* ui = UiContext::of(this);
    auto* body = new CountdownBodyText(message->body, message->countdown);
    body->setObjectName(QStringLiteral("lan-status-body"));
    body->setTextFont(ui->font(14));
    body->setColor(NotificationBannerColors::of(ui->theme()).body);
    QList<QWidget*> actions;
    // The primary action comes before the secondary. An action with an empty label is skipped, so
    // the first button actually added takes the primary object name.
    for (const std::optional<Action>& action : {message->primary, message->secondary}) {
      if (!action || action->label.isEmpty()) continue;
      auto* button = new NotificationBannerAction(action->label, action->run);
      button->setObjectName(actions.isEmpty() ? QStringLiteral("lan-status-primary")
                                              : QStringLiteral("lan-status-secondary"));
      actions.append(button);
    }
    // isError selects both the icon and the banner's error styling.
    auto* banner = new NotificationBanner(new NotificationBannerIcon(message->isError),
                                          message->title, body, actions, message->isError);
    banner->setObjectName(QStringLiteral("lan-status-banner"));
    return banner;
  });
}

}  // namespace zorvathan
