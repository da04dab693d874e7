/*
 * Builds the window's root and startup geometry. AppRoot creates the model's shell, the online
 * client, the credential store, the identity service and the match controller. It wraps the shell
 * and a spinner in the update gate and banner, then rebuilds on every model change. _build first
 * syncs language, font and theme into the shared UI context, shows the spinner until the model is
 * initialized, and then navigates to the menu or the tutorial. The constructor registers global
 * factories and the menu channel handler, and the destructor clears them before taking the widgets
 * down.
 */
#include "ui/root/app_root.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "core/analysis/mistake_puzzles.h"
#include "core/game/app_model.h"
#include "core/online/backend_api_client.h"
#include "core/online/online_identity_service.h"
#include "core/online/online_pvp_controller.h"
#include "core/online/websocket_signalr_service.h"
#include "core/platform/credential_store.h"
#include "core/platform/linux_update_service.h"
#include "core/platform/preferences_store.h"
#include "core/platform/recorded_task.h"
#include "l10n/localization_lookup.h"
#include "ui/kit/backgrounds.h"
#include "ui/kit/custom_dialog.h"
#include "ui/kit/screen_header.h"
#include "ui/kit/status_overlay.h"
#include "ui/root/app_menu_channel.h"
#include "ui/screens/info/support_purchase_view.h"
#include "ui/screens/main_menu/main_menu_view.h"
#include "ui/screens/onboarding/onboarding_view.h"
#include "ui/screens/settings/settings_view.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/navigator.h"
#include "ui/shell/overlay_layer.h"
#include "ui/shell/ui_context.h"
#include "ui/update/linux_update_banner.h"
#include "ui/update/mandatory_update_gate.h"

namespace zorvathan {

namespace {

// A small turning arc, radius 10, on the plain start-up background.
class Spinner : public QWidget {
 public:
  explicit Spinner(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("startupSpinner"));
    _timer.setInterval(16);
    connect(&_timer, &QTimer::timeout, this, [this] {
      // Advances 6 degrees every 16 ms, so a full turn takes 60 ticks, about one second.
      _angle = (_angle + 6) % 360;
      update();
    });
    _timer.start();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(0xFF012C47));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
    const QRectF arc(width() / 2.0 - 10, height() / 2.0 - 10, 20, 20);
    // Qt measures arc angles in sixteenths of a degree. The negated start angle turns the
    // 270-degree arc clockwise.
    painter.drawArc(arc, -_angle * 16, 270 * 16);
  }

 private:
  QTimer _timer;
  int _angle = 0;
};

}  // namespace

QRect firstWindowGeometry(const QRect& available) {
  // The title bar and borders of a window manager lie outside the widget's geometry.
  constexpr QSize kFrameAllowance(16, 48);
  const QSize preferred(1024, 768);
  QSize size = preferred;
  if (size.width() > available.width() || size.height() > available.height()) {
    // Example: a free area of 933×600 cannot hold 1024×768, so the size becomes 1024×768 bounded
    // by 917×552, which is 917×552.
    size = preferred.boundedTo(available.size() - kFrameAllowance);
  }
  // The result is then raised to the smallest window size, which for 933×600 is 360×520, so
  // 917×552 stays.
  size = size.expandedTo(smallestWindowSize(available));
  QRect geometry(QPoint(), size);
  geometry.moveCenter(available.center());
  return geometry;
}

QSize smallestWindowSize(const QRect& available) {
  // Never larger than the free area, so the minimum always fits on the screen.
  return QSize(360, 520).boundedTo(available.size());
}

