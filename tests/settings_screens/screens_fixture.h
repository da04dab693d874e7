#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <memory>

#include "core/game/app_model.h"
#include "support/widget_test_support.h"
#include "ui/root/app_root.h"

namespace zorvathan::testing {

// Runs a task to its end in the event loop (the tests' way to await).
template <class Task>
void finish(Task task) {
  bool done = false;
  auto waiting = [](Task inner, bool& flag) -> QCoro::Task<> {
    co_await std::move(inner);
    flag = true;
  }(std::move(task), done);
  pumpUntil([&] { return done; }, 5000);
}

// A window as the application has it: the root view on an AppModel that reads the
// preferences file of the private test home, page and dialog transitions turned off.
class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the application again on the same preferences file (a restart).
  void restart();
  // Removes the preferences file, so that the next start has the defaults.
  static void clearPreferences();

  AppModel& model() { return _root->appModel(); }
  AppRoot& root() { return *_root; }
  // Pushes a page and lets it settle.
  QWidget* push(std::unique_ptr<QWidget> page);
  void resize(int width, int height);

  // Writes the window into ZORVATHAN_SCREENSHOT_DIR (nothing when it is not set).
  void screenshot(const QString& name);

  template <class T>
  T* find(const QString& name) const {
    return _root->findChild<T*>(name);
  }

  std::unique_ptr<AppRoot> _root;
};

// Every visible text of the widget has the height its width needs (nothing cut off) and lies
// inside the window.
void expectNothingCutOff(QWidget* widget);

// Presses a button-like widget with the mouse.
void click(QWidget* widget);

}  // namespace zorvathan::testing
