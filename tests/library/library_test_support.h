#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QString>
#include <QTest>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "core/game/app_model.h"
#include "core/persistence/state_map_codecs.h"
#include "support/test_support.h"
#include "support/widget_test_support.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/navigator.h"

namespace zorvathan::testing {

// Waits for a task by running the event loop; fails the test when it does not end in time.
template <class T>
T awaitValue(QCoro::Task<T> task, int limitMs = 10000) {
  auto running = start(std::move(task));
  EXPECT_TRUE(pumpUntil([&] { return running->done(); }, limitMs));
  return running->value.value_or(T{});
}
void awaitDone(QCoro::Task<> task, int limitMs = 10000);

// The saved-games store of the test home, emptied or written row by row.
void clearSavedGames();
void insertSavedRow(const QString& id, bool isAutosave, qint64 savedAtMs,
                    std::optional<QString> customName, const QString& stateText);
void insertSavedGame(const QString& id, bool isAutosave, qint64 savedAtMs,
                     std::optional<QString> customName, const StateMap& state);
// Runs one statement on the store's file, as another program (or a damaged disk) would.
void runSavedGamesSql(const QString& statement);
// A library game of the given coordinate moves ("e2e4"), made the way an import makes it.
StateMap gameState(const std::vector<const char*>& moves, int playerCount, bool finished = false);

// A window with the application shell, an AppModel without an engine (unless given one) and
// the texts of `languageCode`; transitions are instant.
class ScreenHarness {
 public:
  explicit ScreenHarness(std::unique_ptr<AppModel> model = nullptr, QSize size = {1200, 800});
  ~ScreenHarness();

  AppShell& shell() const { return *_shell; }
  AppModel& model() { return *_model; }
  void setLanguage(const QString& languageCode);
  void setTheme(const QString& themeName);

  // Pushes a page and lets it settle.
  template <class W>
  W* push(std::unique_ptr<W> page) {
    W* raw = page.get();
    _pushes.push_back(start(_shell->navigator()->push(std::move(page))));
    pumpEvents(20);
    return raw;
  }

  // The widget of that name on screen; parts that a rebuild replaced may linger hidden until
  // they are deleted, so a shown one wins.
  template <class T = QWidget>
  T* find(const QString& name) const {
    const QList<T*> found = _shell->findChildren<T*>(name);
    for (T* widget : found) {
      if (widget->isVisible()) return widget;
    }
    return found.isEmpty() ? nullptr : found.first();
  }
  // Clicks a widget found by name; false when there is none or it is not visible.
  bool click(const QString& name);
  // Clicks whatever widget of the window lies under `point` of `widget`.
  void tapAt(QWidget* widget, QPoint point);
  // The open dialogs' content, top last.
  int openDialogs() const;
  QString alertMessage() const;
  // Presses the alert choice at `index` of the top dialog.
  bool pressAlertAction(int index);
  // Writes the window into `<dir>/<name>.png` when ZORVATHAN_SCREENSHOT_DIR is set.
  void screenshot(const QString& name);

 private:
  std::unique_ptr<AppModel> _model;
  std::unique_ptr<AppShell> _shell;
  std::vector<std::shared_ptr<Awaited<std::optional<QVariant>>>> _pushes;
};

}  // namespace zorvathan::testing
