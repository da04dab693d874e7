// The game screen of an online match against the in-process stand-in server: what the player is
// told when the server refuses a move or another request, and that the board stays open for the
// next move.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QAbstractButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <numbers>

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
#include "support/test_support.h"
#include "support/widget_test_support.h"
#include "ui/kit/status_overlay.h"
#include "ui/screens/game/chess_board_widget.h"
#include "ui/screens/game/chess_view.h"
#include "ui/screens/game/chess_view_local_state.h"
#include "ui/screens/game/chess_view_routes.h"
#include "ui/screens/game/online_status_overlay.h"
#include "ui/screens/online/online_lobby_view.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/dialog_layer.h"
#include "ui/shell/navigator.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::pumpEvents;
using testing::pumpUntil;

constexpr int kScreenWait = 15000;
constexpr const char* kWhiteArmy = "8/8/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1";
constexpr const char* kBlackArmy = "rnbqkbnr/pppppppp/8/8/8/8/8/8 w - - 0 1";
// Tiles count from a8 along the ranks.
constexpr int kE2 = 52;
constexpr int kE4 = 36;
constexpr int kD2 = 51;
constexpr int kD4 = 35;

class OnlineMatchScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.listen());
    // No heartbeat on the host: on a loaded machine a late one would count as a lost connection
    // and lock the board, which is not what this test looks at.
    host = std::make_unique<testing::OnlineTestStack>(server.origin(), QStringLiteral("host"),
                                                      folder, OnlinePvpTimings{1h, 4s, 4s});
    guest = std::make_unique<testing::OnlineTestStack>(server.origin(), QStringLiteral("guest"),
                                                       folder);
    // Both armies in and ready before the host's window opens: its lobby takes the started
    // session straight to the game screen.
    const BackendLobby lobby = awaitTask(host->controller.createLobby(std::nullopt));
    awaitTask(guest->controller.joinLobby(lobby.joinCode));
    const auto army = [](const char* fen) {
      return QString::fromStdString(
          GameStateStorage::serializeCustomSetup(testing::setupFromFen(fen)));
    };
    awaitTask(host->controller.submitSetup(lobby.id, army(kWhiteArmy)));
    awaitTask(guest->controller.submitSetup(lobby.id, army(kBlackArmy)));
    awaitTask(host->controller.markReady(lobby.id));
    awaitTask(guest->controller.markReady(lobby.id));
    // The hub may tell the host of the started session late; a read makes it certain.
    awaitTask(host->controller.refreshLobby(lobby.id));
    ASSERT_TRUE(pumpUntil([&] { return host->controller.revealedInitialFen().has_value(); },
                          kScreenWait));

    shell->setOnlinePvpController(&host->controller);
    testing::showBareShell(*shell, *model);
    [[maybe_unused]] auto shown = shell->navigator()->push(std::make_unique<OnlineLobbyView>(
        *model, OnlineLobbyPresenter::PollIntervals{300ms, 1000ms, 500ms}));
    ASSERT_TRUE(pumpUntil(
        [&] {
          return game() && game()->localState().attachedGame() && game()->board().revealed() &&
                 game()->board().opacity() == 1.0;
        },
        kScreenWait));
    ASSERT_TRUE(pumpUntil([&] { return model->canAcceptLocalBoardInput(); }, kScreenWait));
  }

  void TearDown() override {
    shell.reset();
    pumpEvents(10);
    host->controller.dispose();
    guest->controller.dispose();
    model->dispose();
    pumpUntil([] { return !ZorvathanEngine::initialized(); }, 5000);
  }

  ChessView* game() { return qobject_cast<ChessView*>(shell->navigator()->currentPage()); }
  OnlineStatusOverlay* overlay() {
    ChessView* shown = game();
    return shown ? shown->findChild<OnlineStatusOverlay*>(QStringLiteral("online-status-overlay"))
                 : nullptr;
  }
  QString shownBanner() {
    OnlineStatusOverlay* shown = overlay();
    return shown ? shown->shownIdentity() : QString();
  }
  // Taps the tile where the user sees it, whichever way the board is turned.
  void tapTile(int index) {
    GameView& view = game()->board().gameView();
    const double tile = view.width() / 8.0;
    QPointF seen((index % 8 + 0.5) * tile, (index / 8 + 0.5) * tile);
    if (std::abs(view.turn() - std::numbers::pi) < 1e-6) {
      seen = QPointF(view.width(), view.height()) - seen;
    }
    QTest::mouseClick(&view, Qt::LeftButton, {}, seen.toPoint());
  }
  void play(int from, int to) {
    tapTile(from);
    pumpEvents(20);
    tapTile(to);
    pumpEvents(20);
  }
  std::size_t movesOnBoard() { return model->gameController()->board.moveStack.size(); }
  // Clicks the shown, enabled button of that name: on the game screen, or in the top dialog
  // once one is open.
  bool press(const QString& name, bool inDialog) {
    QAbstractButton* found = nullptr;
    pumpUntil(
        [&] {
          const QList<DialogRoute*> routes = shell->dialogLayer()->routes();
          QWidget* scope = game();
          if (inDialog) scope = routes.isEmpty() ? nullptr : routes.back();
          found = scope ? scope->findChild<QAbstractButton*>(name) : nullptr;
          return found && found->isVisible() && found->isEnabled();
        },
        kScreenWait);
    if (!found || !found->isVisible() || !found->isEnabled()) return false;
    QTest::mouseClick(found, Qt::LeftButton, {}, found->rect().center());
    return true;
  }
  bool noticeShown(const QString& message) {
    for (const StatusToast* toast : shell->findChildren<StatusToast*>()) {
      if (toast->message() == message) return true;
    }
    return false;
  }

  QTemporaryDir folder;
  standin::StandInGameServer server;
  std::unique_ptr<testing::OnlineTestStack> host;
  std::unique_ptr<testing::OnlineTestStack> guest;
  std::unique_ptr<AppModel> model = std::make_unique<AppModel>();
  std::unique_ptr<AppShell> shell = std::make_unique<AppShell>();
};

