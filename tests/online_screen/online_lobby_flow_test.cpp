// Two windows, each with its own AppModel, identity and online controller, meet through the
// in-process stand-in game server on loopback: a room made on one, joined by its code on the
// other, both armies arranged in the editors that open by themselves, and the match that opens
// on both from the revealed position.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "core/engine_binding/zorvathan_engine.h"
#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/online/online_pvp_controller.h"
#include "core/persistence/game_state_storage.h"
#include "l10n/app_localizations.h"
#include "stand_in_server/stand_in_game_server.h"
#include "support/game_test_support.h"
#include "support/online_test_stack.h"
#include "support/root_fixture.h"
#include "support/widget_test_support.h"
#include "ui/kit/text_block.h"
#include "ui/screens/game/chess_view.h"
#include "ui/screens/online/online_lobby_presenter.h"
#include "ui/screens/online/online_lobby_view.h"
#include "ui/screens/position_editor/position_editor_view.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/dialog_layer.h"
#include "ui/shell/navigator.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;
using testing::pumpEvents;
using testing::pumpUntil;

// Opening an editor or a game screen takes long on a busy machine.
constexpr int kWait = 15000;

// Three Zorvathans and the king on the first row: 39, far from the standard army.
constexpr const char* kThreeZorvathans = "8/8/8/8/8/8/8/ZZZ1K3 w - - 0 1";
// Black's army with its queen out on h5, away from the lines to the white king.
constexpr const char* kQueenOut = "ppppkppc/pppppppp/pppppppp/7q/8/8/8/8 w - - 0 1";

std::string placementOf(const QString& fen) {
  return fen.section(QLatin1Char(' '), 0, 0).toStdString();
}

// One device: a window with the shell, its own AppModel and the game's online stack pointed at
// the stand-in server, a home page and the online lobby on top.
class OnlineWindow {
 public:
  OnlineWindow(const QString& origin, const QString& name, const QTemporaryDir& folder)
      : online(origin, name, folder),
        controller(online.controller),
        model(std::make_unique<AppModel>()),
        shell(std::make_unique<AppShell>()) {
    shell->setOnlinePvpController(&controller);
    testing::showBareShell(*shell, *model);
    auto page = std::make_unique<OnlineLobbyView>(
        *model, OnlineLobbyPresenter::PollIntervals{300ms, 1000ms, 500ms});
    lobby = page.get();
    [[maybe_unused]] auto shown = navigator().push(std::move(page));
    pumpEvents(10);
  }

  ~OnlineWindow() {
    shell.reset();
    pumpEvents(10);
    controller.dispose();
    model->dispose();
    pumpUntil([] { return !ZorvathanEngine::initialized(); }, 5000);
  }

  Navigator& navigator() { return *shell->navigator(); }
  const AppLocalizations& text() { return UiContext::of(shell.get())->localizations(); }
  PositionEditorView* editor() {
    return qobject_cast<PositionEditorView*>(navigator().currentPage());
  }
  ChessView* game() { return qobject_cast<ChessView*>(navigator().currentPage()); }

  // Presses the lobby's button once it shows and is enabled.
  bool press(const QString& name) {
    const auto button = [&] {
      return lobby ? lobby->findChild<QAbstractButton*>(name) : nullptr;
    };
    if (!pumpUntil([&] { return button() && button()->isVisible() && button()->isEnabled(); },
                   kWait)) {
      return false;
    }
    button()->click();
    return true;
  }
  // Presses the editor's primary action (Ready) once it can be pressed.
  bool pressReady() {
    QAbstractButton* ready = nullptr;
    if (!pumpUntil([&] {
          ready = editor() ? editor()->findChild<QAbstractButton*>(
                                 QStringLiteral("position-editor-continue"))
                           : nullptr;
          return ready && ready->isVisible() && ready->isEnabled() &&
                 !editor()->isSubmittingSetup();
        }, kWait)) {
      return false;
    }
    ready->click();
    return true;
  }
  QList<DialogRoute*> dialogs() { return shell->dialogLayer()->routes(); }
  // Presses the button with this label once a dialog shows.
  bool pressDialogButton(const QString& label) {
    return pumpUntil([&] { return !dialogs().isEmpty(); }, kWait) &&
           testing::pressDialogButton(*shell, label);
  }

  testing::OnlineTestStack online;
  OnlinePvpController& controller;
  std::unique_ptr<AppModel> model;
  std::unique_ptr<AppShell> shell;
  QPointer<OnlineLobbyView> lobby;
};

class OnlineLobbyFlow : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.listen()); }

  QTemporaryDir folder;
  standin::StandInGameServer server;
};

