#pragma once

#include <QMetaObject>
#include <QObject>
#include <QTcpServer>
#include <QTimer>
#include <chrono>

class QTcpSocket;

namespace zorvathan::standin {

// What one HTTP connection may take from the server. What a real game server must hold too:
// without them a client holds memory with an endless body and a socket with a request it never
// finishes.
struct ConnectionLimits {
  // A request's head and body together, from its first byte until it is answered.
  qint64 maxRequestBytes = 1024 * 1024 + 64 * 1024;
  // From a request's first byte until the whole of it has arrived.
  std::chrono::milliseconds requestDeadline{10000};
  // A kept-alive connection with no request for this long is closed.
  std::chrono::milliseconds idleTimeout{30000};
};

// Listens as a QTcpServer and watches each connection it accepts under ConnectionLimits, until
// the connection is answered or handed to the hub (its upgrade cuts every connection of the
// socket, the watcher's included).
class LimitedTcpServer : public QTcpServer {
  Q_OBJECT

 public:
  explicit LimitedTcpServer(ConnectionLimits limits, QObject* parent = nullptr)
      : QTcpServer(parent), _limits(limits) {}

  // The whole request of `socket` has arrived: its deadline no longer runs; the route answers
  // when it will.
  static void requestReceived(QTcpSocket* socket);

 protected:
  void incomingConnection(qintptr descriptor) override;

 private:
  ConnectionLimits _limits;
};

}  // namespace zorvathan::standin
