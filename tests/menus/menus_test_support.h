#pragma once

#include <QAbstractButton>
#include <QString>
#include <QTcpServer>
#include <QWidget>
#include <chrono>
#include <memory>

#include "core/engine_binding/engine_gateway.h"
#include "core/game/app_model.h"
#include "support/test_support.h"
#include "ui/root/app_root.h"
#include "ui/shell/navigator.h"

namespace zorvathan::testing {

// Runs the event loop until the condition holds or the limit passes.
bool pumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
void pumpFor(std::chrono::milliseconds duration);

// A local HTTP server that answers every request with the given update manifest.
class ManifestServer {
 public:
  explicit ManifestServer(QByteArray body, int status = 200);
  QString origin() const;
  void setBody(QByteArray body) { _body = std::move(body); }
  int requests() const { return _requests; }

 private:
  QTcpServer _server;
  QByteArray _body;
  int _status;
  int _requests = 0;
};

// The whole window: AppRoot with its AppModel, no page transitions, the update check pointed at
// `updateOrigin` (an address that refuses connections when empty) with 1.3.1 running.
class RootFixture {
 public:
  explicit RootFixture(std::unique_ptr<EngineGateway> engine = nullptr, QString updateOrigin = {},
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

// Clicks segment `index` (0 = first) of the picker with that object name.
bool chooseSegment(QWidget* scope, const QString& pickerName, int index);

// Where screenshot tests write: ZORVATHAN_SCREENSHOT_DIR, or a temporary folder.
QString screenshotsDir();
// The index of the first light application theme.
int firstLightTheme();

}  // namespace zorvathan::testing
