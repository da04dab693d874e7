#include <gtest/gtest.h>

#include <QTest>

#include "board/chess_game.h"
#include "core/engine_binding/native_engine_gateway.h"
#include "game_screen_test_support.h"
#include "support/game_test_support.h"
#include "support/recording_network_match_peer.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/screen_header.h"
#include "ui/kit/styled_runs_label.h"
#include "ui/screens/game/celebration_overlay.h"
#include "ui/screens/game/chess_view_header_and_players.h"
#include "ui/screens/game/chess_view_layouts.h"
#include "ui/screens/game/chess_view_local_state.h"
#include "ui/screens/game/move_list.h"
#include "ui/screens/game/playback_controls.h"
#include "ui/shell/dialog_layer.h"
#include "ui/shell/model_refresh.h"

namespace zorvathan {
namespace {

using testing::GameScreenHarness;
using testing::pumpEvents;
using testing::pumpUntil;

int tileOf(const char* square) {
  return ('8' - square[1]) * 8 + (square[0] - 'a');
}

// How many open dialogs hold a widget of this name.
int openDialogsWith(DialogLayer* dialogs, const QString& widgetName) {
  int open = 0;
  for (DialogRoute* shown : dialogs->routes()) {
    if (shown->findChild<QWidget*>(widgetName)) ++open;
  }
  return open;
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
  // The move list follows the game.
  auto* flow = harness->view().findChild<MoveListFlow*>();
  ASSERT_TRUE(flow);
  ASSERT_TRUE(pumpUntil([&] { return flow->indexOf(QStringLiteral("move-list-entry-3")) >= 0; }));
  EXPECT_EQ(styledRunsText(flow->entries().front().runs), QStringLiteral("1. e4"));
  auto* white = harness->find<PlayerInlineLabel>(QStringLiteral("player-label-player1"));
  auto* black = harness->find<PlayerInlineLabel>(QStringLiteral("player-label-player2"));
  ASSERT_TRUE(white && black);
  EXPECT_TRUE(white->active());
  EXPECT_FALSE(black->active());
  EXPECT_EQ(white->nameText(), QStringLiteral("White - You"));
  EXPECT_EQ(black->nameText(), QStringLiteral("Black - AI"));

  // Pausing brings the history tiles; undo and redo step through the moves.
  ASSERT_TRUE(harness->click(QStringLiteral("history-action-button")));
  EXPECT_TRUE(model().gamePaused());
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
  EXPECT_FALSE(model().gamePaused());
  pumpEvents(20);
  EXPECT_FALSE(harness->find(QStringLiteral("chess-history-undo-one")));
  playAndAwaitReply("f1", "c4");
  EXPECT_EQ(plies(), 6u);
}

// The wide sidebar's header offers Share whenever a game exists: at the start of a new game,
// after a move, and after the window was narrowed to a phone's and widened again.
TEST_F(GameScreenPlayTest, TheHistoryHeaderOffersShareWheneverAGameExists) {
  model().setPlayerCount(2);
  harness->open();
  ASSERT_TRUE(harness->waitForBoard());
  const auto shareShown = [&] {
    auto* header = harness->find<MoveHistorySectionHeader>(QStringLiteral("move-history-header"));
    return header && header->isVisible() && header->shareButton()->isVisible() &&
           header->shareButton()->isEnabled();
  };
  EXPECT_TRUE(shareShown());
  harness->tapTile(tileOf("e2"));
  harness->tapTile(tileOf("e4"));
  ASSERT_EQ(plies(), 1u);
  pumpEvents(20);
  EXPECT_TRUE(shareShown());
  harness->shell().resize(400, 800);
  ASSERT_TRUE(pumpUntil([&] { return !harness->view().body()->wideArrangement(); }));
  harness->shell().resize(1200, 800);
  ASSERT_TRUE(pumpUntil([&] { return harness->view().body()->wideArrangement(); }));
  EXPECT_TRUE(pumpUntil(shareShown));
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

// However the request reaches the screen (played on it, raised before it was built, or restored
// with the saved game it opens), the piece is asked for in one dialog, and the choice completes
// the move.
TEST_F(GameScreenPlayTest, APromotionIsAskedForOnceHoweverItReachesTheScreen) {
  enum class Route { playedOnTheScreen, raisedBeforeTheScreen, restoredByTheScreen };
  for (const Route route :
       {Route::playedOnTheScreen, Route::raisedBeforeTheScreen, Route::restoredByTheScreen}) {
    SCOPED_TRACE(static_cast<int>(route));
    harness = std::make_unique<GameScreenHarness>();
    AppModel& m = model();
    m.setPlayerCount(2);
    ChessViewArgs args;
    args.keepSession = true;
    if (route == Route::restoredByTheScreen) {
      AppModel saving;
      saving.setPlayerCount(2);
      saving.newCustomGame(testing::promotionArmy());
      ASSERT_TRUE(testing::playTaps(saving, "a7a8"));
      testing::awaitTask(saving.saveGameState(true));
      saving.dispose();
      args = ChessViewArgs{};
      args.resumeSavedGame = true;
    } else {
      m.newCustomGame(testing::promotionArmy());
      if (route == Route::raisedBeforeTheScreen) {
        ASSERT_TRUE(testing::playTaps(m, "a7a8"));
      }
    }
    harness->open(args);
    ASSERT_TRUE(harness->waitForBoard());
    if (route == Route::playedOnTheScreen) {
      harness->tapTile(tileOf("a7"));
      harness->tapTile(tileOf("a8"));
    }
    DialogLayer* dialogs = DialogLayer::of(&harness->shell());
    const auto promotionDialogs = [&] {
      return openDialogsWith(dialogs, QStringLiteral("promotion-dialog"));
    };
    ASSERT_TRUE(pumpUntil([&] { return promotionDialogs() == 1; }));
    m.update();
    m.notifyListeners();
    pumpEvents(20);
    EXPECT_EQ(promotionDialogs(), 1);
    EXPECT_FALSE(m.gameSession().promotionRequested());  // taken by the screen

    auto* knight = dialogs->findChild<QWidget*>(QStringLiteral("promotion-option-knight"));
    ASSERT_TRUE(knight);
    QTest::mouseClick(knight, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return promotionDialogs() == 0; }));
    const ChessPiecePtr& promoted = harness->controller().board.tiles[tileOf("a8")];
    ASSERT_TRUE(promoted);
    EXPECT_EQ(promoted->type, ChessPieceType::knight);
    EXPECT_EQ(m.gameSession().turn(), Player::player2);
    pumpEvents(20);
    EXPECT_EQ(promotionDialogs(), 0);
  }
}

// Two game screens on the stack show the same game: its end opens one result dialog.
TEST_F(GameScreenPlayTest, TwoGameScreensOpenOneResultDialog) {
  AppModel& m = model();
  m.setPlayerCount(2);
  m.newGame();
  ChessViewArgs args;
  args.keepSession = true;
  harness->open(args);
  ASSERT_TRUE(harness->waitForBoard());
  ChessView& lower = harness->view();
  harness->open(args);
  ASSERT_TRUE(harness->waitForBoard());
  DialogLayer* dialogs = DialogLayer::of(&harness->shell());
  const auto resultDialogs = [&] {
    return openDialogsWith(dialogs, QStringLiteral("game-result-title"));
  };
  m.endMatchByResignation(Player::player2);
  ASSERT_TRUE(pumpUntil([&] { return resultDialogs() > 0; }));
  pumpEvents(30);
  EXPECT_EQ(resultDialogs(), 1);
  EXPECT_TRUE(lower.localState().gameResultDialogShown());
  EXPECT_TRUE(harness->view().localState().gameResultDialogShown());
}

// One move makes the model notify several times (the session for each field, then the model
// itself); every part of the game screen that follows the model refreshes once for it.
TEST_F(GameScreenPlayTest, OneMoveRefreshesEachPartOfTheScreenOnce) {
  harness = std::make_unique<GameScreenHarness>();
  AppModel& m = model();
  m.setPlayerCount(2);
  m.newGame();
  ChessViewArgs args;
  args.keepSession = true;
  harness->open(args);
  ASSERT_TRUE(harness->waitForBoard());
  harness->tapTile(tileOf("e2"));  // the selection refreshes apart from the move
  pumpEvents(100);
  const QList<ModelRefresh*> parts = harness->view().findChildren<ModelRefresh*>();
  // The screen, its board, top bar, players panel, move list with its variation bar, history
  // row and the LAN overlay.
  ASSERT_GE(parts.size(), 8);
  std::vector<int> before;
  for (const ModelRefresh* part : parts) before.push_back(part->runs());
  int notifications = 0;
  const auto count = [&] { ++notifications; };
  QObject::connect(&m, &AppModel::changed, &harness->view(), count);
  QObject::connect(&m, &AppModel::gameStateChanged, &harness->view(), count);

  harness->tapTile(tileOf("e4"));
  ASSERT_EQ(plies(), 1u);
  EXPECT_GT(notifications, 2);
  pumpEvents(100);
  for (int i = 0; i < parts.size(); ++i) {
    SCOPED_TRACE(parts[i]->parent()->metaObject()->className());
    EXPECT_EQ(parts[i]->runs() - before[i], 1);
  }
}

TEST_F(GameScreenPlayTest, HintAndThreatTilesAskTheEngine) {
  model().setPlayerCount(1);
  harness->open();
  ASSERT_TRUE(harness->waitForBoard());
  ASSERT_TRUE(pumpUntil([&] { return harness->controller().canRequestHint(); }, 8000));
  pumpEvents(20);
  ASSERT_TRUE(harness->click(QStringLiteral("chess-hint")));
  ASSERT_TRUE(pumpUntil([&] { return harness->controller().hintMove().has_value(); }, 15000));
  pumpEvents(20);
  EXPECT_EQ(harness->controller().hintKind(), GameController::HintKind::bestMove);
  // A second press on the shown hint clears it.
  ASSERT_TRUE(harness->click(QStringLiteral("chess-hint")));
  EXPECT_FALSE(harness->controller().hintMove().has_value());
  pumpEvents(20);
  ASSERT_TRUE(harness->click(QStringLiteral("chess-threat")));
  ASSERT_TRUE(pumpUntil([&] { return harness->controller().hintMove().has_value(); }, 15000));
  EXPECT_EQ(harness->controller().hintKind(), GameController::HintKind::threat);
}

// A LAN match whose peer is played by the test: the screen answers its draw offer once, and the
// exit dialog offers a draw and resigns through the match's callbacks.
TEST_F(GameScreenPlayTest, LanDrawOffersAndResignationGoThroughTheScreen) {
  AppModel& m = model();
  m.setPlayerCount(2);
  m.newGame();
  auto peer = std::make_shared<testing::RecordingNetworkMatchPeer>();
  const int& resigns = peer->resignations;
  const int& offers = peer->drawOffers;
  peer->onResign = [&] { m.endMatchByResignation(Player::player1); };
  // The host plays its own moves as its session accepts them.
  peer->onMove = [&](const NetworkMatchMove& sent) {
    m.gameController()->applyResolvedEngineMove(sent.move);
  };
  m.configureNetworkMatch(NetworkMatchSetup::lan(true, Player::player1, peer));
  ChessViewArgs args;
  args.keepSession = true;
  harness->open(args);
  ASSERT_TRUE(harness->waitForBoard());
  harness->tapTile(tileOf("e2"));
  harness->tapTile(tileOf("e4"));
  ASSERT_EQ(plies(), 1u);
  DialogLayer* dialogs = DialogLayer::of(&harness->shell());

  // The peer offers a draw: one dialog, however often the screen rebuilds.
  emit peer->drawOffered(std::nullopt);
  m.notifyListeners();
  m.notifyListeners();
  ASSERT_TRUE(pumpUntil([&] { return dialogs->routes().size() == 1; }));
  pumpEvents(30);
  EXPECT_EQ(dialogs->routes().size(), 1);
  EXPECT_TRUE(harness->view().localState().lanDrawOfferDialogVisible());
  // The peer's offer goes away (the match is configured anew): the dialog closes by itself.
  m.configureNetworkMatch(NetworkMatchSetup::lan(true, Player::player1, peer));
  ASSERT_TRUE(pumpUntil([&] { return dialogs->routes().isEmpty(); }));
  EXPECT_TRUE(pumpUntil([&] { return !harness->view().localState().lanDrawOfferDialogVisible(); }));

  // Offer a draw from the exit dialog.
  const auto pressInDialog = [&](const QString& key) {
    if (!pumpUntil([&] { return !dialogs->routes().isEmpty(); })) return false;
    auto* button = dialogs->routes().back()->findChild<QAbstractButton*>(key);
    if (!button || !button->isEnabled()) return false;
    button->click();
    return true;
  };
  ASSERT_TRUE(harness->click(QStringLiteral("chess-exit")));
  ASSERT_TRUE(pressInDialog(QStringLiteral("exit-dialog-offer-draw")));
  EXPECT_TRUE(pumpUntil([&] { return offers == 1; }));
  EXPECT_TRUE(m.networkMatch().localDrawOfferPending);
  ASSERT_TRUE(pumpUntil([&] { return dialogs->routes().isEmpty(); }));
  emit peer->localDrawOfferAnswered();

  // Resign from the exit dialog: the game ends and the result dialog follows.
  ASSERT_TRUE(harness->click(QStringLiteral("chess-exit")));
  ASSERT_TRUE(pressInDialog(QStringLiteral("exit-dialog-resign")));
  EXPECT_TRUE(pumpUntil([&] { return resigns == 1 && m.isGameFinished(); }));
  EXPECT_EQ(m.gameSession().endReason(), GameEndReason::resignation);
  EXPECT_TRUE(pumpUntil([&] { return harness->view().localState().gameResultDialogShown(); }));
}

}  // namespace
}  // namespace zorvathan
