/*
 * Chooses which advertised address of a found host to connect to, ranking usable IPv4 addresses
 * first, then usable IPv6, then any IPv4, then the first entry.
 */
#include "core/lan/lan_discovered_service.h"

namespace zorvathan {

std::optional<QString> preferredHostAddress(const QStringList& addresses) {
  QStringList kept;
  for (const QString& address : addresses) {
    if (!address.trimmed().isEmpty()) kept.push_back(address);
  }
  if (kept.isEmpty()) return std::nullopt;
  const auto isIpv4 = [](const QString& address) { return !address.contains(QLatin1Char(':')); };
  const auto usable = [](const QString& address) {
    return !address.startsWith(QLatin1String("169.254.")) &&
           !address.startsWith(QLatin1String("fe80:"), Qt::CaseInsensitive) &&
           address != QLatin1String("127.0.0.1") && address != QLatin1String("::1");
  };
  for (const QString& address : kept) {
    if (isIpv4(address) && usable(address)) return address;
  }
  for (const QString& address : kept) {
    if (usable(address)) return address;
  }
  for (const QString& address : kept) {
    if (isIpv4(address)) return address;
  }
  return kept.front();
}

}  // namespace zorvathan
