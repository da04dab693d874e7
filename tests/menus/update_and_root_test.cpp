/*
 * Checks the application's root in several parts. These are the first window's geometry for
 * various free screen areas, the update banner fed by a local manifest server, and the
 * mandatory-update gate driven by a scripted store. They also cover the app-menu channel's handler
 * and the overlay notices for failed saves, set-aside mistake puzzles and reset settings. RootTest
 * marks onboarding and what's-new as seen and clears any dismissed update version before each
 * test. It also holds the English catalogue that shown texts are compared with. Most tests build
 * their own RootFixture and reach the main menu before acting.
 */
#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>
#include <QElapsedTimer>
#include <QTest>

#include "core/analysis/mistake_puzzles.h"
#include "core/platform/linux_update_service.h"
#include "core/platform/preferences_store.h"
#include "l10n/localization_lookup.h"
#include "menus_test_support.h"
#include "support/game_test_support.h"
#include "ui/kit/status_overlay.h"
#include "ui/kit/text_block.h"
#include "ui/root/app_menu_channel.h"
#include "ui/root/app_root.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/overlay_layer.h"
#include "ui/update/linux_update_banner.h"
#include "ui/update/mandatory_update_gate.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;

// How many notices of the overlay show `message`.
int noticesShowing(OverlayLayer* overlay, const QString& message) {
  // Counts toasts rather than distinct messages, so two notices with the same text give 2.
  int count = 0;
  for (auto* toast : overlay->findChildren<StatusToast*>()) {
    if (toast->message() == message) ++count;
  }
  return count;
}

// The first window fits the screen's free area, frame included, whatever the desktop scale: its
// usual size where there is room, never below the smallest size, and centred.
TEST(FirstWindowTest, TheFirstWindowFitsTheScreen) {
  // Areas whose origin is not zero, such as the panel-on-top and second-screen cases, check that
  // the window lands inside them and not at the screen origin.
  const struct {
    const char* name;
    QRect available;
  } cases[] = {
      {"full HD", QRect(0, 0, 1920, 1040)},
      {"1400 by 900 at 150 %", QRect(0, 0, 933, 600)},
      {"laptop with a panel on top", QRect(0, 32, 1366, 736)},
      {"second screen", QRect(1920, 0, 1280, 1024)},
      {"narrow", QRect(0, 0, 480, 800)},
      {"smaller than the smallest window", QRect(0, 0, 320, 480)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QRect window = firstWindowGeometry(c.available);
    const QSize smallest = smallestWindowSize(c.available);
    EXPECT_TRUE(c.available.contains(window));
    EXPECT_GE(window.width(), smallest.width());
    EXPECT_GE(window.height(), smallest.height());
    EXPECT_LE(smallest.width(), c.available.width());
    EXPECT_LE(smallest.height(), c.available.height());
    // The centre may be off by one pixel, since an odd leftover cannot be split evenly on both
    // sides.
    EXPECT_LE(std::abs(window.center().x() - c.available.center().x()), 1);
    EXPECT_LE(std::abs(window.center().y() - c.available.center().y()), 1);
    // Only areas of at least 1024 by 768 get exactly the usual size: full HD at 1920 by 1040 does,
    // while 1366 by 736 is too short.
    const bool room = c.available.width() >= 1024 && c.available.height() >= 768;
    if (room) {
      EXPECT_EQ(window.size(), QSize(1024, 768));
    } else if (c.available.height() - 48 >= smallest.height()) {
      // Room is left for a title bar.
      EXPECT_LE(window.height(), c.available.height() - 48);
    }
  }
}

class RootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PreferencesStore::instance().setBool(QStringLiteral("hasSeenOnboarding"), true);
    PreferencesStore::instance().setString(QStringLiteral("lastSeenWhatsNewVersion"),
                                           QStringLiteral("1.3.1"));
    // Clears a version an earlier test may have dismissed, so every banner test starts with
    // nothing closed.
    PreferencesStore::instance().setString(QStringLiteral("dismissedLinuxUpdateVersion"), {});
  }
  // English texts, so shown strings can be compared with what the catalogue builds.
  const AppLocalizations text = lookupAppLocalizations(QLocale(QLocale::English));
};

