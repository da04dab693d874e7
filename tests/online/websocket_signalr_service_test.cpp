/*
 * Tests WebSocketSignalRService against MiniHub, an in-process hub that answers the HTTP
 * negotiation and takes the WebSocket upgrade on one TCP port. The fixture's connected() awaits
 * connect(), so each test starts from a live connection built with quickTimings unless it passes
 * its own. MiniHub records what reaches it (authorizations, upgrade URLs, invocations, pings,
 * negotiation count) for the tests to compare. It also provokes the service: it can broadcast
 * frames, send raw unterminated text, abort every client or stop listening, which drive the
 * reconnect, size-cap and failure paths. Each test disposes the service before the fixture's hub
 * goes away.
 */
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>
#include <memory>

#include "core/online/websocket_signalr_service.h"
#include "core/platform/bounded_json.h"
#include "support/test_support.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using testing::awaitTask;
using testing::runEventsFor;
using testing::waitUntil;

// Record separator that ends each JSON hub protocol message; broadcast and the completions append
// it, and _receive splits incoming text on it.
constexpr char kSeparator = '\x1e';

// A hub on 127.0.0.1 speaking the JSON hub protocol: it answers the negotiation over HTTP,
// takes the socket's upgrade on the same port and completes every invocation.
class MiniHub : public QObject {
 public:
  // Port 0 lets the OS pick a free port. The QWebSocketServer never listens itself: it only gets
  // the sockets that _route hands over after spotting an upgrade request.
  MiniHub() {
    if (!_tcp.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("cannot listen");
    connect(&_tcp, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = _tcp.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _route(socket); });
      }
    });
    // The Authorization header and URL are captured at upgrade time, before any message, so tests
    // can check what the handshake itself carried.
    connect(&_sockets, &QWebSocketServer::newConnection, this, [this] {
      while (QWebSocket* client = _sockets.nextPendingConnection()) {
        upgradeAuthorizations.append(client->request().rawHeader("Authorization"));
        upgradeUrls.append(client->requestUrl().toString());
        clients.append(client);
        connect(client, &QWebSocket::textMessageReceived, this,
                [this, client](const QString& text) { _receive(client, text); });
      }
    });
  }

  QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(_tcp.serverPort()); }
  // QPointer entries turn null once a socket is deleted, so aborted clients are skipped rather
  // than dereferenced.
  void broadcast(const Json& message) {
    for (QWebSocket* client : clients) {
      if (client) client->sendTextMessage(QString::fromStdString(message.dump()) + kSeparator);
    }
  }
  // Unlike broadcast, no separator is added, so tests can send partial frames or frames that never
  // end.
  void sendText(const QString& text) {
    for (QWebSocket* client : clients) {
      if (client) client->sendTextMessage(text);
    }
  }
  // abort() skips the close handshake, so the service sees a dropped connection rather than an
  // orderly close.
  void dropAll() {
    for (QWebSocket* client : clients) {
      if (client) client->abort();
    }
  }
  // Only the listener closes: sockets already upgraded stay open, while later negotiations fail to
  // connect.
  void stopListening() { _tcp.close(); }

  // Public so a test can rewrite it before connecting. connectionToken t1 is what the service must
  // put in the upgrade URL as id=t1.
  Json negotiation{{"connectionId", "c1"},
                   {"connectionToken", "t1"},
                   {"negotiateVersion", 1},
                   {"availableTransports",
                    {{{"transport", "WebSockets"}, {"transferFormats", {"Text", "Binary"}}}}}};
  // When false, invocations are recorded but never answered, leaving the caller's task pending.
  bool completeInvocations = true;
  int negotiations = 0;
  int pings = 0;
  QList<QByteArray> negotiationAuthorizations;
  QList<QByteArray> upgradeAuthorizations;
  QStringList upgradeUrls;
  QStringList invocations;
  QList<QPointer<QWebSocket>> clients;

 private:
  // readyRead may fire with fewer than four bytes, so the check waits for more. peek does not
  // consume, so a GET still has all its bytes when QWebSocketServer takes the socket. Its
  // readyRead link is cut first, so _route never reads the upgrade itself.
  void _route(QTcpSocket* socket) {
    const QByteArray head = socket->peek(4);
    if (head.size() < 4) return;
    if (head.startsWith("GET")) {
      disconnect(socket, nullptr, this, nullptr);
      _sockets.handleConnection(socket);
      return;
    }
    // Any other request counts as a negotiation once its headers have ended. mid(14) skips the 14
    // characters of "authorization:", and trimmed drops the space and the '\r' left by splitting
    // on '\n'. A missing header records an empty QByteArray.
    QByteArray request = socket->peek(socket->bytesAvailable());
    if (!request.contains("\r\n\r\n")) return;
    socket->readAll();
    ++negotiations;
    QByteArray authorization;
    for (const QByteArray& line : request.split('\n')) {
      if (line.toLower().startsWith("authorization:")) authorization = line.mid(14).trimmed();
    }
    negotiationAuthorizations.append(authorization);
    const QByteArray body = QByteArray::fromStdString(negotiation.dump());
    socket->write(
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
        "Content-Length: " +
        QByteArray::number(body.size()) + "\r\n\r\n" + body);
    socket->disconnectFromHost();
  }

  // One text message may hold several frames. Empty parts, such as the one after a trailing
  // separator, are skipped.
  void _receive(QWebSocket* client, const QString& text) {
    for (const QString& frame : text.split(QChar(kSeparator), Qt::SkipEmptyParts)) {
      const Json message = parseBoundedJson(frame.toStdString());
      // The handshake request is the only frame with a protocol key; an empty object answers it.
      if (message.contains("protocol")) {
        client->sendTextMessage(QStringLiteral("{}") + kSeparator);
        continue;
      }
      // Type 6 (ping) is only counted. Only type 1 invocations are recorded as
      // "target:firstArgument", and the first argument must be a string or at() or get() throws.
      // Each completion is type 3 with the same invocationId and a null result.
      const int type = message.value("type", 0);
      if (type == 6) ++pings;
      if (type != 1) continue;
      invocations.append(QString::fromStdString(message.at("target").get<std::string>()) + ':' +
                         QString::fromStdString(message.at("arguments").at(0).get<std::string>()));
      if (completeInvocations) {
        const Json done{
            {"type", 3}, {"invocationId", message.at("invocationId")}, {"result", nullptr}};
        client->sendTextMessage(QString::fromStdString(done.dump()) + kSeparator);
      }
    }
  }

  QTcpServer _tcp;
  QWebSocketServer _sockets{QStringLiteral("hub"), QWebSocketServer::NonSecureMode};
};

