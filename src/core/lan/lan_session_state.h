#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/lan/lan_discovered_service.h"

namespace zorvathan {

enum class LanSessionStatus { idle, hosting, discovering, connecting, connected, error };

enum class LanSessionPhase {
  start,
  hostingLobby,
  discoveringHosts,
  connectingToHost,
  connectedLobby,
  hiddenSetup,
  inMatch,
};

enum class LanErrorKind { hostFailed, discoveryFailed, connectFailed };

// What the LAN screens draw of one session. A value: the controller replaces it whole.
struct LanSessionState {
  LanSessionStatus status = LanSessionStatus::idle;
  LanSessionPhase phase = LanSessionPhase::start;
  // Hosts found while discovering, in order of first sighting.
  std::vector<LanDiscoveredService> discoveredServices;
  // The session log, oldest first, at most 24 lines.
  QStringList logs;
  bool isHost = false;
  std::optional<QString> hostName;
  std::optional<QString> guestName;
  std::optional<QString> sessionId;
  std::optional<int> localPort;
  std::optional<QString> errorMessage;
  std::optional<LanErrorKind> errorKind;
  bool customSetupActive = false;
  bool hostCustomSetupLocked = false;
  bool guestCustomSetupLocked = false;
  std::optional<QString> reconnectHost;
  std::optional<int> reconnectPort;
  std::optional<QString> reconnectPlayerName;
  // The revealed combined setup of the running custom match, as custom-setup JSON text.
  std::optional<QString> launchCustomSetup;
  // Raised each time a match starts on this side.
  int standardMatchLaunchId = 0;
  // Raised each time a hidden-setup phase begins.
  int hiddenSetupLaunchId = 0;

  static constexpr int maxLogLines = 24;

  bool canReconnect() const {
    return reconnectHost && !reconnectHost->isEmpty() && reconnectPort && reconnectPlayerName &&
           !reconnectPlayerName->isEmpty();
  }
};

}  // namespace zorvathan
