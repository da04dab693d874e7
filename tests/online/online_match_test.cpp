#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "core/online/backend_api_client.h"
#include "core/online/online_identity_service.h"
#include "core/online/online_pvp_controller.h"
#include "core/online/websocket_signalr_service.h"
#include "core/platform/credential_store.h"
#include "core/platform/preferences_store.h"
#include "stand_in_server_support.h"
#include "support/online_test_stack.h"
#include "support/test_support.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::waitUntil;

// One player's side of online play as the game builds it, with its own preferences and
// credential store, against the stand-in server.
struct OnlinePlayer : testing::OnlineTestStack {
  using OnlineTestStack::OnlineTestStack;

  const BackendGameSession& session() const { return *controller.session(); }
  QByteArray preferencesFile() const {
    QFile file(preferences.filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
};

int moveEvents(const OnlinePlayer& player) {
  int count = 0;
  for (const auto& event : player.controller.sessionEvents()) {
    count += event.isMove();
  }
  return count;
}

class OnlineMatchTest : public ::testing::Test {
 protected:
  // Both in a room with both armies in and ready, each following the started session.
  void startMatch(std::optional<QString> timeControl) {
    const BackendLobby lobby = awaitTask(host.controller.createLobby(timeControl));
    EXPECT_EQ(lobby.timeControl, timeControl);
    // The host's hub joins the room's group in the background; the screen's polling covers the
    // moments before, which this test does not wait out.
    ASSERT_TRUE(waitUntil([&] {
      return fixture.server().hub().invocationCount(QStringLiteral("JoinLobbyGroup")) >= 1;
    }));
    awaitTask(guest.controller.joinLobby(lobby.joinCode));
    // The host learns of the guest through the hub.
    ASSERT_TRUE(waitUntil([&] { return host.controller.lobby()->participants.size() == 2; }));
    ASSERT_EQ(host.controller.localSide(), Player::player1);
    ASSERT_EQ(guest.controller.localSide(), Player::player2);
    for (OnlinePlayer* player : {&host, &guest}) {
      const Player side = *player->controller.localSide();
      awaitTask(player->controller.submitSetup(
          lobby.id, QString::fromStdString(testing::orthodoxArmyJson(side))));
    }
    awaitTask(host.controller.markReady(lobby.id));
    awaitTask(guest.controller.markReady(lobby.id));
    ASSERT_TRUE(waitUntil([&] {
      return host.controller.revealedInitialFen() && guest.controller.revealedInitialFen();
    }));
    sessionId = host.session().id;
    ASSERT_EQ(guest.session().id, sessionId);
    // Each hub joins the session's group in the background once its player holds the session.
    // A move pushed before that reaches the player through the heartbeat and the game screen's
    // catch-up, which this test does not run: both listen before the first move.
    ASSERT_TRUE(
        waitUntil([&] { return fixture.server().hub().sessionListeners(sessionId) == 2; }));
  }

  // Plays a move for one player and waits until the other has it.
  void play(OnlinePlayer& mover, OnlinePlayer& other, const std::string& move) {
    const int plies = int(mover.session().pliesPlayed.value_or(0));
    const std::string fen =
        testing::fenAfter(mover.session().currentFen.value_or(QString()).toStdString(), {move});
    awaitTask(mover.controller.submitMove(QString::fromStdString(move), QString::fromStdString(fen),
                                          sessionId));
    ASSERT_TRUE(waitUntil([&] {
      return other.session().pliesPlayed == plies + 1 && moveEvents(other) == plies + 1;
    })) << move;
    expectBothAgreeWithTheServer();
  }

  void expectBothAgreeWithTheServer() {
    const auto server = fixture.server().state().session(sessionId, std::nullopt);
    const auto millis = [&](const char* key) -> std::optional<std::int64_t> {
      if (server.at(key).is_null()) return std::nullopt;
      return server.at(key).get<std::int64_t>();
    };
    for (OnlinePlayer* player : {&host, &guest}) {
      EXPECT_EQ(player->session().currentFen,
                QString::fromStdString(server.at("currentFen").get<std::string>()));
      EXPECT_EQ(player->session().whiteRemainingMs, millis("whiteRemainingMs"));
      EXPECT_EQ(player->session().blackRemainingMs, millis("blackRemainingMs"));
    }
  }


  QTemporaryDir folder;
  testing::StandInServerFixture fixture;
  OnlinePlayer host{fixture.server().origin(), QStringLiteral("host"), folder};
  OnlinePlayer guest{fixture.server().origin(), QStringLiteral("guest"), folder};
  QString sessionId;
};

TEST_F(OnlineMatchTest, TwoPlayersPlayAHiddenSetupMatchThroughTheServer) {
  ASSERT_NO_FATAL_FAILURE(startMatch(QStringLiteral("5+0")));
  EXPECT_EQ(host.session().viewerContext->side, QStringLiteral("White"));
  EXPECT_TRUE(guest.session().viewerContext->isBlack());
  EXPECT_EQ(host.session().initialFen, guest.session().initialFen);
  EXPECT_TRUE(host.controller.isSignalRConnected());

  ASSERT_NO_FATAL_FAILURE(play(host, guest, "e2e4"));
  fixture.advance(3s);
  ASSERT_NO_FATAL_FAILURE(play(guest, host, "e7e5"));
  ASSERT_NO_FATAL_FAILURE(play(host, guest, "g1f3"));

  // A draw offer, declined.
  awaitTask(host.controller.offerDraw(sessionId));
  ASSERT_TRUE(waitUntil(
      [&] { return guest.session().pendingDrawOfferByUserId == host.controller.currentUserId(); }));
  awaitTask(guest.controller.respondToDrawOffer(false, sessionId));
  ASSERT_TRUE(waitUntil([&] { return !host.session().pendingDrawOfferByUserId; }));
  EXPECT_FALSE(host.session().completedAtUtc);

  // A pause and its end.
  awaitTask(guest.controller.pauseSession(true, sessionId));
  ASSERT_TRUE(waitUntil([&] { return host.session().isPaused; }));
  EXPECT_EQ(host.session().pausedByUserId, guest.controller.currentUserId());
  awaitTask(guest.controller.pauseSession(false, sessionId));
  ASSERT_TRUE(waitUntil([&] { return !host.session().isPaused; }));

  ASSERT_NO_FATAL_FAILURE(play(guest, host, "b8c6"));

  // The guest resigns: both see the host win.
  awaitTask(guest.controller.resignSession(sessionId));
  ASSERT_TRUE(waitUntil([&] { return host.session().completedAtUtc.has_value(); }));
  for (OnlinePlayer* player : {&host, &guest}) {
    EXPECT_EQ(player->session().winnerUserId, host.controller.currentUserId());
    EXPECT_EQ(player->session().termination, QStringLiteral("Resignation"));
  }
  expectBothAgreeWithTheServer();

  // The tokens stayed out of the preferences.
  for (OnlinePlayer* player : {&host, &guest}) {
    const std::optional<QString> token = player->client.bearerToken();
    ASSERT_TRUE(token);
    EXPECT_FALSE(player->preferencesFile().contains(token->toUtf8()));
    EXPECT_FALSE(player->preferencesFile().isEmpty());
  }
}

TEST_F(OnlineMatchTest, AfterTheHubReconnectsGroupsAreJoinedAgainAndAllIsReadAgain) {
  ASSERT_NO_FATAL_FAILURE(startMatch(std::nullopt));
  auto& hub = fixture.server().hub();
  // The guest's hub may still be connecting when the match starts; closed before it is up, it
  // would never reconnect. Both are up and in the session's group before the counts are taken.
  ASSERT_TRUE(waitUntil([&] {
    return host.controller.isSignalRConnected() && guest.controller.isSignalRConnected() &&
           hub.connectionCount() == 2 &&
           hub.invocationCount(QStringLiteral("JoinSessionGroup")) >= 2;
  }));
  const int joins = hub.invocationCount(QStringLiteral("JoinSessionGroup"));
  const int reads = fixture.server().callCount(QStringLiteral("getGameSessionEvents"));
  hub.closeAllConnections();
  ASSERT_TRUE(waitUntil(
      [&] { return hub.invocationCount(QStringLiteral("JoinSessionGroup")) >= joins + 2; }));
  ASSERT_TRUE(waitUntil([&] {
    return fixture.server().callCount(QStringLiteral("getGameSessionEvents")) >= reads + 2;
  }));
  EXPECT_TRUE(waitUntil([&] {
    return host.controller.isSignalRConnected() && guest.controller.isSignalRConnected();
  }));
  // Pushes work again.
  ASSERT_NO_FATAL_FAILURE(play(host, guest, "d2d4"));
}

TEST_F(OnlineMatchTest, WithoutTheHubTheHeartbeatKeepsTheSessionFresh) {
  fixture.server().injectFault(
      QStringLiteral("negotiate"),
      standin::StandInFault::refused(503, QStringLiteral("INTERNAL_ERROR")).forEveryCall());
  const BackendLobby lobby = awaitTask(host.controller.createLobby(std::nullopt));
  awaitTask(guest.controller.joinLobby(lobby.joinCode));
  EXPECT_FALSE(host.controller.isSignalRConnected());
  for (OnlinePlayer* player : {&host, &guest}) {
    const Player side = *player->controller.localSide();
    awaitTask(player->controller.submitSetup(
        lobby.id, QString::fromStdString(testing::orthodoxArmyJson(side))));
    awaitTask(player->controller.markReady(lobby.id));
  }
  // Without pushes the lobby is read by whoever looks (the lobby screen polls).
  awaitTask(host.controller.refreshLobby(lobby.id));
  ASSERT_TRUE(host.controller.revealedInitialFen());
  sessionId = host.session().id;
  const std::string fen =
      testing::fenAfter(guest.session().currentFen.value_or(QString()).toStdString(), {"e2e4"});
  awaitTask(
      host.controller.submitMove(QStringLiteral("e2e4"), QString::fromStdString(fen), sessionId));
  EXPECT_TRUE(waitUntil([&] { return guest.session().pliesPlayed == 1; }));
  EXPECT_FALSE(guest.controller.isSignalRConnected());
}

TEST_F(OnlineMatchTest, ALostServerIsNoticedAndTheOtherPlayerLeavingIsSeen) {
  ASSERT_NO_FATAL_FAILURE(startMatch(std::nullopt));
  fixture.server().injectFault(QStringLiteral("heartbeatSession"),
                               standin::StandInFault::dropped().forEveryCall());
  ASSERT_TRUE(waitUntil([&] { return host.controller.connectionLostSince().has_value(); }));
  EXPECT_EQ(host.controller.errorKind(), NetworkErrorKind::connectionLost);
  fixture.server().clearFaults();
  ASSERT_TRUE(waitUntil([&] { return !host.controller.connectionLostSince(); }, 10s));
  EXPECT_FALSE(host.controller.errorMessage());

  awaitTask(guest.controller.leaveGame());
  ASSERT_TRUE(waitUntil([&] {
    for (const auto& player : host.session().players) {
      if (player.userId != host.controller.currentUserId() && !player.isConnected()) return true;
    }
    return false;
  }));
}

}  // namespace
}  // namespace zorvathan