TEST_F(OnlineMatchScreen, AMoveTheServerRefusesIsToldAsNotSentAndTheBoardStaysOpen) {
  const AppLocalizations& text = UiContext::of(shell.get())->localizations();
  const QString notSent = QStringList{text.onlineMoveNotSentTitle(), text.onlineMoveNotSentBody(),
                                      QStringLiteral("-")}
                              .join(QLatin1Char(':'));
  QStringList shownBanners;
  QObject watching;  // ends the watch with the test's own locals
  const auto note = [&] { shownBanners.append(shownBanner()); };
  QObject::connect(model.get(), &AppModel::networkMatchChanged, &watching, note);
  QObject::connect(&host->controller, &OnlinePvpController::changed, &watching, note);

  for (const char* code : {"MOVE_REJECTED", "SESSION_PAUSED"}) {
    SCOPED_TRACE(code);
    server.injectFault(QStringLiteral("submitMove"),
                       standin::StandInFault::refused(409, QString::fromLatin1(code)));
    const int sent = server.callCount(QStringLiteral("submitMove"));
    play(kE2, kE4);
    ASSERT_TRUE(pumpUntil(
        [&] {
          return server.callCount(QStringLiteral("submitMove")) == sent + 1 &&
                 !model->networkMatch().moveSubmissionPending;
        },
        kScreenWait));
    // The banner follows the model after the frame.
    pumpUntil([&] { return shownBanner() == notSent; }, kScreenWait);
    EXPECT_EQ(shownBanner(), notSent);
    EXPECT_EQ(movesOnBoard(), 0u);
    // The server answered: no lost connection, and the board takes the next try at once.
    EXPECT_FALSE(model->networkMatch().online.connectionProblem);
    EXPECT_TRUE(model->canAcceptLocalBoardInput());
    for (const QString& banner : shownBanners) {
      EXPECT_FALSE(banner.startsWith(text.onlineConnectionLostTitle())) << banner.toStdString();
    }
  }

  server.clearFaults();
  play(kD2, kD4);
  ASSERT_TRUE(pumpUntil([&] { return movesOnBoard() == 1; }, kScreenWait));
  EXPECT_EQ(host->controller.session()->pliesPlayed, 1);
}

