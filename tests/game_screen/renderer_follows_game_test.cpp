// The game screen draws the model's running game whichever way the model replaces it while the
// screen is up. Frames keep running meanwhile (a threat keeps the loop busy); none of them may
// read a controller the model has replaced, which is deleted soon after.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

#include "board/chess_game.h"
#include "core/lan/in_process_lan_mdns.h"
#include "core/lan/lan_line_reader.h"
#include "core/lan/lan_session_controller.h"
#include "core/persistence/game_state_storage.h"
#include "game_screen_test_support.h"
#include "support/game_test_support.h"
#include "ui/screens/game/chess_view_local_state.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;
using testing::GameScreenHarness;
using testing::pumpEvents;
using testing::pumpUntil;
using testing::tileOf;

ChessGame* drawnGame(GameScreenHarness& harness) {
  return harness.view().board().game();
}

// Runs frames by hand, as the loop does, and paints each: the board draws the running game's
// controller or, between a replacement and the next renderer, none.
void stepAndPaint(GameScreenHarness& harness) {
  for (int frame = 0; frame < 3; ++frame) {
    harness.gameView().stepFrame(1.0 / 60.0);
    harness.gameView().grab();
    const GameController* drawn = drawnGame(harness)->controller();
    EXPECT_TRUE(drawn == nullptr || drawn == harness.model().gameController());
  }
}

// Waits until the screen has a renderer for the model's running game and shows all its pieces.
bool drawsTheRunningGame(GameScreenHarness& harness) {
  return pumpUntil([&] {
    ChessGame* game = drawnGame(harness);
    const GameController* running = harness.model().gameController();
    if (!game || !running || game->controller() != running || !game->presentationDone()) {
      return false;
    }
    const std::size_t pieces = running->board.piecesOf(Player::player1).size() +
                               running->board.piecesOf(Player::player2).size();
    return harness.view().localState().attachedController() == running &&
           game->sprites.size() == pieces;
  });
}

// Replaces the running game and lets the old controller go, stepping frames on both sides.
void replaceWhileDrawing(GameScreenHarness& harness, const std::function<void()>& replace) {
  const QPointer<GameController> old = harness.model().gameController();
  replace();
  stepAndPaint(harness);
  ASSERT_TRUE(pumpUntil([&] { return !old; }));
  stepAndPaint(harness);
}

