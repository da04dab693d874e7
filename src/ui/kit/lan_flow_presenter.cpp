/*
 * Pure functions that turn a LanSessionState into the LAN screen's texts and flags; nothing is
 * stored, and each result depends on the arguments alone. stepTitle, statusLabel and statusHelper
 * pick localized strings. overlayMessage joins a label with either a helper or an error text to
 * make the banner. displayedState masks the state while the guest's hidden-setup editor is due or
 * open. The last two functions decide what a back action does and whether the role picker shows.
 */
#include "ui/kit/lan_flow_presenter.h"

#include "l10n/app_localizations.h"

namespace zorvathan::LanFlowPresenter {

QString stepTitle(const AppLocalizations& text, bool joinFlowStarted, const LanSessionState& state) {
  const bool inMatch = state.phase == LanSessionPhase::inMatch;
  // The order of checks decides the title. Custom setup wins over everything, then a guest who
  // began joining, then a host, then nobody chosen. Anyone in a match without custom setup falls
  // through to localNetwork.
  if (state.customSetupActive) return text.lanHiddenSetup();
  if (!state.isHost && joinFlowStarted && !inMatch) return text.lanJoinGame();
  if (!inMatch && state.isHost) return text.lanHostSetup();
  if (!inMatch && !joinFlowStarted) return text.lanChooseYourRole();
  return text.localNetwork();
}

QString statusLabel(const AppLocalizations& text, const LanSessionState& state) {
  if (state.customSetupActive) return text.lanHiddenSetup();
  switch (state.status) {
    // Idle shows only with an error standing.
    case LanSessionStatus::idle: return text.lanIdleStatus();
    case LanSessionStatus::hosting: return text.lanWaitingForPlayer();
    case LanSessionStatus::discovering: return text.lanSearchingNetwork();
    case LanSessionStatus::connecting: return text.lanConnecting();
    case LanSessionStatus::connected: return text.lanConnected();
    case LanSessionStatus::error: return text.lanNeedsAttention();
  }
  // Reached only for a status value outside the listed enumerators.
  return {};
}

QString statusHelper(const AppLocalizations& text, const LanSessionState& state) {
  if (state.customSetupActive) {
    return state.isHost ? text.lanHostHiddenSetupHelper() : text.lanGuestHiddenSetupHelper();
  }
  switch (state.status) {
    case LanSessionStatus::connected:
      return state.isHost ? text.lanHostConnectedHelper() : text.lanGuestConnectedHelper();
    case LanSessionStatus::idle: return text.lanIdleHelper();
    case LanSessionStatus::hosting: return text.lanHostingHelper();
    case LanSessionStatus::discovering: return text.lanDiscoveringHelper();
    case LanSessionStatus::connecting: return text.lanConnectingHelper();
    case LanSessionStatus::error: return text.lanErrorHelper();
  }
  return {};
}

std::optional<LanOverlayMessage> overlayMessage(const AppLocalizations& text,
                                                const LanSessionState& state) {
  // A standing error message wins over every status. A known error kind replaces the raw message
  // with a localized text, so the raw text shows only when no kind is set.
  if (state.errorMessage) {
    QString body = *state.errorMessage;
    if (state.errorKind) {
      switch (*state.errorKind) {
        case LanErrorKind::hostFailed: body = text.lanErrorHostFailed(); break;
        case LanErrorKind::discoveryFailed: body = text.lanErrorDiscoveryFailed(); break;
        case LanErrorKind::connectFailed: body = text.lanErrorConnectFailed(); break;
      }
    }
    return LanOverlayMessage{statusLabel(text, state), body, true, false};
  }
  const bool waiting = state.status == LanSessionStatus::hosting ||
                       state.status == LanSessionStatus::discovering ||
                       state.status == LanSessionStatus::connecting;
  // Idle, or error status with no message, and no custom setup, gives no banner at all.
  if (!state.customSetupActive && !waiting && state.status != LanSessionStatus::connected) {
    return std::nullopt;
  }
  // The spinner shows only for the three waiting statuses; connected and custom-setup banners have
  // none.
  return LanOverlayMessage{statusLabel(text, state), statusHelper(text, state), false, waiting};
}

LanSessionState displayedState(const LanSessionState& state, int handledHiddenSetupLaunchId,
                               int openHiddenSetupEditorLaunchId) {
  // The editor is due for a guest whose unlocked custom setup has a launch id newer than the last
  // one handled. For example, launch id 3 with 2 handled is due.
  const bool editorDue = !state.isHost && state.customSetupActive &&
                         !state.guestCustomSetupLocked &&
                         state.hiddenSetupLaunchId > handledHiddenSetupLaunchId;
  // The id must be positive, so a zero on both sides never counts as an open editor.
  const bool editorOpen =
      state.hiddenSetupLaunchId > 0 && state.hiddenSetupLaunchId == openHiddenSetupEditorLaunchId;
  if (!editorDue && !editorOpen) return state;
  LanSessionState shown = state;
  // Presented as the connected lobby with custom setup off, so the titles and banner show the
  // lobby texts rather than the hidden-setup ones.
  shown.phase = LanSessionPhase::connectedLobby;
  shown.customSetupActive = false;
  return shown;
}

bool shouldExitToMainMenu(bool joinFlowStarted, const LanSessionState& state) {
  if (joinFlowStarted || state.isHost) return true;
  // Only a guest who has not started joining and is idle without custom setup is simply popped.
  if (state.status == LanSessionStatus::idle) return state.customSetupActive;
  return true;
}

bool showsIntroActions(bool joinFlowStarted, const LanSessionState& state) {
  return !joinFlowStarted && !state.isHost && state.phase == LanSessionPhase::start;
}

}  // namespace zorvathan::LanFlowPresenter
