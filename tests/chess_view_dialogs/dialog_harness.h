#pragma once

#include <QString>
#include <QWidget>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "core/game/app_model.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/dialog_layer.h"
#include "ui/shell/navigator.h"

namespace zorvathan::testing {

// A window as the game screen sees it, without the game screen itself: an application shell
// with an AppModel on the real engine (preferences in the test's private home) and a navigation
// stack of a main menu, optionally the play menu under "/play", and a stand-in game screen on
// top. Page slides and dialog transitions are instant.
class DialogHarness {
 public:
  explicit DialogHarness(bool withPlayMenu = true);
  ~DialogHarness();

  AppModel& model() { return *_model; }
  AppShell& shell() { return *_shell; }
  Navigator& navigator() { return *_shell->navigator(); }
  DialogLayer& dialogs() { return *_shell->dialogLayer(); }
  QWidget* screen() const { return _screen; }

  // A new game of two people at one machine, then the moves ("e2e4") tapped on the board.
  void startTwoPlayerGame(std::initializer_list<std::string_view> moves = {});
  void play(std::initializer_list<std::string_view> moves);

  // The widget with this key in the open dialogs (none when absent).
  template <class T = QWidget>
  T* find(const QString& key) const {
    return _shell->dialogLayer()->findChild<T*>(key);
  }
  // Whether the dialog button with this key is shown and can be pressed.
  bool canPress(const QString& key) const;
  // Presses the dialog button; false when it is missing, hidden or disabled.
  bool press(const QString& key);
  // Keys of the shown buttons of the top dialog, top to bottom.
  QStringList shownButtons() const;
  int openDialogs() const { return int(_shell->dialogLayer()->routes().size()); }

  void setLanguage(const QString& code);
  void setTheme(const QString& name);

 private:
  std::unique_ptr<AppModel> _model;
  std::unique_ptr<AppShell> _shell;
  QWidget* _screen = nullptr;
};

}  // namespace zorvathan::testing
