// Without a reachable Avahi daemon, hosting and searching fail at once with the daemon's error.
#include <gtest/gtest.h>

#include "core/lan/avahi_lan_mdns.h"
#include "core/lan/lan_discovery_service.h"
#include "core/lan/lan_host_service.h"
#include "support/test_support.h"

namespace zorvathan {
namespace {

TEST(AvahiWithoutDaemon, HostingAndDiscoveryFailWithoutHanging) {
  const QByteArray before = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
  qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/zorvathan-test-bus");
  auto mdns = std::make_shared<AvahiLanMdns>();
  LanHostService host(mdns, LanTimings{});
  EXPECT_THROW(testing::awaitTask(host.startHosting(QStringLiteral("Table"), 0, {}, {})),
               LanMdnsError);
  LanDiscoveryService discovery(mdns);
  EXPECT_THROW(testing::awaitTask(discovery.start({})), LanMdnsError);
  if (before.isNull()) {
    qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  } else {
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", before);
  }
}

}  // namespace
}  // namespace zorvathan
