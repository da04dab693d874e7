#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

namespace {

// One QApplication for the whole binary, with HOME in a private folder so that preferences and
// the error log never touch the real user's files, and the application's own font loaded so
// that the screenshots show what users see.
class ApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    qputenv("HOME", _home.path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    QStandardPaths::setTestModeEnabled(true);
    static int argc = 1;
    static char name[] = "zorvathan_settings_screens_tests";
    static char* argv[] = {name, nullptr};
    _app = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zorvathan-settings-tests"));
    for (const char* weight : {"400", "600", "700", "800"}) {
      QFontDatabase::addApplicationFont(
          QStringLiteral(":/assets/fonts/montserrat_%1.woff").arg(QString::fromLatin1(weight)));
    }
    QFont font(QStringLiteral("Montserrat"));
    font.setPixelSize(16);
    QApplication::setFont(font);
  }
  void TearDown() override { _app.reset(); }

 private:
  QTemporaryDir _home;
  std::unique_ptr<QApplication> _app;
};

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);  // gtest owns it

}  // namespace
