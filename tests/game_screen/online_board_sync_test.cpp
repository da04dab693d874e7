#include <gtest/gtest.h>

#include <QFile>

#include "core/game/game_controller.h"
#include "core/persistence/game_state_storage.h"
#include "game_screen_test_support.h"
#include "core/platform/preferences_store.h"
#include "support/fake_audio_backend.h"
#include "support/fake_online_controller.h"
#include "support/game_test_support.h"
#include "support/recording_network_match_peer.h"

#include <nlohmann/json.hpp>
#include "ui/screens/game/chess_view_side_effects.h"

namespace zorvathan {
namespace {

using testing::pumpEvents;
using testing::pumpUntil;

const QString kMe = QStringLiteral("me");
const QString kThem = QStringLiteral("them");
using testing::kStart;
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
  }
  void TearDown() override { model->dispose(); }

  // The user's own move, played as the server accepted it.
  void playOwn(const char* move) {
    ASSERT_TRUE(
        model->gameController()->applyResolvedEngineMove(GameStateStorage::parseMoveString(move)));
    controller.addMove(kMe, QString::fromLatin1(move));
  }
  std::size_t plies() { return model->gameController()->board.moveStack.size(); }
  void sync() { ChessViewSideEffects::runOnlineSyncPasses(*model, &controller); }

  std::shared_ptr<testing::FakeAudioBackend> audio = std::make_shared<testing::FakeAudioBackend>();
  std::unique_ptr<AppModel> model;
  FakeOnlineController controller;
  std::shared_ptr<testing::RecordingNetworkMatchPeer> server =
      std::make_shared<testing::RecordingNetworkMatchPeer>();
};

TEST_F(OnlineBoardSyncTest, OpponentMovesArePlayedAndOwnMovesAreNotReplayed) {
  playOwn("e2e4");
  controller.addMove(kThem, QStringLiteral("e7e5"));
  controller.record->currentFen = kAfterE4E5;
  controller.record->pliesPlayed = 2;
  sync();
  EXPECT_EQ(plies(), 2u);
  EXPECT_EQ(model->networkMatch().online.appliedMoveEvents, 2);
  EXPECT_TRUE(ChessViewSideEffects::boardInSyncWith(*model, kAfterE4E5));
  sync();  // nothing new: nothing changes
  EXPECT_EQ(plies(), 2u);
}

TEST_F(OnlineBoardSyncTest, ARefusedServerMoveRepairsTheBoardFromTheServerPosition) {
  playOwn("e2e4");
  // The opponent's move as the server sent it cannot be played here (no pawn can go there).
  controller.addMove(kThem, QStringLiteral("e2e5"));
  controller.record->currentFen = kAfterE4E5;
  controller.record->pliesPlayed = 2;
  sync();
  // The board was rebuilt from the server's position, never left half-played.
  EXPECT_TRUE(ChessViewSideEffects::boardInSyncWith(*model, kAfterE4E5));
  EXPECT_EQ(model->networkMatch().online.appliedMoveEvents, 2);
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
  ASSERT_TRUE(pumpUntil([&] { return audio->started.size() == 1; }));
  const QString settings = PreferencesStore::instance().filePath();
  QFile::remove(settings);  // any write of a preference brings it back
  controller.addMove(kThem, QStringLiteral("e2e5"));
  controller.record->currentFen = kAfterE4E5;
  controller.record->pliesPlayed = 2;
  sync();
  ASSERT_TRUE(ChessViewSideEffects::boardInSyncWith(*model, kAfterE4E5));
  pumpEvents(50);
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
  sync();
  EXPECT_TRUE(ChessViewSideEffects::boardInSyncWith(*model, kAfterE4E5));
}

TEST_F(OnlineBoardSyncTest, MissingEventsAskForACatchUpAndHoldTheBoard) {
  playOwn("e2e4");
  controller.record->currentFen = kAfterE4E5;
  controller.record->pliesPlayed = 2;
  sync();
  EXPECT_EQ(controller.catchUps, 1);
  EXPECT_EQ(plies(), 1u);  // not rebuilt while the events are on their way
  controller.catchUpInFlight = false;
  controller.addMove(kThem, QStringLiteral("e7e5"));
  sync();
  EXPECT_EQ(plies(), 2u);
}

TEST_F(OnlineBoardSyncTest, HiddenSetupsLeaveTheBoardAlone) {
  controller.record->currentFen = QStringLiteral("hidden-setup-pending-reveal");
  controller.record->initialFen = QStringLiteral("hidden-setup-pending-reveal");
  EXPECT_FALSE(ChessViewSideEffects::reconcileOnlineBoardWithServerFen(
      *model, false, controller.record->initialFen, 0, [] { return std::nullopt; },
      *controller.record->currentFen, 0, true));
  EXPECT_EQ(plies(), 0u);
}

