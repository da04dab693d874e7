// The stand-in server's hub, spoken to with a plain WebSocket as the protocol has it: negotiate,
// handshake, group joins, the updates pushed to each group, pings and closes.
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

#include "core/online/websocket_signalr_service.h"
#include "core/platform/bounded_json.h"
#include "stand_in_server_support.h"
#include "support/test_support.h"

namespace zorvathan::testing {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using standin::StandInFault;

// The ASCII record separator. Every hub message, in either direction, ends with one, so a
// WebSocket text message may carry several messages, and one message may span several text
// messages.
constexpr char rs = '\x1e';

// The hub's side of one client: the frames it received, split at the record separator.
class RawHubClient {
 public:
  // Each text message is appended to _buffer and cut at every separator. A tail without its
  // separator waits in _buffer until a later text message completes it, so frames only ever holds
  // whole messages, in arrival order.
  explicit RawHubClient(QString origin) : _origin(std::move(origin)) {
    QObject::connect(&_socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
      _buffer += text.toUtf8();
      // The search starts again at the front after each removal. A buffer holding "{}", a
      // separator, {"type":6} and a separator yields two frames and is left empty.
      for (qsizetype end = _buffer.indexOf(rs); end >= 0; end = _buffer.indexOf(rs)) {
        frames.push_back(parseBoundedJson(_buffer.left(end).toStdString()));
        // end + 1 also drops the separator, so the next search begins at the following message.
        _buffer.remove(0, end + 1);
      }
    });
    QObject::connect(&_socket, &QWebSocket::disconnected, [this] { closed = true; });
  }

  // The negotiate answer's status and body.
  std::pair<int, Json> negotiate(const std::optional<QString>& bearer) {
    // Negotiation is a POST with an empty body. NegotiateOffersWebSocketsToAUserOnly checks that
    // the answer comes back in negotiate version 1, as asked.
    QNetworkRequest request(QUrl(_origin + "/hubs/game/negotiate?negotiateVersion=1"));
    // With no bearer, no Authorization header goes out at all, and the server answers that with
    // 401.
    if (bearer) request.setRawHeader("Authorization", "Bearer " + bearer->toUtf8());
    QNetworkReply* reply = _network.post(request, QByteArray());
    EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    // deleteLater only schedules deletion for the event loop. No events run before the return, so
    // the status and body can still be read below.
    reply->deleteLater();
    // A reply without an HTTP status gives 0 here, since an invalid QVariant converts to 0. The
    // body is parsed whatever the status.
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            parseBoundedJson(reply->readAll().toStdString())};
  }

  // Opens the socket with a connection token, the bearer token going in the header or query.
  void open(const QString& connectionToken, const std::optional<QString>& bearer,
            bool bearerInQuery = false) {
    QUrl url(_origin + "/hubs/game");
    url.setScheme(QStringLiteral("ws"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), connectionToken);
    // The bearer goes in exactly one place: the access_token query item when bearerInQuery is set,
    // otherwise the Authorization header below. With no bearer, it goes in neither.
    if (bearer && bearerInQuery) query.addQueryItem(QStringLiteral("access_token"), *bearer);
    url.setQuery(query);
    QNetworkRequest request(url);
    if (bearer && !bearerInQuery) request.setRawHeader("Authorization", "Bearer " + bearer->toUtf8());
    // open returns at once, so callers wait for ConnectedState or for closed themselves.
    _socket.open(request);
  }

  // Negotiates, opens and shakes hands; true when the hub answered the handshake.
  bool connect(const QString& bearer) {
    const auto [status, answer] = negotiate(bearer);
    // A non-200 negotiation returns before any socket opens, so the connection token below is only
    // read from a successful answer.
    if (status != 200) return false;
    open(QString::fromStdString(answer["connectionToken"].get<std::string>()), bearer);
    if (!waitUntil([&] { return _socket.state() == QAbstractSocket::ConnectedState; })) return false;
    send(R"({"protocol":"json","version":1})");
    // The hub answers a good handshake with an empty object. Any such frame received so far
    // counts, within waitFor's default limit of three seconds.
    return waitFor([](const Json& frame) { return frame == Json::object(); });
  }

  // Exactly one separator is added, after the whole string. A caller packing several messages into
  // one text message must put the inner separators in itself.
  void send(const std::string& frames) { _socket.sendTextMessage(QString::fromStdString(frames + rs)); }

  // Builds a type 1 invocation with one string argument. invoke("1", "JoinSessionGroup", id) sends
  // {"type":1,"invocationId":"1","target":"JoinSessionGroup","arguments":[id]}, keys in that order
  // because ordered_json keeps insertion order.
  void invoke(const std::string& id, const std::string& target, const std::string& argument) {
    Json message;
    message["type"] = 1;
    message["invocationId"] = id;
    message["target"] = target;
    message["arguments"] = Json::array({argument});
    send(message.dump());
  }

  // Searches every frame received so far, not only new ones, so a frame that arrived before the
  // call still matches. Returns false once the limit passes with no match.
  bool waitFor(const std::function<bool(const Json&)>& match,
               std::chrono::milliseconds limit = 3s) {
    return waitUntil(
        [&] { return std::ranges::any_of(frames, match); }, limit);
  }
  static std::function<bool(const Json&)> completionOf(const std::string& id) {
    return [id](const Json& frame) {
      // A completion is type 3 with the given invocation id. value() with defaults keeps frames
      // that lack those keys, such as a ping {"type":6}, from throwing.
      return frame.value("type", 0) == 3 && frame.value("invocationId", "") == id;
    };
  }
  static std::function<bool(const Json&)> update(const std::string& target,
                                                 const QString& id) {
    return [target, id](const Json& frame) {
      // An update is a server-to-client invocation (type 1) with the target and exactly one
      // argument equal to the id. A frame with extra arguments does not match.
      return frame.value("type", 0) == 1 && frame.value("target", "") == target &&
             frame.value("arguments", Json::array()) == Json::array({id.toStdString()});
    };
  }
  const Json* completion(const std::string& id) const {
    const auto found = std::ranges::find_if(frames, completionOf(id));
    // The pointer points into frames, and a later frame may reallocate that vector, so callers use
    // it before events run again.
    return found == frames.end() ? nullptr : &*found;
  }

  QWebSocket& socket() { return _socket; }
  // Every parsed frame in arrival order, including the handshake answer and pings. Nothing is ever
  // removed.
  std::vector<Json> frames;
  bool closed = false;

 private:
  QString _origin;
  QNetworkAccessManager _network;
  QWebSocket _socket;
  QByteArray _buffer;
};

