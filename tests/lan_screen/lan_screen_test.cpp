// Two windows, each with its own AppModel and LAN screen, find each other through in-process
// discovery and meet over loopback: the role picker, hosting, joining, the lobby and the start
// of a match, hidden setups arranged in both editors, the way back, and a failure to host.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <algorithm>

#include "core/game/app_model.h"
#include "core/lan/in_process_lan_mdns.h"
#include "core/lan/lan_session_controller.h"
#include "core/engine_binding/zorvathan_engine.h"
#include "core/game/game_controller.h"
#include "core/persistence/game_state_storage.h"
#include "l10n/app_localizations.h"
#include "rules/custom_setup_validator.h"
#include "support/game_test_support.h"
#include "support/root_fixture.h"
#include "support/test_support.h"
#include "support/widget_test_support.h"
#include "support/screenshot_support.h"
#include "ui/kit/rounded_button.h"
#include "ui/screens/game/chess_view.h"
#include "ui/screens/game/chess_view_header_and_players.h"
#include "ui/screens/game/lan_status_overlay.h"
#include "ui/screens/game/playback_controls.h"
#include "ui/screens/position_editor/position_editor_view.h"
#include "ui/screens/lan/lan_flow_local_state.h"
#include "ui/screens/lan/lan_spike_view.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/dialog_layer.h"
#include "ui/shell/navigator.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {
namespace {

using testing::pumpEvents;
using testing::pumpUntil;

// Opening an editor or a game screen takes long on a busy machine.
constexpr int kWait = 15000;

// One device: a window with the shell, its own AppModel, a home page and the LAN screen on top.
class LanWindow {
 public:
  explicit LanWindow(std::shared_ptr<InProcessLanMdns::Network> network)
      : mdns(std::make_shared<InProcessLanMdns>(std::move(network))),
        model(std::make_unique<AppModel>()),
        shell(std::make_unique<AppShell>()) {
    testing::showBareShell(*shell, *model);
    openLanScreen();
  }

  ~LanWindow() {
    shell.reset();
    pumpEvents(10);
    model->dispose();
    pumpUntil([] { return !ZorvathanEngine::initialized(); }, 5000);
  }

  void openLanScreen() {
    auto page = std::make_unique<LanSpikeView>(*model, mdns, LanTimings{});
    view = page.get();
    [[maybe_unused]] auto shown = navigator().push(std::move(page));
    pumpEvents(10);
  }

  Navigator& navigator() { return *shell->navigator(); }
  const LanSessionState& session() { return view->session().state(); }

  QAbstractButton* button(const QString& name) {
    return view ? view->findChild<QAbstractButton*>(name) : nullptr;
  }
  // Presses the button once it shows and is enabled.
  bool press(const QString& name) {
    if (!pumpUntil([&] {
          QAbstractButton* found = button(name);
          return found && found->isVisible() && found->isEnabled();
        })) {
      return false;
    }
    button(name)->click();
    return true;
  }
  PositionEditorView* editor() { return qobject_cast<PositionEditorView*>(navigator().currentPage()); }
  ChessView* game() { return qobject_cast<ChessView*>(navigator().currentPage()); }
  // Presses the editor's primary action (Ready).
  bool pressReady() {
    if (!pumpUntil([&] { return editor() != nullptr; }, kWait)) return false;
    auto* ready = editor()->findChild<QAbstractButton*>(QStringLiteral("position-editor-continue"));
    if (!pumpUntil([&] {
          ready = editor() ? editor()->findChild<QAbstractButton*>(
                                 QStringLiteral("position-editor-continue"))
                           : nullptr;
          return ready && ready->isVisible();
        }, kWait)) {
      return false;
    }
    ready->click();
    return true;
  }
  QList<DialogRoute*> dialogs() { return shell->dialogLayer()->routes(); }
  QStringList dialogTexts() { return testing::dialogTexts(*shell); }
  bool pressDialogButton(const QString& label) { return testing::pressDialogButton(*shell, label); }
  int movesPlayed() {
    GameController* controller = model->gameController();
    return controller ? int(controller->board.moveStack.size()) : -1;
  }
  // Plays a move as a tap on the piece and one on its target would.
  void play(const char* from, const char* to) {
    GameController* controller = model->gameController();
    ASSERT_NE(controller, nullptr);
    const ChessPiecePtr piece = controller->board.tiles[std::size_t(testing::tileOf(from))];
    ASSERT_NE(piece, nullptr) << from;
    controller->selectPiece(piece);
    controller->movePiece(testing::tileOf(to));
  }

