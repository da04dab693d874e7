#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <memory>
#include <optional>

#include "core/lan/lan_mdns.h"
#include "core/lan/lan_protocol.h"
#include "core/lan/lan_timings.h"

namespace zorvathan {

struct LanHostCallbacks {
  std::function<void()> clientConnected;
  std::function<void()> clientDisconnected;
  std::function<void(const QString&)> log;
  std::function<void(LanMessage)> message;
};

// The host's side of the transport: listens for exactly one guest over TCP and advertises the
// match on the local network. Knows nothing of the messages it carries.
class LanHostService : public QObject {
  Q_OBJECT

 public:
  LanHostService(std::shared_ptr<LanMdns> mdns, LanTimings timings, QObject* parent = nullptr);
  ~LanHostService() override;

  // Stops any earlier hosting, binds `port` (0: the system's choice), draws a new session id and
  // advertises `hostName` with the TXT entries app, protocol and instance. Throws when binding
  // or advertising fails.
  QCoro::Task<> startHosting(QString hostName, int port, QString instanceId,
                             LanHostCallbacks callbacks);
  // Sends to the guest; nothing without one. A write that fails drops the guest.
  QCoro::Task<> sendMessage(LanMessage message);
  // Drops the guest, then tells the client-disconnected callback.
  QCoro::Task<> disconnectClient();
  QCoro::Task<> stop();

  const std::optional<QString>& sessionId() const { return _sessionId; }
  const std::optional<int>& port() const { return _port; }
  bool hasGuest() const { return _guest != nullptr; }

 private:
  void _accept();
  void _forgetGuest();
  QCoro::Task<> _dropClient();
  void _log(const QString& line) const;

  std::shared_ptr<LanMdns> _mdns;
  LanTimings _timings;
  QTcpServer* _server = nullptr;
  QPointer<QTcpSocket> _guest;
  std::unique_ptr<LanMdnsHandle> _advertisement;
  LanHostCallbacks _callbacks;
  std::optional<QString> _sessionId;
  std::optional<int> _port;
};

// A new session id: a random number below 2^31 - 1 in lower-case hexadecimal.
QString newLanSessionId();

}  // namespace zorvathan
