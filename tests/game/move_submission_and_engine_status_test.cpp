/*
 * Tests how the app model runs a network match and relays the engine's status. The online tests
 * check which error a failed move submission records, whether the clock pauses, and that a slow
 * answer keeps the board locked. Other tests cover peer signals acting only while their peer is
 * the match's, a waiting call keeping its peer alive, clock and side setup for online matches, and
 * LAN pauses and reconnects. Each test calls ensureApplication, builds its own AppModel,
 * configures a match with a recording peer, and calls newGame. It then drives the game by taps or
 * emitted peer signals and lets the event loop run through waitUntil or runEventsFor.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <exception>
#include <memory>
#include <functional>
#include <stdexcept>

#include "core/engine_binding/native_engine_gateway.h"
#include "core/game/game_controller.h"
#include "core/online/backend_api_exception.h"
#include "core/persistence/game_state_storage.h"
#include "core/platform/network_match_refusal.h"
#include "support/game_test_support.h"
#include "support/recording_network_match_peer.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;
using testing::recordsOf;
using testing::ScriptedEngine;
using testing::waitUntil;

// Each case pairs a failure thrown by the peer's move call with the error code it should record,
// whether the not-sent notice shows, and whether the clock pauses; only the server's clock expiry
// pauses the clock and hides the notice.
TEST(OnlineMoveRefusalTest, ServerRefusalsAndLostMovesAreToldApart) {
  struct Case {
    const char* what;
    // A factory rather than a stored exception_ptr, so each move call rethrows a freshly made
    // exception.
    std::function<std::exception_ptr()> failure;
    AppErrorCode recorded;
    bool notice;
    bool clockPaused;
  };
  using Reason = NetworkMatchRefusal::Reason;
  // Wraps the server or transport cause inside a NetworkMatchRefusal with its reason; the last
  // case throws a bare runtime_error with no refusal around it and still counts as not sent.
  const auto refusal = [](Reason reason, auto cause) {
    return [reason, cause] {
      return std::make_exception_ptr(NetworkMatchRefusal(reason, std::make_exception_ptr(cause)));
    };
  };
  const Case cases[] = {
      {"the clock ran out on the server",
       refusal(Reason::clockExpired,
               BackendApiException("Time expired.", 409, ApiErrorCode::timeExpired)),
       AppErrorCode::onlineMoveRejected, false, true},
      {"the server refused the move",
       refusal(Reason::refused,
               BackendApiException("Move rejected.", 422, ApiErrorCode::moveRejected)),
       AppErrorCode::onlineMoveRejected, true, false},
      {"the move never reached the server",
       refusal(Reason::notDelivered, std::runtime_error("connection refused")),
       AppErrorCode::onlineMoveNotSent, true, false},
      {"the request failed outside the transport",
       [] { return std::make_exception_ptr(std::runtime_error("session record unreadable")); },
       AppErrorCode::onlineMoveNotSent, true, false},
  };
  testing::ensureApplication();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh model per case, so no pending submission, notice or clock state carries into the
    // next case.
    AppModel model;
    model.setPlayerCount(2);
    // With a running clock the test can tell a paused clock from one that keeps going after the
    // failure.
    model.setTimeLimitMinutes(5);
    auto server = std::make_shared<testing::RecordingNetworkMatchPeer>();
    // The failure is thrown from the peer's move hook, the point where the model hands the move to
    // the server.
    server->onMove = [failure = c.failure](const NetworkMatchMove&) {
      std::rethrow_exception(failure());
    };
    model.configureNetworkMatch(
        NetworkMatchSetup::online(5 * 60, Player::player1, std::nullopt, std::nullopt, server),
        false);
    model.newGame();
    // Precondition for the clock check further down: without a running clock, "not paused" could
    // not be told apart from "never started".
    ASSERT_TRUE(model.timers().isRunning());
    // Records are compared as differences, since earlier cases in this loop record the same codes.
    const int recordedBefore = recordsOf(c.recorded);
    // The other of the two move codes must stay unchanged, so a failure recorded under both codes
    // fails the test.
    const int otherBefore = recordsOf(c.recorded == AppErrorCode::onlineMoveRejected
                                          ? AppErrorCode::onlineMoveNotSent
                                          : AppErrorCode::onlineMoveRejected);

    ASSERT_TRUE(testing::playTaps(model, "e2e4"));
    // The submission clears its pending flag whether the peer succeeded or threw, so this wait
    // ends in every case.
    ASSERT_TRUE(waitUntil([&] { return !model.networkMatch().moveSubmissionPending; }));
    // The server was handed the move as text and the position after it, Black to move.
    ASSERT_EQ(server->moves.size(), 1u);
    EXPECT_EQ(server->moves[0].text, QStringLiteral("e2e4"));
    // The side-to-move field of a FEN reads " b " when Black is to move.
    EXPECT_TRUE(server->moves[0].fenAfter.contains(QStringLiteral(" b ")));
    EXPECT_EQ(recordsOf(c.recorded), recordedBefore + 1);
    EXPECT_EQ(recordsOf(c.recorded == AppErrorCode::onlineMoveRejected
                            ? AppErrorCode::onlineMoveNotSent
                            : AppErrorCode::onlineMoveRejected),
              otherBefore);
    EXPECT_EQ(model.networkMatch().online.moveNotSentNotice, c.notice);
    EXPECT_EQ(model.timers().isRunning(), !c.clockPaused);
    // A failed submission pushes nothing onto the board, and White stays to move, so the move can
    // be tried again.
    EXPECT_TRUE(model.gameController()->board.moveStack.empty());
    EXPECT_EQ(model.gameSession().turn(), Player::player1);
  }
}

// A peer whose move waits until the test lets it through, as a slow server's answer does.
class SlowMovePeer : public testing::RecordingNetworkMatchPeer {
 public:
  // Polled every 5 ms by sendMove and set by the test to let the answer through.
  bool released = false;
  // Records the move at once, then suspends until released; it returns without throwing, so the
  // model treats the move as accepted.
  QCoro::Task<> sendMove(NetworkMatchMove move) override {
    moves.push_back(move);
    while (!released) {
      // The sleep task is held in a named variable and moved into the co_await.
      QCoro::Task<> waiting = QCoro::sleepFor(5ms);
      co_await std::move(waiting);
    }
  }
};

TEST(OnlineMoveRefusalTest, ALateAnswerKeepsTheBoardLockedAndThenPlaysTheMoveOnce) {
  testing::ensureApplication();
  AppModel model;
  model.setPlayerCount(2);
  auto server = std::make_shared<SlowMovePeer>();
  model.configureNetworkMatch(
      NetworkMatchSetup::online(std::nullopt, Player::player1, std::nullopt, std::nullopt, server),
      false);
  model.newGame();
  ASSERT_TRUE(testing::playTaps(model, "e2e4"));
  // Waiting until the peer holds the move ensures the long run of events below happens while the
  // submission is in flight.
  ASSERT_TRUE(waitUntil([&] { return server->moves.size() == 1; }));
  // Longer than any fixed wait for a move's answer could sensibly be.
  testing::runEventsFor(6500ms);
  // Waiting is no failure: no notice, nothing played, and the board takes no other move.
  EXPECT_TRUE(model.networkMatch().moveSubmissionPending);
  // A slow answer is not treated as a lost move, so no not-sent notice appears.
  EXPECT_FALSE(model.networkMatch().online.moveNotSentNotice);
  EXPECT_TRUE(model.gameController()->board.moveStack.empty());
  // A tap while a submission is pending is ignored: the peer gets no second move and the board
  // stays empty.
  testing::playTaps(model, "d2d4");
  EXPECT_EQ(server->moves.size(), 1u);
  EXPECT_TRUE(model.gameController()->board.moveStack.empty());
  // Once released, sendMove returns and the model plays e2e4 exactly once, passing the turn to
  // Black.
  server->released = true;
  ASSERT_TRUE(waitUntil([&] { return !model.networkMatch().moveSubmissionPending; }));
  EXPECT_EQ(model.gameController()->board.moveStack.size(), 1u);
  EXPECT_EQ(model.gameSession().turn(), Player::player2);
  EXPECT_FALSE(model.networkMatch().online.moveNotSentNotice);
  EXPECT_EQ(server->moves.size(), 1u);
}

// What the other side does arrives as its peer's signals; once the peer is no longer the match's
// (another entered, or the match left), what it still says is not heard.
TEST(NetworkMatchPeerTest, ThePeersSignalsReachTheMatchOnlyWhileItIsTheMatchs) {
  // Every signal below is emitted directly on a peer, and its effect is read back from the model's
  // match state.
  testing::ensureApplication();
  AppModel model;
  model.setPlayerCount(2);
  auto first = std::make_shared<testing::RecordingNetworkMatchPeer>();
  model.configureNetworkMatch(NetworkMatchSetup::lan(false, Player::player1, first));
  model.newGame();
  // A reference into the model, so each check reads the state left by the signal just emitted.
  const NetworkMatchState& match = model.networkMatch();

  // An offer from the other side both raises the pending flag and counts toward
  // peerDrawOfferCount.
  emit first->drawOffered(std::nullopt);
  EXPECT_TRUE(match.peerDrawOfferPending);
  EXPECT_EQ(match.peerDrawOfferCount, 1);
  // Declining clears the pending offer, so the later check that the replaced peer's offer is not
  // heard cannot pass by leftover state.
  testing::awaitTask(model.respondToDrawOffer(false));
  // A local offer is needed for localDrawOfferAnswered to have something to clear.
  testing::awaitTask(model.submitDrawOffer());
  ASSERT_TRUE(match.localDrawOfferPending);
  emit first->localDrawOfferAnswered();
  EXPECT_FALSE(match.localDrawOfferPending);
  // Marks a move as pending, so moveAnswered has a submission to finish.
  ASSERT_TRUE(model.beginMoveSubmission());
  emit first->moveAnswered();
  EXPECT_FALSE(match.moveSubmissionPending);
  emit first->pauseChanged(true);
  EXPECT_TRUE(model.isPaused());
  // The local side is player1, so a pause coming from the peer is booked to player2.
  EXPECT_EQ(match.pausedBy, Player::player2);
  emit first->pauseChanged(false);
  EXPECT_FALSE(model.isPaused());

  auto second = std::make_shared<testing::RecordingNetworkMatchPeer>();
  // Configuring again with a second peer replaces the first while the game stays on.
  model.configureNetworkMatch(NetworkMatchSetup::lan(false, Player::player1, second));
  ASSERT_TRUE(model.beginMoveSubmission());
  // These three signals come from the replaced peer and must leave the offer, the pending move and
  // the pause as they are.
  emit first->drawOffered(std::nullopt);
  emit first->moveAnswered();
  emit first->pauseChanged(true);
  EXPECT_FALSE(match.peerDrawOfferPending);
  EXPECT_TRUE(match.moveSubmissionPending);
  EXPECT_FALSE(model.isPaused());
  emit second->moveAnswered();
  EXPECT_FALSE(match.moveSubmissionPending);

  // After leaving the match, even the last peer's offer is not heard, and the count stays at the
  // single offer from the start.
  model.clearNetworkMatch(false);
  emit second->drawOffered(std::nullopt);
  EXPECT_FALSE(match.peerDrawOfferPending);
  EXPECT_EQ(match.peerDrawOfferCount, 1);
}

// Each event of the other side reaches the running match as the matching operation would; sent
// by a peer that another replaced, it changes nothing.
TEST(NetworkMatchPeerTest, EachEventOfTheOtherSideActsOnlyThroughTheMatchsPeer) {
  testing::ensureApplication();
  using Peer = NetworkMatchPeer;
  // Parses coordinate text such as "e2e4" into the move type the peer signals carry.
  const auto move = [](const char* text) { return GameStateStorage::parseMoveString(text); };
  // Builds a check that the game is over with the given end reason and winner.
  const auto ended = [](GameEndReason reason, std::optional<Player> winner) {
    return [reason, winner](AppModel& m) {
      return m.isGameFinished() && m.gameSession().endReason() == reason &&
             m.gameSession().resultWinner() == winner;
    };
  };
  const auto plies = [](AppModel& m) { return m.gameController()->board.moveStack.size(); };
  // The standard start position; the parse result is dereferenced without a check, so this FEN
  // must parse.
  const CustomGameSetup start = *GameStateStorage::parseFenToCustomSetup(
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  // online picks the match type; send emits the event on a given peer; happened checks its effect;
  // prepare, when set, runs after newGame and before anything is sent.
  struct Case {
    const char* what;
    bool online;
    std::function<void(Peer&)> send;
    std::function<bool(AppModel&)> happened;
    std::function<void(AppModel&)> prepare = nullptr;
  };
  // The player in a matchEnded event is the resigning side for a resignation, so the winner is the
  // other side; for checkmate, timeout and a plain win it is the winner.
  const Case cases[] = {
      {"a move", true, [&](Peer& p) { emit p.moveReceived(move("e2e4")); },
       [&](AppModel& m) { return plies(m) == 1; }},
      {"a position replayed up to a refused move", true,
       [&](Peer& p) {
         // e2e5 cannot be played once the pawn stands on e4, so the replay stops there: e2e4 stays
         // on the board and g1f3 after it is dropped.
         emit p.positionReceived({start, {move("e2e4"), move("e2e5"), move("g1f3")}, false});
       },
       [&](AppModel& m) {
         const ChessBoard& board = m.gameController()->board;
         // The prepare step played d2d4 locally; an empty d4 shows the received position replaced
         // that local move instead of adding to it.
         return plies(m) == 1 && board.tiles[std::size_t(testing::tileOf("e4"))] &&
                !board.tiles[std::size_t(testing::tileOf("d4"))];
       },
       [&](AppModel& m) { ASSERT_TRUE(m.gameController()->applyResolvedEngineMove(move("d2d4"))); }},
      {"a resignation", false,
       [](Peer& p) { emit p.matchEnded({GameEndReason::resignation, Player::player2}); },
       ended(GameEndReason::resignation, Player::player1)},
      {"a checkmate", true,
       [](Peer& p) { emit p.matchEnded({GameEndReason::checkmate, Player::player2}); },
       ended(GameEndReason::checkmate, Player::player2)},
      {"a timeout", true,
       [](Peer& p) { emit p.matchEnded({GameEndReason::timeout, Player::player1}); },
       ended(GameEndReason::timeout, Player::player1)},
      {"a draw on time", true,
       [](Peer& p) {
         // A timeout with insufficient material ends drawn, so the player sent here does not
         // become a winner.
         emit p.matchEnded({GameEndReason::timeoutInsufficientMaterial, Player::player1});
       },
       ended(GameEndReason::timeoutInsufficientMaterial, std::nullopt)},
      {"a plain win", true,
       [](Peer& p) { emit p.matchEnded({GameEndReason::none, Player::player2}); },
       ended(GameEndReason::none, Player::player2)},
      {"an end without a winner", true,
       [](Peer& p) { emit p.matchEnded({GameEndReason::none, std::nullopt}); },
       ended(GameEndReason::drawAgreement, std::nullopt)},
      {"a stalemate", true,
       [](Peer& p) { emit p.matchEnded({GameEndReason::stalemate, std::nullopt}); },
       ended(GameEndReason::stalemate, std::nullopt)},
      {"an abort", true, [](Peer& p) { emit p.matchEnded({GameEndReason::aborted, std::nullopt}); },
       ended(GameEndReason::aborted, std::nullopt)},
      {"the session closed", true, [](Peer& p) { emit p.matchClosed(); },
       [](AppModel& m) { return !m.networkMatch().active(); }},
      {"the server's snapshot", true,
       [](Peer& p) {
         OnlineServerSnapshot snapshot;
         // A lost connection in the server's snapshot shows as the online connectionProblem flag.
         snapshot.connectionLost = true;
         emit p.snapshotReceived(snapshot);
       },
       [](AppModel& m) { return m.networkMatch().online.connectionProblem; }},
      {"an online offer declined", true, [](Peer& p) { emit p.localDrawOfferDeclined(); },
       [](AppModel& m) { return m.networkMatch().online.drawDeclinedNotice; }},
      {"a LAN offer declined", false, [](Peer& p) { emit p.localDrawOfferDeclined(); },
       [](AppModel& m) {
         // The same declined-offer signal shows on the LAN notice for a LAN match, not on the
         // online flag.
         return m.networkMatch().lan.notice == LanMatchNoticeType::drawDeclinedByPeer;
       }},
      {"the LAN peer lost", false,
       [](Peer& p) { emit p.connectionLost(LanDisconnectReasonType::recovering); },
       [](AppModel& m) {
         // A lost LAN peer pauses the match and keeps the reason it was given.
         return m.networkMatch().lan.connectionIssue && m.isPaused() &&
                m.networkMatch().lan.disconnectReason == LanDisconnectReasonType::recovering;
       }},
      {"the LAN peer back", false, [](Peer& p) { emit p.connectionRestored(); },
       [](AppModel& m) { return !m.networkMatch().lan.connectionIssue && !m.isPaused(); },
       [](AppModel& m) { m.markLanPeerDisconnected(LanDisconnectReasonType::recovering); }},
  };
  // The same steps run for each case with a fresh model, so one case's end or pause cannot affect
  // the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppModel model;
    model.setPlayerCount(2);
    // Picks the online or LAN setup for the case; both make the local side player1.
    const auto enter = [&](std::shared_ptr<Peer> peer) {
      model.configureNetworkMatch(
          c.online ? NetworkMatchSetup::online(std::nullopt, Player::player1, std::nullopt,
                                               std::nullopt, std::move(peer))
                   : NetworkMatchSetup::lan(false, Player::player1, std::move(peer)),
          false);
    };
    auto replaced = std::make_shared<testing::RecordingNetworkMatchPeer>();
    auto current = std::make_shared<testing::RecordingNetworkMatchPeer>();
    enter(replaced);
    // The second configure replaces the first peer before the game starts, so replaced is already
    // detached when it sends.
    enter(current);
    model.newGame();
    if (c.prepare) c.prepare(model);
    // Guards against a check that already holds, which would make the two checks after sending
    // meaningless.
    ASSERT_FALSE(c.happened(model));
    // The replaced peer's event must change nothing, and then the current peer's identical event
    // must take effect.
    c.send(*replaced);
    EXPECT_FALSE(c.happened(model));
    c.send(*current);
    EXPECT_TRUE(c.happened(model));
  }
}

// A peer whose draw offer waits until the test lets it through.
class HeldPeer : public testing::RecordingNetworkMatchPeer {
 public:
  // Polled every 5 ms by offerDraw and set by the test to let the offer finish.
  bool released = false;
  // Counts the offer at once, then suspends until released, holding the call open across the
  // leave.
  QCoro::Task<> offerDraw() override {
    ++drawOffers;
    while (!released) {
      QCoro::Task<> waiting = QCoro::sleepFor(5ms);
      co_await std::move(waiting);
    }
  }
};

// Leaving a match while a call to its peer waits must not destroy the peer under that call.
TEST(NetworkMatchPeerTest, ACallInFlightKeepsItsPeerAliveAfterTheMatchIsLeft) {
  struct Case {
    const char* what;
    std::function<void(AppModel&, std::shared_ptr<NetworkMatchPeer>)> enter;
    std::function<QCoro::Task<>(AppModel&)> offer;
    std::function<void(AppModel&)> leave;
  };
  // Both match types leave through clearNetworkMatch(true) while the offer is still waiting.
  const Case cases[] = {
      {"LAN",
       [](AppModel& m, std::shared_ptr<NetworkMatchPeer> peer) {
         m.configureNetworkMatch(NetworkMatchSetup::lan(false, Player::player1, std::move(peer)));
       },
       [](AppModel& m) { return m.submitDrawOffer(); },
       [](AppModel& m) { m.clearNetworkMatch(true); }},
      {"online",
       [](AppModel& m, std::shared_ptr<NetworkMatchPeer> peer) {
         m.configureNetworkMatch(
             NetworkMatchSetup::online(std::nullopt, Player::player1, std::nullopt, std::nullopt,
                                       std::move(peer)),
             false);
       },
       [](AppModel& m) { return m.submitDrawOffer(); },
       [](AppModel& m) { m.clearNetworkMatch(true); }},
  };
  testing::ensureApplication();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppModel model;
    model.setPlayerCount(2);
    auto peer = std::make_shared<HeldPeer>();
    // A weak_ptr observes the peer's lifetime without keeping it alive.
    const std::weak_ptr<HeldPeer> watch = peer;
    c.enter(model, peer);
    model.newGame();
    peer.reset();  // the model holds the only reference now
    // The task is kept in a variable; it suspends inside the held peer's wait loop.
    QCoro::Task<> offering = c.offer(model);
    // The offer reaches the peer before its first suspension, so the call is in flight when the
    // match is left.
    ASSERT_EQ(watch.lock()->drawOffers, 1);
    // Leaving drops the model's reference; only the suspended call can still keep the peer alive.
    c.leave(model);
    ASSERT_FALSE(watch.expired()) << "the waiting call still holds its peer";
    watch.lock()->released = true;
    // Releasing ends the wait loop, the call completes, its last reference goes and the weak_ptr
    // expires.
    EXPECT_TRUE(waitUntil([&] { return watch.expired(); })) << "and lets go once it completed";
  }
}

// The clock comes from the base seconds in whole minutes, rounded down: 179 s gives 2, 600 s gives
// 10, and no base gives 0, replacing the earlier five-minute limit.
TEST(NetworkMatchPeerTest, AnOnlineMatchTakesItsClockInWholeMinutesAndTheLocalSide) {
  struct Case {
    std::optional<std::int64_t> baseSeconds;
    int minutes;
  };
  testing::ensureApplication();
  for (const Case& c : {Case{179, 2}, Case{600, 10}, Case{std::nullopt, 0}}) {
    SCOPED_TRACE(c.minutes);
    AppModel model;
    model.setTimeLimitMinutes(5);
    // A null peer is accepted here; the test only reads the settings, with no game started.
    model.configureNetworkMatch(
        NetworkMatchSetup::online(c.baseSeconds, Player::player2, QStringLiteral("me"),
                                  QStringLiteral("s1"), nullptr),
        false);
    EXPECT_EQ(model.timeLimit(), c.minutes);
    EXPECT_EQ(model.playerCount(), 2);
    // Player count, playing side and selected side all follow the local side given in the setup.
    EXPECT_EQ(model.playerSide(), Player::player2);
    EXPECT_EQ(model.selectedSide(), Player::player2);
    EXPECT_EQ(model.networkMatch().online.sessionId, QStringLiteral("s1"));
  }
}

// The local pause and resume of a LAN match reach the peer, without the model waiting for it.
TEST(NetworkMatchPeerTest, LanPausesGoToThePeer) {
  testing::ensureApplication();
  AppModel model;
  model.setPlayerCount(2);
  auto peer = std::make_shared<testing::RecordingNetworkMatchPeer>();
  // The local side hosts this LAN match.
  model.configureNetworkMatch(NetworkMatchSetup::lan(true, Player::player1, peer));
  model.newGame();
  model.toggleNetworkMatchPause();
  EXPECT_TRUE(model.isPaused());
  model.toggleNetworkMatchPause();
  EXPECT_FALSE(model.isPaused());
  // Going to the background and returning also send a pause and a resume to the peer.
  model.handleLanBackground();
  model.handleLanForeground();
  // Pauses reach the peer in call order, with no waiting for an answer in between.
  EXPECT_EQ(peer->pauseStates, (std::vector<bool>{true, false, true, false}));
  model.clearNetworkMatch(false);
}

// Only a guest whose connection is lost reconnects, by the overlay's button or on coming back
// to the window; the host waits for its guest.
TEST(NetworkMatchPeerTest, OnlyALostGuestReconnects) {
  // isHost picks the local side (host as player1, guest as player2); lost marks the peer
  // disconnected; over ends the game by resignation first; reconnects is the expected count.
  struct Case {
    const char* what;
    bool isHost;
    bool lost;
    bool over;
    int reconnects;
  };
  testing::ensureApplication();
  // Only the lost guest whose game is still on reconnects, once through reconnectLanMatch and once
  // on coming back to the foreground.
  for (const Case& c : {Case{"a lost guest", false, true, false, 2},
                        Case{"a connected guest", false, false, false, 0},
                        Case{"a lost host", true, true, false, 0},
                        Case{"a lost guest after the end", false, true, true, 0}}) {
    SCOPED_TRACE(c.what);
    AppModel model;
    auto peer = std::make_shared<testing::RecordingNetworkMatchPeer>();
    model.configureNetworkMatch(
        NetworkMatchSetup::lan(c.isHost, c.isHost ? Player::player1 : Player::player2, peer));
    model.newGame();
    if (c.lost) model.markLanPeerDisconnected(LanDisconnectReasonType::recoveryFailed);
    if (c.over) model.endMatchByResignation(Player::player1);
    // The overlay button's action; awaited so any reconnect it starts has run.
    testing::awaitTask(model.reconnectLanMatch());
    model.handleLanForeground();
    // For an expected zero this holds at once, so the extra event run and the second check catch a
    // reconnect that arrives late.
    EXPECT_TRUE(waitUntil([&] { return peer->reconnects == c.reconnects; }));
    testing::runEventsFor(20ms);
    EXPECT_EQ(peer->reconnects, c.reconnects);
    model.clearNetworkMatch(false);
  }
}

// A pause lasts its full time whatever the wall clock says: its stamp may come from a clock set
// back or forward, the countdown runs on the device's own steady clock.
TEST(NetworkMatchPeerTest, TheLanPauseCountdownIgnoresTheWallClock) {
  testing::ensureApplication();
  // Stamps five hours behind and five hours ahead of the current wall-clock time.
  for (const int hours : {-5, 5}) {
    SCOPED_TRACE(hours);
    AppModel model;
    auto peer = std::make_shared<testing::RecordingNetworkMatchPeer>();
    model.configureNetworkMatch(NetworkMatchSetup::lan(true, Player::player1, peer));
    model.newGame();
    model.toggleNetworkMatchPause();
    // Overrides the stamp set by the pause with the shifted time.
    model.setLanPausedAt(QDateTime::currentDateTime().addSecs(hours * 3600));
    const std::optional<int> remaining = model.lanPauseSecondsRemaining();
    ASSERT_TRUE(remaining.has_value());
    // Whichever way the stamp is shifted, nearly the whole countdown is still left.
    EXPECT_GE(*remaining, 59);
    // The auto-resume check must not end the pause early because of the shifted stamp.
    model.maybeAutoResumeLanPause();
    EXPECT_TRUE(model.isPaused());
    model.clearNetworkMatch(false);
  }
}

TEST(EngineStatusRelayTest, ListenersHearOnlyRealChangesOfTheEnginesStatus) {
  testing::ensureApplication();
  // The model takes ownership of the engine, so a raw pointer is kept for driving it.
  auto scripted = std::make_unique<ScriptedEngine>(std::make_shared<ScriptedEngine::Log>());
  ScriptedEngine* engine = scripted.get();
  AppModel model(std::move(scripted));
  // The model initializes asynchronously; status checks are only meaningful afterwards.
  ASSERT_TRUE(waitUntil([&] { return model.initialized(); }));
  // Lets start-up notices settle, so the count below begins from a quiet model.
  testing::runEventsFor(20ms);
  int notices = 0;
  QObject::connect(&model, &AppModel::changed, [&] { ++notices; });

  engine->markUnavailable();
  EXPECT_EQ(notices, 1);
  // The same status set a second time is no change, so no second notice is sent.
  engine->markUnavailable();
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(model.nativeEngineStatus(), NativeEngineStatus::unavailable);

  // After dispose, the model no longer passes on status changes, even when the engine is
  // initialized again.
  model.dispose();
  QCoro::waitFor(engine->initialize(true));
  EXPECT_EQ(notices, 1);
}

TEST(EngineStatusRelayTest, TheApplicationsGatewayPassesOnTheServicesChanges) {
  testing::ensureApplication();
  NativeEngineGateway gateway;
  int changes = 0;
  // A listener registered on the gateway hears one call per status change of its service.
  gateway.addStatusListener([&] { ++changes; });
  gateway.service().markUnavailable();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(gateway.status(), NativeEngineStatus::unavailable);
}

}  // namespace
}  // namespace zorvathan