class StandInHubTest : public ::testing::Test, public StandInServerFixture {
 protected:
  static standin::StandInServerOptions withQuickPings() {
    standin::StandInServerOptions options;
    // A 50 ms ping interval lets TheHubPingsAndClosesOnRequest see a ping well inside waitFor's
    // three seconds.
    options.hubPingInterval = 50ms;
    return options;
  }
  StandInHubTest() : StandInServerFixture(withQuickPings()) {}

  // Base classes are built before members, so the fixture's server is already listening when these
  // sign-ins run.
  Client host = signIn(QStringLiteral("zorvathan-host"));
  Client guest = signIn(QStringLiteral("zorvathan-guest"));
};

TEST_F(StandInHubTest, NegotiateOffersWebSocketsToAUserOnly) {
  RawHubClient hub(server().origin());
  const auto [status, answer] = hub.negotiate(host.user.token);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(answer["negotiateVersion"], 1);
  EXPECT_TRUE(answer["connectionId"].is_string());
  EXPECT_TRUE(answer["connectionToken"].is_string());
  EXPECT_EQ(answer["availableTransports"][0]["transport"], "WebSockets");
  EXPECT_EQ(hub.negotiate(std::nullopt).first, 401);
  // The refused call without a bearer is counted too, which makes two.
  EXPECT_EQ(server().callCount(QStringLiteral("negotiate")), 2);
  // A hub that is down, for the client's fall-back to polling.
  server().injectFault(QStringLiteral("negotiate"),
                       StandInFault::refused(503, QStringLiteral("INTERNAL_ERROR")));
  // The injected fault replaces the answer to this next negotiation with 503.
  EXPECT_EQ(hub.negotiate(host.user.token).first, 503);
}