// An hour of ping interval and server timeout keeps both idle mechanisms quiet unless a test
// shortens them. The three short reconnect delays keep every reconnect path well inside the tests'
// waits.
SignalRTimings quickTimings() {
  SignalRTimings timings;
  timings.pingInterval = 1h;
  timings.serverTimeout = 1h;
  timings.connectTimeout = 2s;
  timings.reconnectDelays = {0ms, 50ms, 50ms};
  return timings;
}

class WebSocketSignalRServiceTest : public ::testing::Test {
 protected:
  // Awaiting connect() here makes a failed connection throw out of the test instead of leaving a
  // half-built service.
  std::unique_ptr<WebSocketSignalRService> connected(SignalRTimings timings = quickTimings()) {
    auto service =
        std::make_unique<WebSocketSignalRService>(hub.origin(), QStringLiteral("tok"), timings);
    awaitTask(service->connect());
    return service;
  }

  MiniHub hub;
};

// The token must travel as a Bearer header on both the negotiation and the upgrade, and never in
// the URL. The URL carries the negotiated connectionToken instead.
TEST_F(WebSocketSignalRServiceTest, ConnectsWithTheTokenInHeadersAndJoinsGroups) {
  auto service = connected();
  EXPECT_EQ(service->hubUrl(), hub.origin() + QStringLiteral("/hubs/game"));
  EXPECT_TRUE(service->isConnected());
  ASSERT_EQ(hub.negotiations, 1);
  EXPECT_EQ(hub.negotiationAuthorizations.value(0), QByteArray("Bearer tok"));
  ASSERT_EQ(hub.upgradeAuthorizations.size(), 1);
  EXPECT_EQ(hub.upgradeAuthorizations.value(0), QByteArray("Bearer tok"));
  EXPECT_TRUE(hub.upgradeUrls.value(0).contains(QStringLiteral("id=t1")));
  EXPECT_FALSE(hub.upgradeUrls.value(0).contains(QStringLiteral("tok")));

  awaitTask(service->joinLobbyGroup(QStringLiteral("lobby-1")));
  awaitTask(service->joinSessionGroup(QStringLiteral("session-1")));
  EXPECT_EQ(hub.invocations, (QStringList{QStringLiteral("JoinLobbyGroup:lobby-1"),
                                          QStringLiteral("JoinSessionGroup:session-1")}));
  awaitTask(service->dispose());
}

