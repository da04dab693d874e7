#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>
#include <memory>

#include "core/lan/lan_discovered_service.h"
#include "core/lan/lan_mdns.h"

namespace zorvathan {

struct LanDiscoveryCallbacks {
  std::function<void(const QString&)> log;
  std::function<void(const QString& id)> serviceLost;
  std::function<void(const LanDiscoveredService&)> serviceResolved;
};

// Browses the local network for LAN hosts.
class LanDiscoveryService : public QObject {
  Q_OBJECT

 public:
  explicit LanDiscoveryService(std::shared_ptr<LanMdns> mdns, QObject* parent = nullptr);

  // Stops an earlier browse and starts a new one. Throws when browsing cannot start.
  QCoro::Task<> start(LanDiscoveryCallbacks callbacks);
  QCoro::Task<> stop();
  bool isBrowsing() const { return _browser != nullptr; }

  // A browsed service as a host to join; none without a usable address.
  static std::optional<LanDiscoveredService> toDiscovered(const LanMdnsService& service);

 private:
  std::shared_ptr<LanMdns> _mdns;
  std::unique_ptr<LanMdnsHandle> _browser;
  // Raised by each start and stop, so that events of an old browse are not reported.
  std::shared_ptr<int> _generation = std::make_shared<int>(0);
};

}  // namespace zorvathan
