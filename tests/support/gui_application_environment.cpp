#include <gtest/gtest.h>

#include <QGuiApplication>
#include <memory>

namespace zorvathan {
namespace {

// Image plugins, fonts and text layout need a GUI application; it must be gone before static
// destruction.
class GuiApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "zorvathan_tests";
    static char* argv[] = {name, nullptr};
    _app = std::make_unique<QGuiApplication>(argc, argv);
  }
  void TearDown() override { _app.reset(); }

 private:
  std::unique_ptr<QGuiApplication> _app;
};

// gtest owns registered environments.
[[maybe_unused]] const auto* const guiEnvironment =
    ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

}  // namespace
}  // namespace zorvathan