TEST_F(StandInHubTest, AMoveIsToldToTheSessionGroup) {
  Match match = startMatch(host, guest, std::nullopt);
  RawHubClient hub(server().origin());
  ASSERT_TRUE(hub.connect(*guest.user.token));
  hub.invoke("1", "JoinSessionGroup", match.session.id.toStdString());
  ASSERT_TRUE(hub.waitFor(RawHubClient::completionOf("1")));
  EXPECT_EQ(*hub.completion("1"), (Json{{"type", 3}, {"invocationId", "1"}, {"result", nullptr}}));
  EXPECT_EQ(server().hub().invocationCount(QStringLiteral("JoinSessionGroup")), 1);

  // The move goes through the host's REST client. The guest's raw socket hears of it only through
  // the session group it joined above.
  play(host, match.session, "e2e4");
  EXPECT_TRUE(hub.waitFor(RawHubClient::update("SessionUpdated", match.session.id)));
}

TEST_F(StandInHubTest, AJoinIsToldToTheLobbyGroup) {
  const BackendLobby lobby = awaitTask(host.client->createLobby(host.id(), std::nullopt));
  RawHubClient hub(server().origin());
  ASSERT_TRUE(hub.connect(*host.user.token));
  hub.invoke("7", "JoinLobbyGroup", lobby.id.toStdString());
  ASSERT_TRUE(hub.waitFor(RawHubClient::completionOf("7")));
  EXPECT_FALSE(hub.completion("7")->contains("error"));
  // The guest joining through REST is what pushes LobbyUpdated to the host's lobby group.
  awaitTask(guest.client->joinLobby(lobby.joinCode, guest.id()));
  EXPECT_TRUE(hub.waitFor(RawHubClient::update("LobbyUpdated", lobby.id)));
}

TEST_F(StandInHubTest, HandshakeAndInvocationMayShareAMessage) {
  const BackendLobby lobby = awaitTask(host.client->createLobby(host.id(), std::nullopt));
  RawHubClient hub(server().origin());
  const auto [status, answer] = hub.negotiate(host.user.token);
  ASSERT_EQ(status, 200);
  // The bearer travels in the access_token query item here, the form connect() never uses.
  hub.open(QString::fromStdString(answer["connectionToken"].get<std::string>()), host.user.token,
           true);
  ASSERT_TRUE(waitUntil([&] { return hub.socket().state() == QAbstractSocket::ConnectedState; }));
  // Handshake and invocation share one text message. The separator between them is added here, the
  // last one by send.
  hub.send(std::string(R"({"protocol":"json","version":1})") + rs +
           R"({"type":1,"invocationId":"2","target":"JoinLobbyGroup","arguments":[")" +
           lobby.id.toStdString() + R"("]})");
  ASSERT_TRUE(hub.waitFor(RawHubClient::completionOf("2")));
  // The handshake answer arrives before the invocation's completion, showing the hub handles
  // packed messages in order.
  EXPECT_EQ(hub.frames.front(), Json::object());
}

TEST_F(StandInHubTest, OnlyPlayersJoinAGroup) {
  Match match = startMatch(host, guest, std::nullopt);
  Client stranger = signIn(QStringLiteral("zorvathan-stranger"));
  RawHubClient hub(server().origin());
  ASSERT_TRUE(hub.connect(*stranger.user.token));
  hub.invoke("1", "JoinSessionGroup", match.session.id.toStdString());
  hub.invoke("2", "JoinLobbyGroup", match.lobby.id.toStdString());
  // A target the hub has no method for must also get an error completion, not silence.
  hub.invoke("3", "LeaveEverything", "x");
  for (const char* id : {"1", "2", "3"}) {
    ASSERT_TRUE(hub.waitFor(RawHubClient::completionOf(id))) << id;
    EXPECT_TRUE(hub.completion(id)->value("error", Json()).is_string()) << id;
  }
  play(host, match.session, "e2e4");
  // An absent update cannot be waited for, so events run a fixed 100 ms to give a wrongly routed
  // update time to arrive before checking that none did.
  runEventsFor(100ms);
  EXPECT_FALSE(std::ranges::any_of(hub.frames, RawHubClient::update("SessionUpdated",
                                                                     match.session.id)));
}

