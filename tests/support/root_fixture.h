#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "core/engine_binding/engine_gateway.h"
#include "core/game/app_model.h"
#include "ui/root/app_root.h"
#include "ui/shell/navigator.h"

namespace zorvathan::testing {

// The whole window: AppRoot with its AppModel, no page transitions, the update check pointed at
// `updateOrigin` (an address that refuses connections when empty) with 1.3.1 running.
class RootFixture {
 public:
  explicit RootFixture(std::unique_ptr<EngineGateway> engine = nullptr, QString updateOrigin = {},
                       QSize size = QSize(1280, 800));
  // The model made from these services and timings.
  explicit RootFixture(AppModelServices services, QString updateOrigin = {},
                       QSize size = QSize(1280, 800));
  ~RootFixture();

  AppRoot& root() { return *_root; }
  AppModel& model() { return _root->appModel(); }
  Navigator& navigator() { return _root->navigator(); }
  QWidget* current() { return navigator().currentPage(); }
  template <class T>
  T* find(const QString& name) {
    return _root->findChild<T*>(name);
  }
  // Waits for the preferences, then leaves the tutorial if it is shown: the main menu is on top.
  void reachMainMenu();
  // Presses the button of that object name on the page shown, or in the top dialog.
  bool press(const QString& name);
  // Presses the button with this label in the top dialog.
  bool pressDialogButton(const QString& label);
  // The texts shown in the top dialog.
  QStringList dialogTexts();
  int openDialogs();

 private:
  std::unique_ptr<AppRoot> _root;
};

// A window of its own for a shell without AppRoot, as tests that play two devices use it: the
// model set, no page or dialog transitions, a plain page named "home" at the bottom, shown.
void showBareShell(AppShell& shell, AppModel& model, QSize size = QSize(1200, 800));

// Presses the button with this label in the shell's top dialog; false without one.
bool pressDialogButton(AppShell& shell, const QString& label);
// The texts shown in the shell's top dialog.
QStringList dialogTexts(AppShell& shell);

// Clicks segment `index` (0 = first) of the picker with that object name.
bool chooseSegment(QWidget* scope, const QString& pickerName, int index);

}  // namespace zorvathan::testing
