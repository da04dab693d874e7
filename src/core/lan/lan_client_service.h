#pragma once

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <functional>
#include <stdexcept>

#include "core/lan/lan_protocol.h"
#include "core/lan/lan_timings.h"

namespace zorvathan {

struct LanConnectError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct LanClientCallbacks {
  std::function<void()> disconnected;
  std::function<void(const QString&)> log;
  std::function<void(LanMessage)> message;
  // The host sent what is no message (not JSON, not UTF-8, a line too long); the text says what.
  std::function<void(const QString&)> unreadable;
};

// The guest's side of the transport: one connection to a host.
class LanClientService : public QObject {
  Q_OBJECT

 public:
  explicit LanClientService(LanTimings timings, QObject* parent = nullptr);
  ~LanClientService() override;

  // Connects to `host` (an address literal or a name; a name's IPv4 addresses are tried first),
  // each attempt limited in time. Throws LanConnectError with the last failure.
  QCoro::Task<> connect(QString host, int port, LanClientCallbacks callbacks);
  // Sends to the host; nothing without a connection. A write that fails ends the connection.
  QCoro::Task<> sendMessage(LanMessage message);
  // Closes the connection without telling the disconnected callback.
  QCoro::Task<> disconnect();

  bool isConnected() const {
    return _socket && _socket->state() == QAbstractSocket::ConnectedState;
  }

 private:
  QCoro::Task<QTcpSocket*> _attempt(QHostAddress address, QString name, int port);
  void _log(const QString& line) const;

  LanTimings _timings;
  QPointer<QTcpSocket> _socket;
  LanClientCallbacks _callbacks;
};

}  // namespace zorvathan