TEST_F(RootTest, UpdateBannerOffersANewerVersionUntilItIsClosed) {
  // One server serves three fixtures in turn, so the dismissal stored by the first is read by the
  // ones after.
  testing::ManifestServer server(R"({"version": "1.4.0"})");
  {
    testing::RootFixture app(nullptr, server.origin());
    app.reachMainMenu();
    LinuxUpdateBanner& banner = app.root().updateBanner();
    ASSERT_TRUE(testing::pumpUntil([&] { return banner.bar()->isVisible(); }));
    EXPECT_EQ(banner.availableVersion(), QStringLiteral("1.4.0"));
    auto* body = banner.findChild<TextBlock*>(QStringLiteral("linuxUpdateText"));
    EXPECT_EQ(body->text(), text.linuxUpdateAvailableBody(QStringLiteral("1.4.0")));
    // The application below is that much shorter.
    EXPECT_EQ(app.root().shell().geometry().height() + banner.bar()->height(), app.root().height());
    QTest::mouseClick(banner.findChild<QAbstractButton*>(QStringLiteral("linuxUpdateDismiss")),
                      Qt::LeftButton);
    EXPECT_FALSE(banner.bar()->isVisible());
    ASSERT_TRUE(testing::pumpUntil([&] {
      // The stored value is the version that was closed, which is what lets a newer one show again
      // below.
      return app.model().preferences().dismissedLinuxUpdateVersion() == QStringLiteral("1.4.0");
    }));
  }
  {
    testing::RootFixture next(nullptr, server.origin());
    next.reachMainMenu();
    // The manifest may already have been fetched while reaching the main menu, so either a new
    // request or an earlier one shows the banner had its answer before the check.
    const int asked = server.requests();
    ASSERT_TRUE(testing::pumpUntil([&] { return server.requests() > asked; }) || asked > 0);
    testing::pumpEvents(200);
    EXPECT_FALSE(next.root().updateBanner().bar()->isVisible()) << "a closed version stays away";
  }
  // A newer version than the one closed makes the banner show again, so a dismissal holds for one
  // version only.
  server.setBody(R"({"version": "1.4.1"})");
  {
    testing::RootFixture later(nullptr, server.origin());
    later.reachMainMenu();
    EXPECT_TRUE(testing::pumpUntil([&] { return later.root().updateBanner().bar()->isVisible(); }));
    EXPECT_EQ(later.root().updateBanner().availableVersion(), QStringLiteral("1.4.1"));
  }
}

TEST_F(RootTest, NoBarForTheSameOrAnUnreadableVersion) {
  // By the test's name, the first manifest is the same version, the second an unreadable one and
  // the third not JSON; none may show the bar.
  for (const char* manifest : {R"({"version": "1.3.1"})", R"({"version": "1.4"})", "oops"}) {
    SCOPED_TRACE(manifest);
    testing::ManifestServer server(manifest);
    testing::RootFixture app(nullptr, server.origin());
    app.reachMainMenu();
    // Waiting for a request means the bar is checked after the manifest was asked for, not before.
    ASSERT_TRUE(testing::pumpUntil([&] { return server.requests() > 0; }));
    testing::pumpEvents(150);
    EXPECT_FALSE(app.root().updateBanner().bar()->isVisible());
  }
}

// A store that demands an update and installs as told.
class FakeStore : public MandatoryUpdateGate::Service {
 public:
  // Shared with the test, which keeps a handle to flip installSucceeds and read installs after the
  // gate owns the store.
  struct State {
    bool required = true;
    int installs = 0;
    bool installSucceeds = false;
  };
  explicit FakeStore(std::shared_ptr<State> state) : _state(std::move(state)) {}
  QCoro::Task<bool> isMandatoryUpdateAvailable() override { co_return _state->required; }
  // Counts each call, then sleeps 20 ms so an installation stays running long enough for a second
  // press to overlap; on success it clears required, so isMandatoryUpdateAvailable then returns
  // false.
  QCoro::Task<WindowsStoreUpdateInstallResult> requestDownloadAndInstall() override {
    ++_state->installs;
    co_await QCoro::sleepFor(20ms);
    if (_state->installSucceeds) {
      _state->required = false;
      co_return WindowsStoreUpdateInstallResult::completed;
    }
    co_return static_cast<WindowsStoreUpdateInstallResult>(1);
  }

