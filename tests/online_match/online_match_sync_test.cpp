#include <gtest/gtest.h>

#include <QFile>
#include <QTimer>

#include <nlohmann/json.hpp>

#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/online_match/online_match_sync.h"
#include "core/persistence/game_state_storage.h"
#include "core/platform/preferences_store.h"
#include "support/fake_audio_backend.h"
#include "support/fake_online_controller.h"
#include "support/game_test_support.h"
#include "support/recording_network_match_peer.h"
#include "support/test_support.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::runEventsFor;
using testing::waitUntil;

const QString kMe = QStringLiteral("me");
const QString kThem = QStringLiteral("them");
const QString kStart = QStringLiteral("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
const QString kAfterE4E5 =
    QStringLiteral("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2");

using testing::FakeOnlineController;

class OnlineBoardSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppModelServices services;
    services.audioBackend = audio;
    model = std::make_unique<AppModel>(std::move(services));
    model->setPlayerCount(2);
    model->configureNetworkMatch(NetworkMatchSetup::online(std::nullopt, Player::player1,
                                                           std::nullopt, std::nullopt, server),
                                 false);
    model->newGame();
    controller.record = BackendGameSession{};
    controller.record->status = QStringLiteral("Active");
    controller.record->initialFen = kStart;
    sync = std::make_unique<OnlineMatchSync>(*model, controller, *server);
  }
  void TearDown() override {
    sync.reset();
    model->dispose();
  }

  // The user's own move, played as the server accepted it.
  void playOwn(const char* move) {
    ASSERT_TRUE(
        model->gameController()->applyResolvedEngineMove(GameStateStorage::parseMoveString(move)));
    controller.addMove(kMe, QString::fromLatin1(move));
  }
  std::size_t plies() { return model->gameController()->board.moveStack.size(); }
  void runSync() { sync->runPasses(); }
  std::int64_t applied() const { return sync->appliedMoveEvents(); }

  std::shared_ptr<testing::FakeAudioBackend> audio = std::make_shared<testing::FakeAudioBackend>();
  std::unique_ptr<AppModel> model;
  FakeOnlineController controller;
  std::unique_ptr<OnlineMatchSync> sync;
  std::shared_ptr<testing::RecordingNetworkMatchPeer> server =
      std::make_shared<testing::RecordingNetworkMatchPeer>();
};

TEST_F(OnlineBoardSyncTest, OpponentMovesArePlayedAndOwnMovesAreNotReplayed) {
  playOwn("e2e4");
  controller.addMove(kThem, QStringLiteral("e7e5"));
  controller.record->currentFen = kAfterE4E5;
  controller.record->pliesPlayed = 2;
  runSync();
  EXPECT_EQ(plies(), 2u);
  EXPECT_EQ(applied(), 2);
  EXPECT_TRUE(OnlineMatchSync::boardInSyncWith(*model, kAfterE4E5));
  runSync();  // nothing new: nothing changes
  EXPECT_EQ(plies(), 2u);
}

TEST_F(OnlineBoardSyncTest, ARefusedServerMoveRepairsTheBoardFromTheServerPosition) {
  playOwn("e2e4");
  // The opponent's move as the server sent it cannot be played here (no pawn can go there).
  controller.addMove(kThem, QStringLiteral("e2e5"));
  controller.record->currentFen = kAfterE4E5;
  controller.record->pliesPlayed = 2;
  runSync();
  // The board was rebuilt from the server's position, never left half-played.
  EXPECT_TRUE(OnlineMatchSync::boardInSyncWith(*model, kAfterE4E5));
  EXPECT_EQ(applied(), 2);
  const ChessBoard& board = model->gameController()->board;
  int pieces = 0;
  for (const ChessPiecePtr& piece : board.tiles) pieces += piece ? 1 : 0;
  EXPECT_EQ(pieces, 32);
  EXPECT_EQ(model->gameSession().turn(), Player::player1);
  // The repaired board plays on.
  EXPECT_TRUE(
      model->gameController()->applyResolvedEngineMove(GameStateStorage::parseMoveString("g1f3")));
}

