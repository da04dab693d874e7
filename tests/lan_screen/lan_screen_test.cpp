// Two windows, each with its own AppModel and LAN screen, find each other through in-process
// discovery and meet over loopback: the role picker, hosting, joining, the lobby and the start
// of a match, the way back, and a failure to host.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>

#include "core/game/app_model.h"
#include "core/lan/in_process_lan_mdns.h"
#include "core/lan/lan_session_controller.h"
#include "core/engine_binding/zorvathan_engine.h"
#include "support/test_support.h"
#include "support/widget_test_support.h"
#include "ui/screens/game/chess_view.h"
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

// One device: a window with the shell, its own AppModel, a home page and the LAN screen on top.
class LanWindow {
 public:
  explicit LanWindow(std::shared_ptr<InProcessLanMdns::Network> network)
      : mdns(std::make_shared<InProcessLanMdns>(std::move(network))),
        model(std::make_unique<AppModel>()),
        shell(std::make_unique<AppShell>()) {
    shell->setAppModel(model.get());
    navigator().setTransitionDuration(0);
    DialogLayer::of(shell.get())->setTransitionDuration(0);
    navigator().setHomePageFactory([] {
      auto home = std::make_unique<QWidget>();
      home->setObjectName(QStringLiteral("home"));
      return home;
    });
    navigator().replaceAllByHome();
    shell->resize(1200, 800);
    shell->show();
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
  std::shared_ptr<InProcessLanMdns::Network> network = InProcessLanMdns::newNetwork();
};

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
  EXPECT_TRUE(host.model->lanState().active);
  EXPECT_TRUE(guest.model->lanState().active);
  EXPECT_EQ(guest.model->lanState().localPlayer, Player::player2);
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
