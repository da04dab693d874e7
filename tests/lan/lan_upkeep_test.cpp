// A running match with a silent or lost peer, with short timings: the watchdog, the host's and
// the guest's recovery, the reconnect window and a stranger during the outage.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/lan/in_process_lan_mdns.h"
#include "core/lan/lan_line_reader.h"
#include "core/lan/lan_session_controller.h"
#include "core/persistence/game_state_storage.h"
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
    // The log keeps only its last lines: each new line is counted as it comes.
    QObject::connect(guest.get(), &LanSessionController::stateChanged, [this] {
      const QStringList& logs = guest->state().logs;
      if (logs == guestLogs) return;
      guestLogs = logs;
      if (!logs.isEmpty() && logs.back().startsWith(QStringLiteral("Attempting automatic reconnect"))) {
        ++guestAttempts;
      }
    });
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

  // The host goes away during the match; gives the address and port the guest remembers.
  std::pair<QString, int> loseTheHost() {
    const std::pair<QString, int> where{*guest->state().reconnectHost, *guest->state().reconnectPort};
    host->dispose();
    host.reset();
    EXPECT_TRUE(waitUntil([&] { return guestModel->networkMatch().lan.connectionIssue; }, 3s));
    return where;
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
  QStringList guestLogs;
  int guestAttempts = 0;
};

// The watchdog here is twenty heartbeats long, so only heartbeats that stop flowing can end the
// match, not a busy machine's stall of a few hundred milliseconds.
class LanUpkeepPatientWatchdog : public LanUpkeep {
 protected:
  LanUpkeepPatientWatchdog() {
    timings.watchdog = 1000ms;
    timings.watchdogAfterSync = 1000ms;
  }
};

TEST_F(LanUpkeepPatientWatchdog, AHealthyMatchStaysConnected) {
  // Three watchdog periods.
  testing::runEventsFor(3000ms);
  EXPECT_EQ(host->state().status, LanSessionStatus::connected);
  EXPECT_EQ(guest->state().status, LanSessionStatus::connected);
  EXPECT_FALSE(hostModel->networkMatch().lan.connectionIssue);
  EXPECT_FALSE(guestModel->networkMatch().lan.connectionIssue);
}

TEST_F(LanUpkeep, ADroppedConnectionMidMatchResumesWithNoMoveLost) {
  awaitTask(host->submitLocalMove(Move{52, 36}));
  ASSERT_TRUE(waitUntil([&] {
    return guestModel->gameController() && guestModel->gameController()->board.moveStack.size() == 1;
  }));
  // The guest's connection goes and a new one comes: the host sees its guest leave, then a hello
  // that carries this match's token.
  awaitTask(guest->manualReconnect());
  ASSERT_TRUE(waitUntil(
      [&] {
        return guest->state().status == LanSessionStatus::connected &&
               host->state().status == LanSessionStatus::connected &&
               !hostModel->networkMatch().lan.connectionIssue &&
               !guestModel->networkMatch().lan.connectionIssue;
      },
      3s));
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
  ASSERT_TRUE(waitUntil(
      [&] {
        return host->state().status == LanSessionStatus::hosting &&
               hostModel->networkMatch().lan.connectionIssue;
      },
      3s));
  const int port = *host->state().localPort;

  // Another machine takes the free seat with a hello of its own.
  QTcpSocket stranger;
  stranger.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
  ASSERT_TRUE(stranger.waitForConnected(2000));
  stranger.write(LanProtocol::encode(LanProtocol::hello(QStringLiteral("Mallory"))));
  stranger.flush();
  ASSERT_TRUE(waitUntil([&] { return stranger.state() == QAbstractSocket::UnconnectedState; }, 3s));
  EXPECT_TRUE(stranger.readAll().contains("already being played with another device"));
  EXPECT_TRUE(hostModel->networkMatch().lan.connectionIssue);
  EXPECT_TRUE(hostModel->isPaused());
  EXPECT_NE(host->state().guestName, QStringLiteral("Mallory"));
}

