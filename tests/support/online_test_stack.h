#pragma once

#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

#include "core/online/backend_api_client.h"
#include "core/online/online_identity_service.h"
#include "core/online/online_pvp_controller.h"
#include "core/online/websocket_signalr_service.h"
#include "core/platform/credential_store.h"
#include "core/platform/preferences_store.h"

namespace zorvathan::testing {

// One device's online play as the game builds it: the REST client, its own preferences file in
// `folder`, a credential store in memory, the identity and the controller with a hub that
// reconnects quickly and a short heartbeat (unless told otherwise), all pointed at a server on
// loopback.
struct OnlineTestStack {
  OnlineTestStack(const QString& origin, const QString& name, const QTemporaryDir& folder,
                  OnlinePvpTimings upkeep = quickUpkeep())
      : client(origin, std::chrono::seconds(5)),
        preferences(folder.filePath(name + QStringLiteral(".json"))),
        identity(client, preferences, credentials, name + QLatin1Char('.')),
        controller(
            client, identity,
            [origin](std::optional<QString> token) {
              using namespace std::chrono_literals;
              SignalRTimings timings;
              timings.reconnectDelays = {0ms, 100ms, 200ms};
              return std::make_unique<WebSocketSignalRService>(origin, std::move(token), timings);
            },
            upkeep) {}
  ~OnlineTestStack() { controller.dispose(); }

  static OnlinePvpTimings quickUpkeep() {
    using namespace std::chrono_literals;
    return OnlinePvpTimings{300ms, 2s, 2s};
  }

  BackendApiClient client;
  PreferencesStore preferences;
  MemoryCredentialStore credentials;
  OnlineIdentityService identity;
  OnlinePvpController controller;
};

}  // namespace zorvathan::testing
