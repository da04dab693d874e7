#include "support/test_application.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

#include "core/persistence/saved_games_database.h"
#include "core/platform/app_log.h"
#include "core/platform/preferences_store.h"

namespace zorvathan::testing {

namespace {

// Every home made in this run. They stay until the binary ends: work a finished test left
// running (a queued database write, a log flush) then lands in a folder that still exists
// rather than failing into the next test's error log.
std::vector<std::unique_ptr<QTemporaryDir>>& homes() {
  static std::vector<std::unique_ptr<QTemporaryDir>> made;
  return made;
}

void moveHome() {
  auto home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zorvathan-test-XXXXXX"));
  if (!home->isValid()) {
    std::cerr << "cannot make a temporary home folder\n";
    std::abort();
  }
  qputenv("HOME", home->path().toLocal8Bit());
  homes().push_back(std::move(home));
}

// Lets the work a finished test left running (an autosave, the library's one-time migration,
// a deferred deletion) end in that test's own folder instead of in the next test: a few rounds
// of the event loop, each waiting for the database's queued operations.
void settle() {
  for (int round = 0; round < 10; ++round) {
    SavedGamesDatabase::reopenInstanceForTests();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
}

class PerTestHome : public ::testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const ::testing::TestInfo&) override { settle(); }
  void OnTestStart(const ::testing::TestInfo&) override {
    moveHome();
    PreferencesStore::reopenInstanceForTests();
    SavedGamesDatabase::reopenInstanceForTests();
    AppLog::journal().resetForTests();
  }
  void OnTestProgramEnd(const ::testing::UnitTest&) override {
    // The database lets go of its file before the folders go.
    SavedGamesDatabase::reopenInstanceForTests();
    homes().clear();
  }
};

}  // namespace

QCoreApplication& testApp() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    std::cerr << "no test application: the binary must use the Qt test main\n";
    std::abort();
  }
  return *app;
}

void ensureApplication() {
  testApp();
}

QString testHome() {
  return QDir::homePath();
}

void prepareTestProcess() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qunsetenv("XDG_CONFIG_HOME");
  qunsetenv("XDG_DATA_HOME");
  qunsetenv("XDG_CACHE_HOME");
  QStandardPaths::setTestModeEnabled(true);
  moveHome();
}

void isolateEachTest() {
  // gtest owns the listeners it is given.
  ::testing::UnitTest::GetInstance()->listeners().Append(new PerTestHome);
}

}  // namespace zorvathan::testing
