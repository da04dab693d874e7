#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTcpSocket>
#include <chrono>
#include <functional>

#include "core/lan/lan_line_reader.h"
#include "core/lan/lan_protocol.h"

namespace zorvathan {

// Closes a socket and waits at most `limit` for the close; a socket that does not close in time
// (or cannot) is torn down at once. Takes the socket over and never fails.
QCoro::Task<> closeLanSocket(QTcpSocket* socket,
                             std::chrono::milliseconds limit = std::chrono::seconds(2));

// What one connection tells its service.
struct LanSocketEvents {
  // A decoded message, or the raw line that was not one.
  std::function<void(LanMessage)> message;
  std::function<void(const QByteArray&)> invalidLine;
  // The stream failed (also: a line that is not UTF-8 or too long); the text says why.
  std::function<void(const QString&)> failed;
  // The peer closed the stream.
  std::function<void()> ended;
  // The stream held what is no line of the protocol (not UTF-8, too long); `failed` follows.
  std::function<void(const QString&)> unreadable = nullptr;
};

// Reads the protocol's lines from `socket` until it ends or fails; each connection reports
// its end or failure once, after the lines that came before it. Lines are read and handled a
// slice at a time, the event loop running in between. The reader lives as long as the socket.
void readLanLines(QTcpSocket* socket, LanSocketEvents events);

// What a peer may leave unread before it counts as lost: one that never reads must not make
// this side queue without end.
inline constexpr qint64 maxUnsentLanBytes = 4 * 1024 * 1024;

// Writes one message; why not when the socket could not take it (closed, failed, or the peer
// has left too much unread).
std::optional<QString> writeLanMessage(QTcpSocket* socket, const LanMessage& message);

}  // namespace zorvathan
