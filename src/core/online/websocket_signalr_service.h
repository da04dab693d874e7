#pragma once

#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "core/online/online_signalr_service.h"

class QWebSocket;

namespace zorvathan {

// The hub's timing; tests shorten it.
struct SignalRTimings {
  // A ping to the server when nothing else was sent for this long.
  std::chrono::milliseconds pingInterval{15000};
  // Without any message from the server for this long the connection counts as lost.
  std::chrono::milliseconds serverTimeout{30000};
  // For the negotiation, the socket's opening and the handshake, each.
  std::chrono::milliseconds connectTimeout{10000};
  // Waits before each attempt to connect again after a drop; then the service gives up.
  std::vector<std::chrono::milliseconds> reconnectDelays{
      std::chrono::milliseconds(0), std::chrono::milliseconds(2000),
      std::chrono::milliseconds(10000), std::chrono::milliseconds(30000)};
};

// The hub client over a WebSocket, JSON hub protocol: negotiate, handshake, frames closed by the
// record separator 0x1E, invocations and their completions, pings, close. The token goes in
// the Authorization header of the negotiation and of the socket's upgrade, never in a URL, and
// only where BackendApiConfig::mayCarryToken allows.
class WebSocketSignalRService : public OnlineSignalRService {
  Q_OBJECT

 public:
  // The cap on one hub message and on a frame waiting for its separator, as on a REST answer;
  // a server that sends more loses the connection.
  static constexpr qint64 maxMessageBytes = 1024 * 1024;

  WebSocketSignalRService(QString origin, std::optional<QString> bearerToken,
                          SignalRTimings timings = {}, QObject* parent = nullptr);
  ~WebSocketSignalRService() override;

  QString hubUrl() const;

  QCoro::Task<> connect() override;
  bool isConnected() const override { return _state == State::connected; }
  QCoro::Task<> joinLobbyGroup(QString lobbyId) override;
  QCoro::Task<> joinSessionGroup(QString sessionId) override;
  QCoro::Task<> dispose() override;

 signals:
  // An invocation completed or failed; the result waits in _completions.
  void invocationsEnded();
  // The handshake was answered; an empty text means accepted.
  void handshakeEnded(const QString& error);

 private:
  enum class State { unconnected, connecting, connected, reconnecting, stopped };

  QCoro::Task<> _start();
  QCoro::Task<QString> _negotiate();
  QCoro::Task<> _invoke(QString target, QString argument);
  void _send(const nlohmann::ordered_json& message);
  void _onText(const QString& text);
  void _onMessage(const nlohmann::ordered_json& message);
  void _onSocketClosed(QWebSocket* socket);
  void _endPendingInvocations(const QString& error);
  // Drops the connection of a server that sent more than maxMessageBytes.
  void _dropOversized(const QString& how);
  // Ends the connection for good: no attempt to come back.
  void _stop(const QString& reason);
  void _dropSocket();
  QCoro::Task<> _reconnect();

  QString _origin;
  std::optional<QString> _bearerToken;
  SignalRTimings _timings;
  State _state = State::unconnected;
  QNetworkAccessManager _network;
  QPointer<QWebSocket> _socket;
  bool _handshakeDone = false;
  // Received UTF-8 after the last separator.
  QByteArray _partialFrame;
  QTimer _pingTimer;
  QTimer _silenceTimer;
  int _nextInvocationId = 1;
  // Invocations waiting for their completion, and the error each ended with (empty: none).
  std::map<QString, std::optional<QString>> _invocations;
};

}  // namespace zorvathan
