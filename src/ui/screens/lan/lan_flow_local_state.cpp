/*
 * Keeps the LAN screen's own memory: mutators that change what the screen shows emit changed,
 * while the localized defaults, the auto-join id and launch claims stay silent.
 */
#include "ui/screens/lan/lan_flow_local_state.h"

#include "l10n/app_localizations.h"

namespace zorvathan {

void LanFlowLocalState::applyLocalizedDefaults(const AppLocalizations& text) {
  if (_localizedDefaultsApplied) return;
  _hostName = text.lanDefaultHostName();
  _guestName = text.lanGuest();
  _localizedDefaultsApplied = true;
}

void LanFlowLocalState::startGuestJoin() {
  _joinFlowStarted = true;
  // Joining starts with no auto-join target, so the first host found after this may be joined
  // automatically.
  _autoJoinServiceId.reset();
  emit changed();
}

void LanFlowLocalState::restartGuestDiscovery() {
  // With no auto-join target there is nothing to forget, so no rebuild is signalled.
  if (!_autoJoinServiceId) return;
  _autoJoinServiceId.reset();
  emit changed();
}

void LanFlowLocalState::setAutoJoinServiceId(const QString& id) {
  if (_autoJoinServiceId != id) _autoJoinServiceId = id;
}

bool LanFlowLocalState::claimLaunchNavigation(int launchId) {
  // Example: handled 3 and claimed 3, so launch 3 is refused; launch 4 is accepted and both become
  // 4. Launch 0 is refused from the start, since 0 >= 0.
  if (_handledLaunchId >= launchId || launchId == _claimedLaunchId) return false;
  _handledLaunchId = launchId;
  _claimedLaunchId = launchId;
  return true;
}

void LanFlowLocalState::markGuestHiddenSetupEditorClosed(int launchId) {
  // A close for an older launch leaves a newer editor marked as open.
  if (_openHiddenSetupEditorLaunchId != launchId) return;
  _openHiddenSetupEditorLaunchId = 0;
  emit changed();
}

}  // namespace zorvathan