AppRoot::AppRoot(std::unique_ptr<AppModel> appModel,
                 std::unique_ptr<LinuxUpdateService> updateService, QWidget* parent)
    : QWidget(parent), _appModel(std::move(appModel)) {
  // The screens and the spinner, wrapped by the update gate and that by the update banner.
  auto* home = new QWidget;
  auto* homeLayout = new QVBoxLayout(home);
  homeLayout->setContentsMargins(0, 0, 0, 0);
  homeLayout->setSpacing(0);
  _shell = new AppShell(home);
  _shell->setAppModel(_appModel.get());
  _onlineClient = std::make_unique<BackendApiClient>();
  _onlineCredentials = std::make_unique<KeychainCredentialStore>();
  _onlineIdentity = std::make_unique<OnlineIdentityService>(
      *_onlineClient, PreferencesStore::instance(), *_onlineCredentials);
  // The controller is given a factory that opens a SignalR connection to the client's origin with
  // the optional token. The origin is captured by value.
  _onlineController = std::make_unique<OnlinePvpController>(
      *_onlineClient, *_onlineIdentity,
      [origin = _onlineClient->origin()](std::optional<QString> token) {
        return std::make_unique<WebSocketSignalRService>(origin, std::move(token));
      });
  _shell->setOnlinePvpController(_onlineController.get());
  navigator().setHomePageFactory([] { return std::make_unique<MainMenuView>(); });
  homeLayout->addWidget(_shell);
  _spinner = new Spinner(home);
  homeLayout->addWidget(_spinner);
  _gate = new MandatoryUpdateGate(home);
  _banner = new LinuxUpdateBanner(_gate, *_appModel, std::move(updateService));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_banner);
  // The banner and the gate sit above the shell and read the same theme and language.
  _shell->uiContext()->bind(this);

  DesktopTopActions::setTutorialPage([] { return std::make_unique<OnboardingView>(); });

  QPointer<AppRoot> self(this);
  // The handler holds a QPointer, so a call arriving after this root is gone ends at once.
  AppMenuChannel::instance().setMethodCallHandler([self](QString method) -> QCoro::Task<> {
    if (!self) co_return;
    QCoro::Task<> handling = self->_handleAppMenuCall(std::move(method));
    co_await std::move(handling);
  });
  connect(_appModel.get(), &AppModel::saveFailedChanged, this, &AppRoot::_showGameSaveFailed);
  connect(_appModel.get(), &AppModel::preferencesNotSaved, this,
          [this] { runRecorded([this] { return _tellSettingsNotSaved(); }); });
  connect(&MistakePuzzles::count(), &MistakePuzzleCount::damagedSetAside, this,
          [this] { _showFailure(UiContext::of(_shell)->localizations().mistakePuzzlesSetAside()); });
  // Every model change runs _build, which re-syncs the context and switches the home screen when
  // needed.
  connect(_appModel.get(), &AppModel::changed, this, &AppRoot::_build);
  // The settings action of every screen header opens the settings of this window's model.
  DesktopTopActions::setSettingsPage(
      [model = _appModel.get()] { return std::make_unique<SettingsView>(*model); });
  _build();
}

AppRoot::~AppRoot() {
  // The global settings factory and menu handler point at this root, so they are cleared first.
  DesktopTopActions::setSettingsPage({});
  AppMenuChannel::instance().setMethodCallHandler({});
  // Disconnected before disposal, so anything the model emits while disposing no longer reaches
  // _build or the notices.
  disconnect(_appModel.get(), nullptr, this, nullptr);
  _onlineController->dispose();
  _appModel->dispose();
  // The screens hold on to the model until they are gone: take them down while it still exists.
  delete _banner;
  // Nulling these makes later failure notices stop at their _shell checks.
  _banner = nullptr;
  _gate = nullptr;
  _shell = nullptr;
  _spinner = nullptr;
}

QCoro::Task<> AppRoot::_handleAppMenuCall(QString method) {
  // Unknown names throw, and invokeMethod passes that to the menu side.
  if (method != AppMenuChannel::kOpenSupportDevelopment) {
    throw AppMenuMethodNotImplemented("Unknown app menu method: " + method.toStdString());
  }
  // Calls before the model is initialized, or without a navigator, are ignored.
  if (!_shell || !_shell->navigator() || !_appModel->initialized()) co_return;
  QCoro::Task<std::optional<QVariant>> shown =
      _shell->navigator()->push(std::make_unique<SupportPurchaseView>());
  co_await std::move(shown);
}

