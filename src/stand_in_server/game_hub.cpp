/*
 * Serves a JSON message hub over WebSockets, with messages ended by a record separator. negotiate
 * hands out a token bound to a user. accept admits a socket only for that token with the same
 * bearer user, then starts its silence timer. Incoming data goes through _received, which splits
 * frames, to _frame, which first takes the handshake and then routes invocations to _invoke for
 * group joins. Changes in the shared state reach group members through _tell, pings go to every
 * handshaken connection, and _drop is the one path that removes a connection.
 */
#include "stand_in_server/game_hub.h"

#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>
#include <algorithm>

#include "core/platform/bounded_json.h"
#include "stand_in_server/game_server_state.h"

namespace zorvathan::standin {

namespace {

using Json = nlohmann::ordered_json;

constexpr int invocationType = 1;
constexpr int completionType = 3;
constexpr int pingType = 6;
constexpr int closeType = 7;

// The prefix keeps a lobby and a session with the same id in separate groups.
QString lobbyGroup(const QString& id) {
  return QStringLiteral("lobby:") + id;
}

QString sessionGroup(const QString& id) {
  return QStringLiteral("session:") + id;
}

// The Authorization header wins; without it the access_token query item is used.
std::optional<QString> userOf(const GameServerState& state, const QWebSocket& socket) {
  const QByteArray header = socket.request().rawHeader("Authorization");
  if (!header.isEmpty()) return state.userOfAuthorization(header);
  return state.userOfToken(QUrlQuery(socket.requestUrl())
                               .queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded));
}

}  // namespace

GameHub::GameHub(GameServerState& state, std::chrono::milliseconds pingInterval,
                 GameHubLimits limits, QObject* parent)
    : QObject(parent), _state(state), _limits(limits) {
  // Every lobby or session change is pushed to the connections that joined its group.
  connect(&_state, &GameServerState::lobbyChanged, this,
          [this](const QString& id) { _tell(lobbyGroup(id), "LobbyUpdated", id); });
  connect(&_state, &GameServerState::sessionChanged, this,
          [this](const QString& id) { _tell(sessionGroup(id), "SessionUpdated", id); });
  _pings.setInterval(pingInterval);
  connect(&_pings, &QTimer::timeout, this, [this] {
    for (auto& [socket, connection] : _connections) {
      // Connections still in the handshake get no pings.
      if (connection.handshaken) _send(socket, Json{{"type", pingType}});
    }
  });
  _pings.start();
}

GameHub::~GameHub() {
  // Detached before the sockets, children of the hub, are destroyed, so their disconnected
  // handlers cannot reach _drop on a hub being torn down.
  for (auto& [socket, connection] : _connections) socket->disconnect(this);
}

Json GameHub::negotiate(const QString& userId) {
  const QString connectionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
  const QString token = QUuid::createUuid().toString(QUuid::Id128);
  // Only the token is kept; the connection id is reported and never checked.
  _negotiated.insert(token, userId);
  Json transport;
  transport["transport"] = "WebSockets";
  transport["transferFormats"] = Json::array({"Text", "Binary"});
  Json answer;
  answer["negotiateVersion"] = 1;
  answer["connectionId"] = connectionId.toStdString();
  answer["connectionToken"] = token.toStdString();
  answer["availableTransports"] = Json::array({transport});
  return answer;
}

void GameHub::accept(std::unique_ptr<QWebSocket> owned) {
  // Ownership passes to the hub as the socket's Qt parent.
  QWebSocket* socket = owned.release();
  socket->setParent(this);
  // Refused from the frame's header, before its payload is read.
  socket->setMaxAllowedIncomingFrameSize(quint64(_limits.maxMessageBytes));
  socket->setMaxAllowedIncomingMessageSize(quint64(_limits.maxMessageBytes));
  const QString connectionToken =
      QUrlQuery(socket->requestUrl()).queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
  // take removes the token, so one negotiation admits one socket; an unknown token gives an empty
  // id and is refused.
  const QString userId = _negotiated.take(connectionToken);
  const std::optional<QString> bearerUser = userOf(_state, *socket);
  if (userId.isEmpty() || bearerUser != userId) {
    socket->close(QWebSocketProtocol::CloseCodePolicyViolated,
                  QStringLiteral("Negotiate first, with the bearer token of the same user."));
    socket->deleteLater();
    return;
  }
  // One timer per socket: it first bounds the wait for the handshake, then the silence between
  // messages, restarted on each.
  auto* silence = new QTimer(socket);
  silence->setSingleShot(true);
  connect(silence, &QTimer::timeout, this, [this, socket] {
    socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Silent too long."));
    _drop(socket);
  });
  silence->start(_limits.handshakeTimeout);
  _connections[socket] = Connection{userId, false, {}, {}, silence};
  connect(socket, &QWebSocket::textMessageReceived, this,
          [this, socket](const QString& text) { _received(socket, text.toUtf8()); });
  connect(socket, &QWebSocket::binaryMessageReceived, this,
          [this, socket](const QByteArray& data) { _received(socket, data); });
  connect(socket, &QWebSocket::disconnected, this, [this, socket] { _drop(socket); });
}

void GameHub::closeAllConnections() {
  std::vector<QWebSocket*> sockets;
  // Keys are copied first because _drop erases from the map being walked.
  for (const auto& [socket, connection] : _connections) sockets.push_back(socket);
  for (QWebSocket* socket : sockets) {
    socket->close(QWebSocketProtocol::CloseCodeGoingAway);
    _drop(socket);
  }
}

int GameHub::connectionCount() const {
  return int(_connections.size());
}

