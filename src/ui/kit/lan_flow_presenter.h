#pragma once

#include <QString>
#include <optional>

#include "core/lan/lan_session_state.h"

namespace zorvathan {

class AppLocalizations;

// The banner of the LAN screen.
struct LanOverlayMessage {
  QString title;
  QString body;
  bool isError = false;
  bool showSpinner = false;

  friend bool operator==(const LanOverlayMessage&, const LanOverlayMessage&) = default;
};

// The LAN screen's texts and decisions drawn from the session's state alone.
namespace LanFlowPresenter {

QString stepTitle(const AppLocalizations& text, bool joinFlowStarted, const LanSessionState& state);
QString statusLabel(const AppLocalizations& text, const LanSessionState& state);
QString statusHelper(const AppLocalizations& text, const LanSessionState& state);
std::optional<LanOverlayMessage> overlayMessage(const AppLocalizations& text,
                                                const LanSessionState& state);

// What the screen shows of the state: while the guest's hidden-setup editor is due or open, the
// lobby stays visible under it.
LanSessionState displayedState(const LanSessionState& state, int handledHiddenSetupLaunchId,
                               int openHiddenSetupEditorLaunchId);

// Whether leaving must reset the session and go to the main menu; only an untouched start
// screen is simply popped.
bool shouldExitToMainMenu(bool joinFlowStarted, const LanSessionState& state);

// Whether the role picker shows (nothing chosen yet).
bool showsIntroActions(bool joinFlowStarted, const LanSessionState& state);

}  // namespace LanFlowPresenter

}  // namespace zorvathan
