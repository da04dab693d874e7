/*
 * Checks that the game screen follows the online sync: a fake online controller reports an
 * opponent's move, OnlineMatchSync plays it into the model's game controller, and the board and
 * online overlay must show it.
 */
#include <gtest/gtest.h>

#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/online_match/online_match_sync.h"
#include "game_screen_test_support.h"
#include "support/fake_online_controller.h"
#include "support/recording_network_match_peer.h"

namespace zorvathan {
namespace {

using testing::FakeOnlineController;
using testing::pumpUntil;

// The match's sync moves the board in the core; the screen shows what it did.
TEST(OnlineBoardSyncTest, TheScreenFollowsTheControllerAfterEveryChange) {
  testing::GameScreenHarness harness;
  auto online = std::make_unique<FakeOnlineController>();
  online->record = BackendGameSession{};
  online->record->status = QStringLiteral("Active");
  online->record->initialFen = testing::kStart;
  harness.shell().setOnlineMatchSource(online.get());
  AppModel& screenModel = harness.model();
  screenModel.setPlayerCount(2);
  auto server = std::make_shared<testing::RecordingNetworkMatchPeer>();
  screenModel.configureNetworkMatch(
      NetworkMatchSetup::online(std::nullopt, Player::player2, std::nullopt, std::nullopt, server),
      false);
  screenModel.newGame();
  // The sync ties the model, the fake controller and the recording peer together, and runs as long
  // as the test.
  OnlineMatchSync sync(screenModel, *online, *server);
  ChessViewArgs args;
  args.keepSession = true;
  harness.open(args);
  ASSERT_TRUE(harness.waitForBoard());
  // The move is added and pliesPlayed raised to 1 before changed is emitted, so the sync sees a
  // record with one new ply.
  online->addMove(QStringLiteral("them"), QStringLiteral("e2e4"));
  online->record->pliesPlayed = 1;
  emit online->changed();
  EXPECT_TRUE(pumpUntil([&] { return screenModel.gameController()->board.moveStack.size() == 1; }));
  EXPECT_TRUE(harness.find(QStringLiteral("online-status-overlay")));
  // The locals, including online, are destroyed before harness, so the shell must not keep
  // pointing at the fake controller.
  harness.shell().setOnlineMatchSource(nullptr);
}

}  // namespace
}  // namespace zorvathan
