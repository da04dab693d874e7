/*
 * Keeps the guest's single TCP connection to a host. connect first closes any earlier connection.
 * It then tries an address literal directly, or looks the name up and tries each resolved address
 * in turn through _attempt, which waits on state changes until the socket is connected, failed or
 * out of time. The connected socket becomes _socket and its lines go to readLanLines; the
 * callbacks check that the service still exists and that the socket is still the current one, so
 * events from a replaced connection are dropped.
 */
#include "core/lan/lan_client_service.h"

#include <QCoro/QCoroAbstractSocket>
#include <QCoro/QCoroSignal>
#include <QDeadlineTimer>
#include <QHostInfo>

#include "core/lan/lan_socket_reading.h"
#include "core/platform/app_log.h"
#include "core/platform/signal_wait.h"

namespace zorvathan {

namespace {

// Receives the answer of a host-name lookup.
class LookupAnswer : public QObject {
  Q_OBJECT

 signals:
  // The lookup result arrives as a signal, so connect can await it through qCoro.
  void answered(QHostInfo info);
};

}  // namespace

LanClientService::LanClientService(LanTimings timings, QObject* parent)
    : QObject(parent), _timings(timings) {}

LanClientService::~LanClientService() {
  // Nobody is told of a connection that goes with its service.
  if (_socket) {
    // Cutting the socket's signal connections first keeps abort from firing callbacks into a
    // service being destroyed.
    _socket->disconnect();
    _socket->abort();
  }
}

void LanClientService::_log(const QString& line) const {
  if (_callbacks.log) _callbacks.log(line);
}

QCoro::Task<QTcpSocket*> LanClientService::_attempt(QHostAddress address, QString name, int port) {
  // The service may be deleted while the coroutine is suspended; self and socket then turn null,
  // and they are checked after each wait.
  QPointer<LanClientService> self(this);
  QPointer<QTcpSocket> socket = new QTcpSocket(this);
  // A null address means the name could not be turned into addresses, so Qt resolves the name
  // itself.
  if (address.isNull()) {
    socket->connectToHost(name, quint16(port));
  } else {
    socket->connectToHost(address, quint16(port));
  }
  // Waits for the connection or its failure, whichever comes first, within the attempt's time.
  const QDeadlineTimer attemptEnds(_timings.connectAttempt);
  while (socket && socket->state() != QAbstractSocket::ConnectedState &&
         socket->state() != QAbstractSocket::UnconnectedState && !attemptEnds.hasExpired()) {
    SignalWait changing(socket.data(), &QAbstractSocket::stateChanged,
                        std::chrono::milliseconds(std::max<qint64>(1, attemptEnds.remainingTime())));
    co_await changing;
    if (!self) break;
  }
  if (!self || !socket) throw LanConnectError("The connection was abandoned.");
  if (socket->state() != QAbstractSocket::ConnectedState) {
    // A socket that never reported an error ran out of time rather than being refused.
    const QString error = socket->error() == QAbstractSocket::UnknownSocketError
                              ? QStringLiteral("Connection timed out.")
                              : socket->errorString();
    socket->abort();
    socket->deleteLater();
    throw LanConnectError(error.toStdString());
  }
  co_return socket.data();
}

QCoro::Task<> LanClientService::connect(QString host, int port, LanClientCallbacks callbacks) {
  QPointer<LanClientService> self(this);
  // Closing the earlier connection first clears _socket, so that socket's late events fail the
  // current check and never reach the new callbacks.
  QCoro::Task<> leaving = disconnect();
  co_await std::move(leaving);
  if (!self) co_return;
  _callbacks = std::move(callbacks);

  QTcpSocket* socket = nullptr;
  // QHostAddress parses the text; a null result means host is a name that needs a lookup.
  const QHostAddress literal(host);
  if (!literal.isNull()) {
    QCoro::Task<QTcpSocket*> attempt = _attempt(literal, host, port);
    socket = co_await std::move(attempt);
  } else {
    LookupAnswer answer;
    QHostInfo::lookupHost(host, &answer, &LookupAnswer::answered);
    auto looking = qCoro(&answer, &LookupAnswer::answered);
    const QHostInfo info = co_await std::move(looking);
    if (!self) co_return;
    if (info.error() != QHostInfo::NoError) {
      AppLog::record(AppErrorCode::lanHostLookup, info.errorString());
      _log(QStringLiteral("Host lookup failed for %1: %2").arg(host, info.errorString()));
      throw LanConnectError(info.errorString().toStdString());
    }
    // IPv4 addresses go first and each family keeps the lookup's order; a lookup that answers an
    // IPv6 address and then an IPv4 one is tried IPv4 first.
    QList<QHostAddress> addresses;
    for (const QHostAddress& a : info.addresses()) {
      if (a.protocol() == QAbstractSocket::IPv4Protocol) addresses.push_back(a);
    }
    for (const QHostAddress& a : info.addresses()) {
      if (a.protocol() != QAbstractSocket::IPv4Protocol) addresses.push_back(a);
    }
    if (addresses.isEmpty()) {
      QCoro::Task<QTcpSocket*> attempt = _attempt(QHostAddress(), host, port);
      socket = co_await std::move(attempt);
    } else {
      QStringList texts;
      for (const QHostAddress& a : addresses) texts.push_back(a.toString());
      _log(QStringLiteral("Resolved %1 to %2").arg(host, texts.join(QStringLiteral(", "))));
      // Only the last failure is rethrown once every address has failed; earlier failures are only
      // logged.
      std::optional<LanConnectError> last;
      for (const QHostAddress& a : addresses) {
        try {
          QCoro::Task<QTcpSocket*> attempt = _attempt(a, host, port);
          socket = co_await std::move(attempt);
          break;
        } catch (const LanConnectError& error) {
          if (!self) co_return;
          AppLog::record(AppErrorCode::lanConnectAttempt, error);
          _log(QStringLiteral("Connect attempt failed for %1: %2")
                   .arg(a.toString(), QString::fromUtf8(error.what())));
          last = error;
        }
      }
      // last is always set here, because socket stays null only when every attempt threw.
      if (!socket) throw *last;
    }
  }
  if (!self) {
    socket->abort();
    co_return;
  }
  _socket = socket;
  _log(QStringLiteral("Connected to %1:%2").arg(host).arg(port));
  QPointer<QTcpSocket> current(socket);
  // The error and end callbacks also compare against current, so a replaced connection cannot
  // report a disconnect for the new one.
  readLanLines(socket, LanSocketEvents{
      [self, current](LanMessage message) {
        // Lines still buffered from a connection already left are not this session's.
        if (!self || self->_socket != current || !self->_callbacks.message) return;
        self->_callbacks.message(std::move(message));
      },
      [self](const QByteArray& line) {
        if (!self) return;
        self->_log(QStringLiteral("Dropped invalid host message: %1").arg(QString::fromUtf8(line)));
        if (self->_callbacks.unreadable) self->_callbacks.unreadable(QStringLiteral("a line that is not a message"));
      },
      [self, current](const QString& error) {
        if (!self || self->_socket != current) return;
        AppLog::record(AppErrorCode::lanHostSocket, error);
        self->_log(QStringLiteral("Host socket error: %1").arg(error));
        // A broken stream (or a host that sent too much) is not read any further.
        current->abort();
        if (self->_callbacks.disconnected) self->_callbacks.disconnected();
      },
      [self, current] {
        if (!self || self->_socket != current) return;
        self->_log(QStringLiteral("Disconnected from host."));
        if (self->_callbacks.disconnected) self->_callbacks.disconnected();
      },
      [self, current](const QString& error) {
        if (self && self->_socket == current && self->_callbacks.unreadable) {
          self->_callbacks.unreadable(error);
        }
      }});
}

QCoro::Task<> LanClientService::sendMessage(LanMessage message) {
  if (!_socket) co_return;
  if (const std::optional<QString> failure = writeLanMessage(_socket, message)) {
    // A failure on a socket that is no longer connected is left alone; only a connected socket is
    // aborted.
    if (_socket->state() != QAbstractSocket::ConnectedState) co_return;
    // A connection that cannot take a line is lost; later sends must not queue behind it.
    const QString error = *failure;
    AppLog::record(AppErrorCode::lanHostSocket, error);
    _log(QStringLiteral("Host socket error: %1").arg(error));
    _socket->abort();
  }
}

QCoro::Task<> LanClientService::disconnect() {
  // _socket is cleared before the close is awaited, so the closing socket's reader callbacks see
  // it as replaced and do not call disconnected.
  QTcpSocket* socket = _socket.data();
  _socket = nullptr;
  if (!socket) co_return;
  QCoro::Task<> closing = closeLanSocket(socket, _timings.socketCloseLimit);
  co_await std::move(closing);
}

}  // namespace zorvathan

#include "lan_client_service.moc"
