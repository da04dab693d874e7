#include "core/lan/lan_socket_reading.h"

#include <QCoro/QCoroAbstractSocket>
#include <memory>

#include "core/platform/app_log.h"

namespace zorvathan {

QCoro::Task<> closeLanSocket(QTcpSocket* socket, std::chrono::milliseconds limit) {
  if (!socket) co_return;
  // From here on nothing of the old connection reaches its owner.
  socket->disconnect();
  socket->setParent(nullptr);
  QPointer<QTcpSocket> guard(socket);
  socket->disconnectFromHost();
  if (socket->state() != QAbstractSocket::UnconnectedState) {
    QCoro::Task<bool> closing = qCoro(socket).waitForDisconnected(limit);
    const bool closed = co_await std::move(closing);
    if (!guard) co_return;
    if (!closed) {
      AppLog::record(AppErrorCode::lanSocketClose,
                     QStringLiteral("Socket did not close in time: %1").arg(socket->errorString()));
      socket->abort();
    }
  }
  socket->deleteLater();
}

void readLanLines(QTcpSocket* socket, LanSocketEvents events) {
  auto reader = std::make_shared<LanLineReader>();
  auto done = std::make_shared<bool>(false);
  auto shared = std::make_shared<LanSocketEvents>(std::move(events));
  QPointer<QTcpSocket> guard(socket);
  const auto finish = [done, shared](std::optional<QString> failure) {
    if (*done) return;
    *done = true;
    if (failure) {
      shared->failed(*failure);
    } else {
      shared->ended();
    }
  };
  QObject::connect(socket, &QTcpSocket::readyRead, socket, [guard, reader, done, shared, finish] {
    if (!guard || *done) return;
    const std::vector<QByteArray> lines = reader->feed(guard->readAll());
    for (const QByteArray& line : lines) {
      if (std::optional<LanMessage> message = LanProtocol::tryDecode(line)) {
        shared->message(std::move(*message));
      } else {
        shared->invalidLine(line);
      }
      // A handler may have dropped this connection.
      if (!guard || *done) return;
    }
    if (reader->error()) {
      if (shared->unreadable) shared->unreadable(*reader->error());
      finish(reader->error());
    }
  });
  QObject::connect(socket, &QTcpSocket::errorOccurred, socket,
                   [guard, finish](QAbstractSocket::SocketError error) {
                     if (!guard) return;
                     // A peer that closes is an end; "disconnected" reports it.
                     if (error == QAbstractSocket::RemoteHostClosedError) return;
                     finish(guard->errorString());
                   });
  QObject::connect(socket, &QTcpSocket::disconnected, socket, [finish] { finish(std::nullopt); });
}

bool writeLanMessage(QTcpSocket* socket, const LanMessage& message) {
  if (!socket || socket->state() != QAbstractSocket::ConnectedState) return false;
  const QByteArray line = LanProtocol::encode(message);
  if (socket->write(line) != line.size()) return false;
  socket->flush();
  return true;
}

}  // namespace zorvathan