  bool showsText(const QString& part) {
    if (!view) return false;
    for (QLabel* label : view->findChildren<QLabel*>()) {
      if (label->isVisible() && label->text().contains(part)) return true;
    }
    return false;
  }

  std::shared_ptr<InProcessLanMdns> mdns;
  std::unique_ptr<AppModel> model;
  std::unique_ptr<AppShell> shell;
  QPointer<LanSpikeView> view;
};

class LanScreen : public ::testing::Test {
 protected:
  // Host creates the game, the guest joins it by itself: both in the lobby.
  void meetInLobby(LanWindow& host, LanWindow& guest) {
    ASSERT_TRUE(host.press(QStringLiteral("lan-intro-create-game")));
    ASSERT_TRUE(pumpUntil([&] { return host.session().status == LanSessionStatus::hosting; }));
    ASSERT_TRUE(guest.press(QStringLiteral("lan-intro-join-game")));
    ASSERT_TRUE(pumpUntil([&] {
      return host.session().status == LanSessionStatus::connected &&
             guest.session().status == LanSessionStatus::connected &&
             guest.session().hostName.has_value();
    }));
  }

  // Host starts the hidden setup: an editor opens on each side, the guest's by itself.
  void openBothEditors(LanWindow& host, LanWindow& guest) {
    ASSERT_TRUE(host.press(QStringLiteral("lan-action-start-hidden")));
    ASSERT_TRUE(pumpUntil([&] { return host.editor() && guest.editor(); }, kWait));
    EXPECT_FALSE(host.editor()->isBoardRotated());
    EXPECT_TRUE(guest.editor()->isBoardRotated());
    EXPECT_EQ(host.editor()->primaryLabel(), QStringLiteral("Ready"));
  }

  // Arranges `side`'s army in its window's editor as the palette would leave it.
  static void arrange(LanWindow& window, Player side, const char* fen) {
    ASSERT_NE(window.editor(), nullptr);
    window.editor()->editorModel().applyCustomSetup(testing::setupFromFen(fen), side);
    pumpEvents(20);
  }

