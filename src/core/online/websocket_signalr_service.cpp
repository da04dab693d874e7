/*
 * Implements the push channel over a WebSocket that speaks the hub's JSON protocol. A connection
 * first negotiates over HTTP for a connection name, then opens the socket with it and waits for
 * the answer to its handshake. After that, incoming text is split into records: invocations become
 * lobbyUpdated or sessionUpdated, and completions settle the group joins waiting in _invoke. The
 * state moves from unconnected to connecting to connected; a socket lost while connected leads to
 * reconnecting, which retries after each listed delay and emits reconnected. dispose and the
 * destructor set the final stopped state, and every suspended coroutine checks for it after each
 * await.
 */
#include "core/online/websocket_signalr_service.h"

#include <QCoro/QCoroTimer>
#include <QCoro/QCoroWebSocket>
#include <QDeadlineTimer>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>
#include <stdexcept>

#include "core/online/backend_api_client.h"
#include "core/platform/app_log.h"
#include "core/platform/bounded_json.h"
#include "core/platform/bounded_reply.h"
#include "core/platform/recorded_task.h"
#include "core/platform/signal_wait.h"

namespace zorvathan {

namespace {

// Ends every JSON record in both directions: _send appends it, and _onText splits the incoming
// stream on it.
constexpr char recordSeparator = '\x1e';
// The most bytes accepted in the negotiation answer, read within the connect time-out.
constexpr qint64 maxNegotiationBytes = 64 * 1024;

// Message types of the hub protocol.
enum : int { invocation = 1, completion = 3, ping = 6, closing = 7 };

class HubConnectError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Gives none both for a missing key and for a value that is not a string, so callers treat a
// number or null the same as an absent key.
std::optional<QString> textOf(const nlohmann::ordered_json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return QString::fromStdString(found->get<std::string>());
}

}  // namespace

WebSocketSignalRService::WebSocketSignalRService(QString origin, std::optional<QString> bearerToken,
                                                 SignalRTimings timings, QObject* parent)
    : OnlineSignalRService(parent),
      _origin(std::move(origin)),
      _bearerToken(std::move(bearerToken)),
      _timings(std::move(timings)) {
  // A redirect elsewhere would take the token along.
  _network.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
  // The token never travels in clear text to a server that is not this machine.
  if (!BackendApiConfig::mayCarryToken(_origin)) _bearerToken.reset();
  // _send restarts this timer on every outgoing message, so a ping goes out only after a full
  // interval without traffic.
  _pingTimer.setInterval(_timings.pingInterval);
  QObject::connect(&_pingTimer, &QTimer::timeout, this, [this] {
    _send(nlohmann::ordered_json{{"type", ping}});
  });
  // _onText restarts it on every incoming text. When it runs out, aborting the socket leads
  // through _onSocketClosed to a reconnect if the service was connected.
  _silenceTimer.setSingleShot(true);
  _silenceTimer.setInterval(_timings.serverTimeout);
  QObject::connect(&_silenceTimer, &QTimer::timeout, this, [this] {
    if (_socket) _socket->abort();
  });
}

WebSocketSignalRService::~WebSocketSignalRService() {
  _state = State::stopped;
  _dropSocket();
}

QString WebSocketSignalRService::hubUrl() const {
  return _origin + QStringLiteral("/hubs/game");
}

// The state is set to connecting before the first await, so a second call during the attempt
// returns at once without waiting for it; so does a call while connected or reconnecting.
QCoro::Task<> WebSocketSignalRService::connect() {
  if (_state != State::unconnected) co_return;
  QPointer<WebSocketSignalRService> self(this);
  _state = State::connecting;
  try {
    QCoro::Task<> starting = _start();
    co_await std::move(starting);
  } catch (...) {
    // Goes back to unconnected only if nothing else changed the state, such as a dispose to
    // stopped. The self check guards against the object having been deleted while suspended.
    if (self && _state == State::connecting) _state = State::unconnected;
    throw;
  }
  // _start can succeed and still be overtaken by dispose or deletion; such a connection is never
  // counted as connected.
  if (!self || _state != State::connecting) throw HubConnectError("the hub connection was stopped");
  _state = State::connected;
}

// Posts an empty body and returns the connection's name. It throws on a status outside 200–299, an
// answer that is not an object, an error text, a redirect url, no WebSockets transport, or no
// non-empty name.
QCoro::Task<QString> WebSocketSignalRService::_negotiate() {
  QUrl url(hubUrl() + QStringLiteral("/negotiate"));
  url.setQuery(QStringLiteral("negotiateVersion=1"));
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
  if (_bearerToken) request.setRawHeader("Authorization", "Bearer " + _bearerToken->toUtf8());
  QCoro::Task<BoundedAnswer> reading =
      readBoundedReply(_network.post(request, QByteArray()),
                       ReplyLimits{maxNegotiationBytes, _timings.connectTimeout});
  const BoundedAnswer answer = co_await std::move(reading);
  if (answer.status < 200 || answer.status > 299) {
    throw HubConnectError("the hub refused the negotiation with status " +
                          std::to_string(answer.status));
  }
  const auto json =
      parseBoundedJson(std::string_view(answer.body.constData(), std::size_t(answer.body.size())));
  if (!json.is_object()) throw HubConnectError("the hub's negotiation is not a JSON object");
  if (const auto error = textOf(json, "error")) {
    throw HubConnectError("the hub refused the connection: " + error->toStdString());
  }
  if (json.contains("url"))
    throw HubConnectError("the hub redirects elsewhere, which is not followed");
  bool webSockets = false;
  if (const auto transports = json.find("availableTransports");
      transports != json.end() && transports->is_array()) {
    for (const auto& transport : *transports) {
      // An absent or non-string transport gives none, which never equals the text.
      if (transport.is_object() && textOf(transport, "transport") == QStringLiteral("WebSockets")) {
        webSockets = true;
      }
    }
  }
  if (!webSockets) throw HubConnectError("the hub offers no WebSocket transport");
  // Version 1 names the connection by its token, version 0 by its id.
  std::optional<QString> connection = textOf(json, "connectionToken");
  if (!connection) connection = textOf(json, "connectionId");
  if (!connection || connection->isEmpty()) {
    throw HubConnectError("the hub's negotiation names no connection");
  }
  co_return *connection;
}

QCoro::Task<> WebSocketSignalRService::_start() {
  QPointer<WebSocketSignalRService> self(this);
  QCoro::Task<QString> negotiating = _negotiate();
  const QString connection = co_await std::move(negotiating);
  // dispose or deletion may have happened during negotiation; nothing is built on a stopped
  // service.
  if (!self || _state == State::stopped) throw HubConnectError("the hub connection was stopped");

  QUrl url(hubUrl());
  url.setScheme(url.scheme() == QLatin1String("https") ? QStringLiteral("wss")
                                                       : QStringLiteral("ws"));
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("id"), connection);
  url.setQuery(query);
  QNetworkRequest request(url);
  if (_bearerToken) request.setRawHeader("Authorization", "Bearer " + _bearerToken->toUtf8());

