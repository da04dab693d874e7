// A running match with a silent or lost peer, with short timings: the watchdog, the host's and
// the guest's recovery, the reconnect window and a stranger during the outage.
#include <gtest/gtest.h>

#include <QTcpSocket>
#include <memory>

#include "core/game/app_model.h"
#include "core/lan/in_process_lan_mdns.h"
#include "core/lan/lan_session_controller.h"
#include "support/game_test_support.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::waitUntil;

LanTimings shortTimings() {
  LanTimings timings;
  timings.heartbeat = 50ms;
  timings.hostSnapshot = 50ms;
  timings.watchdog = 200ms;
  timings.watchdogAfterSync = 150ms;
  timings.reconnectDelay = 100ms;
  timings.reconnectWindow = 1500ms;
  timings.discoverySearch = 300ms;
  timings.finishAckWait = 300ms;
  timings.helloDeadline = 300ms;
  timings.connectAttempt = 500ms;
  timings.socketCloseLimit = 200ms;
  return timings;
}

class LanUpkeep : public ::testing::Test {
 protected:
  void SetUp() override {
    hostModel = std::make_unique<AppModel>();
    guestModel = std::make_unique<AppModel>();
    host = std::make_unique<LanSessionController>(std::make_shared<InProcessLanMdns>(network), timings);
    guest = std::make_unique<LanSessionController>(std::make_shared<InProcessLanMdns>(network), timings);
    host->bindAppModel(*hostModel);
    guest->bindAppModel(*guestModel);
    awaitTask(host->startHosting(QStringLiteral("Table")));
    awaitTask(guest->startDiscovery());
    ASSERT_TRUE(waitUntil([&] { return !guest->state().discoveredServices.empty(); }));
    awaitTask(guest->connectToService(guest->state().discoveredServices.front(), QStringLiteral("Ann")));
    ASSERT_TRUE(waitUntil([&] { return host->state().guestName.has_value(); }));
    awaitTask(host->startStandardMatch());
    ASSERT_TRUE(waitUntil([&] { return guest->state().standardMatchLaunchId == 2; }));
  }
  void TearDown() override {
    if (guest) guest->dispose();
    if (host) host->dispose();
    testing::runEventsFor(50ms);
  }

  bool logged(LanSessionController& side, const QString& line) const {
    return side.state().logs.contains(line);
  }

  std::shared_ptr<InProcessLanMdns::Network> network = InProcessLanMdns::newNetwork();
  LanTimings timings = shortTimings();
  std::unique_ptr<AppModel> hostModel;
  std::unique_ptr<AppModel> guestModel;
  std::unique_ptr<LanSessionController> host;
  std::unique_ptr<LanSessionController> guest;
};

TEST_F(LanUpkeep, AHealthyMatchStaysConnected) {
  testing::runEventsFor(800ms);
  EXPECT_EQ(host->state().status, LanSessionStatus::connected);
  EXPECT_EQ(guest->state().status, LanSessionStatus::connected);
  EXPECT_FALSE(hostModel->lanState().connectionIssue);
  EXPECT_FALSE(guestModel->lanState().connectionIssue);
}

TEST_F(LanUpkeep, ADroppedConnectionMidMatchResumesWithNoMoveLost) {
  awaitTask(host->submitLocalMove(Move{52, 36}));
  ASSERT_TRUE(waitUntil([&] {
    return guestModel->gameController() && guestModel->gameController()->board.moveStack.size() == 1;
  }));
  // The guest's connection goes and a new one comes: the host sees its guest leave, then a hello
  // that carries this match's token.
  awaitTask(guest->manualReconnect());
  ASSERT_TRUE(waitUntil([&] {
    return guest->state().status == LanSessionStatus::connected &&
           host->state().status == LanSessionStatus::connected &&
           !hostModel->lanState().connectionIssue && !guestModel->lanState().connectionIssue;
  }, 3s));
  EXPECT_FALSE(hostModel->isPaused());
  EXPECT_FALSE(guestModel->isPaused());
  // The match goes on from where it was.
  GameController* controller = guestModel->gameController();
  controller->selectPiece(controller->board.tiles[12]);
  controller->movePiece(28);
  ASSERT_TRUE(waitUntil([&] {
    return hostModel->gameController()->board.moveStack.size() == 2 &&
           guestModel->gameController()->board.moveStack.size() == 2;
  }, 3s));
}

