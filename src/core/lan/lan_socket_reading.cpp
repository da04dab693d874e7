#include "core/lan/lan_socket_reading.h"

#include <QCoro/QCoroAbstractSocket>
#include <QTimer>
#include <deque>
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
  // Read and handled in slices, the event loop running between them: a peer that floods this
  // side must not keep a click waiting, nor make it buffer more than a few slices.
  constexpr qint64 bytesPerSlice = 64 * 1024;
  constexpr int linesPerTurn = 64;
  socket->setReadBufferSize(4 * bytesPerSlice);

  struct Reading {
    LanSocketEvents events;
    LanLineReader reader;
    std::deque<QByteArray> lines;
    bool done = false;
    // The peer closed; reported once the lines before the close are handled.
    bool endSeen = false;
    bool turnScheduled = false;
    std::function<void()> turn;
  };
  auto reading = std::make_shared<Reading>();
  reading->events = std::move(events);
  QPointer<QTcpSocket> guard(socket);
  std::weak_ptr<Reading> weak = reading;
  const auto finish = [weak](std::optional<QString> failure) {
    const std::shared_ptr<Reading> r = weak.lock();
    if (!r || r->done) return;
    r->done = true;
    r->lines.clear();
    if (failure) {
      r->events.failed(*failure);
    } else {
      r->events.ended();
    }
  };
  const auto schedule = [weak, guard] {
    const std::shared_ptr<Reading> r = weak.lock();
    if (!r || r->done || r->turnScheduled || !guard) return;
    r->turnScheduled = true;
    QTimer::singleShot(0, guard.data(), [weak] {
      if (const std::shared_ptr<Reading> r = weak.lock()) {
        r->turnScheduled = false;
        r->turn();
      }
    });
  };
  reading->turn = [weak, guard, finish, schedule] {
    const std::shared_ptr<Reading> r = weak.lock();
    if (!r || !guard || r->done) return;
    if (r->lines.empty() && !r->reader.error() && guard->bytesAvailable() > 0) {
      for (QByteArray& line : r->reader.feed(guard->read(bytesPerSlice))) {
        r->lines.push_back(std::move(line));
      }
    }
    for (int handled = 0; handled < linesPerTurn && !r->lines.empty(); ++handled) {
      const QByteArray line = std::move(r->lines.front());
      r->lines.pop_front();
      if (std::optional<LanMessage> message = LanProtocol::tryDecode(line)) {
        r->events.message(std::move(*message));
      } else {
        r->events.invalidLine(line);
      }
      // A handler may have dropped this connection.
      if (!guard || r->done) return;
    }
    if (!r->lines.empty() || (!r->reader.error() && guard->bytesAvailable() > 0)) {
      schedule();
      return;
    }
    if (r->reader.error()) {
      if (r->events.unreadable) r->events.unreadable(*r->reader.error());
      finish(r->reader.error());
    } else if (r->endSeen) {
      finish(std::nullopt);
    }
  };
  // The socket holds the reading: it goes with the socket. A turn under way keeps it alive.
  auto* holder = new QObject(socket);
  QObject::connect(holder, &QObject::destroyed, [reading] {});
  QObject::connect(socket, &QTcpSocket::readyRead, holder, [weak] {
    if (const std::shared_ptr<Reading> r = weak.lock(); r && !r->turnScheduled) r->turn();
  });
  QObject::connect(socket, &QTcpSocket::errorOccurred, holder,
                   [guard, finish](QAbstractSocket::SocketError error) {
                     if (!guard) return;
                     // A peer that closes is an end; "disconnected" reports it.
                     if (error == QAbstractSocket::RemoteHostClosedError) return;
                     finish(guard->errorString());
                   });
  QObject::connect(socket, &QTcpSocket::disconnected, holder, [weak, schedule] {
    const std::shared_ptr<Reading> r = weak.lock();
    if (!r || r->done) return;
    r->endSeen = true;
    schedule();
  });
}

std::optional<QString> writeLanMessage(QTcpSocket* socket, const LanMessage& message) {
  if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
    return QStringLiteral("The connection is closed.");
  }
  const QByteArray line = LanProtocol::encode(message);
  if (socket->bytesToWrite() + line.size() > maxUnsentLanBytes) {
    return QStringLiteral("The peer has not read %1 bytes sent to it.").arg(socket->bytesToWrite());
  }
  if (socket->write(line) != line.size()) return socket->errorString();
  socket->flush();
  return std::nullopt;
}

}  // namespace zorvathan
