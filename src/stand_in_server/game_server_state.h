#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/online/api_error_code.h"
#include "stand_in_server/game_server_model.h"

namespace zorvathan::standin {

// A request the server refuses: the HTTP status, the wire code and a message for the player.
class ServerRefusal : public std::runtime_error {
 public:
  ServerRefusal(int status, ApiErrorCode code, const std::string& message)
      : std::runtime_error(message), status(status), code(code) {}

  int status;
  ApiErrorCode code;
};

[[noreturn]] inline void refuse(int status, ApiErrorCode code, const std::string& message) {
  throw ServerRefusal(status, code, message);
}

struct GameServerTimings {
  // Wrong room codes one caller may try within joinWindow; then every join of theirs is refused
  // until the oldest ages out, so that codes cannot be guessed.
  int maxFailedJoins = 10;
  std::chrono::milliseconds joinWindow{60000};
  // Each player may pause a game once, for this long.
  std::chrono::milliseconds pauseLength{60000};
  // A player who sends nothing for this long reads as disconnected.
  std::chrono::milliseconds presenceTimeout{15000};
};

// Users, lobbies and game sessions in memory, with the game's rules deciding which armies and
// moves are accepted. Each operation answers the record the game's client expects as JSON, or
// throws ServerRefusal. Callers check beforehand that the caller owns the user id it names.
// Emits lobbyChanged or sessionChanged after every change that players should hear of.
class GameServerState : public QObject {
  Q_OBJECT

 public:
  using Clock = std::function<QDateTime()>;
  using Json = nlohmann::ordered_json;

  // Without a clock, the system's.
  explicit GameServerState(GameServerTimings timings = {}, Clock clock = {},
                           QObject* parent = nullptr);
  ~GameServerState() override;

  QDateTime now() const;
  const GameServerTimings& timings() const { return _timings; }

  std::optional<QString> userOfToken(const QString& token) const;
  // The user of an Authorization header "Bearer <token>", the scheme in any case.
  std::optional<QString> userOfAuthorization(const QByteArray& header) const;
  bool isLobbyParticipant(const QString& lobbyId, const QString& userId) const;
  bool isSessionParticipant(const QString& sessionId, const QString& userId) const;

  // A new public id makes a user with a token. A known one answers its user only to the caller
  // who proves to be that user with its token (`caller`, from the bearer token): anyone who had
  // read the public id could take the account otherwise. Others are refused PUBLIC_ID_TAKEN.
  Json ensureUser(const QString& publicId, const std::optional<QString>& caller);
  // `timeControl` as "<base minutes>+<increment seconds>", none for an untimed game. A repeat
  // of the host's request with the same key gets the room the first one made.
  Json createLobby(const QString& hostUserId, const std::optional<QString>& timeControl,
                   const std::optional<QString>& requestKey = std::nullopt);
  // `caller` names where the request came from (its address): wrong codes count for it and for
  // the user.
  Json joinLobby(const QString& joinCode, const QString& userId, const QString& caller = {});
  Json lobby(const QString& lobbyId, const std::optional<QString>& viewerUserId) const;
  // The army is checked with the rules for the player's side (the host plays White).
  Json submitSetup(const QString& lobbyId, const QString& userId, const std::string& setupJson);
  // Locks the player's army; once both are ready the armies are revealed and the session
  // starts, or both go back to their players when together they make no game.
  Json markReady(const QString& lobbyId, const QString& userId);

  Json session(const QString& sessionId, const std::optional<QString>& viewerUserId);
  Json events(const QString& sessionId, std::optional<std::int64_t> afterSequenceNo);
  // None when the user plays no running game.
  std::optional<Json> activeSession(const QString& userId);
  Json submitMove(const QString& sessionId, const QString& userId, const std::string& move,
                  const std::string& resultingFen);
  Json heartbeat(const QString& sessionId, const QString& userId,
                 std::optional<std::int64_t> lastAckEventNo);
  Json presence(const QString& sessionId, const QString& userId, bool connected,
                std::optional<std::int64_t> lastAckEventNo);
  Json pause(const QString& sessionId, const QString& userId, bool paused);
  Json resign(const QString& sessionId, const QString& userId);
  // A player offers at most once in a position; again only after a move.
  Json offerDraw(const QString& sessionId, const QString& userId);
  Json respondToDrawOffer(const QString& sessionId, const QString& userId, bool accepted);

  // Keeps a diagnostics report; gives its number.
  QString addAppReport(const Json& report);
  std::size_t appReportCount() const { return _appReports.size(); }
  std::size_t lobbyCount() const { return _lobbies.size(); }

 signals:
  void lobbyChanged(const QString& lobbyId);
  void sessionChanged(const QString& sessionId);

 private:
  ServerLobby& _lobby(const QString& lobbyId);
  const ServerLobby& _lobby(const QString& lobbyId) const;
  LobbySeat& _seat(ServerLobby& lobby, const QString& userId);
  ServerSession& _session(const QString& sessionId);
  SessionPlayer& _player(ServerSession& session, const QString& userId);
  void _touchLobby(ServerLobby& lobby);
  void _touchSession(ServerSession& session);
  void _startSession(ServerLobby& lobby);
  // Ends a pause whose time is up and flags a fallen clock; announces the change.
  void _settle(ServerSession& session);
  void _complete(ServerSession& session, const QString& termination,
                 const std::optional<QString>& winnerUserId, const std::optional<QString>& reason,
                 const QDateTime& at);
  void _flagFall(ServerSession& session, const QDateTime& at);
  void _addEvent(ServerSession& session, const QString& type,
                 const std::optional<QString>& actorUserId, const Json& payload);
  // The session as its player sees it, after upkeep.
  Json _answer(ServerSession& session, const QString& viewerUserId);
  void _requireRunning(const ServerSession& session) const;

  GameServerTimings _timings;
  Clock _clock;
  std::map<QString, ServerUser> _usersById;
  std::map<QString, QString> _userIdByPublicId;
  std::map<QString, QString> _userIdByToken;
  // When each user or caller last named a room that does not exist, oldest first.
  std::map<QString, std::deque<QDateTime>> _failedJoins;
  std::map<QString, ServerLobby> _lobbies;
  std::map<QString, ServerSession> _sessions;
  std::vector<Json> _appReports;
  std::int64_t _nextEventId = 1;
};

}  // namespace zorvathan::standin
