#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "stand_in_server/connection_limits.h"
#include "stand_in_server/game_hub.h"
#include "stand_in_server/game_server_state.h"

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;

namespace zorvathan::standin {

// What a test makes of the next calls of one name. The call is counted either way.
struct StandInFault {
  // The call is carried out at once, its answer sent after this long.
  std::chrono::milliseconds delay{0};
  // Answered with this status instead of being carried out: an error body with `code` and
  // `message`, or `body` as it stands when given.
  std::optional<int> status;
  QString code;
  QString message;
  std::optional<QByteArray> body;
  // Neither carried out nor answered: the client waits until its own time-out.
  bool drop = false;
  // Carried out, but the connection closes before the answer, as when a proxy loses it.
  bool lost = false;
  // How many calls it applies to; 0 for every call until the faults are cleared.
  int times = 1;

  static StandInFault delayed(std::chrono::milliseconds by) {
    StandInFault fault;
    fault.delay = by;
    return fault;
  }
  static StandInFault refused(int status, QString code, QString message = {}) {
    StandInFault fault;
    fault.status = status;
    fault.code = std::move(code);
    fault.message = std::move(message);
    return fault;
  }
  static StandInFault refusedWithBody(int status, QByteArray body) {
    StandInFault fault;
    fault.status = status;
    fault.body = std::move(body);
    return fault;
  }
  static StandInFault dropped() {
    StandInFault fault;
    fault.drop = true;
    return fault;
  }
  static StandInFault answerLost() {
    StandInFault fault;
    fault.lost = true;
    return fault;
  }
  StandInFault forEveryCall() const {
    StandInFault fault = *this;
    fault.times = 0;
    return fault;
  }
};

struct StandInServerOptions {
  GameServerTimings timings;
  // How often the hub pings its clients.
  std::chrono::milliseconds hubPingInterval{15000};
  // What one HTTP connection may take; the hub's sockets have their own limits.
  ConnectionLimits connectionLimits;
  GameHubLimits hubLimits;
  // The server's clock; the system's when empty.
  GameServerState::Clock clock;
};

// The stand-in game server: the REST calls of the game's client and the hub at /hubs/game on
// one HTTP port, state in memory. Every call but /health, /api/app-reports and ensureUser must
// carry the bearer token of the user it names (403 otherwise); ensureUser of a known public id
// needs its user's token too. Each connection is held to ConnectionLimits. A test and development tool; nothing here is meant to face the internet.
class StandInGameServer : public QObject {
  Q_OBJECT

 public:
  explicit StandInGameServer(StandInServerOptions options = {}, QObject* parent = nullptr);
  ~StandInGameServer() override;

  // Port 0 takes any free port. False when the address cannot be bound.
  bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
  quint16 port() const { return _port; }
  // "http://127.0.0.1:<port>", the origin the game is pointed at.
  QString origin() const;

  GameServerState& state() { return *_state; }
  GameHub& hub() { return *_hub; }

  // Calls are named as the client's operations: "ensureUser", "createLobby", "joinLobby",
  // "getLobby", "submitSetup", "markReady", "getGameSession", "getGameSessionEvents",
  // "getActiveGameSession", "submitMove", "heartbeatSession", "updatePlayerPresence",
  // "pauseSession", "resignSession", "offerDraw", "respondToDrawOffer", "sendAppReport",
  // "fetchServerVersion", and "negotiate" for the hub. A later fault for a name replaces the
  // earlier one.
  void injectFault(const QString& call, StandInFault fault);
  void clearFaults();
  int callCount(const QString& call) const { return _calls.value(call); }

 private:
  struct Reply {
    int status = 200;
    QByteArray body;
  };
  // What a call does once its caller is known; throws ServerRefusal to refuse.
  struct Call {
    const QHttpServerRequest& request;
    nlohmann::ordered_json body;
  };
  using Work = std::function<Reply(const Call&)>;

  void _routes();
  // Counts the call, applies its fault, runs the work and answers.
  void _serve(const QString& name, const QHttpServerRequest& request,
              QHttpServerResponder&& responder, bool readsBody, const Work& work);
  // The user of the request's bearer token, which must be `userId` when one is named.
  QString _caller(const QHttpServerRequest& request, const std::optional<QString>& userId) const;

  std::unique_ptr<GameServerState> _state;
  std::unique_ptr<GameHub> _hub;
  ConnectionLimits _connectionLimits;
  QHttpServer* _http = nullptr;
  quint16 _port = 0;
  QHostAddress _address;
  QHash<QString, StandInFault> _faults;
  QHash<QString, int> _calls;
};

}  // namespace zorvathan::standin