  std::shared_ptr<InProcessLanMdns::Network> network = InProcessLanMdns::newNetwork();
};

// Three Zorvathans and the king on the first row: 39.
constexpr const char* kThreeZorvathans = "8/8/8/8/8/8/8/ZZZ1K3 w - - 0 1";
// Black's queen waits on e5, down the e-file from White's king.
constexpr const char* kQueenOnTheOpenFile = "ppppkppc/pppppppp/pppppppp/4q3/8/8/8/8 w - - 0 1";

TEST_F(LanScreen, HostAndGuestMeetInTheLobbyAndEachMatchOpensOnce) {
  LanWindow host(network);
  LanWindow guest(network);
  // Nothing chosen yet: the role picker and no banner.
  ASSERT_TRUE(pumpUntil([&] { return host.button(QStringLiteral("lan-intro-create-game")); }));
  EXPECT_FALSE(host.view->shownOverlayMessage());
  EXPECT_EQ(host.button(QStringLiteral("lan-action-main-menu")), nullptr);

  ASSERT_TRUE(host.press(QStringLiteral("lan-intro-create-game")));
  ASSERT_TRUE(pumpUntil([&] { return host.session().status == LanSessionStatus::hosting; }));
  ASSERT_TRUE(pumpUntil([&] { return host.view->shownOverlayMessage().has_value(); }));
  EXPECT_EQ(host.view->shownOverlayMessage()->title, "Waiting for player");
  EXPECT_TRUE(host.view->shownOverlayMessage()->showSpinner);
  EXPECT_TRUE(pumpUntil([&] { return host.showsText(QStringLiteral("Zorvathan Host")); }));
  EXPECT_EQ(host.button(QStringLiteral("lan-intro-create-game")), nullptr);

  // The guest joins the game it finds by itself.
  ASSERT_TRUE(guest.press(QStringLiteral("lan-intro-join-game")));
  ASSERT_TRUE(pumpUntil([&] {
    return host.session().status == LanSessionStatus::connected &&
           guest.session().status == LanSessionStatus::connected;
  }));
  ASSERT_TRUE(pumpUntil([&] { return host.showsText(QStringLiteral("Guest")); }));
  EXPECT_EQ(guest.session().hostName, QStringLiteral("Zorvathan Host"));
  ASSERT_TRUE(pumpUntil([&] { return guest.button(QStringLiteral("lan-action-search-again")); }));
  EXPECT_FALSE(guest.button(QStringLiteral("lan-action-search-again"))->isEnabled());
  EXPECT_EQ(guest.button(QStringLiteral("lan-action-start-standard")), nullptr);

  ASSERT_TRUE(host.press(QStringLiteral("lan-action-start-standard")));
  const auto gameOnTop = [](LanWindow& window) {
    return qobject_cast<ChessView*>(window.navigator().currentPage()) != nullptr;
  };
  ASSERT_TRUE(pumpUntil([&] { return gameOnTop(host) && gameOnTop(guest); }, 8000));
  // The guest's match launches twice (first snapshot, then the start message): one game screen.
  ASSERT_TRUE(pumpUntil([&] { return guest.session().standardMatchLaunchId == 2; }));
  pumpEvents(200);
  EXPECT_EQ(host.navigator().depth(), 3);
  EXPECT_EQ(guest.navigator().depth(), 3);
  EXPECT_TRUE(host.model->networkMatch().isLan());
  EXPECT_TRUE(guest.model->networkMatch().isLan());
  EXPECT_EQ(guest.model->networkMatch().localPlayer, Player::player2);
}

// Host and guest see the same game screen: Share in the move history's header on both sides,
// and the banner of a lost connection below the top bar, where the back chevron and the Docs and
// Settings actions stay in sight. The windows are saved as pictures for a person to look at.
TEST_F(LanScreen, HostAndGuestShowTheSameGameScreen) {
  LanWindow host(network);
  LanWindow guest(network);
  meetInLobby(host, guest);
  ASSERT_TRUE(host.press(QStringLiteral("lan-action-start-standard")));
  const auto game = [](LanWindow& window) {
    return qobject_cast<ChessView*>(window.navigator().currentPage());
  };
  ASSERT_TRUE(pumpUntil([&] { return game(host) && game(guest); }, kWait));
  ASSERT_TRUE(pumpUntil([&] { return guest.session().standardMatchLaunchId == 2; }));
  pumpEvents(200);
  for (LanWindow* window : {&host, &guest}) {
    const char* side = window == &host ? "host" : "guest";
    SCOPED_TRACE(side);
    ChessView* view = game(*window);
    ASSERT_NE(view, nullptr);
    auto* header = view->findChild<MoveHistorySectionHeader*>(QStringLiteral("move-history-header"));
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(pumpUntil([&] {
      return header->isVisible() && header->shareButton()->isVisible() &&
             header->shareButton()->isEnabled();
    }));
    window->model->markLanPeerDisconnected(LanDisconnectReasonType::recovering);
    auto* overlay = view->findChild<LanStatusOverlay*>(QStringLiteral("lan-status-overlay"));
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return overlay->shownBanner() != nullptr; }));
    pumpEvents(300);
    auto* topBar = view->findChild<ChessViewDesktopGameTopBar*>();
    ASSERT_NE(topBar, nullptr);
    const int topBarBottom = topBar->mapTo(view, QPoint(0, topBar->height())).y();
    EXPECT_GE(overlay->geometry().top(), topBarBottom);
    window->shell->grab().save(testing::screenshotsDir() + QStringLiteral("/lan_game_%1.png")
                                                               .arg(QString::fromLatin1(side)));
  }
}