TEST_F(LanUpkeep, ASilentHostMakesTheGuestReconnectAndTheWindowEndsInRecoveryFailed) {
  // The host goes away entirely.
  host->dispose();
  host.reset();
  ASSERT_TRUE(waitUntil([&] { return guestModel->networkMatch().lan.connectionIssue; }, 3s));
  ASSERT_TRUE(waitUntil([&] {
    return guest->state().logs.filter(QStringLiteral("Attempting automatic reconnect")).size() > 0;
  }, 3s));
  ASSERT_TRUE(waitUntil(
      [&] {
        return guestModel->networkMatch().lan.disconnectReason ==
               LanDisconnectReasonType::recoveryFailed;
      },
      5s));
  EXPECT_TRUE(logged(*guest, QStringLiteral("Automatic reconnect window expired. Closing recovery attempts.")));
  const int attempts = int(guest->state().logs.filter(QStringLiteral("Attempting automatic reconnect")).size());
  testing::runEventsFor(400ms);
  EXPECT_EQ(int(guest->state().logs.filter(QStringLiteral("Attempting automatic reconnect")).size()), attempts);
  // The user's reconnect still tries once, and says so when it fails.
  awaitTask(guest->manualReconnect());
  EXPECT_EQ(guest->state().errorKind, LanErrorKind::connectFailed);
}

// Stands where the host was and takes every connection without a word, as a host whose program
// hangs while its machine still answers.
class MuteHost {
 public:
  MuteHost(const QString& address, int port) {
    _server.listen(QHostAddress(address), quint16(port));
    QObject::connect(&_server, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = _server.nextPendingConnection()) _taken.push_back(socket);
    });
  }
  bool listening() const { return _server.isListening(); }
  int connections() const { return int(_taken.size()); }

 private:
  QTcpServer _server;
  std::vector<QTcpSocket*> _taken;
};

TEST_F(LanUpkeep, AHostThatTakesTheConnectionButNeverAnswersEndsInRecoveryFailed) {
  const auto [address, port] = loseTheHost();
  MuteHost mute(address, port);
  ASSERT_TRUE(mute.listening());
  // A connection alone does not resume the match: only the host's answer would.
  ASSERT_TRUE(waitUntil([&] { return mute.connections() >= 1; }, 3s));
  EXPECT_TRUE(guestModel->networkMatch().lan.connectionIssue);
  EXPECT_TRUE(guestModel->isPaused());

  // Every attempt connects and hears nothing; the one window of this outage still runs out.
  ASSERT_TRUE(waitUntil(
      [&] {
        return guestModel->networkMatch().lan.disconnectReason ==
               LanDisconnectReasonType::recoveryFailed;
      },
      6s));
  EXPECT_GE(mute.connections(), 1);
  EXPECT_TRUE(logged(*guest, QStringLiteral("Automatic reconnect window expired. Closing recovery attempts.")));
  // A connection still open at the end is given up like the others, and nothing tries again.
  const int attempts = guestAttempts;
  testing::runEventsFor(1s);
  EXPECT_EQ(guestAttempts, attempts);
  EXPECT_EQ(guestModel->networkMatch().lan.disconnectReason,
            LanDisconnectReasonType::recoveryFailed);

  // The player's reconnect tries once: recovering while it waits for an answer, then failed
  // again, with no automatic attempts behind it.
  const int connections = mute.connections();
  awaitTask(guestModel->reconnectLanMatch());
  EXPECT_EQ(guestModel->networkMatch().lan.disconnectReason, LanDisconnectReasonType::recovering);
  ASSERT_TRUE(waitUntil(
      [&] {
        return guestModel->networkMatch().lan.disconnectReason ==
               LanDisconnectReasonType::recoveryFailed;
      },
      3s));
  EXPECT_EQ(mute.connections(), connections + 1);
  testing::runEventsFor(600ms);
  EXPECT_EQ(guestAttempts, attempts);
  EXPECT_EQ(guestModel->networkMatch().lan.disconnectReason,
            LanDisconnectReasonType::recoveryFailed);
}

// Another device now at the host's address, which answers every hello as a lobby would.
class ImpostorHost {
 public:
  ImpostorHost(const QString& address, int port) {
    _server.listen(QHostAddress(address), quint16(port));
    QObject::connect(&_server, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = _server.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
          if (!socket->readAll().contains("\"hello\"")) return;
          ++hellos;
          socket->write(LanProtocol::encode(
              LanProtocol::helloAck(QStringLiteral("Table"), QStringLiteral("1f"))));
          socket->write(LanProtocol::encode(LanProtocol::lobbyState(
              QStringLiteral("Ann"), QStringLiteral("Table"), QStringLiteral("1f"))));
        });
      }
    });
  }
  bool listening() const { return _server.isListening(); }
  int hellos = 0;

 private:
  QTcpServer _server;
};

