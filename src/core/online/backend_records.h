#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zorvathan {

// A server answer that does not have the record's shape: a required key missing, a key of the
// wrong JSON type, or a date-time that does not parse. The whole answer is rejected.
class BackendRecordError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The game server's records. Each fromJson checks every key the server sends (also those it
// drops) and keeps the ones the client reads, under the key's name.

struct BackendUser {
  QString id;
  QString publicId;
  // The bearer token; none when the server issues none.
  std::optional<QString> token;

  static BackendUser fromJson(const nlohmann::ordered_json& object);
};

struct BackendLobbyViewerContext {
  bool canMarkReady = false;

  static BackendLobbyViewerContext fromJson(const nlohmann::ordered_json& object);
  friend bool operator==(const BackendLobbyViewerContext&,
                         const BackendLobbyViewerContext&) = default;
};

// The viewer's own submitted setup: checked, nothing kept.
struct BackendLobbyOwnSetup {
  static void check(const nlohmann::ordered_json& object);
};

struct BackendLobbySetupSummary {
  QString userId;
  bool isSubmitted = false;
  bool isValid = false;
  bool isLocked = false;

  static BackendLobbySetupSummary fromJson(const nlohmann::ordered_json& object);
  friend bool operator==(const BackendLobbySetupSummary&,
                         const BackendLobbySetupSummary&) = default;
};

struct BackendLobbyParticipant {
  QString userId;
  QString seat;
  bool isReady = false;

  static BackendLobbyParticipant fromJson(const nlohmann::ordered_json& object);
  friend bool operator==(const BackendLobbyParticipant&,
                         const BackendLobbyParticipant&) = default;
};

struct BackendLobby {
  QString id;
  QString joinCode;
  QString status;
  std::optional<QString> timeControl;
  std::optional<QString> startedGameSessionId;
  std::optional<BackendLobbyViewerContext> viewerContext;
  std::vector<BackendLobbyParticipant> participants;
  std::vector<BackendLobbySetupSummary> setups;
  // Raised by the server with every change: orders two answers about the same lobby.
  std::optional<std::int64_t> version;

  static inline const QString statusStarted = QStringLiteral("Started");
  static inline const QString seatHost = QStringLiteral("Host");

  // Whether this answer about the same lobby was made before `held`.
  bool isOlderThan(const BackendLobby& held) const;
  static BackendLobby fromJson(const nlohmann::ordered_json& object);
  friend bool operator==(const BackendLobby&, const BackendLobby&) = default;
};

struct BackendGameSessionViewerContext {
  QString side;

  // "Black" is the second side; any other value the first.
  bool isBlack() const { return side == QLatin1String("Black"); }
  static BackendGameSessionViewerContext fromJson(const nlohmann::ordered_json& object);
  friend bool operator==(const BackendGameSessionViewerContext&,
                         const BackendGameSessionViewerContext&) = default;
};

// One player of a session.
struct BackendGameSessionPlayer {
  QString userId;
  QString connectedState;
  // Set once the player has used the one pause of the game.
  std::optional<QDateTime> pauseUsedAtUtc;

  bool isConnected() const { return connectedState.toLower() == QLatin1String("connected"); }
  static BackendGameSessionPlayer fromJson(const nlohmann::ordered_json& object);
  friend bool operator==(const BackendGameSessionPlayer&,
                         const BackendGameSessionPlayer&) = default;
};

// The server's record of a session.
struct BackendGameSession {
  QString id;
  QString status;
  // Always set by fromJson; optional so that the match's sync can be fed partial records.
  std::optional<QString> initialFen;
  std::optional<QString> currentFen;
  std::optional<std::int64_t> pliesPlayed;
  std::optional<QDateTime> completedAtUtc;
  bool isPaused = false;
  std::optional<QString> pausedByUserId;
  std::optional<QDateTime> pausedAtUtc;
  bool pauseAutoGranted = false;
  std::optional<QString> pendingDrawOfferByUserId;
  std::optional<QString> winnerUserId;
  std::optional<QString> termination;
  std::optional<BackendGameSessionViewerContext> viewerContext;
  std::vector<BackendGameSessionPlayer> players;
  std::optional<std::int64_t> baseSeconds;
  std::optional<std::int64_t> incrementSeconds;
  std::optional<std::int64_t> whiteRemainingMs;
  std::optional<std::int64_t> blackRemainingMs;
  std::optional<QDateTime> serverNowUtc;
  // Raised by the server with every change: orders two answers about the same session.
  std::optional<std::int64_t> version;

  // The position of a hidden-setup session before both armies are revealed.
  static inline const QString hiddenSetupPending = QStringLiteral("hidden-setup-pending-reveal");
  static inline const QString statusActive = QStringLiteral("Active");

  // Whether this answer about the same session was made before `held`: a lower version, or
  // fewer plies (a session never loses one).
  bool isOlderThan(const BackendGameSession& held) const;
  static BackendGameSession fromJson(const nlohmann::ordered_json& object);
  friend bool operator==(const BackendGameSession&, const BackendGameSession&) = default;
};

// One event of a session, in the order of its sequence number.
struct BackendGameSessionEvent {
  std::int64_t sequenceNo = 0;
  QString eventType;
  std::optional<QString> actorUserId;
  // A JSON text; its keys depend on the event type.
  QString payloadJson;

  // A move the server took; a server may name the event either way.
  bool isMove() const {
    return eventType == QLatin1String("move_accepted") ||
           eventType == QLatin1String("MoveSubmitted");
  }

  static BackendGameSessionEvent fromJson(const nlohmann::ordered_json& object);
  friend bool operator==(const BackendGameSessionEvent&, const BackendGameSessionEvent&) = default;
};

}  // namespace zorvathan
