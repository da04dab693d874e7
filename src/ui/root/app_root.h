#pragma once

#include <qcoro/qcorotask.h>
#include <QRect>
#include <QString>
#include <QWidget>
#include <memory>

#include "core/platform/linux_update_service.h"

namespace zorvathan {

class AppModel;
class AppShell;
class BackendApiClient;
class CredentialStore;
class LinuxUpdateBanner;
class MandatoryUpdateGate;
class Navigator;
class OnlineIdentityService;
class OnlinePvpController;

// Where the first window opens on a screen whose free area (logical pixels, less panels) is
// `available`: 1024 by 768 where that fits, else as much as fits with room left for the window's
// frame, centred in the area. With a 150 % desktop scale a 1400 by 900 screen has 933 by 600.
QRect firstWindowGeometry(const QRect& available);
// The smallest the window may be made: a narrow arrangement, or the free area where less.
QSize smallestWindowSize(const QRect& available);

// The root of the window: it owns the one AppModel and the online match controller with the
// game server's client and the identity it uses, and shows a spinner until the preferences
// are loaded, then the main menu, or the tutorial while it has not been seen. The update banner
// and the update gate wrap whichever screen is shown. It answers the window menu's channel and
// tells the user when an autosave failed or the settings had to be reset.
class AppRoot : public QWidget {
  Q_OBJECT

 public:
  // Without an update service the banner asks the product site.
  explicit AppRoot(std::unique_ptr<AppModel> appModel,
                   std::unique_ptr<LinuxUpdateService> updateService = nullptr,
                   QWidget* parent = nullptr);
  ~AppRoot() override;

  AppModel& appModel() const { return *_appModel; }
  Navigator& navigator() const;
  AppShell& shell() const { return *_shell; }
  LinuxUpdateBanner& updateBanner() const { return *_banner; }
  MandatoryUpdateGate& updateGate() const { return *_gate; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _build();
  // The theme and language every widget reads follow the preferences.
  void _syncUiContext();
  QCoro::Task<> _handleAppMenuCall(QString method);
  void _showGameSaveFailed(bool failed);
  // A failure of work the user did not start here, in the window-level notice.
  void _showFailure(const QString& message);
  // The settings were reset because their file could not be read.
  QCoro::Task<> _tellSettingsReset();
  QCoro::Task<> _tellSettingsNotSaved();
  // One notice about the settings file in a dialog that waits to be read.
  QCoro::Task<> _tellAboutSettings(QString message);

  std::unique_ptr<AppModel> _appModel;
  // Declared in the order they are built on: the controller goes first.
  std::unique_ptr<BackendApiClient> _onlineClient;
  std::unique_ptr<CredentialStore> _onlineCredentials;
  std::unique_ptr<OnlineIdentityService> _onlineIdentity;
  std::unique_ptr<OnlinePvpController> _onlineController;
  AppShell* _shell = nullptr;
  QWidget* _spinner = nullptr;
  MandatoryUpdateGate* _gate = nullptr;
  LinuxUpdateBanner* _banner = nullptr;
  enum class Home { none, menu, tutorial } _home = Home::none;
};

}  // namespace zorvathan