// The board rebuilt by replaying the server's moves: none of them sounds again, only the one
// sound for what arrived, and the user's sound setting is neither changed nor written.
TEST_F(OnlineBoardSyncTest, AReplayIsSilentAndLeavesTheSoundSettingAlone) {
  playOwn("e2e4");
  ASSERT_TRUE(waitUntil([&] { return audio->started.size() == 1; }));
  const QString settings = PreferencesStore::instance().filePath();
  QFile::remove(settings);  // any write of a preference brings it back
  controller.addMove(kThem, QStringLiteral("e2e5"));
  controller.record->currentFen = kAfterE4E5;
  controller.record->pliesPlayed = 2;
  runSync();
  ASSERT_TRUE(OnlineMatchSync::boardInSyncWith(*model, kAfterE4E5));
  runEventsFor(50ms);
  EXPECT_EQ(audio->files(), (QStringList{AudioService::movedSound, AudioService::movedSound}));
  EXPECT_FALSE(QFile::exists(settings));
  EXPECT_TRUE(model->preferences().soundEnabled());
  EXPECT_TRUE(model->audio().enabled());
  EXPECT_FALSE(model->audio().silenced());
}

TEST_F(OnlineBoardSyncTest, AnUnreadableMovePayloadAlsoRepairsFromTheServer) {
  playOwn("e2e4");
  controller.add(QStringLiteral("move_accepted"), kThem, QStringLiteral("not json"));
  controller.record->currentFen = kAfterE4E5;
  controller.record->pliesPlayed = 2;
  runSync();
  EXPECT_TRUE(OnlineMatchSync::boardInSyncWith(*model, kAfterE4E5));
}

TEST_F(OnlineBoardSyncTest, MissingEventsAskForACatchUpAndHoldTheBoard) {
  playOwn("e2e4");
  controller.record->currentFen = kAfterE4E5;
  controller.record->pliesPlayed = 2;
  runSync();
  EXPECT_EQ(controller.catchUps, 1);
  EXPECT_EQ(plies(), 1u);  // not rebuilt while the events are on their way
  controller.catchUpInFlight = false;
  controller.addMove(kThem, QStringLiteral("e7e5"));
  runSync();
  EXPECT_EQ(plies(), 2u);
}

TEST_F(OnlineBoardSyncTest, HiddenSetupsLeaveTheBoardAlone) {
  controller.record->currentFen = QStringLiteral("hidden-setup-pending-reveal");
  controller.record->initialFen = QStringLiteral("hidden-setup-pending-reveal");
  EXPECT_FALSE(sync->reconcileWithServerFen(
      false, controller.record->initialFen, 0, [] { return std::nullopt; },
      *controller.record->currentFen, 0, true));
  EXPECT_EQ(plies(), 0u);
}

TEST_F(OnlineBoardSyncTest, DrawOffersOfThePeerAreTakenOverOnce) {
  awaitTask(model->submitDrawOffer());
  controller.add(QStringLiteral("draw_offer"), kMe, QStringLiteral("{}"));
  runSync();
  EXPECT_FALSE(model->networkMatch().peerDrawOfferPending);  // own offer: ignored
  controller.add(QStringLiteral("draw_offer"), kThem, QStringLiteral("{}"));
  controller.record->pendingDrawOfferByUserId = kThem;
  runSync();
  EXPECT_TRUE(model->networkMatch().peerDrawOfferPending);
  EXPECT_FALSE(model->networkMatch().localDrawOfferPending);
  EXPECT_EQ(model->networkMatch().online.peerDrawOfferEvent, 2);
  awaitTask(model->respondToDrawOffer(false));  // answered
  runSync();
  EXPECT_FALSE(model->networkMatch().peerDrawOfferPending);
}

TEST_F(OnlineBoardSyncTest, ADeclinedOwnOfferIsAnsweredOnlyOnce) {
  awaitTask(model->submitDrawOffer());
  controller.add(QStringLiteral("draw_offer"), kMe, QStringLiteral("{}"));
  controller.add(QStringLiteral("draw_response"), kThem, QStringLiteral("{\"accepted\":false}"));
  runSync();
  EXPECT_FALSE(model->networkMatch().localDrawOfferPending);
  EXPECT_TRUE(model->networkMatch().online.drawDeclinedNotice);
  // A second offer is not answered by the first response still in the list.
  awaitTask(model->submitDrawOffer());
  runSync();
  EXPECT_TRUE(model->networkMatch().localDrawOfferPending);
}

