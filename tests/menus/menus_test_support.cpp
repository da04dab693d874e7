#include "menus_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTcpSocket>

#include "core/settings/app_themes.h"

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