QCoro::Task<> AppRoot::_tellSettingsReset() {
  QCoro::Task<> telling =
      _tellAboutSettings(UiContext::of(_shell)->localizations().settingsResetNotice());
  co_await std::move(telling);
}

QCoro::Task<> AppRoot::_tellSettingsNotSaved() {
  QCoro::Task<> telling =
      _tellAboutSettings(UiContext::of(_shell)->localizations().settingsNotSaved());
  co_await std::move(telling);
}

QCoro::Task<> AppRoot::_tellAboutSettings(QString message) {
  const AppLocalizations texts = UiContext::of(_shell)->localizations();
  QCoro::Task<std::optional<bool>> telling =
      showCustomAlertDialog<bool>(_shell, texts.settings(), message,
                                  {CustomAlertDialogAction<bool>{texts.ok(), true, std::nullopt}});
  co_await std::move(telling);
}

void AppRoot::_showGameSaveFailed(bool failed) {
  if (!failed || !_shell) return;
  _showFailure(UiContext::of(_shell)->localizations().gameSaveFailed());
}

void AppRoot::_showFailure(const QString& message) {
  if (!_shell) return;
  if (OverlayLayer* overlay = _shell->overlayLayer()) showAppFailureNotice(overlay, message);
}

Navigator& AppRoot::navigator() const {
  return *_shell->navigator();
}

void AppRoot::_syncUiContext() {
  // The system's locale chooses among the supported ones; English when it names none of them.
  QLocale locale = _appModel->preferences().locale().value_or(QLocale::system());
  if (!isSupportedAppLocale(locale)) locale = QLocale(QLocale::English);
  const AppLocalizations localizations = lookupAppLocalizations(locale);
  if (window()) window()->setWindowTitle(localizations.chess());
  UiContext& context = *_shell->uiContext();
  context.setLocalizations(localizations);
  // Widgets that take the application's font need the language's face too.
  QFont appFont = QApplication::font();
  const QStringList families = kitFontFamilies(localizations.languageCode());
  // setFont is called only when the families differ, so unchanged rebuilds do not reset the
  // application font.
  if (appFont.families() != families) {
    appFont.setFamilies(families);
    QApplication::setFont(appFont);
  }
  context.setTheme(_appModel->theme());
  // The backdrop's texture is decoded meanwhile, while the first screen is built.
  BackgroundPattern::prepare(_appModel->theme());
}

void AppRoot::_build() {
  _syncUiContext();
  if (!_appModel->initialized()) {
    _shell->hide();
    _spinner->show();
    return;
  }
  _spinner->hide();
  _shell->show();
  // Settings read from a damaged file were reset (the file was kept aside): said once, after
  // the first screen is in place, in a dialog that waits to be read.
  if (PreferencesStore::instance().takeDamagedCopy()) {
    // Deferred by a zero timer, so the dialog opens after _build returns and the first screen is
    // shown.
    QTimer::singleShot(0, this, [this] { runRecorded([this] { return _tellSettingsReset(); }); });
  }
  const Home home = _appModel->preferences().hasSeenOnboarding() ? Home::menu : Home::tutorial;
  // _home starts as none, so the first initialized build always navigates. After that, navigation
  // happens only when hasSeenOnboarding changes, for example the tutorial finishing and the menu
  // replacing it.
  if (home == _home) return;
  _home = home;
  if (home == Home::menu) {
    navigator().replaceAllByHome();
  } else {
    navigator().replaceAll(std::make_unique<OnboardingView>());
  }
}

void AppRoot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Fills the root with the same colour as the spinner, behind the banner.
  painter.fillRect(rect(), QColor::fromRgba(0xFF012C47));
}

}  // namespace zorvathan