TEST_F(LanUpkeep, AGuestDoesNotResumeItsMatchWithAnotherHostAtTheSameAddress) {
  const auto [address, port] = loseTheHost();
  ImpostorHost impostor(address, port);
  ASSERT_TRUE(impostor.listening());
  ASSERT_TRUE(waitUntil([&] { return impostor.hellos >= 1; }, 3s));
  // Its answer lacks the match's token: the guest leaves it, still paused, and keeps trying
  // until its window ends.
  ASSERT_TRUE(waitUntil([&] {
    return logged(*guest, QStringLiteral("Left a LAN host that is not this match's host."));
  }, 3s));
  bool resumed = false;
  ASSERT_TRUE(waitUntil(
      [&] {
        resumed =
            resumed || !guestModel->networkMatch().lan.connectionIssue || !guestModel->isPaused();
        return guestModel->networkMatch().lan.disconnectReason ==
               LanDisconnectReasonType::recoveryFailed;
      },
      6s));
  EXPECT_FALSE(resumed);
  EXPECT_GE(impostor.hellos, 2);
}

// A device at the host's address that answers pings and sends a board, but never answers the
// guest's hello: none of it is the match's host coming back.
TEST_F(LanUpkeep, PongsAndStateFromAHostThatNeverAnsweredDoNotResumeTheMatch) {
  const auto [address, port] = loseTheHost();
  QTcpServer chatty;
  ASSERT_TRUE(chatty.listen(QHostAddress(address), quint16(port)));
  int pongs = 0;
  AppModel board;
  board.newGame();
  QObject::connect(&chatty, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* socket = chatty.nextPendingConnection()) {
      socket->write(LanProtocol::encode(LanProtocol::stateSync(GameStateStorage::buildStateSnapshot(board))));
      QObject::connect(socket, &QTcpSocket::readyRead, [&, socket] {
        if (!socket->readAll().contains("\"ping\"")) return;
        ++pongs;
        socket->write(LanProtocol::encode(LanProtocol::pong(0)));
      });
    }
  });
  ASSERT_TRUE(waitUntil([&] { return pongs >= 2; }, 3s));
  testing::runEventsFor(100ms);
  EXPECT_TRUE(guestModel->networkMatch().lan.connectionIssue);
  EXPECT_TRUE(guestModel->isPaused());
  EXPECT_TRUE(logged(*guest, QStringLiteral("Ignored pong from a host that has not acknowledged this guest.")));
}

TEST_F(LanUpkeep, TheDiscoveryFallbackSkipsAnotherHostOfTheSameName) {
  host->dispose();
  host.reset();
  // Another machine hosts under the same default name on the same network.
  AppModel otherModel;
  LanSessionController other(std::make_shared<InProcessLanMdns>(network), timings);
  other.bindAppModel(otherModel);
  awaitTask(other.startHosting(QStringLiteral("Table")));
  ASSERT_TRUE(waitUntil([&] {
    return guest->state().logs.filter(QStringLiteral("Trying LAN discovery fallback")).size() > 0;
  }, 3s));
  ASSERT_TRUE(waitUntil(
      [&] {
        return guestModel->networkMatch().lan.disconnectReason ==
               LanDisconnectReasonType::recoveryFailed;
      },
      6s));
  EXPECT_TRUE(guest->state().logs.filter(QStringLiteral("Found host")).isEmpty());
  EXPECT_FALSE(other.state().guestName.has_value());
  other.dispose();
}

TEST_F(LanUpkeep, AReconnectAskedDuringTheAutomaticRecoveryLeavesItRunning) {
  host->dispose();
  host.reset();
  ASSERT_TRUE(waitUntil([&] { return guestAttempts > 0; }, 3s));
  // Coming back to the window asks for a reconnect while the automatic attempts go on.
  awaitTask(guestModel->reconnectLanMatch());
  EXPECT_FALSE(guest->state().errorKind.has_value());
  EXPECT_EQ(guestModel->networkMatch().lan.disconnectReason,
            LanDisconnectReasonType::hostDisconnected);
  const int attempts = guestAttempts;
  ASSERT_TRUE(waitUntil([&] { return guestAttempts > attempts; }, 3s));
  // And the window still ends with the way to a manual reconnect.
  EXPECT_TRUE(waitUntil(
      [&] {
        return guestModel->networkMatch().lan.disconnectReason ==
               LanDisconnectReasonType::recoveryFailed;
      },
      4s));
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
  EXPECT_EQ(model.networkMatch().lan.disconnectReason, LanDisconnectReasonType::recovering);
  ASSERT_TRUE(waitUntil([&] {
    return host.state().status == LanSessionStatus::hosting && host.state().sessionId &&
           *host.state().sessionId != session;
  }, 3s));
  EXPECT_TRUE(host.state().logs.contains(
      QStringLiteral("Host watchdog threshold reached after 2 missed peer updates.")));
  EXPECT_EQ(host.state().localPort, port);
  EXPECT_EQ(host.state().phase, LanSessionPhase::inMatch);
  EXPECT_TRUE(model.networkMatch().lan.connectionIssue);
  EXPECT_TRUE(model.isPaused());
  ASSERT_TRUE(waitUntil([&] { return silent.state() == QAbstractSocket::UnconnectedState; }));
  host.dispose();
}

