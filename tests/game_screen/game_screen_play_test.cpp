#include <gtest/gtest.h>

#include <QTest>

#include "game_screen_test_support.h"
#include "logic/chess_game.h"
#include "services/native_engine_gateway.h"
#include "views/components/chess_view/celebration_overlay.h"
#include "views/components/chess_view/chess_view_header_and_players.h"
#include "views/components/chess_view/chess_view_layouts.h"
#include "views/components/chess_view/chess_view_local_state.h"
#include "views/components/chess_view/playback_controls.h"
#include "views/components/shared/screen_header.h"

namespace zorvathan {
namespace {

using testing::GameScreenHarness;
using testing::pumpEvents;
using testing::pumpUntil;

int tileOf(const char* square) {
  return ('8' - square[1]) * 8 + (square[0] - 'a');
}

class GameScreenPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    harness = std::make_unique<GameScreenHarness>(std::make_unique<NativeEngineGateway>());
  }
  void TearDown() override { harness.reset(); }

  AppModel& model() { return harness->model(); }
  std::size_t plies() { return model().gameController()->board.moveStack.size(); }
  QString title() {
    auto* bar = harness->find<ChessViewDesktopGameTopBar>(QStringLiteral("chess-desktop-top-bar"));
    return bar ? bar->header()->title() : QString();
  }
  // Plays a move of the user by two taps and waits for the engine's reply.
  void playAndAwaitReply(const char* from, const char* to) {
    const std::size_t before = plies();
    harness->tapTile(tileOf(from));
    harness->tapTile(tileOf(to));
    ASSERT_EQ(plies(), before + 1) << from << to;
    ASSERT_TRUE(
        pumpUntil([&] { return plies() == before + 2 || model().isGameFinished(); }, 15000));
    pumpEvents(20);
  }

  std::unique_ptr<GameScreenHarness> harness;
};

TEST_F(GameScreenPlayTest, PlaysAgainstTheEngineThroughTheScreen) {
  model().setPlayerCount(1);
  model().setPlayerSide(Player::player1);
  harness->open();
  ASSERT_TRUE(harness->waitForBoard());
  ChessView& view = harness->view();
  ASSERT_TRUE(view.body());
  EXPECT_TRUE(view.body()->wideArrangement());
  EXPECT_EQ(title(), QStringLiteral("Your turn"));

  // A running game against the engine: pause, threat and hint only.
  EXPECT_TRUE(harness->find(QStringLiteral("history-action-button")));
  EXPECT_FALSE(harness->find(QStringLiteral("chess-history-undo-one")));
  EXPECT_TRUE(harness->find(QStringLiteral("chess-hint")));
  EXPECT_TRUE(harness->find(QStringLiteral("chess-threat")));

  // Select, then move.
  harness->tapTile(tileOf("e2"));
  ASSERT_TRUE(harness->controller().selectedPiece());
  EXPECT_EQ(harness->controller().selectedPiece()->tile, tileOf("e2"));
  harness->tapTile(tileOf("e2"));  // again: deselects
  EXPECT_FALSE(harness->controller().selectedPiece());
  playAndAwaitReply("e2", "e4");
  EXPECT_EQ(model().gameSession().moveMetaList().size(), 2u);
  playAndAwaitReply("g1", "f3");
  EXPECT_EQ(plies(), 4u);
  auto* white = harness->find<PlayerInlineLabel>(QStringLiteral("player-label-player1"));
  auto* black = harness->find<PlayerInlineLabel>(QStringLiteral("player-label-player2"));
  ASSERT_TRUE(white && black);
  EXPECT_TRUE(white->active());
  EXPECT_FALSE(black->active());
  EXPECT_EQ(white->nameText(), QStringLiteral("White - You"));
  EXPECT_EQ(black->nameText(), QStringLiteral("Black - AI"));

  // Pausing brings the history tiles; undo and redo step through the moves.
  ASSERT_TRUE(harness->click(QStringLiteral("history-action-button")));
  EXPECT_TRUE(model().gamePaused);
  pumpEvents(20);
  auto* pause = harness->find<PlaybackTile>(QStringLiteral("history-action-button"));
  ASSERT_TRUE(pause);
  EXPECT_TRUE(pause->active());
  ASSERT_TRUE(harness->click(QStringLiteral("chess-history-undo-one")));
  EXPECT_EQ(plies(), 3u);
  ASSERT_TRUE(harness->click(QStringLiteral("chess-history-undo-all")));
  EXPECT_EQ(plies(), 0u);
  pumpEvents(20);
  auto* undo = harness->find<PlaybackTile>(QStringLiteral("chess-history-undo-one"));
  ASSERT_TRUE(undo);
  EXPECT_FALSE(undo->isEnabled());
  ASSERT_TRUE(harness->click(QStringLiteral("chess-history-redo-one")));
  EXPECT_EQ(plies(), 1u);
  ASSERT_TRUE(harness->click(QStringLiteral("chess-history-redo-all")));
  EXPECT_EQ(plies(), 4u);

  // Resuming hides the history tiles again and the game goes on.
  ASSERT_TRUE(harness->click(QStringLiteral("history-action-button")));
  EXPECT_FALSE(model().gamePaused);
  pumpEvents(20);
  EXPECT_FALSE(harness->find(QStringLiteral("chess-history-undo-one")));
  playAndAwaitReply("f1", "c4");
  EXPECT_EQ(plies(), 6u);
}

TEST_F(GameScreenPlayTest, ResignationEndsTheGameAndCelebratesOnlyAWin) {
  model().setPlayerCount(1);
  harness->open();
  ASSERT_TRUE(harness->waitForBoard());
  playAndAwaitReply("d2", "d4");
  model().endMatchByResignation(Player::player2);
  ASSERT_TRUE(pumpUntil([&] { return model().isGameFinished(); }));
  pumpEvents(30);
  EXPECT_EQ(title(), QStringLiteral("White wins!"));
  EXPECT_TRUE(harness->view().localState().gameResultDialogShown());
  EXPECT_TRUE(pumpUntil([&] { return harness->view().celebration().isPlaying(); }, 2000));
  EXPECT_TRUE(harness->view().localState().confettiCelebrated());
  // After the end no label is active and the pause tile is disabled.
  auto* pause = harness->find<PlaybackTile>(QStringLiteral("history-action-button"));
  ASSERT_TRUE(pause);
  EXPECT_FALSE(pause->isEnabled());
  EXPECT_FALSE(harness->find<PlayerInlineLabel>(QStringLiteral("player-label-player1"))->active());
  EXPECT_FALSE(harness->find<PlayerInlineLabel>(QStringLiteral("player-label-player2"))->active());
}

}  // namespace
}  // namespace zorvathan
