#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>
#include <memory>

namespace {

// Widget tests need one QApplication for the whole binary; gtest_main provides main().
class ApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "game_screen_tests";
    static char* argv[] = {name, nullptr};
    // Preferences written by the tests go to a throw-away location.
    QStandardPaths::setTestModeEnabled(true);
    _app = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { _app.reset(); }

 private:
  std::unique_ptr<QApplication> _app;
};

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);  // gtest owns it

}  // namespace
