/*
 * Helpers that let the tests run Qt code without a GUI: one process-wide QCoreApplication under a
 * temporary home, waits that keep the event loop turning, and a way to finish a QCoro task and
 * rethrow its failure.
 */
#include "lan_test_support.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace zorvathan::testing {

void ensureApplication() {
  if (QCoreApplication::instance()) return;
  // Static, so the home and application last until the process ends; test mode keeps settings away
  // from the user's files.
  static QTemporaryDir home;
  qputenv("HOME", home.path().toLocal8Bit());
  qunsetenv("XDG_CONFIG_HOME");
  qunsetenv("XDG_DATA_HOME");
  QStandardPaths::setTestModeEnabled(true);
  static int argc = 1;
  static char name[] = "lan_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > limit.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

void runEventsFor(std::chrono::milliseconds duration) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < duration.count()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
}

void awaitTask(QCoro::Task<> task) {
  std::exception_ptr error;
  bool done = false;
  [](QCoro::Task<> t, std::exception_ptr& e, bool& finished) -> QCoro::Task<> {
    try {
      co_await std::move(t);
    } catch (...) {
      e = std::current_exception();
    }
    finished = true;
  }(std::move(task), error, done);
  waitUntil([&] { return done; }, std::chrono::seconds(30));
  // Rethrown here so EXPECT_THROW sees the task's own exception type.
  if (error) std::rethrow_exception(error);
}

}  // namespace zorvathan::testing
