#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

namespace {

// One QApplication for the whole binary, with the game's text face, and preferences written
// to a throw-away home; gtest_main provides main().
class ApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    qputenv("HOME", _home.path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    QStandardPaths::setTestModeEnabled(true);
    static int argc = 1;
    static char name[] = "move_history_tests";
    static char* argv[] = {name, nullptr};
    _app = std::make_unique<QApplication>(argc, argv);
    for (const char* weight : {"400", "600", "700", "800"}) {
      QFontDatabase::addApplicationFont(
          QStringLiteral(ZORVATHAN_ASSETS_DIR "/fonts/montserrat_%1.woff")
              .arg(QString::fromLatin1(weight)));
    }
  }
  void TearDown() override { _app.reset(); }

 private:
  QTemporaryDir _home;
  std::unique_ptr<QApplication> _app;
};

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);  // gtest owns it

}  // namespace