  // Any earlier socket goes first, so a reconnect never leaves two sockets feeding this object.
  _dropSocket();
  auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
  // Refused from the frame's header, before its payload is read.
  socket->setMaxAllowedIncomingFrameSize(quint64(maxMessageBytes));
  socket->setMaxAllowedIncomingMessageSize(quint64(maxMessageBytes));
  _socket = socket;
  _handshakeDone = false;
  _partialFrame.clear();
  // Texts from a socket that has since been replaced are ignored.
  QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                   [this, socket](const QString& text) {
                     if (socket == _socket) _onText(text);
                   });
  QObject::connect(socket, &QWebSocket::disconnected, this,
                   [this, socket] { _onSocketClosed(socket); });
  QCoro::Task<bool> opening = qCoro(socket).open(request, _timings.connectTimeout);
  const bool opened = co_await std::move(opening);
  if (!self || _state == State::stopped) throw HubConnectError("the hub connection was stopped");
  // A different _socket means another start replaced this one while it was opening.
  if (!opened || socket != _socket) throw HubConnectError("the hub's socket did not open");

  // The wait is set up before the handshake is sent, so the answer cannot come unobserved. None
  // means time-out, an empty text means accepted, and anything else is the refusal.
  SignalWait answering(this, &WebSocketSignalRService::handshakeEnded, _timings.connectTimeout);
  _send(nlohmann::ordered_json{{"protocol", "json"}, {"version", 1}});
  const std::optional<QString> error = co_await answering;
  if (!self || _state == State::stopped) throw HubConnectError("the hub connection was stopped");
  if (!error) {
    _dropSocket();
    throw HubConnectError("the hub did not answer the handshake");
  }
  if (!error->isEmpty()) {
    _dropSocket();
    throw HubConnectError("the hub refused the handshake: " + error->toStdString());
  }
  // Closed right after its answer (a message over the cap): no later close would be told.
  if (socket != _socket || socket->state() != QAbstractSocket::ConnectedState) {
    _dropSocket();
    throw HubConnectError("the hub closed the connection after the handshake");
  }
  // The timers run only on a finished handshake; before it, the connect time-outs apply.
  _pingTimer.start();
  _silenceTimer.start();
}

void WebSocketSignalRService::_send(const nlohmann::ordered_json& message) {
  if (!_socket) return;
  // A missing socket makes this a no-op, so calls after a drop are harmless.
  _socket->sendTextMessage(QString::fromStdString(message.dump()) + QChar(recordSeparator));
  // Any message keeps the connection alive for the server.
  if (_pingTimer.isActive()) _pingTimer.start();
}