TEST_F(OnlineBoardSyncTest, DrawOffersOfThePeerAreTakenOverOnce) {
  testing::runToEnd(model->submitDrawOffer());
  controller.add(QStringLiteral("draw_offer"), kMe, QStringLiteral("{}"));
  sync();
  EXPECT_FALSE(model->networkMatch().peerDrawOfferPending);  // own offer: ignored
  controller.add(QStringLiteral("draw_offer"), kThem, QStringLiteral("{}"));
  sync();
  EXPECT_TRUE(model->networkMatch().peerDrawOfferPending);
  EXPECT_FALSE(model->networkMatch().localDrawOfferPending);
  EXPECT_EQ(model->networkMatch().online.peerDrawOfferEvent, 2);
  testing::runToEnd(model->respondToDrawOffer(false));  // answered
  sync();
  EXPECT_FALSE(model->networkMatch().peerDrawOfferPending);
}

TEST_F(OnlineBoardSyncTest, ADeclinedOwnOfferIsAnsweredOnlyOnce) {
  testing::runToEnd(model->submitDrawOffer());
  controller.add(QStringLiteral("draw_offer"), kMe, QStringLiteral("{}"));
  controller.add(QStringLiteral("draw_response"), kThem, QStringLiteral("{\"accepted\":false}"));
  sync();
  EXPECT_FALSE(model->networkMatch().localDrawOfferPending);
  EXPECT_TRUE(model->networkMatch().online.drawDeclinedNotice);
  // A second offer is not answered by the first response still in the list.
  testing::runToEnd(model->submitDrawOffer());
  sync();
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
    controller.events.clear();
    controller.leaves = 0;
    nlohmann::json payload = {{"termination", c.termination}};
    if (c.reason) payload["reason"] = c.reason;
    if (c.winner) payload["winnerUserId"] = c.winner->toStdString();
    controller.add(QStringLiteral("session_completed"), kThem,
                   QString::fromStdString(payload.dump()));
    sync();
    EXPECT_TRUE(model->isGameFinished());
    EXPECT_EQ(model->gameSession().endReason(), c.expected);
    if (c.winnerSide) {
      EXPECT_EQ(model->gameSession().resultWinner(), c.winnerSide);
    }
    EXPECT_FALSE(model->networkMatch().isOnline());
    pumpEvents(5);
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
  model->setAppliedOnlineMoveEvents(3);
  server->onMove = [&](const NetworkMatchMove&) {
    controller.addMove(kMe, QStringLiteral("d8h4"));
    controller.add(QStringLiteral("session_completed"), kMe,
                   QStringLiteral(R"({"termination":"Checkmate","winnerUserId":"me"})"));
    sync();
    EXPECT_FALSE(model->isGameFinished()) << "the end waits for the move";
    EXPECT_TRUE(model->networkMatch().isOnline());
  };
  GameController& game = *model->gameController();
  game.selectPiece(game.board.tiles[std::size_t(testing::tileOf("d8"))]);
  game.movePiece(testing::tileOf("h4"));
  ASSERT_TRUE(pumpUntil([&] { return !model->networkMatch().moveSubmissionPending; }));
  sync();
  ASSERT_EQ(server->moves.size(), 1u);
  EXPECT_EQ(plies(), 4u);
  const ChessPiecePtr& queen = model->gameController()->board.tiles[std::size_t(testing::tileOf("h4"))];
  ASSERT_NE(queen, nullptr);
  EXPECT_EQ(queen->type, ChessPieceType::queen);
  EXPECT_TRUE(model->isGameFinished());
  EXPECT_EQ(model->gameSession().endReason(), GameEndReason::checkmate);
  EXPECT_EQ(model->gameSession().resultWinner(), Player::player2);
  EXPECT_FALSE(model->networkMatch().isOnline());
  pumpEvents(5);
  EXPECT_EQ(controller.leaves, 1);
}

TEST_F(OnlineBoardSyncTest, TheScreenFollowsTheControllerAfterEveryChange) {
  testing::GameScreenHarness harness;
  auto online = std::make_unique<FakeOnlineController>();
  online->record = controller.record;
  harness.shell().setOnlineMatchSource(online.get());
  AppModel& screenModel = harness.model();
  screenModel.setPlayerCount(2);
  screenModel.configureNetworkMatch(
      NetworkMatchSetup::online(std::nullopt, Player::player2, std::nullopt, std::nullopt,
                                std::make_shared<testing::RecordingNetworkMatchPeer>()),
      false);
  screenModel.newGame();
  ChessViewArgs args;
  args.keepSession = true;
  harness.open(args);
  ASSERT_TRUE(harness.waitForBoard());
  online->addMove(kThem, QStringLiteral("e2e4"));
  online->record->pliesPlayed = 1;
  emit online->changed();
  EXPECT_TRUE(pumpUntil([&] { return screenModel.gameController()->board.moveStack.size() == 1; }));
  EXPECT_TRUE(harness.find(QStringLiteral("online-status-overlay")));
  harness.shell().setOnlineMatchSource(nullptr);
}

}  // namespace
}  // namespace zorvathan
