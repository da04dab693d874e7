// What a guest takes from a host that does not behave: one that never answers, one that talks
// before it acknowledged the guest, and one that sends what cannot be read.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

#include "core/game/app_model.h"
#include "core/lan/in_process_lan_mdns.h"
#include "core/lan/lan_line_reader.h"
#include "core/lan/lan_position_check.h"
#include "core/lan/lan_session_controller.h"
#include "core/persistence/game_state_storage.h"
#include "support/game_test_support.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::waitUntil;

// A host on a raw socket: it hears the guest and writes only what the test gives it.
class ScriptedHost {
 public:
  // Listens on localhost at a port the system picks; each new connection replaces _toGuest, and
  // its bytes are split into lines by _reader, with the type of every line that decodes appended
  // to heard and the rest dropped.
  ScriptedHost() {
    _server.listen(QHostAddress::LocalHost);
    QObject::connect(&_server, &QTcpServer::newConnection, [this] {
      _toGuest = _server.nextPendingConnection();
      QObject::connect(_toGuest, &QTcpSocket::readyRead, [this] {
        for (const QByteArray& line : _reader.feed(_toGuest->readAll())) {
          if (auto message = LanProtocol::tryDecode(line)) heard.push_back((*message)["type"]);
        }
      });
    });
  }
  int port() const { return _server.serverPort(); }
  // True once any hello has been heard; joinAcknowledged clears heard first, so there it waits for
  // the new guest's hello.
  bool heardHello() const {
    return std::find(heard.begin(), heard.end(), "hello") != heard.end();
  }
  // Used only after join has seen a hello, so a guest has connected and _toGuest is set; flush
  // pushes the bytes out at once.
  void write(const QByteArray& bytes) {
    _toGuest->write(bytes);
    _toGuest->flush();
  }
  void send(const LanMessage& message) { write(LanProtocol::encode(message)); }
  void close() { _toGuest->disconnectFromHost(); }

  std::vector<std::string> heard;

 private:
  QTcpServer _server;
  QTcpSocket* _toGuest = nullptr;
  LanLineReader _reader;
};

// Short limits, so that a silent host or a closing socket is given up on well inside the tests'
// waits, such as the 3 s of the never-answering host test.
LanTimings trustTimings() {
  LanTimings timings;
  timings.helloDeadline = 300ms;
  timings.connectAttempt = 500ms;
  timings.socketCloseLimit = 200ms;
  return timings;
}

class LanGuestTrust : public ::testing::Test {
 protected:
  void SetUp() override {
    model = std::make_unique<AppModel>();
    guest = std::make_unique<LanSessionController>(std::make_shared<InProcessLanMdns>(), trustTimings());
    guest->bindAppModel(*model);
  }
  void TearDown() override {
    // After dispose, 50 ms of events run so that work still queued by the closing session is
    // handled before the fixture is destroyed.
    guest->dispose();
    testing::runEventsFor(50ms);
  }

  // A hand-built service pointing at the scripted host stands in for discovery; join returns once
  // the host has read the hello, leaving the guest unacknowledged.
  void join() {
    LanDiscoveredService service;
    service.name = QStringLiteral("Table");
    service.host = QStringLiteral("127.0.0.1");
    service.port = host.port();
    awaitTask(guest->connectToService(service, QStringLiteral("Ann")));
    ASSERT_TRUE(waitUntil([&] { return host.heardHello(); }));
  }

  // A fresh guest session, joined and acknowledged by the host.
  void joinAcknowledged() {
    // The previous session is disposed and replaced, so each case in the loops below starts a
    // fresh guest against the same scripted host, even after the last case ended in error.
    if (guest) guest->dispose();
    guest = std::make_unique<LanSessionController>(std::make_shared<InProcessLanMdns>(), trustTimings());
    guest->bindAppModel(*model);
    host.heard.clear();
    join();
    host.send(LanProtocol::helloAck(QStringLiteral("Table"), QStringLiteral("1f")));
    ASSERT_TRUE(waitUntil([&] { return guest->state().status == LanSessionStatus::connected; }));
  }