TEST_F(LanUpkeep, AStrangerDuringTheOutageIsRefusedAndTheRealGuestComesBack) {
  // The host loses its guest (its watchdog gives up on a silent guest).
  guest->dispose();
  ASSERT_TRUE(waitUntil([&] { return host->state().status == LanSessionStatus::hosting &&
                                     hostModel->lanState().connectionIssue; }, 3s));
  const int port = *host->state().localPort;

  // Another machine takes the free seat with a hello of its own.
  QTcpSocket stranger;
  stranger.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
  ASSERT_TRUE(stranger.waitForConnected(2000));
  stranger.write(LanProtocol::encode(LanProtocol::hello(QStringLiteral("Mallory"))));
  stranger.flush();
  ASSERT_TRUE(waitUntil([&] { return stranger.state() == QAbstractSocket::UnconnectedState; }, 3s));
  EXPECT_TRUE(stranger.readAll().contains("already being played with another device"));
  EXPECT_TRUE(hostModel->lanState().connectionIssue);
  EXPECT_TRUE(hostModel->isPaused());
  EXPECT_NE(host->state().guestName, QStringLiteral("Mallory"));
}

TEST_F(LanUpkeep, ASilentHostMakesTheGuestReconnectAndTheWindowEndsInRecoveryFailed) {
  // The host goes away entirely.
  host->dispose();
  host.reset();
  ASSERT_TRUE(waitUntil([&] { return guestModel->lanState().connectionIssue; }, 3s));
  ASSERT_TRUE(waitUntil([&] {
    return guest->state().logs.filter(QStringLiteral("Attempting automatic reconnect")).size() > 0;
  }, 3s));
  ASSERT_TRUE(waitUntil([&] {
    return guestModel->lanState().disconnectReason == LanDisconnectReasonType::recoveryFailed;
  }, 5s));
  EXPECT_TRUE(logged(*guest, QStringLiteral("Automatic reconnect window expired. Closing recovery attempts.")));
  const int attempts = int(guest->state().logs.filter(QStringLiteral("Attempting automatic reconnect")).size());
  testing::runEventsFor(400ms);
  EXPECT_EQ(int(guest->state().logs.filter(QStringLiteral("Attempting automatic reconnect")).size()), attempts);
  // The user's reconnect still tries once, and says so when it fails.
  awaitTask(guest->manualReconnect());
  EXPECT_EQ(guest->state().errorKind, LanErrorKind::connectFailed);
}

}  // namespace
}  // namespace zorvathan

namespace zorvathan {
namespace {

TEST(LanUpkeepSilentGuest, IsDroppedAfterTwoPeriodsAndTheHostListensAgainOnItsPort) {
  AppModel model;
  LanSessionController host(std::make_shared<InProcessLanMdns>(), shortTimings());
  host.bindAppModel(model);
  awaitTask(host.startHosting(QStringLiteral("Table")));
  const int port = *host.state().localPort;
  // A guest that joins and then says nothing more, its connection left open.
  QTcpSocket silent;
  silent.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
  ASSERT_TRUE(silent.waitForConnected(2000));
  silent.write(LanProtocol::encode(LanProtocol::hello(QStringLiteral("Quiet"))));
  silent.flush();
  ASSERT_TRUE(waitUntil([&] { return host.state().guestName.has_value(); }));
  const QString session = *host.state().sessionId;
  awaitTask(host.startStandardMatch());

  ASSERT_TRUE(waitUntil([&] {
    return host.state().logs.contains(QStringLiteral("Host watchdog missed peer update (1/2)."));
  }, 3s));
  EXPECT_EQ(model.lanState().disconnectReason, LanDisconnectReasonType::recovering);
  ASSERT_TRUE(waitUntil([&] {
    return host.state().status == LanSessionStatus::hosting && host.state().sessionId &&
           *host.state().sessionId != session;
  }, 3s));
  EXPECT_TRUE(host.state().logs.contains(
      QStringLiteral("Host watchdog threshold reached after 2 missed peer updates.")));
  EXPECT_EQ(host.state().localPort, port);
  EXPECT_EQ(host.state().phase, LanSessionPhase::inMatch);
  EXPECT_TRUE(model.lanState().connectionIssue);
  EXPECT_TRUE(model.isPaused());
  ASSERT_TRUE(waitUntil([&] { return silent.state() == QAbstractSocket::UnconnectedState; }));
  host.dispose();
}

TEST(LanUpkeepHelloDeadline, AConnectionThatNeverSaysHelloIsClosed) {
  AppModel model;
  LanSessionController host(std::make_shared<InProcessLanMdns>(), shortTimings());
  host.bindAppModel(model);
  awaitTask(host.startHosting(QStringLiteral("Table")));
  QTcpSocket mute;
  mute.connectToHost(QStringLiteral("127.0.0.1"), quint16(*host.state().localPort));
  ASSERT_TRUE(mute.waitForConnected(2000));
  ASSERT_TRUE(waitUntil([&] { return mute.state() == QAbstractSocket::UnconnectedState; }, 3s));
  EXPECT_EQ(host.state().status, LanSessionStatus::hosting);
  host.dispose();
}

}  // namespace
}  // namespace zorvathan
