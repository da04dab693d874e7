#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rules/chess_board.h"
#include "rules/custom_game_setup.h"
#include "rules/player.h"

namespace zorvathan::standin {

// What the stand-in server keeps in memory: users, lobbies and game sessions. Plain values; the
// state class changes them and the record writers turn them into the wire's JSON.

struct ServerUser {
  QString id;
  QString publicId;
  QString token;
  QDateTime createdAt;
};

struct TimeControl {
  std::int64_t baseSeconds = 0;
  std::int64_t incrementSeconds = 0;
};

// One player's hidden army in a lobby: accepted by the rules, locked once the player is ready.
struct LobbySetup {
  std::string setupJson;
  CustomGameSetup setup;
  QDateTime submittedAt;
  QDateTime updatedAt;
  std::optional<QDateTime> lockedAt;
};

struct LobbySeat {
  QString userId;
  bool isHost = false;
  bool isReady = false;
  QDateTime joinedAt;
  std::optional<LobbySetup> setup;
};

struct ServerLobby {
  QString id;
  QString publicId;
  QString joinCode;
  std::optional<QString> timeControlText;
  std::optional<TimeControl> timeControl;
  // The host first; a guest once one joined.
  std::vector<LobbySeat> seats;
  QDateTime createdAt;
  QDateTime updatedAt;
  std::optional<QString> startedSessionId;
  std::int64_t version = 1;
  // The key the host's request to make it carried, if any.
  std::optional<QString> creationKey;

  bool started() const { return startedSessionId.has_value(); }
};

struct SessionPlayer {
  QString userId;
  Player side = Player::player1;
  // Told by the client's presence reports; a player silent for longer than the presence
  // time-out reads as disconnected all the same.
  bool connected = true;
  QDateTime lastSeen;
  QDateTime joinedAt;
  std::optional<QDateTime> disconnectedAt;
  std::optional<QDateTime> pauseUsedAt;
  // The plies played when this player last offered a draw.
  std::optional<std::int64_t> drawOfferedAtPly;
  std::optional<std::int64_t> lastAckEventNo;
};

struct SessionEvent {
  std::int64_t id = 0;
  std::int64_t sequenceNo = 0;
  QString eventType;
  std::optional<QString> actorUserId;
  std::string payloadJson;
  QDateTime createdAt;
};

struct ServerSession {
  QString id;
  QString publicId;
  QString lobbyId;
  bool completed = false;
  std::string initialFen;
  std::string currentFen;
  // The position after the accepted moves, with what the automatic draws count.
  std::unique_ptr<ChessBoard> board;
  Player turn = Player::player1;
  std::map<std::string, std::int64_t> positionsSeen;
  std::int64_t mostRepetitions = 1;
  std::int64_t halfmoveClock = 0;
  std::int64_t pliesPlayed = 0;
  QDateTime startedAt;
  QDateTime updatedAt;
  std::optional<QDateTime> completedAt;
  std::optional<QString> winnerUserId;
  std::optional<QString> termination;
  std::optional<QString> pausedByUserId;
  std::optional<QDateTime> pausedAt;
  std::optional<QString> pendingDrawOfferByUserId;
  std::int64_t version = 1;
  // White first.
  std::vector<SessionPlayer> players;
  std::optional<TimeControl> timeControl;
  // Each side's time as it stood when the side to move began its turn (or when a pause ended).
  std::int64_t whiteRemainingMs = 0;
  std::int64_t blackRemainingMs = 0;
  QDateTime turnStartedAt;
  std::vector<SessionEvent> events;

  bool isPaused() const { return pausedAt.has_value(); }
};

}  // namespace zorvathan::standin