TEST_F(LanScreen, ArmiesArrangedInBothEditorsAreRevealedAndPlayedOnBothBoards) {
  LanWindow host(network);
  LanWindow guest(network);
  meetInLobby(host, guest);
  openBothEditors(host, guest);
  // Behind its editor the guest's screen keeps the lobby.
  EXPECT_EQ(guest.navigator().depth(), 3);

  arrange(host, Player::player1, kThreeZorvathans);
  ASSERT_TRUE(host.pressReady());
  ASSERT_TRUE(pumpUntil([&] { return host.editor() && host.editor()->isWaitingForOpponent(); }, kWait));
  ASSERT_TRUE(pumpUntil([&] { return guest.session().hostCustomSetupLocked; }, kWait));
  EXPECT_TRUE(pumpUntil([&] {
    return host.editor()->findChild<QWidget*>(QStringLiteral("editor-waiting-banner")) != nullptr;
  }, kWait));
  EXPECT_FALSE(guest.session().guestCustomSetupLocked);

  // The guest keeps the orthodox army and locks it: the match opens in each editor's place.
  ASSERT_TRUE(guest.pressReady());
  ASSERT_TRUE(pumpUntil([&] { return host.game() && guest.game(); }, kWait));
  pumpEvents(200);
  EXPECT_EQ(host.navigator().depth(), 3);
  EXPECT_EQ(guest.navigator().depth(), 3);
  ASSERT_TRUE(host.session().launchCustomSetup.has_value());
  EXPECT_EQ(host.session().launchCustomSetup, guest.session().launchCustomSetup);
  const CustomGameSetup revealed =
      GameStateStorage::deserializeCustomSetup(host.session().launchCustomSetup->toStdString());
  EXPECT_TRUE(CustomSetupValidator::validateCombinedSetup(revealed).empty());
  const auto count = [&](ChessPieceType type, Player side) {
    return std::ranges::count_if(revealed.pieces, [&](const ChessPiecePtr& piece) {
      return piece->type == type && piece->player == side;
    });
  };
  EXPECT_EQ(count(ChessPieceType::amazon, Player::player1), 3);
  EXPECT_EQ(count(ChessPieceType::pawn, Player::player1), 0);
  EXPECT_EQ(count(ChessPieceType::pawn, Player::player2), 8);

  // A Zorvathan leaps like a knight; the guest answers; both boards agree.
  host.play("b1", "c3");
  ASSERT_TRUE(pumpUntil([&] { return guest.movesPlayed() == 1; }, kWait));
  guest.play("d7", "d5");
  ASSERT_TRUE(pumpUntil([&] { return host.movesPlayed() == 2 && guest.movesPlayed() == 2; }, kWait));
  EXPECT_EQ(GameStateStorage::buildStateSnapshot(*host.model)["moves"],
            GameStateStorage::buildStateSnapshot(*guest.model)["moves"]);
}

TEST_F(LanScreen, ArmiesThatMakeNoGameGoBackToTheirEditorsWithTheReason) {
  LanWindow host(network);
  LanWindow guest(network);
  meetInLobby(host, guest);
  openBothEditors(host, guest);

  arrange(guest, Player::player2, kQueenOnTheOpenFile);
  ASSERT_TRUE(guest.pressReady());
  ASSERT_TRUE(pumpUntil([&] { return guest.editor()->isWaitingForOpponent(); }, kWait));
  ASSERT_TRUE(pumpUntil([&] { return host.session().guestCustomSetupLocked; }, kWait));
  // Each half is sound alone; together White starts in check.
  arrange(host, Player::player1, kThreeZorvathans);
  ASSERT_TRUE(host.pressReady());

  const QString reason =
      QStringLiteral("The revealed custom setup starts with the side to move in check.");
  for (LanWindow* window : {&host, &guest}) {
    ASSERT_TRUE(pumpUntil([&] { return window->dialogs().size() == 1; }, kWait));
    EXPECT_TRUE(window->dialogTexts().contains(QStringLiteral("Unable to submit hidden setup")));
    EXPECT_TRUE(window->dialogTexts().contains(reason)) << window->dialogTexts().join('|').toStdString();
    ASSERT_TRUE(window->pressDialogButton(QStringLiteral("Back")));
    ASSERT_TRUE(pumpUntil([&] { return window->dialogs().isEmpty(); }, kWait));
    ASSERT_NE(window->editor(), nullptr);
    EXPECT_FALSE(window->editor()->isWaitingForOpponent());
  }
  // Nobody is left locked, and the guest is no longer shown the error.
  ASSERT_TRUE(pumpUntil([&] {
    return guest.session().status == LanSessionStatus::connected &&
           !guest.session().hostCustomSetupLocked && !guest.session().guestCustomSetupLocked;
  }, kWait));
  EXPECT_FALSE(host.session().hostCustomSetupLocked);

  // The guest takes its queen home; both lock again and the match starts.
  guest.editor()->editorModel().resetActiveSideToDefault();
  ASSERT_TRUE(guest.pressReady());
  ASSERT_TRUE(pumpUntil([&] { return host.session().guestCustomSetupLocked; }, kWait));
  ASSERT_TRUE(host.pressReady());
  ASSERT_TRUE(pumpUntil([&] { return host.game() && guest.game(); }, kWait));
  EXPECT_EQ(host.session().status, LanSessionStatus::connected);
  EXPECT_FALSE(host.session().errorMessage);
  EXPECT_TRUE(guest.model->networkMatch().isLan());
}