TEST_F(OnlineLobbyFlow, RoomJoinedByCodeArmiesLockedInAndTheMatchOpensOnBothSides) {
  OnlineWindow host(server.origin(), QStringLiteral("host"), folder);
  OnlineWindow guest(server.origin(), QStringLiteral("guest"), folder);

  // The host makes an untimed room and waits with its code shown.
  ASSERT_TRUE(host.press(QStringLiteral("online-new-game")));
  ASSERT_TRUE(host.pressDialogButton(
      OnlineLobbyPresenter::timeControlLabel(host.text(), std::nullopt)));
  ASSERT_TRUE(pumpUntil([&] {
    return host.lobby->shownStep() == OnlineLobbyPresenter::Step::waiting;
  }, kWait));
  const QString code = host.controller.lobby()->joinCode;
  auto* shownCode = host.lobby->findChild<TextBlock*>(QStringLiteral("online-room-code"));
  ASSERT_NE(shownCode, nullptr);
  EXPECT_EQ(shownCode->text(), code);

  // The guest types the code, in lower case, and joins.
  ASSERT_TRUE(guest.press(QStringLiteral("online-join-with-code")));
  ASSERT_TRUE(pumpUntil([&] {
    return guest.lobby->findChild<QLineEdit*>(QStringLiteral("online-room-code-field"));
  }));
  auto* field = guest.lobby->findChild<QLineEdit*>(QStringLiteral("online-room-code-field"));
  QTest::keyClicks(field, code.toLower());
  EXPECT_EQ(field->text(), code);
  ASSERT_TRUE(guest.press(QStringLiteral("online-join-room")));

  // Each side's lobby holds both players, and each editor opens by itself on its own side.
  const auto seesBoth = [&](OnlineWindow& window) {
    const std::optional<BackendLobby>& lobby = window.controller.lobby();
    if (!lobby || lobby->participants.size() != 2) return false;
    QStringList ids;
    for (const BackendLobbyParticipant& participant : lobby->participants) {
      ids.append(participant.userId);
    }
    return ids.contains(host.controller.currentUser()->id) &&
           ids.contains(guest.controller.currentUser()->id);
  };
  ASSERT_TRUE(pumpUntil([&] { return seesBoth(host) && seesBoth(guest); }, kWait));
  ASSERT_TRUE(pumpUntil([&] { return host.editor() && guest.editor(); }, kWait));
  EXPECT_FALSE(host.editor()->isBoardRotated());
  EXPECT_TRUE(guest.editor()->isBoardRotated());
  const QString lobbyId = host.controller.lobby()->id;
  const QString guestId = guest.controller.currentUser()->id;

  // The guest's army went in and was locked by an earlier press whose answer was lost: the
  // server now answers SETUP_ALREADY_LOCKED, which the editor takes as done.
  guest.editor()->editorModel().applyCustomSetup(testing::setupFromFen(kQueenOut),
                                                 Player::player2);
  server.state().submitSetup(
      lobbyId, guestId, GameStateStorage::serializeCustomSetup(testing::setupFromFen(kQueenOut)));
  server.state().markReady(lobbyId, guestId);
  ASSERT_TRUE(guest.pressReady());
  ASSERT_TRUE(pumpUntil([&] { return guest.editor()->isWaitingForOpponent(); }, kWait));
  EXPECT_TRUE(guest.dialogs().isEmpty());

  // The server refuses the host's first army as not valid: told in a dialog, and the editor
  // takes edits and a new press again instead of waiting for ever.
  host.editor()->editorModel().applyCustomSetup(testing::setupFromFen(kThreeZorvathans),
                                                Player::player1);
  pumpEvents(20);
  server.injectFault(QStringLiteral("submitSetup"),
                     standin::StandInFault::refused(400, QStringLiteral("SETUP_INVALID"),
                                                    QStringLiteral("Not a valid army.")));
  ASSERT_TRUE(host.pressReady());
  ASSERT_TRUE(pumpUntil([&] { return !host.dialogs().isEmpty(); }, kWait));
  EXPECT_FALSE(host.editor()->isWaitingForOpponent());
  EXPECT_FALSE(host.editor()->isSubmittingSetup());
  EXPECT_TRUE(testing::dialogTexts(*host.shell).contains(host.text().lanSubmitHiddenSetupErrorTitle()));
  ASSERT_TRUE(host.pressDialogButton(host.text().back()));
  ASSERT_TRUE(pumpUntil([&] { return host.dialogs().isEmpty(); }));
  EXPECT_TRUE(server.state()
                  .lobby(lobbyId, host.controller.currentUser()->id)
                  .at("mySetup")
                  .is_null());

  // The second press sends and locks in: the session starts and both games open in the
  // editors' place.
  ASSERT_TRUE(host.pressReady());
  ASSERT_TRUE(pumpUntil([&] { return host.game() && guest.game(); }, kWait));
  // The guest's press, the host's refused one and its second.
  EXPECT_EQ(server.callCount(QStringLiteral("submitSetup")), 3);
  pumpEvents(200);
  EXPECT_EQ(host.navigator().depth(), 3);
  EXPECT_EQ(guest.navigator().depth(), 3);

  // Each board starts from the position the server revealed, with its own side.
  const std::optional<QString> revealed = host.controller.revealedInitialFen();
  ASSERT_TRUE(revealed.has_value());
  EXPECT_EQ(guest.controller.revealedInitialFen(), revealed);
  EXPECT_EQ(placementOf(*revealed), "ppppkppc/pppppppp/pppppppp/7q/8/8/8/ZZZ1K3");
  for (OnlineWindow* window : {&host, &guest}) {
    ASSERT_NE(window->model->gameController(), nullptr);
    const QString shown =
        QString::fromStdString(window->model->gameController()->board.toFen(Player::player1));
    EXPECT_EQ(placementOf(shown), placementOf(*revealed));
    EXPECT_TRUE(window->model->networkMatch().isOnline());
    // What the player shares names the server's user id, never the public id behind it.
    const std::string shared = window->model->buildAnalysisSnapshot();
    const BackendUser& user = *window->controller.currentUser();
    EXPECT_NE(shared.find("Online Player ID: " + user.id.toStdString()), std::string::npos);
    EXPECT_EQ(shared.find(user.publicId.toStdString()), std::string::npos);
  }
  EXPECT_EQ(host.model->networkMatch().localPlayer, Player::player1);
  EXPECT_EQ(guest.model->networkMatch().localPlayer, Player::player2);
}

}  // namespace
}  // namespace zorvathan
