/*
 * Turns mDNS browse events for the LAN service type into discovered hosts. start stops any earlier
 * browse, then raises a shared generation counter and builds event callbacks that check it. A
 * browse that was stopped or replaced therefore reports nothing, even if its events are still
 * queued. Resolved and updated services are converted by toDiscovered and handed to
 * serviceResolved, and lost ones are reported under the same id.
 */
#include "core/lan/lan_discovery_service.h"

#include <QPointer>

#include "core/lan/lan_protocol.h"

namespace zorvathan {

LanDiscoveryService::LanDiscoveryService(std::shared_ptr<LanMdns> mdns, QObject* parent)
    : QObject(parent), _mdns(std::move(mdns)) {}

std::optional<LanDiscoveredService> LanDiscoveryService::toDiscovered(const LanMdnsService& service) {
  const std::optional<QString> address = preferredHostAddress(service.addresses);
  // A service without a usable address gets no entry, so it is never reported as resolved or lost.
  if (!address || address->isEmpty()) return std::nullopt;
  LanDiscoveredService found;
  found.id = QStringLiteral("%1@%2:%3").arg(service.name, *address).arg(service.port);
  found.name = service.name;
  found.host = *address;
  found.port = service.port;
  found.instanceId = service.txt.value(QString::fromLatin1(LanProtocol::instanceTxtKey));
  return found;
}

QCoro::Task<> LanDiscoveryService::start(LanDiscoveryCallbacks callbacks) {
  QPointer<LanDiscoveryService> self(this);
  QCoro::Task<> stopping = stop();
  co_await std::move(stopping);
  if (!self) co_return;
  const int generation = ++*_generation;
  // The counter is held weakly so the callbacks, which may outlive the service, never keep it
  // alive; once the service is destroyed, live() is false.
  std::weak_ptr<int> current = _generation;
  auto shared = std::make_shared<LanDiscoveryCallbacks>(std::move(callbacks));
  const auto live = [current, generation] {
    const std::shared_ptr<int> now = current.lock();
    return now && *now == generation;
  };
  const auto log = [shared](const QString& line) {
    if (shared->log) shared->log(line);
  };
  const auto report = [live, shared, log](const LanMdnsService& service, const char* verb) {
    if (!live()) return;
    const std::optional<LanDiscoveredService> found = toDiscovered(service);
    if (!found) return;
    log(QStringLiteral("%1 service: %2 @ %3").arg(QLatin1String(verb), found->name,
                                                   found->endpointLabel()));
    if (shared->serviceResolved) shared->serviceResolved(*found);
  };
  LanMdnsBrowseEvents events;
  events.found = [live, log](const LanMdnsService& service) {
    if (live()) log(QStringLiteral("Found service candidate: %1").arg(service.name));
  };
  events.resolved = [report](const LanMdnsService& service) { report(service, "Resolved"); };
  events.updated = [report](const LanMdnsService& service) { report(service, "Updated"); };
  events.lost = [live, shared, log](const LanMdnsService& service) {
    if (!live()) return;
    const std::optional<LanDiscoveredService> found = toDiscovered(service);
    if (!found) return;
    log(QStringLiteral("Lost service: %1").arg(found->name));
    if (shared->serviceLost) shared->serviceLost(found->id);
  };
  events.other = [live, log](const QString& event) {
    if (live()) log(QStringLiteral("Discovery event: %1").arg(event));
  };
  std::shared_ptr<LanMdns> mdns = _mdns;
  QCoro::Task<std::unique_ptr<LanMdnsHandle>> browsing =
      mdns->browse(QString::fromLatin1(LanProtocol::serviceType), std::move(events));
  std::unique_ptr<LanMdnsHandle> browser = co_await std::move(browsing);
  // If stop or another start ran while browse was pending, the new handle is dropped here, which
  // ends that browse.
  if (!self || !live()) co_return;
  _browser = std::move(browser);
}

QCoro::Task<> LanDiscoveryService::stop() {
  ++*_generation;
  _browser.reset();
  co_return;
}

}  // namespace zorvathan
