/*
 * Serves a fixed HTTP reply from a local port chosen by the system. Each `readyRead` on an
 * accepted socket counts as one request, discards the incoming bytes, writes the stored status and
 * body, and closes the connection. `origin()` builds the base URL from the port the server
 * actually got.
 */
#include "menus_test_support.h"

#include <QTcpSocket>

namespace zorvathan::testing {

ManifestServer::ManifestServer(QByteArray body, int status)
    : _body(std::move(body)), _status(status) {
  _server.listen(QHostAddress::LocalHost, 0);
  QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] {
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        ++_requests;
        socket->readAll();
        // The body is read when the reply is written, so a `setBody` call changes the answer to
        // every later request.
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

}  // namespace zorvathan::testing