TEST_F(LanScreen, LeavingTheHiddenSetupEndsItOnBothSides) {
  LanWindow host(network);
  LanWindow guest(network);
  meetInLobby(host, guest);
  openBothEditors(host, guest);
  ASSERT_TRUE(guest.pressReady());
  ASSERT_TRUE(pumpUntil([&] { return guest.editor()->isWaitingForOpponent(); }, kWait));

  // The host leaves through its editor's exit: the main menu on its side, and the guest's
  // editor, which waited for a match that cannot come, gives way to its LAN screen.
  host.navigator().maybePop();
  ASSERT_TRUE(pumpUntil([&] { return host.dialogs().size() == 1; }, kWait));
  ASSERT_TRUE(host.pressDialogButton(QStringLiteral("Return to Main Menu")));
  ASSERT_TRUE(pumpUntil([&] { return host.navigator().depth() == 1; }, kWait));
  EXPECT_EQ(host.navigator().currentPage()->objectName(), "home");
  ASSERT_TRUE(pumpUntil([&] { return guest.navigator().isCurrent(guest.view); }, kWait));
  EXPECT_EQ(guest.navigator().depth(), 2);
  EXPECT_NE(guest.session().status, LanSessionStatus::connected);
  EXPECT_FALSE(guest.model->networkMatch().isLan());
}

TEST_F(LanScreen, BackPopsOnlyTheUntouchedScreenAndOtherwiseLeavesForTheMainMenu) {
  LanWindow window(network);
  window.navigator().maybePop();
  ASSERT_TRUE(pumpUntil([&] { return window.navigator().depth() == 1; }));
  EXPECT_TRUE(window.view.isNull() || !window.navigator().isCurrent(window.view));

  window.openLanScreen();
  ASSERT_TRUE(window.press(QStringLiteral("lan-intro-join-game")));
  ASSERT_TRUE(pumpUntil([&] { return window.session().status == LanSessionStatus::discovering; }));
  window.navigator().maybePop();
  // The session is reset and the stack is the main menu alone.
  ASSERT_TRUE(pumpUntil([&] { return window.view.isNull(); }));
  EXPECT_EQ(window.navigator().depth(), 1);
  EXPECT_EQ(window.navigator().currentPage()->objectName(), "home");
}

TEST_F(LanScreen, AFailureToHostShowsItsTextAndOffersToTryAgain) {
  LanWindow window(network);
  window.mdns->failWith(QStringLiteral("Daemon not running"));
  ASSERT_TRUE(window.press(QStringLiteral("lan-intro-create-game")));
  ASSERT_TRUE(pumpUntil([&] { return window.session().status == LanSessionStatus::error; }));
  ASSERT_TRUE(pumpUntil([&] {
    return window.view->shownOverlayMessage() && window.view->shownOverlayMessage()->isError;
  }));
  EXPECT_EQ(window.view->shownOverlayMessage()->body,
            UiContext::of(window.view)->localizations().lanErrorHostFailed());
  EXPECT_EQ(window.view->shownOverlayMessage()->title, "Needs Attention");

  window.mdns->failWith(std::nullopt);
  ASSERT_TRUE(window.press(QStringLiteral("lan-action-create-game")));
  ASSERT_TRUE(pumpUntil([&] { return window.session().status == LanSessionStatus::hosting; }));
  ASSERT_TRUE(pumpUntil([&] { return !window.view->shownOverlayMessage()->isError; }));
}

}  // namespace
}  // namespace zorvathan
