#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <chrono>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

class QWebSocket;

namespace zorvathan::standin {

class GameServerState;

// What one hub connection may take.
struct GameHubLimits {
  // One WebSocket message, and what waits for its record separator.
  qint64 maxMessageBytes = 1024 * 1024;
  // From the socket's upgrade to the handshake.
  std::chrono::milliseconds handshakeTimeout{10000};
  // A client that sends nothing, not even its ping, for this long is dropped.
  std::chrono::milliseconds clientTimeout{30000};
};

// The push channel: the hub protocol's JSON encoding over WebSocket. A client negotiates a
// connection token over HTTP, opens the socket with it and its bearer token, shakes hands, and
// joins the groups of the lobbies and sessions it plays in; every change of one is told to its
// group as "LobbyUpdated" or "SessionUpdated" with the id.
class GameHub : public QObject {
  Q_OBJECT

 public:
  static constexpr char recordSeparator = '\x1e';

  GameHub(GameServerState& state, std::chrono::milliseconds pingInterval,
          GameHubLimits limits = {}, QObject* parent = nullptr);
  ~GameHub() override;

  // The negotiate answer for a user: a connection token good for one socket.
  nlohmann::ordered_json negotiate(const QString& userId);
  // Takes a socket from the upgrade. It stays only with a negotiated connection token and the
  // bearer token of the same user (the Authorization header, or access_token in the query).
  void accept(std::unique_ptr<QWebSocket> socket);

  // Closes every connection from the server's side, as a restart would; clients reconnect.
  void closeAllConnections();
  int connectionCount() const;
  // How many invocations of `target` ("JoinLobbyGroup", "JoinSessionGroup") arrived.
  int invocationCount(const QString& target) const { return _invocations.value(target); }
  // How many connections hear of this session's changes.
  int sessionListeners(const QString& sessionId) const;

 private:
  struct Connection {
    QString userId;
    bool handshaken = false;
    QByteArray pending;
    QSet<QString> groups;
    // Ends a connection that stays silent; a child of the socket.
    QTimer* silence = nullptr;
  };

  void _received(QWebSocket* socket, const QByteArray& data);
  void _frame(QWebSocket* socket, Connection& connection, const QByteArray& frame);
  void _invoke(QWebSocket* socket, Connection& connection, const nlohmann::ordered_json& message);
  void _send(QWebSocket* socket, const nlohmann::ordered_json& message);
  void _tell(const QString& group, const char* target, const QString& id);
  void _drop(QWebSocket* socket);

  GameServerState& _state;
  GameHubLimits _limits;
  QTimer _pings;
  // Negotiated tokens not yet used, with their user.
  QHash<QString, QString> _negotiated;
  std::map<QWebSocket*, Connection> _connections;
  QHash<QString, int> _invocations;
};

}  // namespace zorvathan::standin