 private:
  std::shared_ptr<State> _state;
};

TEST_F(RootTest, GateBlocksUntilAnInstallationCompletes) {
  auto state = std::make_shared<FakeStore::State>();
  auto* screen = new QWidget;
  MandatoryUpdateGate gate(screen, std::make_unique<FakeStore>(state));
  gate.resize(800, 600);
  gate.show();
  ASSERT_TRUE(testing::pumpUntil([&] { return gate.updateRequired(); }));
  ASSERT_NE(gate.blocker(), nullptr);
  // The blocker covers the whole gate.
  EXPECT_EQ(gate.blocker()->geometry(), gate.rect());

  // Two quick presses start one installation; it fails and says so.
  QCoro::Task<> first = gate.install();
  // This second call comes while the first is still sleeping, and the gate runs no second
  // installation, so installs stays at 1.
  QCoro::Task<> second = gate.install();
  ASSERT_TRUE(testing::pumpUntil([&] { return !gate.installing(); }));
  EXPECT_EQ(state->installs, 1);
  EXPECT_TRUE(gate.installFailed());
  EXPECT_TRUE(gate.updateRequired());
  EXPECT_NE(gate.findChild<QWidget*>(QStringLiteral("mandatoryUpdateFailed")), nullptr);

  // From now on the store's installation completes, and the retry goes through the gate's button
  // instead of install().
  state->installSucceeds = true;
  QTest::mouseClick(gate.findChild<QAbstractButton*>(QStringLiteral("mandatoryUpdateButton")),
                    Qt::LeftButton);
  ASSERT_TRUE(testing::pumpUntil([&] { return !gate.updateRequired() && !gate.installing(); }));
  testing::pumpEvents(10);
  // The extra event rounds let the blocker go once required has been cleared.
  EXPECT_EQ(gate.blocker(), nullptr);
  EXPECT_FALSE(gate.installFailed());
}

TEST_F(RootTest, ThePlatformStoreNeverBlocks) {
  testing::RootFixture app;
  app.reachMainMenu();
  testing::pumpEvents(50);
  EXPECT_FALSE(app.root().updateGate().updateRequired());
}

TEST_F(RootTest, MenuChannelOpensTheSupportScreenAndRefusesOtherMethods) {
  testing::RootFixture app;
  app.reachMainMenu();
  AppMenuChannel& channel = AppMenuChannel::instance();
  ASSERT_TRUE(channel.hasHandler());
  std::optional<std::string> failure;
  // The channel and the result are passed as parameters, not captured, so the coroutine frame
  // holds them after the lambda temporary ends.
  QCoro::waitFor([](AppMenuChannel& on, std::optional<std::string>& out) -> QCoro::Task<> {
    try {
      co_await on.invokeMethod(QStringLiteral("openSettings"));
    } catch (const AppMenuMethodNotImplemented& error) {
      out = error.what();
    }
  }(channel, failure));
  // The refusal arrives as AppMenuMethodNotImplemented naming the method, and nothing is pushed:
  // depth 1 is the main menu alone.
  EXPECT_EQ(failure, "Unknown app menu method: openSettings");
  EXPECT_EQ(app.navigator().depth(), 1);
  [[maybe_unused]] QCoro::Task<> opening =
      channel.invokeMethod(AppMenuChannel::kOpenSupportDevelopment);
  ASSERT_TRUE(testing::pumpUntil([&] { return app.navigator().depth() == 2; }));
  EXPECT_EQ(app.current()->objectName(), QStringLiteral("support-purchase-view"));
  app.navigator().pop();
  testing::pumpEvents(10);
}

TEST_F(RootTest, TheHandlerGoesWithTheRoot) {
  { testing::RootFixture app; }
  // Destroying the fixture unregisters its handler from the channel singleton.
  EXPECT_FALSE(AppMenuChannel::instance().hasHandler());
}

