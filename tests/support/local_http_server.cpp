/*
 * Runs a small HTTP responder on loopback for tests. It gathers each connection's bytes until the
 * headers and the Content-Length body have arrived, then records the request. Each request is
 * answered from a table keyed by path, with 404 and "{}" for unknown paths. An answer can be
 * delayed by a timer or held until release() sends every held reply. requestsTo() counts recorded
 * requests by path.
 */
#include "support/local_http_server.h"

#include <QTcpSocket>
#include <QTimer>
#include <stdexcept>

namespace zorvathan::testing {

LocalHttpServer::LocalHttpServer(const QHostAddress& address) {
  if (!address.isLoopback()) throw std::invalid_argument("a test server stays on loopback");
  // Port 0 lets the system pick a free port, which origin() then reports.
  if (!_server.listen(address, 0)) throw std::runtime_error("cannot listen");
  connect(&_server, &QTcpServer::newConnection, this, [this] {
    // Drains every pending connection, since one signal may cover several.
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
      ++_connections;
      connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
}

QString LocalHttpServer::origin() const {
  return QStringLiteral("http://%1:%2").arg(_server.serverAddress().toString()).arg(
      _server.serverPort());
}

int LocalHttpServer::requestsTo(const QByteArray& path) const {
  int count = 0;
  for (const Request& request : _requests) count += request.path == path;
  return count;
}

void LocalHttpServer::serve(QTcpSocket* socket) {
  // Requests can arrive in pieces, so bytes build up per socket across readyRead calls.
  QByteArray& buffer = _buffers[socket];
  buffer += socket->readAll();
  // The body starts four bytes after the blank line. With end at 100 and Content-Length 10, 114
  // bytes are needed.
  const int end = buffer.indexOf("\r\n\r\n");
  if (end < 0) return;
  Request request;
  const QList<QByteArray> lines = buffer.left(end).split('\n');
  const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
  request.method = first.value(0);
  request.path = first.value(1);
  for (int i = 1; i < lines.size(); ++i) {
    const int colon = lines[i].indexOf(':');
    if (colon > 0) {
      // Header names are lowercased, so the content-length lookup ignores case.
      request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
    }
  }
  const int length = request.headers.value("content-length", "0").toInt();
  if (buffer.size() < end + 4 + length) return;
  request.body = buffer.mid(end + 4, length);
  _buffers.remove(socket);
  _requests.append(request);

  // A path with no answer set gets 404 with "{}".
  const Answer answer = _answers.value(request.path, Answer{404, "{}"});
  QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\n";
  reply += "Content-Type: application/json\r\nConnection: close\r\n";
  for (const auto& [name, value] : answer.headers) reply += name + ": " + value + "\r\n";
  reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n";
  reply += answer.body;
  if (answer.held) {
    _held.append({socket, reply});
    return;
  }
  // The socket is the timer's context, so the reply is dropped if the socket is deleted first.
  QTimer::singleShot(answer.delayMs, socket, [socket, reply] { send(socket, reply); });
}

void LocalHttpServer::release() {
  // Emptying the list before sending means each held reply goes out only once.
  for (const auto& [socket, reply] : std::exchange(_held, {})) {
    if (socket) send(socket, reply);
  }
}

void LocalHttpServer::send(QTcpSocket* socket, const QByteArray& reply) {
  socket->write(reply);
  // Closes after writing, matching the "Connection: close" header.
  socket->disconnectFromHost();
}

}  // namespace zorvathan::testing
