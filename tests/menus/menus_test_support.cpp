#include "menus_test_support.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QDir>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>

#include "core/platform/linux_update_service.h"
#include "core/settings/app_themes.h"
#include "ui/kit/game_segmented_control.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/text_block.h"
#include "ui/screens/play_menu/game_options.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/dialog_layer.h"

namespace zorvathan::testing {

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < limit.count()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return done();
}

void pumpFor(std::chrono::milliseconds duration) {
  QElapsedTimer clock;
  clock.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  } while (clock.elapsed() < duration.count());
}

ManifestServer::ManifestServer(QByteArray body, int status)
    : _body(std::move(body)), _status(status) {
  _server.listen(QHostAddress::LocalHost, 0);
  QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] {
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        ++_requests;
        socket->readAll();
        socket->write("HTTP/1.1 " + QByteArray::number(_status) +
                      " X\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(_body.size()) + "\r\nConnection: close\r\n\r\n" + _body);
        socket->disconnectFromHost();
      });
    }
  });
}

QString ManifestServer::origin() const {
  return QStringLiteral("http://127.0.0.1:%1").arg(_server.serverPort());
}

namespace {

QString refusingOrigin() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const quint16 port = probe.serverPort();
  probe.close();
  return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

}  // namespace

RootFixture::RootFixture(std::unique_ptr<EngineGateway> engine, QString updateOrigin, QSize size) {
  auto model = std::make_unique<AppModel>(std::move(engine));
  auto update =
      std::make_unique<LinuxUpdateService>(updateOrigin.isEmpty() ? refusingOrigin() : updateOrigin,
                                           nullptr, [] { return QStringLiteral("1.3.1"); });
  _root = std::make_unique<AppRoot>(std::move(model), std::move(update));
  _root->navigator().setTransitionDuration(0);
  _root->shell().dialogLayer()->setTransitionDuration(0);
  _root->resize(size);
  _root->show();
}

RootFixture::~RootFixture() {
  _root.reset();
  pumpFor(std::chrono::milliseconds(10));
}

void RootFixture::reachMainMenu() {
  pumpUntil([&] { return model().initialized(); });
  pumpUntil([&] { return current() != nullptr; });
  if (current()->objectName() == QStringLiteral("onboardingView")) {
    press(QStringLiteral("skipOnboarding"));
    pumpUntil(
        [&] { return current() && current()->objectName() == QStringLiteral("mainMenuView"); });
  }
  pumpUntil([&] { return find<QWidget>(QStringLiteral("main-menu-play")) != nullptr; });
}

bool RootFixture::press(const QString& name) {
  // Screens build their content after a frame; wait for the button to be there and shown.
  QAbstractButton* found = nullptr;
  pumpUntil(
      [&] {
        QList<DialogRoute*> routes = _root->shell().dialogLayer()->routes();
        QWidget* scope = routes.isEmpty() ? current() : static_cast<QWidget*>(routes.back());
        if (!scope) return false;
        for (auto* button : scope->findChildren<QAbstractButton*>(name)) {
          if (button->isVisibleTo(scope) && button->isEnabled()) {
            found = button;
            return true;
          }
        }
        return false;
      },
      std::chrono::milliseconds(2000));
  if (!found) return false;
  QTest::mouseClick(found, Qt::LeftButton);
  return true;
}

bool RootFixture::pressDialogButton(const QString& label) {
  QList<DialogRoute*> routes = _root->shell().dialogLayer()->routes();
  if (routes.isEmpty()) return false;
  for (auto* button : routes.back()->findChildren<RoundedButton*>()) {
    if (button->label() != label) continue;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
  }
  return false;
}

QStringList RootFixture::dialogTexts() {
  QStringList texts;
  QList<DialogRoute*> routes = _root->shell().dialogLayer()->routes();
  if (routes.isEmpty()) return texts;
  for (auto* block : routes.back()->findChildren<TextBlock*>()) texts.append(block->text());
  return texts;
}

int RootFixture::openDialogs() {
  return int(_root->shell().dialogLayer()->routes().size());
}

bool chooseSegment(QWidget* scope, const QString& pickerName, int index) {
  GameSegmentedControl* control = nullptr;
  pumpUntil(
      [&] {
        for (auto* picker : scope->findChildren<QWidget*>(pickerName)) {
          auto* candidate = picker->findChild<GameSegmentedControl*>();
          if (candidate && candidate->isVisible() && candidate->width() > 0) {
            control = candidate;
            return true;
          }
        }
        return false;
      },
      std::chrono::milliseconds(2000));
  if (!control) return false;
  QTest::mouseClick(control, Qt::LeftButton, {}, control->segmentRect(index).center().toPoint());
  pumpFor(std::chrono::milliseconds(10));
  return true;
}

QString screenshotsDir() {
  static QTemporaryDir temporary;
  const QString chosen = qEnvironmentVariable("ZORVATHAN_SCREENSHOT_DIR");
  const QString dir = chosen.isEmpty() ? temporary.path() : chosen;
  QDir().mkpath(dir);
  return dir;
}

int firstLightTheme() {
  const std::vector<AppTheme>& themes = appThemes();
  for (std::size_t i = 0; i < themes.size(); ++i) {
    if (themes[i].isLight()) return int(i);
  }
  return 0;
}

}  // namespace zorvathan::testing