TEST_F(RootTest, AFailedAutosaveIsToldEachTime) {
  testing::RootFixture app;
  app.reachMainMenu();
  OverlayLayer* overlay = app.root().shell().overlayLayer();
  // Long notices keep the first one on screen when the second arrives, so both can be counted
  // together.
  overlay->setNoticeDurationMs(5000);
  auto notices = [&] { return noticesShowing(overlay, text.gameSaveFailed()); };
  // False shows nothing; each true shows a new notice even when repeated, giving 1 and then 2.
  emit app.model().saveFailedChanged(false);
  testing::pumpEvents(10);
  EXPECT_EQ(notices(), 0);
  emit app.model().saveFailedChanged(true);
  ASSERT_TRUE(testing::pumpUntil([&] { return notices() == 1; }));
  emit app.model().saveFailedChanged(true);
  EXPECT_TRUE(testing::pumpUntil([&] { return notices() == 2; }));
}

// A failure notice is there to be read: it stays at least three times as long as a plain one.
// (Timers never fire early, so the lower bounds hold on a loaded machine too.)
TEST_F(RootTest, AFailureNoticeStaysThreeTimesAsLongAsAPlainOne) {
  testing::RootFixture app;
  app.reachMainMenu();
  OverlayLayer* overlay = app.root().shell().overlayLayer();
  // Plain notices last 150 ms, so the failure notice must last at least 450 ms, three times that.
  overlay->setNoticeDurationMs(150);
  QElapsedTimer clock;
  clock.start();
  qint64 plainGone = -1;
  qint64 failureGone = -1;
  showAppStatusOverlay(overlay, QStringLiteral("plain"));
  emit app.model().saveFailedChanged(true);
  // Both toasts exist right after the two calls; each connection captures its own failure flag by
  // value and stores the time its toast is destroyed.
  for (auto* toast : overlay->findChildren<StatusToast*>()) {
    const bool failure = toast->message() == text.gameSaveFailed();
    QObject::connect(toast, &QObject::destroyed, [&, failure] {
      (failure ? failureGone : plainGone) = clock.elapsed();
    });
  }
  ASSERT_TRUE(testing::pumpUntil([&] { return plainGone >= 0 && failureGone >= 0; }));
  EXPECT_GE(plainGone, 150);
  EXPECT_GE(failureGone, 450);
}

// Mistake puzzles that could not be read are set aside once and the window says so once.
TEST_F(RootTest, MistakesSetAsideAreToldOnce) {
  testing::RootFixture app;
  app.reachMainMenu();
  OverlayLayer* overlay = app.root().shell().overlayLayer();
  overlay->setNoticeDurationMs(5000);
  auto notices = [&] { return noticesShowing(overlay, text.mistakePuzzlesSetAside()); };
  // A fen given as a number cannot be read, so the load sets this entry aside.
  PreferencesStore::instance().setString(QStringLiteral("mistakePuzzles"),
                                         QStringLiteral("[{\"fen\": 7}]"));
  testing::awaitTask(MistakePuzzles::load());
  ASSERT_TRUE(testing::pumpUntil([&] { return notices() == 1; }));
  // A second load after the notice was shown must not add another notice.
  testing::awaitTask(MistakePuzzles::load());
  testing::pumpEvents(50);
  EXPECT_EQ(notices(), 1);
  // Only a lower bound on the error records, since both loads may record one.
  EXPECT_GE(testing::recordsOf(AppErrorCode::mistakePuzzlesLoad), 1);
}

// A settings file that could not be read was moved aside and the settings reset: the window
// says so once, in a dialog (a toast at start-up was lost before the window had its size).
TEST_F(RootTest, ResetSettingsAreToldOnceInADialog) {
  PreferencesStore& prefs = PreferencesStore::instance();
  // Cut-off JSON, so reloading the file fails and the settings are reset before the fixture
  // starts.
  testing::writeFile(prefs.filePath(), QByteArrayLiteral("{\"hasSeenOnboarding\": tr"));
  prefs.reload();
  testing::RootFixture app;
  ASSERT_TRUE(
      testing::pumpUntil([&] { return app.dialogTexts().contains(text.settingsResetNotice()); }));
  ASSERT_TRUE(app.pressDialogButton(text.ok()));
  ASSERT_TRUE(testing::pumpUntil([&] { return app.openDialogs() == 0; }));
  // Later rebuilds of the window do not tell it again.
  emit app.model().changed();
  testing::pumpEvents(50);
  EXPECT_EQ(app.openDialogs(), 0);
}

}  // namespace
}  // namespace zorvathan
