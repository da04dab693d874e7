// The host's and the guest's transport over loopback, with discovery in-process.
#include <gtest/gtest.h>

#include <QTcpSocket>
#include <memory>

#include "core/lan/in_process_lan_mdns.h"
#include "core/lan/lan_client_service.h"
#include "core/lan/lan_discovery_service.h"
#include "core/lan/lan_host_service.h"
#include "support/test_support.h"

namespace zorvathan {
namespace {

using testing::awaitTask;
using testing::waitUntil;

// What one side's callbacks saw: log lines, decoded messages, and counts of connections and
// disconnections.
struct Recorded {
  QStringList log;
  std::vector<LanMessage> messages;
  int connected = 0;
  int disconnected = 0;
};

// Host callbacks in the order the struct takes them: connected, disconnected, log line, message.
// Each lambda holds a reference, so into must outlive the service.
LanHostCallbacks recordInto(Recorded& into) {
  return LanHostCallbacks{[&into] { ++into.connected; }, [&into] { ++into.disconnected; },
                          [&into](const QString& line) { into.log.push_back(line); },
                          [&into](LanMessage message) { into.messages.push_back(std::move(message)); }};
}

// The unused bool only picks this overload, which builds client callbacks: disconnected, log line,
// message, and a null fourth entry.
LanClientCallbacks recordInto(Recorded& into, bool) {
  return LanClientCallbacks{[&into] { ++into.disconnected; },
                            [&into](const QString& line) { into.log.push_back(line); },
                            [&into](LanMessage message) { into.messages.push_back(std::move(message)); },
                            nullptr};
}

class LanTransport : public ::testing::Test {
 protected:
  // Each test gets its own InProcessLanMdns, so advertisements from one test are not seen in
  // another.
  std::shared_ptr<InProcessLanMdns> mdns = std::make_shared<InProcessLanMdns>();
  LanTimings timings;
};

TEST_F(LanTransport, HostIsFoundAndCarriesLinesBothWaysInOrder) {
  LanHostService host(mdns, timings);
  Recorded atHost;
  // Port 0 lets the system choose a free port, read back through port(); "abc" comes back as the
  // discovered instance id.
  awaitTask(host.startHosting(QStringLiteral("Table"), 0, QStringLiteral("abc"), recordInto(atHost)));
  ASSERT_TRUE(host.port());
  EXPECT_TRUE(atHost.log.contains(QStringLiteral("Hosting on port %1").arg(*host.port())));
  EXPECT_FALSE(host.sessionId()->isEmpty());

  LanDiscoveryService discovery(mdns);
  std::vector<LanDiscoveredService> found;
  QStringList discoveryLog;
  awaitTask(discovery.start(LanDiscoveryCallbacks{
      [&](const QString& line) { discoveryLog.push_back(line); }, [](const QString&) {},
      [&](const LanDiscoveredService& service) { found.push_back(service); }}));
  ASSERT_TRUE(waitUntil([&] { return !found.empty(); }));
  EXPECT_EQ(found[0].name, QStringLiteral("Table"));
  EXPECT_EQ(found[0].host, QStringLiteral("127.0.0.1"));
  EXPECT_EQ(found[0].port, *host.port());
  EXPECT_EQ(found[0].instanceId, QStringLiteral("abc"));
  // The discovered id joins name, host and port as name@host:port.
  EXPECT_EQ(found[0].id, QStringLiteral("Table@127.0.0.1:%1").arg(*host.port()));
  EXPECT_TRUE(discoveryLog.contains(QStringLiteral("Found service candidate: Table")));

  LanClientService client(timings);
  Recorded atGuest;
  awaitTask(client.connect(found[0].host, found[0].port, recordInto(atGuest, true)));
  ASSERT_TRUE(waitUntil([&] { return atHost.connected == 1; }));
  // Connecting by an address literal logs no resolution line on the guest.
  EXPECT_FALSE(atGuest.log.filter(QStringLiteral("Resolved ")).size());

  // Sent back to back without waiting: they arrive in order, each on its own line.
  [[maybe_unused]] QCoro::Task<> first = client.sendMessage(LanProtocol::ping(1));
  [[maybe_unused]] QCoro::Task<> second = client.sendMessage(LanProtocol::ping(2));
  ASSERT_TRUE(waitUntil([&] { return atHost.messages.size() == 2; }));
  // Decoded messages are read by field name, and the ts values show the send order was kept.
  EXPECT_EQ(atHost.messages[0]["ts"], 1);
  EXPECT_EQ(atHost.messages[1]["ts"], 2);

  awaitTask(host.sendMessage(LanProtocol::pong(7)));
  ASSERT_TRUE(waitUntil([&] { return atGuest.messages.size() == 1; }));
  EXPECT_EQ(atGuest.messages[0]["type"], "pong");

  // The guest leaves: the host hears of it and listens on.
  awaitTask(client.disconnect());
  ASSERT_TRUE(waitUntil([&] { return atHost.disconnected == 1; }));
  // The side that disconnects does not get its own disconnected callback; only the host's fires.
  EXPECT_EQ(atGuest.disconnected, 0);
  EXPECT_FALSE(host.hasGuest());

  // Stopping withdraws the advertisement.
  awaitTask(host.stop());
  // After stop, no service remains published on this mdns.
  EXPECT_EQ(mdns->publishedCount(), 0);
}

TEST_F(LanTransport, ASecondConnectionIsTurnedAwayAndTheFirstGuestStays) {
  LanHostService host(mdns, timings);
  Recorded atHost;
  awaitTask(host.startHosting(QStringLiteral("Table"), 0, {}, recordInto(atHost)));
  LanClientService first(timings);
  Recorded atFirst;
  awaitTask(first.connect(QStringLiteral("127.0.0.1"), *host.port(), recordInto(atFirst, true)));
  ASSERT_TRUE(waitUntil([&] { return atHost.connected == 1; }));

  QTcpSocket second;
  second.connectToHost(QStringLiteral("127.0.0.1"), quint16(*host.port()));
  // The host closes the extra socket, which ends unconnected, and logs the rejection exactly once.
  ASSERT_TRUE(waitUntil([&] { return second.state() == QAbstractSocket::UnconnectedState; }));
  EXPECT_TRUE(atHost.log.filter(QStringLiteral("Rejecting extra LAN client from")).size() == 1);

  awaitTask(first.sendMessage(LanProtocol::ping(3)));
  ASSERT_TRUE(waitUntil([&] { return atHost.messages.size() == 1; }));
  // The first guest still delivers messages, and the host counted no second connection.
  EXPECT_EQ(atHost.connected, 1);
}

TEST_F(LanTransport, HostingAgainBindsTheSamePortUnderANewSessionId) {
  LanHostService host(mdns, timings);
  Recorded atHost;
  awaitTask(host.startHosting(QStringLiteral("Table"), 0, {}, recordInto(atHost)));
  const int port = *host.port();
  const QString session = *host.sessionId();
  // Restarting with the port just used binds it again, with a fresh session id and still one
  // published advertisement rather than two.
  awaitTask(host.startHosting(QStringLiteral("Table"), port, {}, recordInto(atHost)));
  EXPECT_EQ(*host.port(), port);
  EXPECT_NE(*host.sessionId(), session);
  EXPECT_EQ(mdns->publishedCount(), 1);
}

TEST_F(LanTransport, AdvertisingThatFailsFailsHosting) {
  // failWith makes the in-process mDNS fail, so both advertising and browsing throw LanMdnsError,
  // which awaitTask rethrows from the task.
  mdns->failWith(QStringLiteral("Daemon not running"));
  LanHostService host(mdns, timings);
  Recorded atHost;
  EXPECT_THROW(awaitTask(host.startHosting(QStringLiteral("Table"), 0, {}, recordInto(atHost))),
               LanMdnsError);
  LanDiscoveryService discovery(mdns);
  EXPECT_THROW(awaitTask(discovery.start({})), LanMdnsError);
}

TEST_F(LanTransport, AGuestThatSendsAnEndlessLineIsDropped) {
  LanHostService host(mdns, timings);
  Recorded atHost;
  awaitTask(host.startHosting(QStringLiteral("Table"), 0, {}, recordInto(atHost)));
  QTcpSocket guest;
  guest.connectToHost(QStringLiteral("127.0.0.1"), quint16(*host.port()));
  ASSERT_TRUE(guest.waitForConnected(2000));
  ASSERT_TRUE(waitUntil([&] { return atHost.connected == 1; }));
  // 64 KiB chunks with no newline; at most 18 go out, 1179648 bytes, and the loop stops early once
  // the host has closed the socket.
  const QByteArray chunk(64 * 1024, 'x');
  for (int sent = 0; sent <= 17 && guest.state() == QAbstractSocket::ConnectedState; ++sent) {
    guest.write(chunk);
    guest.flush();
    // A condition that is never true just runs the event loop for 5 ms between writes.
    waitUntil([] { return false; }, std::chrono::milliseconds(5));
  }
  // The host drops the guest after one socket error, and no message from the endless line is ever
  // delivered.
  ASSERT_TRUE(waitUntil([&] { return atHost.disconnected == 1; }));
  EXPECT_EQ(atHost.log.filter(QStringLiteral("Client socket error:")).size(), 1);
  EXPECT_TRUE(atHost.messages.empty());
}

TEST_F(LanTransport, InvalidLinesAreDroppedAndTheConnectionStays) {
  LanHostService host(mdns, timings);
  Recorded atHost;
  awaitTask(host.startHosting(QStringLiteral("Table"), 0, {}, recordInto(atHost)));
  QTcpSocket guest;
  guest.connectToHost(QStringLiteral("127.0.0.1"), quint16(*host.port()));
  ASSERT_TRUE(guest.waitForConnected(2000));
  // Two lines that are not JSON objects and one ping in a single write: each of the first two is
  // dropped with its own log entry, and the ping still arrives.
  guest.write("not json\n[1]\n{\"type\":\"ping\",\"ts\":5}\n");
  ASSERT_TRUE(waitUntil([&] { return atHost.messages.size() == 1; }));
  EXPECT_TRUE(atHost.log.contains(QStringLiteral("Dropped invalid client message: not json")));
  EXPECT_TRUE(atHost.log.contains(QStringLiteral("Dropped invalid client message: [1]")));

  // Bytes that are not UTF-8 are a broken connection.
  guest.write("{\"type\":\"\xc3\x28\"}\n");
  ASSERT_TRUE(waitUntil([&] { return atHost.disconnected == 1; }));
}

TEST_F(LanTransport, AGuestThatNeverReadsIsDroppedOnceTooMuchIsUnread) {
  LanHostService host(mdns, timings);
  Recorded atHost;
  awaitTask(host.startHosting(QStringLiteral("Table"), 0, {}, recordInto(atHost)));
  QTcpSocket guest;
  // Takes no more than the system's buffers hold: nothing is read from them.
  guest.setReadBufferSize(1);
  guest.connectToHost(QStringLiteral("127.0.0.1"), quint16(*host.port()));
  ASSERT_TRUE(guest.waitForConnected(2000));
  ASSERT_TRUE(waitUntil([&] { return atHost.connected == 1; }));
  // Each message carries 64 KiB of text, so a few fill the system's buffers.
  const LanMessage big = LanProtocol::error(QString(64 * 1024, QLatin1Char('x')));
  // Far more than the cap and the system's buffers together.
  for (int sent = 0; sent < 1000 && host.hasGuest(); ++sent) awaitTask(host.sendMessage(big));
  // Each send is awaited and the loop stops once the host drops the guest, which must happen
  // within 1000 messages, about 64 MiB.
  EXPECT_FALSE(host.hasGuest());
  ASSERT_TRUE(waitUntil([&] { return atHost.disconnected == 1; }));
  // The reason for dropping the guest is logged once.
  EXPECT_EQ(atHost.log.filter(QStringLiteral("has not read")).size(), 1);
}

TEST_F(LanTransport, EveryLineBeforeTheCloseArrivesInOrderThenTheEnd) {
  LanHostService host(mdns, timings);
  Recorded atHost;
  awaitTask(host.startHosting(QStringLiteral("Table"), 0, {}, recordInto(atHost)));
  LanClientService client(timings);
  Recorded atGuest;
  bool endedAfterAll = false;
  LanClientCallbacks callbacks = recordInto(atGuest, true);
  // Records, at the moment the end is reported, whether all 5000 messages had already been
  // delivered.
  callbacks.disconnected = [&] {
    ++atGuest.disconnected;
    endedAfterAll = atGuest.messages.size() == 5000;
  };
  awaitTask(client.connect(QStringLiteral("127.0.0.1"), *host.port(), std::move(callbacks)));
  ASSERT_TRUE(waitUntil([&] { return atHost.connected == 1; }));
  for (int i = 0; i < 5000; ++i) awaitTask(host.sendMessage(LanProtocol::ping(i)));
  // The close follows the last send at once, so every queued line must still reach the guest
  // before its disconnected callback runs.
  awaitTask(host.disconnectClient());
  ASSERT_TRUE(waitUntil([&] { return atGuest.disconnected == 1; }));
  EXPECT_TRUE(endedAfterAll);
  ASSERT_EQ(atGuest.messages.size(), 5000u);
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(atGuest.messages[std::size_t(i)]["ts"], i) << i;
}

// Blank entries are skipped. An IPv4 address wins over a link-local IPv6 one whatever their order,
// even a link-local IPv4. Without IPv4, a non-link-local IPv6 beats a link-local one, whose prefix
// is matched regardless of case. A lone loopback is still chosen, and an empty list or only blanks
// gives nullopt.
TEST(LanDiscoveredServiceAddress, PrefersUsableIpv4Addresses) {
  struct Case {
    QStringList addresses;
    std::optional<QString> chosen;
  };
  const std::vector<Case> cases = {
      {{" ", QStringLiteral("fe80::1"), QStringLiteral("192.168.1.5")}, QStringLiteral("192.168.1.5")},
      {{QStringLiteral("FE80::2"), QStringLiteral("10.0.0.2")}, QStringLiteral("10.0.0.2")},
      {{QStringLiteral("fe80::1"), QStringLiteral("2001:db8::5")}, QStringLiteral("2001:db8::5")},
      {{QStringLiteral("169.254.3.3"), QStringLiteral("fe80::1")}, QStringLiteral("169.254.3.3")},
      {{QStringLiteral("::1")}, QStringLiteral("::1")},
      {{}, std::nullopt},
      {{QStringLiteral(""), QStringLiteral("  ")}, std::nullopt},
  };
  for (const Case& c : cases) {
    // The row's addresses joined by commas label a failure.
    EXPECT_EQ(preferredHostAddress(c.addresses), c.chosen) << c.addresses.join(QLatin1Char(',')).toStdString();
  }
}

}  // namespace
}  // namespace zorvathan
