#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace zorvathan {

// One player of a game-server session, as far as the game screen reads it.
struct BackendGameSessionPlayer {
  QString userId;
  std::optional<QString> pauseUsedAtUtc;

  friend bool operator==(const BackendGameSessionPlayer&,
                         const BackendGameSessionPlayer&) = default;
};

// The game server's record of a session (JSON keys as member names).
struct BackendGameSession {
  QString status;
  std::optional<QString> initialFen;
  std::optional<QString> currentFen;
  std::optional<std::int64_t> pliesPlayed;
  std::optional<QString> completedAtUtc;
  bool isPaused = false;
  std::optional<QString> pausedByUserId;
  std::optional<QString> termination;
  std::optional<QString> winnerUserId;
  std::optional<std::int64_t> whiteRemainingMs;
  std::optional<std::int64_t> blackRemainingMs;
  std::vector<BackendGameSessionPlayer> players;

  friend bool operator==(const BackendGameSession&, const BackendGameSession&) = default;
};

// One event of a session, in the order of its sequence number.
struct BackendGameSessionEvent {
  std::int64_t sequenceNo = 0;
  QString eventType;
  std::optional<QString> actorUserId;
  // A JSON text; its keys depend on the event type.
  QString payloadJson;

  friend bool operator==(const BackendGameSessionEvent&, const BackendGameSessionEvent&) = default;
};

// The online match as the game screen follows it: the signed-in user, the current session, the
// events received so far and the connection state. Emits changed() after every change of any of
// them. The root view owns the one instance; the game screen only reads it and asks for
// catch-ups and for leaving.
class OnlinePvpController : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  virtual std::optional<QString> currentUserId() const = 0;
  virtual std::optional<BackendGameSession> currentSession() const = 0;
  // A copy, ordered by sequence number.
  virtual std::vector<BackendGameSessionEvent> sessionEvents() const = 0;
  // Set when a heartbeat failed; none while connected.
  virtual std::optional<QDateTime> connectionLostAt() const = 0;
  virtual std::optional<QString> errorMessage() const = 0;
  virtual bool eventsCatchUpInFlight() const = 0;

  // Fetches the events after the last known one when a session is current and no catch-up
  // runs; raises the in-flight flag at once.
  virtual void requestEventsCatchUp() = 0;
  // Stops following the session and clears the controller's state.
  virtual QCoro::Task<> leaveGame() = 0;

 signals:
  void changed();
};

}  // namespace zorvathan