TEST_F(OnlineBoardSyncTest, ServerEndsAreAppliedAndTheMatchIsClosed) {
  struct Case {
    const char* termination;
    const char* reason;
    std::optional<QString> winner;
    GameEndReason expected;
    std::optional<Player> winnerSide;
  };
  const Case cases[] = {
      {"Timeout", nullptr, std::nullopt, GameEndReason::timeout, Player::player2},
      {"Checkmate", nullptr, kMe, GameEndReason::checkmate, Player::player1},
      {"Resignation", nullptr, std::nullopt, GameEndReason::resignation, Player::player2},
      {"Draw", "stalemate", std::nullopt, GameEndReason::stalemate, std::nullopt},
      {"Draw", nullptr, std::nullopt, GameEndReason::drawAgreement, std::nullopt},
      {"Aborted", nullptr, std::nullopt, GameEndReason::aborted, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.termination);
    model->setPlayerCount(2);
    model->configureNetworkMatch(NetworkMatchSetup::online(std::nullopt, Player::player1,
                                                           std::nullopt, std::nullopt, server),
                                 false);
    model->newGame();
    // Each match has its own sync, as each has its own peer.
    sync = std::make_unique<OnlineMatchSync>(*model, controller, *server);
    controller.events.clear();
    controller.leaves = 0;
    nlohmann::json payload = {{"termination", c.termination}};
    if (c.reason) payload["reason"] = c.reason;
    if (c.winner) payload["winnerUserId"] = c.winner->toStdString();
    controller.add(QStringLiteral("session_completed"), kThem,
                   QString::fromStdString(payload.dump()));
    runSync();
    EXPECT_TRUE(model->isGameFinished());
    EXPECT_EQ(model->gameSession().endReason(), c.expected);
    if (c.winnerSide) {
      EXPECT_EQ(model->gameSession().resultWinner(), c.winnerSide);
    }
    EXPECT_FALSE(model->networkMatch().isOnline());
    runEventsFor(5ms);
    EXPECT_EQ(controller.leaves, 1);
  }
}

// The server tells of the end of the game, won by the user's own mating move, before it answers
// that move: the move still goes on the board, then the game ends and the match is left.
TEST_F(OnlineBoardSyncTest, AnEndToldWhileTheOwnMoveIsSentWaitsForThatMove) {
  model->configureNetworkMatch(
      NetworkMatchSetup::online(std::nullopt, Player::player2, std::nullopt, std::nullopt, server),
      false);
  model->newGame();
  const std::pair<const char*, QString> opening[] = {
      {"f2f3", kThem}, {"e7e5", kMe}, {"g2g4", kThem}};
  for (const auto& [move, actor] : opening) {
    ASSERT_TRUE(model->gameController()->applyResolvedEngineMove(
        GameStateStorage::parseMoveString(move)));
    controller.addMove(actor, QString::fromLatin1(move));
  }
  sync = std::make_unique<OnlineMatchSync>(*model, controller, *server, 3);
  server->onMove = [&](const NetworkMatchMove&) {
    controller.addMove(kMe, QStringLiteral("d8h4"));
    controller.add(QStringLiteral("session_completed"), kMe,
                   QStringLiteral(R"({"termination":"Checkmate","winnerUserId":"me"})"));
    runSync();
    EXPECT_FALSE(model->isGameFinished()) << "the end waits for the move";
    EXPECT_TRUE(model->networkMatch().isOnline());
  };
  GameController& game = *model->gameController();
  game.selectPiece(game.board.tiles[std::size_t(testing::tileOf("d8"))]);
  game.movePiece(testing::tileOf("h4"));
  ASSERT_TRUE(waitUntil([&] { return !model->networkMatch().moveSubmissionPending; }));
  runSync();
  ASSERT_EQ(server->moves.size(), 1u);
  EXPECT_EQ(plies(), 4u);
  const ChessPiecePtr& queen = model->gameController()->board.tiles[std::size_t(testing::tileOf("h4"))];
  ASSERT_NE(queen, nullptr);
  EXPECT_EQ(queen->type, ChessPieceType::queen);
  EXPECT_TRUE(model->isGameFinished());
  EXPECT_EQ(model->gameSession().endReason(), GameEndReason::checkmate);
  EXPECT_EQ(model->gameSession().resultWinner(), Player::player2);
  EXPECT_FALSE(model->networkMatch().isOnline());
  runEventsFor(5ms);
  EXPECT_EQ(controller.leaves, 1);
}