// Of the six frames, only LobbyUpdated with "l1" and SessionUpdated with "s1" have a text first
// argument. An extra argument does not stop the second one. The extra 50 ms gives any wrongly
// emitted update time to show up.
TEST_F(WebSocketSignalRServiceTest, UpdatesWithATextIdAreTold) {
  auto service = connected();
  QStringList told;
  QObject::connect(service.get(), &OnlineSignalRService::lobbyUpdated,
                   [&](const QString& id) { told.append(QStringLiteral("lobby:") + id); });
  QObject::connect(service.get(), &OnlineSignalRService::sessionUpdated,
                   [&](const QString& id) { told.append(QStringLiteral("session:") + id); });
  hub.broadcast({{"type", 1}, {"target", "SessionUpdated"}, {"arguments", {42}}});
  hub.broadcast({{"type", 1}, {"target", "SessionUpdated"}, {"arguments", Json::array()}});
  hub.broadcast({{"type", 1}, {"target", "Unknown"}, {"arguments", {"x"}}});
  hub.broadcast({{"type", 6}});
  hub.broadcast({{"type", 1}, {"target", "LobbyUpdated"}, {"arguments", {"l1"}}});
  hub.broadcast({{"type", 1}, {"target", "SessionUpdated"}, {"arguments", {"s1", 3}}});
  ASSERT_TRUE(waitUntil([&] { return told.size() == 2; }));
  runEventsFor(50ms);
  EXPECT_EQ(told, (QStringList{QStringLiteral("lobby:l1"), QStringLiteral("session:s1")}));
  awaitTask(service->dispose());
}

TEST_F(WebSocketSignalRServiceTest, PingsWhileIdle) {
  SignalRTimings timings = quickTimings();
  timings.pingInterval = 40ms;
  auto service = connected(timings);
  EXPECT_TRUE(waitUntil([&] { return hub.pings >= 2; }));
  awaitTask(service->dispose());
}

// The dropped case aborts the socket. The silent case relies on the hub never sending anything
// after the handshake, so a 150 ms server timeout expires. Either way exactly one new negotiation
// must follow.
TEST_F(WebSocketSignalRServiceTest, ADroppedOrSilentConnectionComesBackAndSaysSo) {
  struct Case {
    const char* name;
    bool silent;
  };
  for (const Case c : {Case{"dropped", false}, Case{"silent", true}}) {
    SCOPED_TRACE(c.name);
    SignalRTimings timings = quickTimings();
    if (c.silent) timings.serverTimeout = 150ms;
    auto service = connected(timings);
    int reconnections = 0;
    QObject::connect(service.get(), &OnlineSignalRService::reconnected, [&] { ++reconnections; });
    const int negotiations = hub.negotiations;
    if (!c.silent) hub.dropAll();
    ASSERT_TRUE(waitUntil([&] { return reconnections == 1; }));
    EXPECT_TRUE(service->isConnected());
    EXPECT_EQ(hub.negotiations, negotiations + 1);
    // A new connection has no groups: the caller joins them again.
    const int before = int(hub.invocations.size());
    awaitTask(service->joinSessionGroup(QStringLiteral("s1")));
    EXPECT_EQ(hub.invocations.size(), before + 1);
    awaitTask(service->dispose());
  }
}