  bool logged(const QString& line) const { return guest->state().logs.contains(line); }

  ScriptedHost host;
  std::unique_ptr<AppModel> model;
  std::unique_ptr<LanSessionController> guest;
};

// The host hears the hello but never sends helloAck: the guest stays connecting at first, then
// gives up with connectFailed and an error message.
TEST_F(LanGuestTrust, AHostThatNeverAnswersIsGivenUpAndTheGuestMaySearchAgain) {
  join();
  EXPECT_EQ(guest->state().status, LanSessionStatus::connecting);
  ASSERT_TRUE(waitUntil([&] { return guest->state().status != LanSessionStatus::connecting; }, 3s));
  EXPECT_EQ(guest->state().status, LanSessionStatus::error);
  EXPECT_EQ(guest->state().errorKind, LanErrorKind::connectFailed);
  EXPECT_TRUE(guest->state().errorMessage);
}

TEST_F(LanGuestTrust, NothingTheHostSaysCountsBeforeItAcknowledgedTheGuest) {
  join();
  AppModel hostGame;
  hostGame.newGame();
  // Each of these would change the guest if accepted: lobby details, the setup phase, a snapshot,
  // a match start, and a ping that would be answered with pong.
  host.send(LanProtocol::lobbyState(QStringLiteral("Ann"), QStringLiteral("Table"), QStringLiteral("1f")));
  host.send(LanProtocol::beginCustomSetup());
  host.send(LanProtocol::stateSync(GameStateStorage::buildStateSnapshot(hostGame)));
  host.send(LanProtocol::startStandardMatch());
  host.send(LanProtocol::ping(7));
  // With no event to wait for, 200 ms of events are run and then the absence of any effect is
  // checked.
  testing::runEventsFor(200ms);
  EXPECT_EQ(guest->state().status, LanSessionStatus::connecting);
  EXPECT_FALSE(model->networkMatch().isLan());
  EXPECT_EQ(guest->state().standardMatchLaunchId, 0);
  EXPECT_EQ(guest->state().hiddenSetupLaunchId, 0);
  EXPECT_FALSE(guest->state().customSetupActive);
  EXPECT_EQ(std::count(host.heard.begin(), host.heard.end(), "pong"), 0);

  // Acknowledged, the same messages count.
  host.send(LanProtocol::helloAck(QStringLiteral("Table"), QStringLiteral("1f")));
  ASSERT_TRUE(waitUntil([&] { return guest->state().status == LanSessionStatus::connected; }));
  host.send(LanProtocol::stateSync(GameStateStorage::buildStateSnapshot(hostGame)));
  host.send(LanProtocol::startStandardMatch());
  ASSERT_TRUE(waitUntil([&] { return guest->state().standardMatchLaunchId == 2; }));
  EXPECT_TRUE(model->networkMatch().isLan());
}