// Nobody runs a pass by hand: a change of the source is enough.
TEST_F(OnlineBoardSyncTest, AChangeOfTheSourceRunsAPass) {
  playOwn("e2e4");
  controller.addMove(kThem, QStringLiteral("e7e5"));
  controller.record->currentFen = kAfterE4E5;
  controller.record->pliesPlayed = 2;
  for (int i = 0; i < 5; ++i) controller.touch();
  EXPECT_TRUE(waitUntil([&] { return plies() == 2u; }));
  EXPECT_EQ(applied(), 2);
}

// A call in flight can keep a left match's peer, and its sync, alive: that sync must not play
// the next match's moves with its own count.
TEST_F(OnlineBoardSyncTest, ASyncStopsOnceItsMatchWasLeft) {
  runSync();
  model->clearNetworkMatch(true);
  runSync();
  model->configureNetworkMatch(
      NetworkMatchSetup::online(std::nullopt, Player::player1, std::nullopt, std::nullopt, server),
      false);
  model->newGame();
  controller.addMove(kThem, QStringLiteral("e2e4"));
  controller.touch();
  runEventsFor(100ms);
  EXPECT_EQ(plies(), 0u);
  OnlineMatchSync next(*model, controller, *server);
  next.runPasses();
  EXPECT_EQ(plies(), 1u);
}

// A server move the board refuses has the board rebuilt from the server's position once; the
// rebuilt board lacks the server's move list, which must not start the rebuild over and over.
TEST_F(OnlineBoardSyncTest, ARefusedServerMoveIsRepairedOnceNotInALoop) {
  playOwn("e2e4");
  controller.addMove(kThem, QStringLiteral("e2e5"));
  controller.record->currentFen = kAfterE4E5;
  controller.record->pliesPlayed = 2;
  const int logged = testing::recordsOf(AppErrorCode::onlineMovePlay);
  controller.touch();
  ASSERT_TRUE(waitUntil([&] { return OnlineMatchSync::boardInSyncWith(*model, kAfterE4E5); }));
  for (int i = 0; i < 5; ++i) {
    controller.touch();
    runEventsFor(50ms);
  }
  // Each rebuild that fails to replay the server's moves logs once.
  EXPECT_EQ(testing::recordsOf(AppErrorCode::onlineMovePlay) - logged, 1);
  EXPECT_TRUE(OnlineMatchSync::boardInSyncWith(*model, kAfterE4E5));
}

