// Service discovery through a real Avahi daemon. Run by scripts/lan_netns.sh inside a network
// namespace with its own bus and daemon; anywhere else these tests skip.
#include <gtest/gtest.h>

#include <memory>

#include "core/lan/avahi_lan_mdns.h"
#include "core/lan/lan_client_service.h"
#include "core/lan/lan_discovery_service.h"
#include "core/lan/lan_host_service.h"
#include "support/test_support.h"

namespace zorvathan {
namespace {

using testing::awaitTask;
using testing::waitUntil;

// Each test needs the network namespace's own bus and daemon, signalled by ZORVATHAN_LAN_NETNS
// being exactly "1"; any other value, or none, skips the test in SetUp.
class RealAvahi : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariable("ZORVATHAN_LAN_NETNS") != QLatin1String("1")) {
      GTEST_SKIP() << "runs only inside scripts/lan_netns.sh";
    }
  }
};

TEST_F(RealAvahi, AnAdvertisedServiceIsFoundResolvedAndLost) {
  // Two separate AvahiLanMdns objects publish and browse, so the service has to travel through the
  // daemon rather than stay inside one object.
  AvahiLanMdns publisher;
  AvahiLanMdns browser;
  std::vector<LanMdnsService> resolved;
  std::vector<LanMdnsService> lost;
  LanMdnsBrowseEvents events;
  // The callbacks capture the vectors by reference; events is passed by value into the coroutine,
  // and the vectors live until the test ends.
  events.resolved = [&](const LanMdnsService& service) { resolved.push_back(service); };
  events.lost = [&](const LanMdnsService& service) { lost.push_back(service); };
  std::unique_ptr<LanMdnsHandle> browse;
  // Browsing is set up and awaited before anything is published, so the service must reach a
  // browse that is already running.
  awaitTask([](AvahiLanMdns& mdns, LanMdnsBrowseEvents events,
               std::unique_ptr<LanMdnsHandle>& into) -> QCoro::Task<> {
    QCoro::Task<std::unique_ptr<LanMdnsHandle>> browsing =
        mdns.browse(QStringLiteral("_zorvathan-lan._tcp"), std::move(events));
    into = co_await std::move(browsing);
  }(browser, events, browse));

  std::unique_ptr<LanMdnsHandle> advertisement;
  awaitTask([](AvahiLanMdns& mdns, std::unique_ptr<LanMdnsHandle>& into) -> QCoro::Task<> {
    // Port 40123 and the two TXT pairs are the values read back from the resolved entry below.
    QCoro::Task<std::unique_ptr<LanMdnsHandle>> publishing = mdns.publish(
        QStringLiteral("Netns Table"), QStringLiteral("_zorvathan-lan._tcp"), 40123,
        {{QStringLiteral("app"), QStringLiteral("zorvathan")},
         {QStringLiteral("protocol"), QStringLiteral("1")}});
    into = co_await std::move(publishing);
  }(publisher, advertisement));

  // The daemon may still announce, then withdraw, the service of a test that ran before this one
  // (the tests run in any order): only this test's own service is looked at.
  const auto ours = [](const std::vector<LanMdnsService>& services) -> const LanMdnsService* {
    for (const LanMdnsService& service : services) {
      if (service.name == QStringLiteral("Netns Table")) return &service;
    }
    return nullptr;
  };
  // The returned pointer converts to true once an entry named "Netns Table" has arrived; ten
  // seconds are allowed for the daemon.
  ASSERT_TRUE(waitUntil([&] { return ours(resolved); }, std::chrono::seconds(10)));
  // Copied by value, since later callbacks push into resolved and may reallocate it, which would
  // leave a pointer into it dangling.
  const LanMdnsService found = *ours(resolved);
  EXPECT_EQ(found.port, 40123);
  EXPECT_TRUE(found.addresses.contains(QStringLiteral("10.231.0.1")));
  EXPECT_EQ(found.txt.value(QStringLiteral("app")), QStringLiteral("zorvathan"));
  EXPECT_EQ(found.txt.value(QStringLiteral("protocol")), QStringLiteral("1"));

  // Destroying the publish handle is expected to withdraw the advertisement, which the browser
  // must then report through lost under this same name.
  advertisement.reset();
  ASSERT_TRUE(waitUntil([&] { return ours(lost); }, std::chrono::seconds(10)));
}

TEST_F(RealAvahi, AGuestFindsTheHostByDiscoveryAndTalksToIt) {
  auto hostMdns = std::make_shared<AvahiLanMdns>();
  auto guestMdns = std::make_shared<AvahiLanMdns>();
  LanHostService host(hostMdns, LanTimings{});
  std::vector<LanMessage> atHost;
  awaitTask(host.startHosting(QStringLiteral("Zorvathan Host"), 0, QStringLiteral("cafe"),
                              LanHostCallbacks{{}, {}, {}, [&](LanMessage message) {
                                                 atHost.push_back(std::move(message));
                                               }}));

  // Discovery runs on its own mdns object, so it sees the host only through the daemon.
  LanDiscoveryService discovery(guestMdns);
  std::vector<LanDiscoveredService> found;
  awaitTask(discovery.start(LanDiscoveryCallbacks{
      {}, {}, [&](const LanDiscoveredService& service) { found.push_back(service); }}));
  ASSERT_TRUE(waitUntil([&] { return !found.empty(); }, std::chrono::seconds(10)));
  EXPECT_EQ(found[0].name, QStringLiteral("Zorvathan Host"));
  EXPECT_EQ(found[0].host, QStringLiteral("10.231.0.1"));
  EXPECT_EQ(found[0].port, *host.port());
  EXPECT_EQ(found[0].instanceId, QStringLiteral("cafe"));

  LanClientService client(LanTimings{});
  // The client connects to the host and port taken from the advertisement, not to an address known
  // beforehand.
  awaitTask(client.connect(found[0].host, found[0].port, {}));
  awaitTask(client.sendMessage(LanProtocol::hello(QStringLiteral("Guest"))));
  ASSERT_TRUE(waitUntil([&] { return !atHost.empty(); }));
  EXPECT_EQ(atHost[0]["playerName"], "Guest");
}

}  // namespace
}  // namespace zorvathan