TEST_F(StandInHubTest, ASocketNeedsANegotiatedTokenAndTheSameUsersBearer) {
  struct Case {
    const char* name;
    bool negotiated;
    std::optional<QString> bearer;
  };
  const std::vector<Case> cases{
      {"no negotiation", false, host.user.token},
      {"another user's bearer", true, guest.user.token},
      {"no bearer", true, std::nullopt},
  };
  for (const Case& item : cases) {
    RawHubClient hub(server().origin());
    QString connectionToken = QStringLiteral("made-up");
    if (item.negotiated) {
      // The token is negotiated with the host's bearer. In the "another user's bearer" case, the
      // socket therefore offers a token that belongs to someone else.
      connectionToken = QString::fromStdString(
          hub.negotiate(host.user.token).second["connectionToken"].get<std::string>());
    }
    hub.open(connectionToken, item.bearer);
    EXPECT_TRUE(waitUntil([&] { return hub.closed; })) << item.name;
  }
  EXPECT_EQ(server().hub().connectionCount(), 0);

  // A connection token is good for one socket.
  RawHubClient first(server().origin());
  const QString token = QString::fromStdString(
      first.negotiate(host.user.token).second["connectionToken"].get<std::string>());
  first.open(token, host.user.token);
  // Waiting until the server counts the first socket ensures its token was taken before the second
  // socket offers the same token.
  ASSERT_TRUE(waitUntil([&] { return server().hub().connectionCount() == 1; }));
  RawHubClient second(server().origin());
  second.open(token, host.user.token);
  EXPECT_TRUE(waitUntil([&] { return second.closed; }));
}

TEST_F(StandInHubTest, AnotherProtocolIsRefusedAtTheHandshake) {
  RawHubClient hub(server().origin());
  const auto [status, answer] = hub.negotiate(host.user.token);
  hub.open(QString::fromStdString(answer["connectionToken"].get<std::string>()), host.user.token);
  ASSERT_TRUE(waitUntil([&] { return hub.socket().state() == QAbstractSocket::ConnectedState; }));
  hub.send(R"({"protocol":"messagepack","version":1})");
  // The refusal arrives as a frame with an "error" key before the server closes the socket.
  ASSERT_TRUE(hub.waitFor([](const Json& frame) { return frame.contains("error"); }));
  EXPECT_TRUE(waitUntil([&] { return hub.closed; }));
}

TEST_F(StandInHubTest, TheHubPingsAndClosesOnRequest) {
  RawHubClient hub(server().origin());
  ASSERT_TRUE(hub.connect(*host.user.token));
  // With the 50 ms interval, a ping {"type":6} arrives although the client sends nothing after its
  // handshake.
  EXPECT_TRUE(hub.waitFor([](const Json& frame) { return frame == Json{{"type", 6}}; }));
  // The server going away closes every connection; the clients reconnect on their own.
  server().hub().closeAllConnections();
  EXPECT_TRUE(waitUntil([&] { return hub.closed; }));
  EXPECT_EQ(server().hub().connectionCount(), 0);
  RawHubClient again(server().origin());
  ASSERT_TRUE(again.connect(*host.user.token));
  EXPECT_EQ(server().hub().connectionCount(), 1);
  // The client's close frame ends its connection.
  again.send(R"({"type":7})");
  EXPECT_TRUE(waitUntil([&] { return server().hub().connectionCount() == 0; }));
}

// A hub whose limits a test can outwait; its HTTP connections are held to short limits too,
// which a socket handed to the hub no longer answers to.
class StandInHubLimitsTest : public ::testing::Test, public StandInServerFixture {
 protected:
  static standin::StandInServerOptions withShortLimits() {
    standin::StandInServerOptions options;
    // An hour-long interval keeps the server's own pings out of these tests, so only what the
    // client sends, or fails to send, matters.
    options.hubPingInterval = 1h;
    options.connectionLimits.requestDeadline = 300ms;
    options.connectionLimits.idleTimeout = 300ms;
    // A socket with no handshake is dropped after 300 ms, and one silent after its handshake after
    // 600 ms.
    options.hubLimits.handshakeTimeout = 300ms;
    options.hubLimits.clientTimeout = 600ms;
    return options;
  }
  StandInHubLimitsTest() : StandInServerFixture(withShortLimits()) {}

  Client host = signIn(QStringLiteral("zorvathan-host"));
};

