#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

namespace {

// One QApplication for the binary, with HOME in a private folder and QStandardPaths in test
// mode, so that the saved games and preferences the tests write never touch the user's. The
// kit's font is loaded as the application loads it, so that screenshots look like the game.
class LibraryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ASSERT_TRUE(_home.isValid());
    qputenv("HOME", _home.path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    QStandardPaths::setTestModeEnabled(true);
    static int argc = 1;
    static char name[] = "zorvathan_library_tests";
    static char* argv[] = {name, nullptr};
    _app = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zorvathan-library-tests"));
    for (const char* weight : {"400", "600", "700", "800"}) {
      QFontDatabase::addApplicationFont(
          QStringLiteral(":/assets/fonts/montserrat_%1.woff").arg(QString::fromLatin1(weight)));
    }
  }
  void TearDown() override { _app.reset(); }

 private:
  QTemporaryDir _home;
  std::unique_ptr<QApplication> _app;
};

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);  // gtest owns it

}  // namespace
