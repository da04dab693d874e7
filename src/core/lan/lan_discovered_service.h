#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace zorvathan {

// A LAN host found on the network.
struct LanDiscoveredService {
  // "<name>@<host>:<port>", one per advertised endpoint.
  QString id;
  // The advertised name: the host's display name.
  QString name;
  // The chosen address of the host, as an address literal.
  QString host;
  int port = 0;
  // The host's instance id (TXT "instance"); empty for a host that does not send one. Display
  // names repeat across machines, so a lost host is looked for again by both.
  QString instanceId;

  QString endpointLabel() const { return host + QLatin1Char(':') + QString::number(port); }
  friend bool operator==(const LanDiscoveredService&, const LanDiscoveredService&) = default;
};

// The address to connect to out of an advertised list: the first usable IPv4 address, else the
// first usable one, else the first IPv4 one, else the first. Link-local and loopback addresses
// are not usable; blank entries are skipped.
std::optional<QString> preferredHostAddress(const QStringList& addresses);

}  // namespace zorvathan