// A position that is not a game (read as a pasted one is) is refused and told; the board keeps
// the last one that was and waits for the server's next position.
TEST_F(OnlineBoardSyncTest, APositionThatIsNotAGameIsRefusedAndTold) {
  struct Case {
    const char* name;
    const char* currentFen;
    const char* initialFen;
  };
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  const Case cases[] = {
      {"sixteen kings", "kkkkkkkk/8/8/8/4P3/8/8/KKKKKKKK b - - 0 1", start},
      {"no kings", "rnbq1bnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQ1BNR b - - 0 1", start},
      {"unknown letters", "rnbqkbnr/xxxxxxxx/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", start},
      {"a side to move of x", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR x KQkq - 0 1",
       start},
      {"a start with three white kings",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/KNBQKBNK w - - 0 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model->newGame();
    sync = std::make_unique<OnlineMatchSync>(*model, controller, *server);
    controller.events.clear();
    controller.record->initialFen = QString::fromLatin1(c.initialFen);
    playOwn("e2e4");
    controller.record->currentFen = QString::fromLatin1(c.currentFen);
    controller.record->pliesPlayed = 1;
    const int logged = testing::recordsOf(AppErrorCode::onlineMovePlay);
    for (int i = 0; i < 5; ++i) {
      controller.touch();
      runEventsFor(50ms);
    }
    EXPECT_TRUE(model->networkMatch().online.positionRefused);
    EXPECT_FALSE(model->canAcceptLocalBoardInput());
    // Not rebuilt: the own move stands and no rebuild was tried.
    EXPECT_EQ(plies(), 1u);
    EXPECT_EQ(testing::recordsOf(AppErrorCode::onlineMovePlay), logged);
    // The server's next position, a game again, is taken.
    controller.record->initialFen = QString::fromLatin1(start);
    controller.addMove(kThem, QStringLiteral("e7e5"));
    controller.record->currentFen = kAfterE4E5;
    controller.record->pliesPlayed = 2;
    controller.touch();
    EXPECT_TRUE(waitUntil(
        [&] { return plies() == 2u && !model->networkMatch().online.positionRefused; }));
  }
}

// A server that reports plies its events lack, and answers every catch-up without them, is asked
// again after longer and longer waits, not at once each time. Meanwhile the board shows the
// server's position; the events, once there, bring the moves back.
TEST_F(OnlineBoardSyncTest, ALaggingServerIsAskedAgainAfterGrowingWaits) {
  controller.onCatchUp = [&] {
    QTimer::singleShot(0, &controller, [&] {
      controller.catchUpInFlight = false;
      controller.touch();
    });
  };
  playOwn("e2e4");
  controller.record->currentFen = kAfterE4E5;
  controller.record->pliesPlayed = 2;
  controller.touch();
  ASSERT_TRUE(waitUntil([&] { return controller.catchUps >= 2; }));
  runEventsFor(1s);
  // Waits of 0.2, 0.4 and 0.8 s leave room for at most four in the first 1.4 s.
  EXPECT_LE(controller.catchUps, 4);
  EXPECT_TRUE(OnlineMatchSync::boardInSyncWith(*model, kAfterE4E5));
  controller.addMove(kThem, QStringLiteral("e7e5"));
  controller.touch();
  EXPECT_TRUE(waitUntil([&] { return plies() == 2u; }));
  EXPECT_TRUE(OnlineMatchSync::boardInSyncWith(*model, kAfterE4E5));
}

// A match resumed after a restart reads the session's old events again: an offer already
// answered, or one the session no longer names as pending, is not offered to the user again.
TEST_F(OnlineBoardSyncTest, AStaleOfferIsNotOfferedAgainAfterAResume) {
  struct Case {
    const char* name;
    std::vector<std::pair<QString, QString>> events;  // type, actor
    std::optional<QString> pendingOffer;
    bool offered;
  };
  const QString offer = QStringLiteral("draw_offer");
  const QString response = QStringLiteral("draw_response");
  const Case cases[] = {
      {"declined before the restart", {{offer, kThem}, {response, kMe}}, std::nullopt, false},
      {"declined, then a new offer", {{offer, kThem}, {response, kMe}, {offer, kThem}}, kThem,
       true},
      {"no longer pending on the server", {{offer, kThem}}, std::nullopt, false},
      {"still pending", {{offer, kThem}}, kThem, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model->clearNetworkMatch(false);
    model->configureNetworkMatch(NetworkMatchSetup::online(std::nullopt, Player::player1,
                                                           std::nullopt, std::nullopt, server),
                                 false);
    model->newGame();
    controller.events.clear();
    for (const auto& [type, actor] : c.events) controller.add(type, actor, QStringLiteral("{}"));
    controller.record->pendingDrawOfferByUserId = c.pendingOffer;
    sync = std::make_unique<OnlineMatchSync>(*model, controller, *server);
    runSync();
    EXPECT_EQ(model->networkMatch().peerDrawOfferPending, c.offered);
  }
}

}  // namespace
}  // namespace zorvathan