int GameHub::sessionListeners(const QString& sessionId) const {
  const QString group = sessionGroup(sessionId);
  return int(std::ranges::count_if(_connections, [&](const auto& entry) {
    return entry.second.groups.contains(group);
  }));
}

void GameHub::_received(QWebSocket* socket, const QByteArray& data) {
  const auto found = _connections.find(socket);
  // Data already queued for a dropped socket is ignored.
  if (found == _connections.end()) return;
  Connection& connection = found->second;
  // Before the handshake the timer is not restarted, so the handshake must arrive within
  // handshakeTimeout of accept.
  if (connection.handshaken) connection.silence->start(_limits.clientTimeout);
  connection.pending += data;
  // A message may hold several frames, and a frame may end in a later message.
  for (qsizetype end = connection.pending.indexOf(recordSeparator); end >= 0;
       end = connection.pending.indexOf(recordSeparator)) {
    const QByteArray frame = connection.pending.left(end);
    // The separator goes too: "A␞B" yields frame "A" and leaves "B" waiting for its end.
    connection.pending.remove(0, end + 1);
    _frame(socket, connection, frame);
    // _frame may have dropped the socket and erased its connection, which the reference still
    // names, so nothing more is read.
    if (!_connections.contains(socket)) return;
  }
  // Only the leftover without a separator is measured here; whole frames were already taken out.
  if (connection.pending.size() > _limits.maxMessageBytes) {
    socket->close(QWebSocketProtocol::CloseCodeTooMuchData,
                  QStringLiteral("A frame without its separator is too long."));
    _drop(socket);
  }
}

void GameHub::_frame(QWebSocket* socket, Connection& connection, const QByteArray& frame) {
  const Json message = parseBoundedJson(std::string_view(frame.constData(), std::size_t(frame.size())));
  if (!connection.handshaken) {
    // The handshake must be an object naming protocol "json" and version 1.
    const bool json = message.is_object() && message.value("protocol", Json()) == "json" &&
                      message.value("version", Json()) == 1;
    if (!json) {
      _send(socket, Json{{"error", "Only the json protocol, version 1, is spoken here."}});
      socket->close();
      _drop(socket);
      return;
    }
    connection.handshaken = true;
    connection.silence->start(_limits.clientTimeout);
    // An empty object acknowledges the handshake.
    _send(socket, Json::object());
    return;
  }
  // A message without an integer type is ignored, and the connection stays open.
  if (!message.is_object() || !message.contains("type") || !message["type"].is_number_integer()) {
    return;
  }
  const int type = message["type"].get<int>();
  if (type == invocationType) {
    _invoke(socket, connection, message);
  } else if (type == closeType) {
    socket->close();
    _drop(socket);
  }
  // Pings and everything else need no answer.
}

void GameHub::_invoke(QWebSocket* socket, Connection& connection, const Json& message) {
  const Json target = message.value("target", Json());
  const Json arguments = message.value("arguments", Json::array());
  const Json invocationId = message.value("invocationId", Json());
  if (!target.is_string()) return;
  const QString name = QString::fromStdString(target.get<std::string>());
  // Every target is counted, an unknown one or one with bad arguments included.
  _invocations[name] += 1;

  std::optional<std::string> error;
  // Both join methods take exactly one string argument, the lobby or session id.
  const bool oneId = arguments.is_array() && arguments.size() == 1 && arguments[0].is_string();
  const QString id = oneId ? QString::fromStdString(arguments[0].get<std::string>()) : QString();
  if (name == QLatin1String("JoinLobbyGroup") && oneId) {
    if (_state.isLobbyParticipant(id, connection.userId)) {
      connection.groups.insert(lobbyGroup(id));
    } else {
      error = "You are not in this room.";
    }
  } else if (name == QLatin1String("JoinSessionGroup") && oneId) {
    if (_state.isSessionParticipant(id, connection.userId)) {
      connection.groups.insert(sessionGroup(id));
    } else {
      error = "You do not play in this game.";
    }
  } else {
    // Reached by an unknown name and by a known name with the wrong arguments alike.
    error = "Unknown hub method or arguments: " + target.get<std::string>();
  }
  // Without an invocation id the caller waits for no answer.
  if (!invocationId.is_string()) return;
  Json completion;
  completion["type"] = completionType;
  completion["invocationId"] = invocationId;
  if (error) {
    completion["error"] = *error;
  } else {
    // A successful join completes with a null result.
    completion["result"] = nullptr;
  }
  _send(socket, completion);
}

void GameHub::_send(QWebSocket* socket, const Json& message) {
  // Outgoing messages end with the same separator that incoming frames are split on.
  socket->sendTextMessage(QString::fromStdString(message.dump()) + QChar(recordSeparator));
}

void GameHub::_tell(const QString& group, const char* target, const QString& id) {
  Json message;
  message["type"] = invocationType;
  message["target"] = target;
  message["arguments"] = Json::array({id.toStdString()});
  for (auto& [socket, connection] : _connections) {
    // Connections still in the handshake are skipped, even if they were in the group.
    if (connection.handshaken && connection.groups.contains(group)) _send(socket, message);
  }
}

void GameHub::_drop(QWebSocket* socket) {
  const auto found = _connections.find(socket);
  // Dropping twice is harmless: the second call finds nothing.
  if (found == _connections.end()) return;
  // The timer lives on the socket until deleteLater runs, so it is stopped here and cannot fire
  // for a removed connection.
  found->second.silence->stop();
  _connections.erase(found);
  socket->disconnect(this);
  // Deferred, since _drop runs inside the socket's own signals.
  socket->deleteLater();
}

}  // namespace zorvathan::standin