// Text may hold several records or part of one. For example, `{"type":6}\x1e{"type":1` parses the
// first record and keeps the second in _partialFrame until its separator arrives.
void WebSocketSignalRService::_onText(const QString& text) {
  if (_state == State::stopped) return;
  _silenceTimer.start();
  _partialFrame += text.toUtf8();
  qsizetype end = 0;
  while ((end = _partialFrame.indexOf(recordSeparator)) >= 0) {
    const QByteArray frame = _partialFrame.left(end);
    _partialFrame.remove(0, end + 1);
    const auto message =
        parseBoundedJson(std::string_view(frame.constData(), std::size_t(frame.size())));
    // Non-object records are skipped, even before the handshake, so they never count as its
    // answer.
    if (!message.is_object()) continue;
    // The first object after the socket opens is the handshake answer: its error text, or an empty
    // text for acceptance.
    if (!_handshakeDone) {
      _handshakeDone = true;
      emit handshakeEnded(textOf(message, "error").value_or(QString()));
      continue;
    }
    _onMessage(message);
    // _onMessage may have stopped the connection and dropped the socket; the rest of the buffer is
    // then left unread.
    if (!_socket) return;
  }
  // A remainder without a separator that grows beyond the cap is discarded.
  if (_partialFrame.size() > maxMessageBytes) {
    _partialFrame.clear();
    _dropOversized(QStringLiteral("without a separator"));
  }
}

// While connected, _stop leaves the state unconnected, so no reconnect follows. During a connect
// or reconnect, aborting the socket makes the running _start fail instead.
void WebSocketSignalRService::_dropOversized(const QString& how) {
  AppLog::record(AppErrorCode::onlineSignalRConnect,
                 QStringLiteral("the hub sent more than %1 bytes %2").arg(maxMessageBytes).arg(how));
  // Connecting again would only invite the next flood: the caller goes on without the hub.
  if (_state == State::connected) {
    _stop(QStringLiteral("the hub sent too much"));
  } else if (_socket) {
    _socket->abort();
  }
}

// Unconnected rather than stopped, so a later connect() may start again. Pending group joins fail
// with the reason.
void WebSocketSignalRService::_stop(const QString& reason) {
  _state = State::unconnected;
  _pingTimer.stop();
  _silenceTimer.stop();
  _endPendingInvocations(reason);
  _dropSocket();
}

void WebSocketSignalRService::_onMessage(const nlohmann::ordered_json& message) {
  const auto type = message.find("type");
  if (type == message.end() || !type->is_number_integer()) return;
  switch (type->get<int>()) {
    case invocation: {
      const std::optional<QString> target = textOf(message, "target");
      const auto arguments = message.find("arguments");
      // Only a target with a string as its first argument counts; that string is the lobby or
      // session id. Other targets are ignored.
      if (!target || arguments == message.end() || !arguments->is_array() || arguments->empty() ||
          !arguments->front().is_string()) {
        return;
      }
      const QString id = QString::fromStdString(arguments->front().get<std::string>());
      if (*target == QLatin1String("LobbyUpdated")) emit lobbyUpdated(id);
      if (*target == QLatin1String("SessionUpdated")) emit sessionUpdated(id);
      return;
    }
    case completion: {
      // An unknown id or one already settled is ignored. The entry gets the error or an empty
      // text, and one signal wakes every waiting _invoke, each of which looks up its own entry.
      const std::optional<QString> id = textOf(message, "invocationId");
      if (!id) return;
      const auto pending = _invocations.find(*id);
      if (pending == _invocations.end() || pending->second) return;
      pending->second = textOf(message, "error").value_or(QString());
      emit invocationsEnded();
      return;
    }
    case closing: {
      const auto allow = message.find("allowReconnect");
      // Only a literal true allows coming back. The abort then goes through _onSocketClosed into a
      // reconnect.
      const bool reconnect = allow != message.end() && allow->is_boolean() && allow->get<bool>();
      if (!reconnect) {
        // The server ended the connection for good: no attempt to come back.
        _stop(QStringLiteral("the hub closed the connection"));
        return;
      }
      if (_socket) _socket->abort();
      return;
    }
    default: return;  // pings and the streaming messages this client never asks for
  }
}

// Closes of replaced sockets are ignored. Before the handshake, the close is passed to _start as a
// refusal. Afterwards, only the connected state reconnects; while reconnecting, the failing _start
// drives the next retry.
void WebSocketSignalRService::_onSocketClosed(QWebSocket* socket) {
  if (socket != _socket) return;
  _pingTimer.stop();
  _silenceTimer.stop();
  _endPendingInvocations(QStringLiteral("the hub connection was lost"));
  if (!_handshakeDone) {
    emit handshakeEnded(QStringLiteral("the socket closed"));
    return;
  }
  if (_state != State::connected) return;
  // The socket closes itself on a message over its cap.
  if (socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData) {
    _dropOversized(QStringLiteral("in one message"));
    return;
  }
  _state = State::reconnecting;
  runRecorded([this] { return _reconnect(); });
}