// A server that takes requests and never answers: the banner follows the state (the move on its
// way, then the lost connection) and does not come and go with each request.
TEST_F(OnlineMatchScreen, WhileTheServerHangsTheBannerChangesOnlyWithTheState) {
  const AppLocalizations& text = UiContext::of(shell.get())->localizations();
  for (const char* call : {"submitMove", "getGameSession", "getGameSessionEvents",
                           "heartbeatSession", "updatePlayerPresence", "getLobby"}) {
    server.injectFault(QString::fromLatin1(call), standin::StandInFault::dropped().forEveryCall());
  }
  QStringList titles;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const QString title = shownBanner().section(QLatin1Char(':'), 0, 0);
    if (titles.isEmpty() || titles.back() != title) titles.append(title);
  });
  watch.start(20);
  play(kE2, kE4);
  ASSERT_TRUE(pumpUntil([&] { return model->networkMatch().moveSubmissionPending; }, kScreenWait));
  // The move's time limit, then that of the read that asks whether the server took it.
  ASSERT_TRUE(
      pumpUntil([&] { return !model->networkMatch().moveSubmissionPending; }, 4 * kScreenWait));
  pumpEvents(1000);
  EXPECT_EQ(titles, (QStringList{QString(), text.onlineMoveSendingTitle(),
                                 text.onlineConnectionLostTitle()}))
      << titles.join(QLatin1String(" | ")).toStdString();
}

TEST_F(OnlineMatchScreen, ARefusedRequestOfTheMatchIsToldToThePlayer) {
  const AppLocalizations& text = UiContext::of(shell.get())->localizations();
  const QString sessionId = host->controller.session()->id;
  // Draw offers and resignation are offered once the game has a move.
  play(kE2, kE4);
  ASSERT_TRUE(pumpUntil([&] { return movesOnBoard() == 1; }, kScreenWait));
  struct Refusal {
    const char* request;
    const char* call;
    int status;
    const char* code;
    QString told;  // each case's text differs, so an earlier notice still shown cannot pass
    std::function<bool()> ask;
  };
  const std::vector<Refusal> refusals{
      {"pause", "pauseSession", 409, "PAUSE_BUDGET_SPENT", text.serverErrorPauseBudgetSpent(),
       [&] { return press(QStringLiteral("history-action-button"), false); }},
      {"draw offer", "offerDraw", 409, "SESSION_PAUSED", text.serverErrorSessionPaused(),
       [&] {
         openExitDialog(game());
         return press(QStringLiteral("exit-dialog-offer-draw"), true);
       }},
      {"resignation", "resignSession", 404, "SESSION_NOT_FOUND",
       text.serverErrorSessionNotFound(),
       [&] {
         openExitDialog(game());
         return press(QStringLiteral("exit-dialog-resign"), true);
       }},
      // A code the texts do not know reads as the general failure.
      {"draw answer", "respondToDrawOffer", 409, "DRAW_NONE_PENDING", text.errorUnexpected(),
       [&] {
         awaitTask(guest->controller.offerDraw(sessionId));
         return press(QStringLiteral("draw-offer-decline"), true);
       }},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.request);
    const QString call = QString::fromLatin1(refusal.call);
    server.injectFault(call, standin::StandInFault::refused(refusal.status,
                                                            QString::fromLatin1(refusal.code)));
    const int sent = server.callCount(call);
    ASSERT_TRUE(refusal.ask());
    ASSERT_TRUE(pumpUntil([&] { return server.callCount(call) == sent + 1; }, kScreenWait));
    EXPECT_TRUE(pumpUntil([&] { return noticeShown(refusal.told); }, kScreenWait));
    // A refusal is an answer: the match goes on, without a connection banner.
    EXPECT_FALSE(model->networkMatch().online.connectionProblem);
    EXPECT_FALSE(shownBanner().startsWith(text.onlineConnectionLostTitle()));
    EXPECT_FALSE(model->isGameFinished());
    EXPECT_FALSE(model->gamePaused());
    EXPECT_FALSE(model->networkMatch().localDrawOfferPending);
  }
}

}  // namespace
}  // namespace zorvathan
