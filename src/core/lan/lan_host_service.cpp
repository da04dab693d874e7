/*
 * Hosts one guest connection over TCP and advertises it through mDNS. startHosting stops any
 * earlier hosting, listens on the port, publishes the service with TXT entries and then accepts
 * connections. The first connection becomes _guest and its lines go to readLanLines, while any
 * further connection is closed at once. A read error, a failed write, a peer disconnect or
 * disconnectClient each clear the guest and tell clientDisconnected. stop clears the callbacks
 * before dropping the guest, so its own close reports nothing.
 */
#include "core/lan/lan_host_service.h"

#include <QRandomGenerator>

#include "core/lan/lan_socket_reading.h"
#include "core/platform/app_log.h"
#include "core/platform/recorded_task.h"

namespace zorvathan {

QString newLanSessionId() {
  // This is a random value below 0x7fffffff written in hex; 305419896, for example, becomes
  // "12345678".
  return QString::number(QRandomGenerator::system()->bounded(quint32(0x7fffffff)), 16);
}

LanHostService::LanHostService(std::shared_ptr<LanMdns> mdns, LanTimings timings, QObject* parent)
    : QObject(parent), _mdns(std::move(mdns)), _timings(timings) {}

LanHostService::~LanHostService() {
  // Nobody is told of a connection that goes with its service.
  if (_guest) {
    _guest->disconnect();
    _guest->abort();
  }
}

void LanHostService::_log(const QString& line) const {
  if (_callbacks.log) _callbacks.log(line);
}

QCoro::Task<> LanHostService::startHosting(QString hostName, int port, QString instanceId,
                                          LanHostCallbacks callbacks) {
  QPointer<LanHostService> self(this);
  QCoro::Task<> stopping = stop();
  co_await std::move(stopping);
  if (!self) co_return;

  _server = new QTcpServer(this);
  // Both address families at once where the system offers them.
  if (!_server->listen(QHostAddress::Any, quint16(port))) {
    // No IPv6 on this machine: the IPv4 wildcard on the same port.
    if (!_server->listen(QHostAddress::AnyIPv4, quint16(port))) {
      const QString error = _server->errorString();
      // The failed server is deleted at once so a later start begins without it.
      delete _server;
      _server = nullptr;
      throw LanMdnsError(error.toStdString());
    }
  }
  _port = int(_server->serverPort());
  _sessionId = newLanSessionId();
  _callbacks = std::move(callbacks);

  // The instance key is added only when one is known; browsers then read an empty instance id.
  QMap<QString, QString> txt{{QStringLiteral("app"), QStringLiteral("zorvathan")},
                             {QStringLiteral("protocol"), QStringLiteral("1")}};
  if (!instanceId.isEmpty()) txt.insert(QString::fromLatin1(LanProtocol::instanceTxtKey), instanceId);
  std::shared_ptr<LanMdns> mdns = _mdns;
  QCoro::Task<std::unique_ptr<LanMdnsHandle>> advertising =
      mdns->publish(hostName, QString::fromLatin1(LanProtocol::serviceType), *_port, txt);
  // Connections are not taken before the advertisement exists; any that arrive meanwhile wait in
  // the server's queue, and the _accept call below picks them up.
  std::unique_ptr<LanMdnsHandle> advertisement = co_await std::move(advertising);
  if (!self) co_return;
  _advertisement = std::move(advertisement);

  _log(QStringLiteral("Hosting on port %1").arg(*_port));
  connect(_server, &QTcpServer::newConnection, this, &LanHostService::_accept);
  _accept();
}

void LanHostService::_accept() {
  while (_server && _server->hasPendingConnections()) {
    QTcpSocket* socket = _server->nextPendingConnection();
    const QString address = socket->peerAddress().toString();
    // Only one guest is served at a time: a second connection is closed without any of its lines
    // being read.
    if (_guest) {
      _log(QStringLiteral("Rejecting extra LAN client from %1").arg(address));
      runRecorded([&] { return closeLanSocket(socket, _timings.socketCloseLimit); });
      continue;
    }
    _guest = socket;
    _log(QStringLiteral("Client connected from %1").arg(address));
    if (_callbacks.clientConnected) _callbacks.clientConnected();
    // The clientConnected callback may have dropped or replaced the guest, in which case this
    // socket is not read.
    if (_guest != socket) continue;
    QPointer<LanHostService> self(this);
    QPointer<QTcpSocket> current(socket);
    readLanLines(socket,
                 LanSocketEvents{[self](LanMessage message) {
                                   if (self && self->_callbacks.message)
                                     self->_callbacks.message(std::move(message));
                                 },
                                 [self](const QByteArray& line) {
                                   if (self)
                                     self->_log(QStringLiteral("Dropped invalid client message: %1")
                                                    .arg(QString::fromUtf8(line)));
                                 },
                                 [self, current](const QString& error) {
                                   if (!self || self->_guest != current) return;
                                   AppLog::record(AppErrorCode::lanClientSocket, error);
                                   self->_log(QStringLiteral("Client socket error: %1").arg(error));
                                   // A stream that failed (or a peer that sent too much) is not
                                   // read any further.
                                   runRecorded([&] {
                                     return closeLanSocket(self->_guest.data(),
                                                           self->_timings.socketCloseLimit);
                                   });
                                   self->_forgetGuest();
                                 },
                                 [self, current] {
                                   if (!self || self->_guest != current) return;
                                   self->_log(QStringLiteral("Client disconnected."));
                                   // The socket is deleted later rather than now, since this may
                                   // run from inside one of its own signals.
                                   QTcpSocket* ended = self->_guest.data();
                                   self->_guest = nullptr;
                                   ended->deleteLater();
                                   if (self->_callbacks.clientDisconnected)
                                     self->_callbacks.clientDisconnected();
                                 },
                                 nullptr});
  }
}

void LanHostService::_forgetGuest() {
  // Clearing _guest makes the callbacks of the socket being closed fail their current check, so
  // only this call reports the disconnect.
  _guest = nullptr;
  if (_callbacks.clientDisconnected) _callbacks.clientDisconnected();
}

QCoro::Task<> LanHostService::sendMessage(LanMessage message) {
  if (!_guest) co_return;
  // On the first failed write the guest is closed and forgotten, and clientDisconnected is called
  // once through _forgetGuest.
  if (const std::optional<QString> failure = writeLanMessage(_guest, message)) {
    // A connection that cannot take a line is lost; later sends must not queue behind it.
    const QString error = *failure;
    AppLog::record(AppErrorCode::lanClientSocket, error);
    _log(QStringLiteral("Client socket error: %1").arg(error));
    runRecorded([&] { return closeLanSocket(_guest.data(), _timings.socketCloseLimit); });
    _forgetGuest();
  }
}

QCoro::Task<> LanHostService::_dropClient() {
  // _guest is cleared before the close is awaited, so the socket's reader callbacks see it as no
  // longer current and stay silent.
  QTcpSocket* guest = _guest.data();
  _guest = nullptr;
  if (!guest) co_return;
  QCoro::Task<> closing = closeLanSocket(guest, _timings.socketCloseLimit);
  co_await std::move(closing);
}

QCoro::Task<> LanHostService::disconnectClient() {
  QPointer<LanHostService> self(this);
  QCoro::Task<> dropping = _dropClient();
  co_await std::move(dropping);
  if (!self) co_return;
  // Unlike stop, this keeps hosting and tells the callbacks, because only the guest goes.
  if (_callbacks.clientDisconnected) _callbacks.clientDisconnected();
}

QCoro::Task<> LanHostService::stop() {
  QPointer<LanHostService> self(this);
  if (_server) {
    // Disconnecting first keeps a queued newConnection from reaching _accept after the server is
    // gone.
    _server->disconnect(this);
    _server->close();
    _server->deleteLater();
    _server = nullptr;
  }
  _advertisement.reset();
  // The callbacks are cleared before the guest is dropped, so stopping never reports
  // clientDisconnected.
  const LanHostCallbacks forgotten = std::exchange(_callbacks, LanHostCallbacks{});
  _port.reset();
  _sessionId.reset();
  QCoro::Task<> dropping = _dropClient();
  co_await std::move(dropping);
  (void)self;
}

}  // namespace zorvathan