TEST_F(WebSocketSignalRServiceTest, AServerThatSendsMoreThanTheCapLosesTheConnection) {
  const qint64 cap = WebSocketSignalRService::maxMessageBytes;
  // An update whose whole frame, separator included, is `bytes` long.
  const auto update = [](qint64 bytes) {
    // The head is 48 characters and the tail, separator included, 4. For example, update(1000)
    // holds 948 'x's, making the whole frame exactly 1000 characters, all ASCII, so also 1000
    // bytes.
    const QString head = QStringLiteral(R"({"type":1,"target":"LobbyUpdated","arguments":[")");
    const QString tail = QStringLiteral(R"("]})") + kSeparator;
    return head + QString(bytes - head.size() - tail.size(), QLatin1Char('x')) + tail;
  };
  struct Case {
    const char* name;
    QStringList messages;
    bool dropped;
  };
  // chopped(1) removes the separator, so three messages of cap/2 - 1 bytes each pile up to about
  // 1.5 times the cap with no frame ending. The split case instead rejoins to exactly one frame of
  // cap bytes.
  const QString half = update(cap / 2);
  const std::vector<Case> cases{
      {"a frame at the cap", {update(cap)}, false},
      {"a frame at the cap over two messages", {update(cap).left(cap / 2), update(cap).mid(cap / 2)},
       false},
      {"one message over the cap", {update(cap + 1)}, true},
      // Each message is small; what waits for a separator is not.
      {"frames without a separator", {half.chopped(1), half.chopped(1), half.chopped(1)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto service = connected();
    const int negotiations = hub.negotiations;
    int updates = 0;
    QObject::connect(service.get(), &OnlineSignalRService::lobbyUpdated, [&] { ++updates; });
    for (const QString& message : c.messages) hub.sendText(message);
    // Waiting 200 ms past the disconnect, longer than any quickTimings delay, shows that no
    // reconnect followed: the negotiation count is unchanged and no update was emitted.
    if (c.dropped) {
      // For good: connecting again would only invite the next flood.
      EXPECT_TRUE(waitUntil([&] { return !service->isConnected(); }));
      runEventsFor(200ms);
      EXPECT_FALSE(service->isConnected());
      EXPECT_EQ(hub.negotiations, negotiations);
      EXPECT_EQ(updates, 0);
    } else {
      EXPECT_TRUE(waitUntil([&] { return updates == 1; }));
      EXPECT_TRUE(service->isConnected());
    }
    awaitTask(service->dispose());
    // Clearing keeps the next case's sendText to the new connection only.
    hub.clients.clear();
  }
}

// With the listener closed and the clients aborted, every reconnect attempt fails. A join while
// disconnected must complete without throwing (awaitTask would rethrow) and must send nothing.
TEST_F(WebSocketSignalRServiceTest, GivesUpAfterTheLastAttemptAndJoinsNothingMeanwhile) {
  auto service = connected();
  int reconnections = 0;
  QObject::connect(service.get(), &OnlineSignalRService::reconnected, [&] { ++reconnections; });
  hub.stopListening();
  hub.dropAll();
  ASSERT_TRUE(waitUntil([&] { return !service->isConnected(); }));
  awaitTask(service->joinSessionGroup(QStringLiteral("s1")));
  runEventsFor(300ms);
  EXPECT_EQ(reconnections, 0);
  EXPECT_FALSE(service->isConnected());
  EXPECT_EQ(hub.invocations.size(), 0);
  awaitTask(service->dispose());
}

TEST_F(WebSocketSignalRServiceTest, ANegotiationWithoutWebSocketsFails) {
  hub.negotiation["availableTransports"] = {{{"transport", "LongPolling"}}};
  // A hub offering only LongPolling must make connect() throw before any upgrade is attempted. No
  // token is given here.
  WebSocketSignalRService service(hub.origin(), std::nullopt, quickTimings());
  EXPECT_THROW(awaitTask(service.connect()), std::exception);
  EXPECT_FALSE(service.isConnected());
  EXPECT_TRUE(hub.upgradeUrls.isEmpty());
  // Without a token nothing is sent in its place.
  EXPECT_EQ(hub.negotiationAuthorizations.value(0), QByteArray());
}

TEST_F(WebSocketSignalRServiceTest, AnInvocationThatIsNeverCompletedFailsWhenTheConnectionDrops) {
  hub.completeInvocations = false;
  auto service = connected();
  bool failed = false;
  // The join runs in a separate coroutine because awaitTask would block until it ends, while the
  // drop has to happen while it is still pending. The test then polls the failed flag instead of
  // awaiting the task.
  [](WebSocketSignalRService* service, bool& failed) -> QCoro::Task<> {
    try {
      QCoro::Task<> joining = service->joinLobbyGroup(QStringLiteral("l1"));
      co_await std::move(joining);
    } catch (const std::exception&) {
      failed = true;
    }
  }(service.get(), failed);
  ASSERT_TRUE(waitUntil([&] { return hub.invocations.size() == 1; }));
  hub.dropAll();
  EXPECT_TRUE(waitUntil([&] { return failed; }));
  awaitTask(service->dispose());
}

}  // namespace
}  // namespace zorvathan