TEST(RendererFollowsGameTest, ANewOrRestoredGameReplacesTheBoardWithAThreatShown) {
  struct Case {
    const char* name;
    std::function<void(AppModel&)> replace;
  };
  const std::vector<Case> cases = {
      {"a new game", [](AppModel& m) { m.newGame(); }},
      {"a restored game",
       [](AppModel& m) { m.restoreGameStateFromMap(GameStateStorage::buildStateSnapshot(m)); }},
      {"a new custom game",
       [](AppModel& m) {
         m.newCustomGame(testing::setupFromFen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameScreenHarness harness;
    AppModel& model = harness.model();
    model.setPlayerCount(2);
    harness.open();
    ASSERT_TRUE(harness.waitForBoard());
    GameController& controller = harness.controller();
    ASSERT_TRUE(controller.applyResolvedEngineMove(Move{tileOf("e2"), tileOf("e4")}));
    ASSERT_TRUE(controller.applyResolvedEngineMove(Move{tileOf("d7"), tileOf("d5")}));
    controller.setHintKind(GameController::HintKind::threat);
    controller.setHintMove(Move{tileOf("d5"), tileOf("e4")});
    ASSERT_TRUE(pumpUntil([&] { return drawnGame(harness)->marksVisible; }));

    replaceWhileDrawing(harness, [&] { c.replace(model); });
    EXPECT_TRUE(drawsTheRunningGame(harness));
  }
}

// A host on a raw socket for one guest: it answers pings and writes whatever the test gives it.
class StandInLanHost {
 public:
  StandInLanHost() {
    _server.listen(QHostAddress::LocalHost);
    QObject::connect(&_server, &QTcpServer::newConnection, [this] {
      _toGuest = _server.nextPendingConnection();
      QObject::connect(_toGuest, &QTcpSocket::readyRead, [this] {
        for (const QByteArray& line : _reader.feed(_toGuest->readAll())) {
          const std::optional<LanMessage> message = LanProtocol::tryDecode(line);
          if (!message) continue;
          if ((*message)["type"] == "hello") helloHeard = true;
          if ((*message)["type"] == "ping") write(LanProtocol::encode(LanProtocol::pong(0)));
        }
      });
    });
  }
  int port() const { return _server.serverPort(); }
  static QByteArray line(LanMessage message) {
    message[LanProtocol::reconnectTokenField] = "t0ken";
    return LanProtocol::encode(message);
  }
  void write(const QByteArray& bytes) {
    _toGuest->write(bytes);
    _toGuest->flush();
  }

  bool helloHeard = false;

 private:
  QTcpServer _server;
  QTcpSocket* _toGuest = nullptr;
  LanLineReader _reader;
};

// A LAN guest whose host's start lines come in separate reads, as a real network splits them:
// the snapshot opens the match and its game screen, and the start that follows replaces that
// game while frames are drawn. The start line itself is cut in two, its halves `gap` apart (or
// comes whole after the gap).
TEST(RendererFollowsGameTest, ALanGuestsStartSplitAcrossReadsReplacesTheBoard) {
  const std::string orthodox = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  struct Case {
    const char* name;
    int gapMs;
    // The host's game before the start, and the start line.
    bool custom;
    // The host sends its start twice.
    bool repeated;
    // The start line arrives whole, after the gap.
    bool whole = false;
  };
  const std::vector<Case> cases = {
      {"standard, 0 ms", 0, false, false},    {"standard, 5 ms", 5, false, false},
      {"standard, 10 ms", 10, false, false},  {"standard, 50 ms", 50, false, false},
      {"standard, 1 s", 1000, false, false},  {"custom, 0 ms", 0, true, false},
      {"custom, 10 ms", 10, true, false},     {"custom, 1 s", 1000, true, false},
      {"standard sent twice, 10 ms", 10, false, true},
      {"custom sent twice, 50 ms", 50, true, true},
      {"standard, whole line after 10 ms", 10, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandInLanHost host;
    GameScreenHarness harness;
    AppModel& model = harness.model();
    LanSessionController guest(std::make_shared<InProcessLanMdns>());
    guest.bindAppModel(model);
    LanDiscoveredService service;
    service.name = QStringLiteral("Table");
    service.host = QStringLiteral("127.0.0.1");
    service.port = host.port();
    testing::awaitTask(guest.connectToService(service, QStringLiteral("Ann")));
    ASSERT_TRUE(pumpUntil([&] { return host.helloHeard; }));
    host.write(StandInLanHost::line(LanProtocol::helloAck(QStringLiteral("Table"), QStringLiteral("1f"))));

    AppModel hostGame;
    const CustomGameSetup setup = testing::setupFromFen(orthodox);
    QByteArray start;
    if (c.custom) {
      hostGame.newCustomGame(setup);
      start = StandInLanHost::line(
          LanProtocol::startCustomMatch(GameStateStorage::serializeCustomSetup(setup)));
    } else {
      hostGame.newGame();
      start = StandInLanHost::line(LanProtocol::startStandardMatch());
    }
    host.write(StandInLanHost::line(LanProtocol::stateSync(GameStateStorage::buildStateSnapshot(hostGame))));
    ASSERT_TRUE(pumpUntil([&] { return model.networkMatch().isLan() && model.gameController(); }));
    ChessViewArgs args;
    args.keepSession = true;
    harness.open(std::move(args));
    ASSERT_TRUE(harness.waitForBoard());

    const int launchesBefore = guest.state().standardMatchLaunchId;
    const int starts = c.repeated ? 2 : 1;
    for (int sent = 0; sent < starts; ++sent) {
      replaceWhileDrawing(harness, [&] {
        const GameController* synced = model.gameController();
        const qsizetype half = c.whole ? 0 : start.size() / 2;
        host.write(start.left(half));
        pumpEvents(c.gapMs);
        stepAndPaint(harness);
        host.write(start.mid(half));
        ASSERT_TRUE(pumpUntil([&] { return model.gameController() != synced; }));
      });
    }
    EXPECT_TRUE(drawsTheRunningGame(harness));
    EXPECT_EQ(guest.state().standardMatchLaunchId, launchesBefore + starts);
    EXPECT_EQ(guest.state().phase, LanSessionPhase::inMatch);
    EXPECT_TRUE(model.networkMatch().isLan());
    EXPECT_EQ(model.networkMatch().localPlayer, Player::player2);
    EXPECT_EQ(model.customSetup().has_value(), c.custom);
    guest.dispose();
    pumpEvents(50);
  }
}

}  // namespace
}  // namespace zorvathan
