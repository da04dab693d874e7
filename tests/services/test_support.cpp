/*
 * Sets up one process-wide QCoreApplication on first use, with HOME pointed at a temporary folder
 * and QStandardPaths in test mode, so the tests' standard paths resolve under that folder. It also
 * provides helpers that pump events until a condition holds and that read or write whole files.
 * spinUntil calls testApp() itself, so the application exists whichever test runs first.
 */
#include "test_support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

namespace zorvathan::testing {

namespace {

// argc and argv are members because QCoreApplication keeps references to them, so they must live
// as long as app; name is a writable array because argv holds char*.
struct AppState {
  int argc = 1;
  char name[16] = "services_tests";
  char* argv[2] = {name, nullptr};
  QTemporaryDir home;
  std::unique_ptr<QCoreApplication> app;

  AppState() {
    if (!home.isValid()) throw std::runtime_error("no temporary folder");
    // Set before the application is created; the XDG variables are cleared so config and data
    // paths derive from the temporary HOME.
    qputenv("HOME", home.path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    QStandardPaths::setTestModeEnabled(true);
    app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zorvathan-tests"));
  }
};

AppState& state() {
  // Built once, on the first call; at exit its members are destroyed in reverse order, so app goes
  // before the temporary home is removed.
  static AppState s;
  return s;
}

}  // namespace

QCoreApplication& testApp() {
  return *state().app;
}

QString testHome() {
  return state().home.path();
}

bool spinUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  testApp();
  QDeadlineTimer deadline(timeout);
  // A condition already true returns at once without processing events. Otherwise each round waits
  // up to 10 ms for events, so an expired deadline is noticed within about that much.
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  }
  return true;
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  // A missing or unreadable file gives empty bytes, the same as an empty file.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  // Creates missing parent folders first; failing to open the file throws rather than silently
  // writing nothing.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    throw std::runtime_error("cannot write " + path.toStdString());
  }
  file.write(bytes);
}

}  // namespace zorvathan::testing