// One attempt per delay, each after its wait. For example, delays {1s, 2s, 5s} give three
// attempts. An empty list gives up at once. Any dispose or deletion ends the loop at the next
// check.
QCoro::Task<> WebSocketSignalRService::_reconnect() {
  QPointer<WebSocketSignalRService> self(this);
  for (const std::chrono::milliseconds delay : _timings.reconnectDelays) {
    QCoro::Task<> waiting = QCoro::sleepFor(delay);
    co_await std::move(waiting);
    if (!self || _state != State::reconnecting) co_return;
    try {
      QCoro::Task<> starting = _start();
      co_await std::move(starting);
    } catch (...) {
      if (!self || _state != State::reconnecting) co_return;
      continue;
    }
    if (!self || _state != State::reconnecting) co_return;
    _state = State::connected;
    // The new connection has joined no groups; the signal lets the caller join them again.
    emit reconnected();
    co_return;
  }
  // Given up: the caller goes on without push updates.
  _state = State::unconnected;
  _dropSocket();
}

// Settles every unanswered invocation with the error and emits once, however many there were.
void WebSocketSignalRService::_endPendingInvocations(const QString& error) {
  bool ended = false;
  for (auto& [id, result] : _invocations) {
    if (!result) {
      result = error;
      ended = true;
    }
  }
  if (ended) emit invocationsEnded();
}

// Without a connection this returns at once without error. Ids come from a counter as decimal
// text, and each wake-up rechecks only this call's entry until serverTimeout has passed.
QCoro::Task<> WebSocketSignalRService::_invoke(QString target, QString argument) {
  if (_state != State::connected) co_return;
  QPointer<WebSocketSignalRService> self(this);
  const QString id = QString::number(_nextInvocationId++);
  _invocations[id] = std::nullopt;
  _send(nlohmann::ordered_json{
      {"type", invocation},
      {"invocationId", id.toStdString()},
      {"target", target.toStdString()},
      {"arguments", nlohmann::ordered_json::array({argument.toStdString()})}});
  const QDeadlineTimer deadline(_timings.serverTimeout);
  while (true) {
    // Checked before any member is touched, since the service may have been deleted during the
    // wait.
    if (!self) throw HubConnectError("the hub connection was stopped");
    const auto found = _invocations.find(id);
    if (found != _invocations.end() && found->second) {
      const QString error = *found->second;
      _invocations.erase(found);
      if (!error.isEmpty()) {
        throw std::runtime_error(target.toStdString() + " failed: " + error.toStdString());
      }
      co_return;
    }
    if (deadline.hasExpired()) {
      _invocations.erase(id);
      throw std::runtime_error(target.toStdString() + " had no answer in time");
    }
    SignalWait ending(this, &WebSocketSignalRService::invocationsEnded,
                      std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime())));
    co_await ending;
  }
}

QCoro::Task<> WebSocketSignalRService::joinLobbyGroup(QString lobbyId) {
  QCoro::Task<> invoking = _invoke(QStringLiteral("JoinLobbyGroup"), std::move(lobbyId));
  co_await std::move(invoking);
}

QCoro::Task<> WebSocketSignalRService::joinSessionGroup(QString sessionId) {
  QCoro::Task<> invoking = _invoke(QStringLiteral("JoinSessionGroup"), std::move(sessionId));
  co_await std::move(invoking);
}

// The pointer is cleared and the signals are disconnected first, so the abort cannot reach
// _onSocketClosed or _onText. deleteLater allows this to run from inside the socket's own signal.
void WebSocketSignalRService::_dropSocket() {
  if (!_socket) return;
  QWebSocket* socket = _socket;
  _socket.clear();
  socket->disconnect(this);
  socket->abort();
  socket->deleteLater();
}

// Stopped is final: connect() only starts from unconnected. A closing message is sent only over a
// fully connected socket, and waiting group joins fail before the socket goes.
QCoro::Task<> WebSocketSignalRService::dispose() {
  if (_state == State::stopped) co_return;
  const bool wasConnected = _state == State::connected;
  _state = State::stopped;
  _pingTimer.stop();
  _silenceTimer.stop();
  if (wasConnected) _send(nlohmann::ordered_json{{"type", closing}});
  _endPendingInvocations(QStringLiteral("the hub connection was stopped"));
  if (_socket) _socket->close();
  _dropSocket();
  co_return;
}

}  // namespace zorvathan