TEST_F(StandInHubLimitsTest, AClientThatFloodsOrFallsSilentIsDropped) {
  const qint64 cap = standin::GameHubLimits().maxMessageBytes;
  struct Case {
    const char* name;
    bool handshake;
    QStringList messages;
  };
  // Two halves of cap / 2 + 1 characters exceed the cap together while each alone is under it:
  // with a cap of 1000, each is 501 and together 1002. Neither holds a separator, so the server
  // sees one unfinished message growing past the cap.
  const QString half(cap / 2 + 1, QLatin1Char('x'));
  const std::vector<Case> cases{
      {"no handshake", false, {}},
      {"silent after the handshake", true, {}},
      {"one message over the cap", true, {QString(cap + 1, QLatin1Char('x'))}},
      {"a frame that never ends", true, {half, half}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawHubClient hub(server().origin());
    if (c.handshake) {
      ASSERT_TRUE(hub.connect(*host.user.token));
    } else {
      // connect() would send the handshake, so negotiating and opening are done by hand here.
      const auto [status, answer] = hub.negotiate(host.user.token);
      hub.open(QString::fromStdString(answer["connectionToken"].get<std::string>()),
               host.user.token);
      // The wait ensures the socket was accepted before the handshake deadline is awaited.
      ASSERT_TRUE(waitUntil([&] { return server().hub().connectionCount() == 1; }));
    }
    // Sent raw, with no separator appended, unlike send.
    for (const QString& message : c.messages) hub.socket().sendTextMessage(message);
    EXPECT_TRUE(waitUntil([&] { return hub.closed; }));
    // The client seeing the close is not enough; the server must also have dropped the connection
    // from its count.
    EXPECT_TRUE(waitUntil([&] { return server().hub().connectionCount() == 0; }));
  }
}

TEST_F(StandInHubLimitsTest, AClientThatPingsStaysPastEveryTimeLimit) {
  RawHubClient hub(server().origin());
  ASSERT_TRUE(hub.connect(*host.user.token));
  QTimer pings;
  QObject::connect(&pings, &QTimer::timeout, [&] { hub.send(R"({"type":6})"); });
  pings.start(100);
  // 1500 ms outlasts every limit above: the 300 ms handshake, request deadline and idle timeouts,
  // and the 600 ms client timeout. Pings every 100 ms keep the client from falling silent for that
  // long.
  runEventsFor(1500ms);
  EXPECT_FALSE(hub.closed);
  EXPECT_EQ(server().hub().connectionCount(), 1);
}

// The game's own hub client against the stand-in: the two sides of the protocol agree.
TEST_F(StandInHubTest, TheGamesHubClientFollowsASessionAndComesBackAfterARestart) {
  Match match = startMatch(host, guest, std::nullopt);
  SignalRTimings timings;
  // A single reconnect delay of zero, so the service tries again at once after the drop.
  timings.reconnectDelays = {0ms};
  WebSocketSignalRService service(server().origin(), guest.user.token, timings);
  std::vector<QString> updates;
  int reconnections = 0;
  QObject::connect(&service, &OnlineSignalRService::sessionUpdated,
                   [&](const QString& id) { updates.push_back(id); });
  QObject::connect(&service, &OnlineSignalRService::reconnected, [&] { ++reconnections; });
  awaitTask(service.connect());
  ASSERT_TRUE(service.isConnected());
  awaitTask(service.joinSessionGroup(match.session.id));
  // The returned session, holding the position after e2e4, is kept as the base for the guest's
  // reply below.
  BackendGameSession session = play(host, match.session, "e2e4");
  ASSERT_TRUE(waitUntil([&] { return updates.size() == 1; }));
  EXPECT_EQ(updates[0], match.session.id);

  // Groups do not outlive a connection: after the restart the client joins again.
  server().hub().closeAllConnections();
  // The service notices the close and reconnects once on its own; both the signal and isConnected
  // must hold.
  ASSERT_TRUE(waitUntil([&] { return reconnections == 1 && service.isConnected(); }));
  // The new connection starts in no group, so without this join the second update would never
  // arrive.
  awaitTask(service.joinSessionGroup(match.session.id));
  play(guest, session, "e7e5");
  EXPECT_TRUE(waitUntil([&] { return updates.size() == 2; }));
  // Ends the service's connection while the server still exists.
  awaitTask(service.dispose());
}

}  // namespace
}  // namespace zorvathan::testing
