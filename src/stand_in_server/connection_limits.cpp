#include "stand_in_server/connection_limits.h"

#include <QTcpSocket>

namespace zorvathan::standin {

namespace {

const QString watchName = QStringLiteral("connectionWatch");

// Sits on one socket as its child: counts what a request brings and closes the socket when a
// limit is passed.
class ConnectionWatch : public QObject {
 public:
  ConnectionWatch(QTcpSocket* socket, ConnectionLimits limits)
      : QObject(socket), _socket(socket), _limits(limits) {
    setObjectName(watchName);
    // Connected before the HTTP server's own: each read is counted before it is parsed.
    _reading = connect(socket, &QIODevice::readyRead, this, &ConnectionWatch::_read);
    connect(socket, &QIODevice::bytesWritten, this, &ConnectionWatch::_answered);
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &ConnectionWatch::_expired);
    _timer.start(_limits.idleTimeout);
  }

  void received() { _timer.stop(); }

 private:
  void _read() {
    if (_received == 0) _timer.start(_limits.requestDeadline);
    // The HTTP server reads inside a transaction: what is available now arrived since the last
    // read.
    _received += _socket->bytesAvailable();
    if (_received > _limits.maxRequestBytes) _socket->abort();
  }

  void _answered() {
    _received = 0;
    _timer.start(_limits.idleTimeout);
  }

  void _expired() {
    // Handed to the hub, which has limits of its own.
    if (!_reading) return;
    _socket->abort();
  }

  QTcpSocket* _socket;
  ConnectionLimits _limits;
  QMetaObject::Connection _reading;
  QTimer _timer;
  qint64 _received = 0;
};

}  // namespace

void LimitedTcpServer::incomingConnection(qintptr descriptor) {
  auto* socket = new QTcpSocket(this);
  if (!socket->setSocketDescriptor(descriptor)) {
    delete socket;
    return;
  }
  new ConnectionWatch(socket, _limits);
  addPendingConnection(socket);
}

void LimitedTcpServer::requestReceived(QTcpSocket* socket) {
  if (!socket) return;
  // Only the watch carries this name.
  if (QObject* watch = socket->findChild<QObject*>(watchName, Qt::FindDirectChildrenOnly)) {
    static_cast<ConnectionWatch*>(watch)->received();
  }
}

}  // namespace zorvathan::standin
