#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

namespace {

// One QApplication for the binary. Preferences, the saved-games database and the error log go
// to a private home folder, never the user's.
class ApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    _home = std::make_unique<QTemporaryDir>();
    qputenv("HOME", _home->path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    QStandardPaths::setTestModeEnabled(true);
    static int argc = 1;
    static char name[] = "chess_view_dialogs_tests";
    static char* argv[] = {name, nullptr};
    _app = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { _app.reset(); }

 private:
  std::unique_ptr<QTemporaryDir> _home;
  std::unique_ptr<QApplication> _app;
};

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);  // gtest owns it

}  // namespace
