// A server that redirects elsewhere gets no token there: the game's REST calls and the hub's
// connection refuse a redirect that leaves the origin, so the other address is never reached.
#include <gtest/gtest.h>

#include <functional>

#include "core/online/backend_api_client.h"
#include "core/online/websocket_signalr_service.h"
#include "support/local_http_server.h"
#include "support/test_support.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::LocalHttpServer;
using testing::runEventsFor;

const QByteArray kNegotiation =
    R"({"connectionId":"c1","connectionToken":"t1","negotiateVersion":1,)"
    R"("availableTransports":[{"transport":"WebSockets","transferFormats":["Text"]}]})";

TEST(TokenRedirectTest, ARedirectToAnotherOriginIsRefusedBeforeItIsFollowed) {
  struct Case {
    const char* name;
    // The path the origin redirects; the paths answered before it.
    QByteArray redirected;
    QList<std::pair<QByteArray, QByteArray>> answered;
    std::function<void(const QString& origin)> call;
  };
  const auto rest = [](const std::function<QCoro::Task<BackendGameSession>(BackendApiClient&)>&
                           request) {
    return [request](const QString& origin) {
      BackendApiClient client(origin, 3s);
      client.setBearerToken(QStringLiteral("secret-token"));
      EXPECT_THROW(awaitTask(request(client)), std::exception);
    };
  };
  const auto hub = [](const QString& origin) {
    SignalRTimings timings;
    timings.connectTimeout = 3s;
    timings.reconnectDelays = {};
    WebSocketSignalRService service(origin, QStringLiteral("secret-token"), timings);
    EXPECT_THROW(awaitTask(service.connect()), std::exception);
    EXPECT_FALSE(service.isConnected());
  };
  const std::vector<Case> cases{
      {"a read", "/api/game-sessions/s1?viewerUserId=me", {},
       rest([](BackendApiClient& client) {
         return client.getGameSession(QStringLiteral("s1"), QStringLiteral("me"));
       })},
      {"a post", "/api/game-sessions/s1/draw-offers", {},
       rest([](BackendApiClient& client) {
         return client.offerDraw(QStringLiteral("s1"), QStringLiteral("me"));
       })},
      {"the hub's negotiation", "/hubs/game/negotiate?negotiateVersion=1", {}, hub},
      {"the hub's socket", "/hubs/game?id=t1",
       {{"/hubs/game/negotiate?negotiateVersion=1", kNegotiation}}, hub},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Another loopback address is another origin, and stays on this machine.
    LocalHttpServer elsewhere(QHostAddress(QStringLiteral("127.0.0.2")));
    LocalHttpServer origin;
    for (const auto& [path, body] : c.answered) origin.answer(path, {200, body});
    origin.answer(c.redirected,
                  {307, "{}", 0, {{"Location", elsewhere.origin().toUtf8() + c.redirected}}});
    c.call(origin.origin());
    runEventsFor(100ms);
    EXPECT_EQ(origin.requestsTo(c.redirected), 1);
    EXPECT_EQ(elsewhere.connections(), 0);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
  }
}

}  // namespace
}  // namespace zorvathan