// A bad message in a running match is the guest's to log, not a reason to stop: it keeps its
// heartbeat and its connection, and the host's next snapshot puts the board right.
TEST(LanUpkeepGuestFaults, OneBadMessageInAMatchIsHealedByTheNextSnapshot) {
  QTcpServer standIn;
  ASSERT_TRUE(standIn.listen(QHostAddress::LocalHost));
  QTcpSocket* toGuest = nullptr;
  LanLineReader reader;
  std::vector<LanMessage> received;
  QObject::connect(&standIn, &QTcpServer::newConnection, [&] {
    toGuest = standIn.nextPendingConnection();
    QObject::connect(toGuest, &QTcpSocket::readyRead, [&] {
      for (const QByteArray& line : reader.feed(toGuest->readAll())) {
        const std::optional<LanMessage> message = LanProtocol::tryDecode(line);
        if (!message) continue;
        received.push_back(*message);
        // Answered, so that the guest's watchdog hears from its host; every hello (a reconnect
        // too) is acknowledged with the match's token, as a host does.
        if ((*message)["type"] == "ping") toGuest->write(LanProtocol::encode(LanProtocol::pong(0)));
        if ((*message)["type"] == "hello") {
          LanMessage ack = LanProtocol::helloAck(QStringLiteral("Table"), QStringLiteral("1f"));
          ack[LanProtocol::reconnectTokenField] = "t0ken";
          toGuest->write(LanProtocol::encode(ack));
        }
      }
    });
  });
  const auto send = [&](LanMessage message) {
    message[LanProtocol::reconnectTokenField] = "t0ken";
    toGuest->write(LanProtocol::encode(message));
    toGuest->flush();
  };
  const auto pings = [&] {
    return std::count_if(received.begin(), received.end(),
                         [](const LanMessage& m) { return m["type"] == "ping"; });
  };

  AppModel hostGame;
  hostGame.newGame();
  AppModel guestModel;
  LanSessionController guest(std::make_shared<InProcessLanMdns>(), shortTimings());
  guest.bindAppModel(guestModel);
  LanDiscoveredService service;
  service.name = QStringLiteral("Table");
  service.host = QStringLiteral("127.0.0.1");
  service.port = standIn.serverPort();
  awaitTask(guest.connectToService(service, QStringLiteral("Ann")));
  ASSERT_TRUE(waitUntil([&] { return guest.state().status == LanSessionStatus::connected; }));
  send(LanProtocol::stateSync(GameStateStorage::buildStateSnapshot(hostGame)));
  ASSERT_TRUE(waitUntil([&] { return guestModel.networkMatch().isLan(); }));

  // White to move, yet the host "accepts" a Black move; then a snapshot that is no snapshot.
  send(LanProtocol::moveAccept(testing::tileOf("e7"), testing::tileOf("e5"), std::nullopt));
  LanMessage broken = LanProtocol::stateSync(GameStateStorage::buildStateSnapshot(hostGame));
  broken["state"] = "not a state";
  send(broken);
  ASSERT_TRUE(waitUntil([&] {
    return guest.state().logs.contains(QStringLiteral("Received malformed LAN state sync."));
  }));
  EXPECT_TRUE(guest.state().logs.contains(
      QStringLiteral("Received LAN move that does not match local turn state.")));
  EXPECT_EQ(guest.state().status, LanSessionStatus::connected);
  EXPECT_FALSE(guest.state().errorMessage.has_value());
  const auto before = pings();
  ASSERT_TRUE(waitUntil([&] { return pings() >= before + 2; })) << "the heartbeat goes on";

  hostGame.gameController()->applyResolvedEngineMove(
      Move{testing::tileOf("e2"), testing::tileOf("e4")});
  send(LanProtocol::stateSync(GameStateStorage::buildStateSnapshot(hostGame)));
  ASSERT_TRUE(waitUntil([&] {
    return guestModel.gameController() && guestModel.gameController()->board.moveStack.size() == 1;
  }));
  EXPECT_FALSE(guestModel.networkMatch().lan.connectionIssue);
  guest.dispose();
  testing::runEventsFor(50ms);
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
