/*
 * Checks the desktop platform helpers, the border widths chosen per pixel ratio, the played and
 * won counters kept in the preferences store, and the service that keeps the screen awake. The
 * service is driven first through a fake controller that counts enable and disable calls and can
 * throw ScreenAwakeUnavailable. It is then driven through the freedesktop controller on a private
 * dbus-daemon, where a virtual object answers as the screen saver. Log checks count the code E6008
 * in AppLog::dump() against the count taken before the call, so entries left by earlier tests in
 * the same process do not matter.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <memory>

#include "core/platform/app_build_versions.h"
#include "core/platform/app_log.h"
#include "core/platform/main_menu_stats_storage.h"
#include "core/platform/platform_support.h"
#include "core/platform/preferences_store.h"
#include "core/platform/screen_awake_service.h"
#include "support/test_support.h"
#include "ui/kit/app_constants.h"

namespace zorvathan {
namespace {

using testing::awaitTask;

// appVersion is read twice to show it is the same on every call, and it must begin with three
// dot-separated numbers.
TEST(PlatformSupportTest, DesktopAnswers) {
  EXPECT_TRUE(useWideLayout());
  EXPECT_EQ(dialogMaxWidthFor(), 465.0);
  EXPECT_TRUE(awaitTask(shouldInitializeNativeEngineOnStartup()));
  EXPECT_EQ(AppBuildVersions::appVersion(), AppBuildVersions::appVersion());
  EXPECT_TRUE(AppBuildVersions::appVersion().contains(QRegularExpression(R"(^\d+\.\d+\.\d+)")));
}

// Ratios up to 1.5 keep one-pixel borders; at 2.0 and above the panel border drops to 0.8 and the
// hairline to 0.5. EXPECT_EQ compares these doubles exactly.
TEST(AppConstantsTest, BordersFollowThePixelRatio) {
  struct Case {
    double ratio, panel, hairline;
  };
  for (const Case& c :
       {Case{1.0, 1.0, 1.0}, Case{1.5, 1.0, 1.0}, Case{2.0, 0.8, 0.5}, Case{3.0, 0.8, 0.5}}) {
    EXPECT_EQ(AppConstants::adaptivePanelBorderWidth(c.ratio), c.panel) << c.ratio;
    EXPECT_EQ(AppConstants::adaptiveHairlineBorderWidth(c.ratio), c.hairline) << c.ratio;
  }
}

// Both counter keys are removed from the process-wide store, so every test here starts from zero
// games.
class StatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::testApp();
    PreferencesStore::instance().remove("mainMenuGamesPlayed");
    PreferencesStore::instance().remove("mainMenuGamesWon");
  }
};

// A lost game gives {1, 0}, a won one then {2, 1}; the won key is written even when the loss
// leaves it at 0.
TEST_F(StatsTest, CountsPlayedAndWonGames) {
  EXPECT_EQ(awaitTask(MainMenuStatsStorage::loadStats()), (MainMenuStats{0, 0}));
  EXPECT_EQ(awaitTask(MainMenuStatsStorage::recordCompletedGame(false)), (MainMenuStats{1, 0}));
  EXPECT_EQ(PreferencesStore::instance().getInt("mainMenuGamesWon"), 0) << "written even so";
  EXPECT_EQ(awaitTask(MainMenuStatsStorage::recordCompletedGame(true)), (MainMenuStats{2, 1}));

  // A second store over the same file reads what reached the disk, not the singleton's memory.
  PreferencesStore reread(PreferencesStore::instance().filePath());
  EXPECT_EQ(reread.getInt("mainMenuGamesPlayed"), 2);
  EXPECT_EQ(reread.getInt("mainMenuGamesWon"), 1);
  EXPECT_EQ(awaitTask(MainMenuStatsStorage::loadStats()), (MainMenuStats{2, 1}));
}

// Counts calls and fails them on request, standing in for the platform's wake lock.
class FakeController : public ScreenAwakeController {
 public:
  int enables = 0;
  int disables = 0;
  bool unavailable = false;

  // The count rises before the throw, so a failed call is still counted.
  QCoro::Task<> enable() override {
    ++enables;
    if (unavailable) throw ScreenAwakeUnavailable("no wake lock on this platform");
    co_return;
  }
  QCoro::Task<> disable() override {
    ++disables;
    if (unavailable) throw ScreenAwakeUnavailable("no wake lock on this platform");
    co_return;
  }
};

int countOf(const QString& text, const QString& part) {
  return int(text.count(part));
}

// A repeated request with no change makes no platform call, and dispose after a disable makes no
// second disable.
TEST(ScreenAwakeServiceTest, CallsThePlatformOnlyOnChange) {
  testing::testApp();
  auto controller = std::make_unique<FakeController>();
  FakeController& fake = *controller;
  ScreenAwakeService service(std::move(controller));
  awaitTask(service.setEnabled(true));
  awaitTask(service.setEnabled(true));
  EXPECT_EQ(fake.enables, 1);
  awaitTask(service.setEnabled(false));
  EXPECT_EQ(fake.disables, 1);
  awaitTask(service.dispose());
  EXPECT_EQ(fake.disables, 1) << "already off";
}

// When the controller throws, the service still reports enabled and logs one E6008 line carrying
// the exception text; the whole dump is compared after the repeat to show nothing new was written.
TEST(ScreenAwakeServiceTest, MissingWakeLockIsLoggedOncePerRequest) {
  testing::testApp();
  auto controller = std::make_unique<FakeController>();
  controller->unavailable = true;
  ScreenAwakeService service(std::move(controller));
  const int before = countOf(AppLog::dump(), "E6008");
  awaitTask(service.setEnabled(true));
  EXPECT_TRUE(service.enabled());
  EXPECT_EQ(countOf(AppLog::dump(), "E6008 no wake lock on this platform"), before + 1);
  const QString afterFirst = AppLog::dump();
  awaitTask(service.setEnabled(true));
  EXPECT_EQ(AppLog::dump(), afterFirst) << "the same request is not retried nor logged";
}

// A private session bus with a stand-in screen saver, so the real D-Bus path is exercised
// without touching the desktop's own bus.
class PrivateBus {
 public:
  // The daemon prints its address as its first output line. If it does not start within five
  // seconds, address stays empty and the tests skip.
  PrivateBus() {
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (!daemon.waitForStarted(5000)) return;
    testing::waitUntil([&] { return daemon.canReadLine(); });
    address = QString::fromUtf8(daemon.readLine()).trimmed();
  }
  // The named connections are closed before the daemon is killed; the names match those the tests
  // pass to connect().
  ~PrivateBus() {
    QDBusConnection::disconnectFromBus("saver");
    QDBusConnection::disconnectFromBus("client");
    daemon.kill();
    daemon.waitForFinished(5000);
  }
  QDBusConnection connect(const QString& name) const {
    return QDBusConnection::connectToBus(address, name);
  }

  QProcess daemon;
  QString address;
};

class FakeScreenSaver : public QDBusVirtualObject {
 public:
  QStringList calls;

  // Only ScreenSaver interface calls are taken; each is recorded as member:first argument. Inhibit
  // is answered with cookie 77 and every other member with an empty reply. Returning false leaves
  // other messages to the bus.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != "org.freedesktop.ScreenSaver") return false;
    calls << message.member() + ":" + message.arguments().value(0).toString();
    if (message.member() == "Inhibit") {
      connection.send(message.createReply(QVariant::fromValue(uint(77))));
    } else {
      connection.send(message.createReply());
    }
    return true;
  }
  QString introspect(const QString&) const override { return {}; }
};

TEST(ScreenAwakeDbusTest, InhibitsAndReleasesThroughTheScreenSaver) {
  testing::testApp();
  PrivateBus bus;
  if (bus.address.isEmpty()) GTEST_SKIP() << "dbus-daemon could not be started";
  // The object is registered before the service name, so the service can be called as soon as the
  // name is claimed.
  QDBusConnection saverBus = bus.connect("saver");
  ASSERT_TRUE(saverBus.isConnected());
  FakeScreenSaver saver;
  ASSERT_TRUE(saverBus.registerVirtualObject("/org/freedesktop/ScreenSaver", &saver));
  ASSERT_TRUE(saverBus.registerService("org.freedesktop.ScreenSaver"));

  ScreenAwakeService service(
      std::make_unique<FreedesktopScreenSaverController>(bus.connect("client")));
  awaitTask(service.setEnabled(true));
  awaitTask(service.setEnabled(false));
  ASSERT_EQ(saver.calls.size(), 2);
  EXPECT_TRUE(saver.calls[0].startsWith("Inhibit:"));
  // Trace: Inhibit returns 77, and the later UnInhibit must send that same 77 back.
  EXPECT_EQ(saver.calls[1], "UnInhibit:77") << "the cookie of the inhibit is handed back";
  saverBus.unregisterObject("/org/freedesktop/ScreenSaver");
}

// No service owns the screen saver name here, so the inhibit call fails and is logged once.
TEST(ScreenAwakeDbusTest, BusWithoutAScreenSaverIsLoggedAsUnavailable) {
  testing::testApp();
  PrivateBus bus;
  if (bus.address.isEmpty()) GTEST_SKIP() << "dbus-daemon could not be started";
  ScreenAwakeService service(
      std::make_unique<FreedesktopScreenSaverController>(bus.connect("client")));
  const int before = countOf(AppLog::dump(), "E6008");
  awaitTask(service.setEnabled(true));
  EXPECT_EQ(countOf(AppLog::dump(), "E6008"), before + 1);
}

// The bus address points to a path that does not exist, so the connection is never made; enabling
// and disabling then log nothing at all.
TEST(ScreenAwakeDbusTest, NoBusMeansNothingToDo) {
  testing::testApp();
  ScreenAwakeService service(std::make_unique<FreedesktopScreenSaverController>(
      QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "nowhere")));
  const QString before = AppLog::dump();
  awaitTask(service.setEnabled(true));
  awaitTask(service.setEnabled(false));
  EXPECT_EQ(AppLog::dump(), before);
}

}  // namespace
}  // namespace zorvathan