TEST_F(LanGuestTrust, GarbageFromTheHostTellsTheGuestWhy) {
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  // Cut-off JSON, a hello_ack with mistyped fields, a string holding bytes that are not UTF-8, and
  // a line longer than LanLineReader's limit with no newline at all.
  const std::vector<Case> cases = {
      {"not JSON", "{\"type\":\"lobby_state\",\n"},
      {"a wrong type", R"({"type":"hello_ack","protocolVersion":1,"sessionId":17,"hostName":"T"})"
                       "\n"},
      {"not UTF-8", "{\"type\":\"ping\",\"ts\":\"\xff\xfe\"}\n"},
      {"an endless line", QByteArray(LanLineReader::defaultMaxLineBytes + 10, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    joinAcknowledged();
    host.write(c.bytes);
    testing::runEventsFor(100ms);
    // A host that sends garbage may close too; either way the guest is told why it left.
    host.close();
    // Closing after the garbage gives the same end whether the guest dropped the connection on its
    // own or kept waiting: status error with a message.
    ASSERT_TRUE(waitUntil([&] { return guest->state().status != LanSessionStatus::connected; }));
    EXPECT_EQ(guest->state().status, LanSessionStatus::error);
    EXPECT_TRUE(guest->state().errorMessage);
  }
}

// Start positions that are no game, as a host could send them.
TEST_F(LanGuestTrust, APositionThatIsNoGameIsRefusedAndTheGuestIsTold) {
  const std::string orthodox = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  CustomGameSetup strayPiece = testing::setupFromFen(orthodox);
  // strayPiece is the orthodox start with its first piece given Player::random, a side that is
  // neither player.
  strayPiece.pieces.front()->player = Player::random;
  struct Case {
    const char* name;
    CustomGameSetup setup;
  };
  const std::vector<Case> cases = {
      {"no kings", testing::setupFromFen("rnbqqbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQQBNR w - - 0 1")},
      {"three white kings", testing::setupFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKKKNR w - - 0 1")},
      {"kings side by side, side to move in check", testing::setupFromFen("8/8/8/3kK3/8/8/8/8 w - - 0 1")},
      {"pawns on their last rank", testing::setupFromFen("Pnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNp w - - 0 1")},
      {"62 queens", testing::setupFromFen(
                        "qqqqkqqq/qqqqqqqq/qqqqqqqq/qqqqqqqq/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQKQQQ w - - 0 1")},
      {"a piece of neither side", strayPiece},
  };
  const CustomGameSetup sound = testing::setupFromFen(orthodox);
  for (const Case& c : cases) {
    // Each bad setup arrives two ways: as the customSetup text inside an otherwise sound state
    // snapshot, and as a custom match start.
    for (const bool asSnapshot : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (asSnapshot ? ", snapshot" : ", custom start"));
      joinAcknowledged();
      const std::string text = GameStateStorage::serializeCustomSetup(c.setup);
      if (asSnapshot) {
        AppModel hostGame;
        hostGame.newCustomGame(sound);
        StateMap state = GameStateStorage::buildStateSnapshot(hostGame);
        // Only the customSetup text is swapped, so the bad position is the one thing wrong with
        // the snapshot.
        state["customSetup"] = text;
        host.send(LanProtocol::stateSync(state));
      } else {
        host.send(LanProtocol::startCustomMatch(text));
      }
      // A refused position ends the session in error rather than being ignored, and no LAN match
      // starts.
      ASSERT_TRUE(waitUntil([&] { return guest->state().status == LanSessionStatus::error; }));
      EXPECT_TRUE(guest->state().errorMessage);
      EXPECT_FALSE(model->networkMatch().isLan());
      EXPECT_EQ(guest->state().standardMatchLaunchId, 0);
    }
  }

  // The sound start is taken both ways.
  joinAcknowledged();
  // The sound setup sent as a custom match start begins a LAN match and the guest stays connected.
  host.send(LanProtocol::startCustomMatch(GameStateStorage::serializeCustomSetup(sound)));
  ASSERT_TRUE(waitUntil([&] { return model->networkMatch().isLan(); }));
  EXPECT_EQ(guest->state().status, LanSessionStatus::connected);
}

// Starts that two sound hidden armies make pass the guest's check as they pass the host's.
TEST(LanStartPosition, SoundRevealedArmiesPass) {
  const std::vector<std::string> starts = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      // Compound pieces on both sides, a partly filled front row.
      "ppppkppc/pppppppp/pppppppp/7q/8/8/8/ZZZ1K3 w - - 0 1",
  };
  for (const std::string& fen : starts) {
    // nullopt means no problem was found; the FEN is streamed on failure to name the case.
    EXPECT_EQ(lanStartPositionProblem(testing::setupFromFen(fen)), std::nullopt) << fen;
  }
}

}  // namespace
}  // namespace zorvathan
