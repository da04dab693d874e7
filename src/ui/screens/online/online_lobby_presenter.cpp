/*
 * Turns a BackendLobby record, the user's id and the screen's flags into the lobby's step, texts,
 * button visibility, poll interval and banner. ownSetup and ownParticipant look up the user's
 * entries by userId, and most decisions rest on them. A setup summary counts only once it is
 * submitted. No function keeps state: callers pass everything in, including which lobby already
 * opened the editor.
 */
#include "ui/screens/online/online_lobby_presenter.h"

#include <QRegularExpression>
#include <algorithm>

#include "l10n/app_localizations.h"

namespace zorvathan::OnlineLobbyPresenter {

Step step(const std::optional<BackendLobby>& lobby, bool joinMode) {
  // With no lobby, join mode shows the join form and otherwise the intro; a lobby with fewer than
  // two participants is still waiting.
  if (!lobby) return joinMode ? Step::join : Step::intro;
  return lobby->participants.size() < 2 ? Step::waiting : Step::lobby;
}

QString timeControlLabel(const AppLocalizations& text, const std::optional<QString>& timeControl) {
  if (!timeControl) return text.onlineTimeControlUntimed();
  // split always returns at least one part, so parts[0] exists. "10+5" gives WithIncrement(10, 5),
  // while "5+0" and "7" give NoIncrement; "untimed" fails to parse and is returned unchanged.
  const QStringList parts = timeControl->split(QLatin1Char('+'));
  bool baseRead = false;
  bool incrementRead = true;
  const int base = parts[0].toInt(&baseRead);
  const int increment = parts.size() >= 2 ? parts[1].toInt(&incrementRead) : 0;
  if (!baseRead || !incrementRead || base <= 0) return *timeControl;
  return increment <= 0 ? text.onlineTimeControlNoIncrement(base)
                        : text.onlineTimeControlWithIncrement(base, increment);
}

const BackendLobbySetupSummary* ownSetup(const BackendLobby& lobby, const QString& userId) {
  const auto found =
      std::find_if(lobby.setups.begin(), lobby.setups.end(),
                   [&](const BackendLobbySetupSummary& setup) { return setup.userId == userId; });
  // A server may list a summary for every participant; one not submitted is no setup yet.
  if (found == lobby.setups.end() || !found->isSubmitted) return nullptr;
  return &*found;
}

const BackendLobbyParticipant* ownParticipant(const BackendLobby& lobby, const QString& userId) {
  const auto found = std::find_if(
      lobby.participants.begin(), lobby.participants.end(),
      [&](const BackendLobbyParticipant& participant) { return participant.userId == userId; });
  return found == lobby.participants.end() ? nullptr : &*found;
}

QString setupStatus(const AppLocalizations& text, const BackendLobbySetupSummary* summary) {
  if (!summary) return text.onlineLobbyNoSetup();
  if (summary->isLocked) return text.onlineLobbySetupReady();
  if (summary->isValid) return text.onlineLobbySetupSubmitted();
  return text.onlineLobbySetupInvalid();
}

std::pair<QString, QString> ownSetupHint(const AppLocalizations& text, const BackendLobby& lobby,
                                         const std::optional<QString>& userId) {
  // The checks run in this order: a started game overrides everything, then a missing user or
  // submitted setup, then a locked setup, then a valid one. An unlocked invalid setup falls
  // through to the last pair.
  if (lobby.startedGameSessionId) {
    return {text.onlineLobbyStatusStarting(), text.onlineLobbyStatusStartingBody()};
  }
  const BackendLobbySetupSummary* own = userId ? ownSetup(lobby, *userId) : nullptr;
  if (!own) return {text.onlineLobbyStatusSetupNeeded(), text.onlineLobbyStatusSetupNeededBody()};
  if (own->isLocked) {
    return {text.onlineLobbyStatusReadyWaiting(), text.onlineLobbyStatusReadyWaitingBody()};
  }
  if (own->isValid) {
    return {text.onlineLobbyStatusReadyToLock(), text.onlineLobbyStatusReadyToLockBody()};
  }
  return {text.onlineLobbyStatusNotValid(), text.onlineLobbyStatusNotValidBody()};
}

namespace {

bool isParticipant(const BackendLobby& lobby, const std::optional<QString>& userId) {
  return userId && ownParticipant(lobby, *userId);
}

bool started(const BackendLobby& lobby) {
  return lobby.status == BackendLobby::statusStarted;
}

}  // namespace

bool showsSetupButton(const BackendLobby& lobby, const std::optional<QString>& userId, bool busy) {
  if (busy || !isParticipant(lobby, userId) || started(lobby)) return false;
  const BackendLobbySetupSummary* own = ownSetup(lobby, *userId);
  // isParticipant has already required a userId, so *userId has a value here. The button stays
  // until the user's own setup is locked, and a missing setup also shows it.
  return !own || !own->isLocked;
}

bool showsMarkReady(const BackendLobby& lobby, const std::optional<QString>& userId, bool busy) {
  if (busy || !isParticipant(lobby, userId)) return false;
  // The server's viewerContext decides alone when it is sent; without it, the answer comes from
  // the user's own summary.
  if (lobby.viewerContext) return lobby.viewerContext->canMarkReady;
  const BackendLobbySetupSummary* own = ownSetup(lobby, *userId);
  return own && own->isSubmitted && own->isValid && !own->isLocked && !started(lobby);
}

QString setupButtonLabel(const AppLocalizations& text, const BackendLobby& lobby,
                         const std::optional<QString>& userId) {
  const bool hasSetup = userId && ownSetup(lobby, *userId);
  return hasSetup ? text.onlineLobbyEditArmySetup() : text.onlineLobbySetupArmy();
}

bool opensEditorByItself(const BackendLobby& lobby, const std::optional<QString>& userId,
                         const std::optional<QString>& autoOpenedLobbyId) {
  // Returns false once autoOpenedLobbyId equals this lobby's id; an empty optional never equals
  // it.
  return lobby.participants.size() >= 2 && !started(lobby) && isParticipant(lobby, userId) &&
         !ownSetup(lobby, *userId) && autoOpenedLobbyId != lobby.id;
}

std::optional<QString> pastedRoomCode(const QString& clipboard) {
  static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
  // " ab c1\n" becomes "ABC1". Inner white space is removed before truncating to 32 characters, so
  // spaces do not use up the length, and text that is only white space gives none.
  QString code = clipboard.trimmed().toUpper();
  code.remove(whiteSpace);
  code.truncate(roomCodeMaxLength);
  if (code.isEmpty()) return std::nullopt;
  return code;
}

std::chrono::milliseconds pollInterval(const PollIntervals& intervals, bool hubConnected,
                                       bool sessionActive) {
  // With the default intervals: 3 s without the hub, 5 s with the hub during an active session,
  // and 15 s with the hub in the lobby.
  if (!hubConnected) return intervals.withoutHub;
  return sessionActive ? intervals.hubInActiveSession : intervals.hubInLobby;
}

std::optional<LanOverlayMessage> overlayMessage(const AppLocalizations& text,
                                                const std::optional<QString>& errorMessage,
                                                const std::optional<NetworkErrorKind>& errorKind,
                                                bool busy, const std::optional<QString>& busyLabel) {
  // An error wins over the busy spinner. A known errorKind is localized, otherwise the raw message
  // is shown, and busy without a label shows nothing.
  if (errorMessage) {
    LanOverlayMessage message;
    message.title = text.onlinePlay();
    message.body = errorKind ? localizeNetworkError(text, *errorKind) : *errorMessage;
    message.isError = true;
    return message;
  }
  if (busy && busyLabel) {
    LanOverlayMessage message;
    message.title = *busyLabel;
    message.showSpinner = true;
    return message;
  }
  return std::nullopt;
}

}  // namespace zorvathan::OnlineLobbyPresenter
