#pragma once

#include <QDateTime>
#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "rules/move.h"
#include "rules/player.h"

namespace zorvathan {

// The LAN overlay picks its text by this index: keep the order.
enum class LanMatchNoticeType {
  pausedLocal,
  pausedByPeer,
  resumedLocal,
  resumedByPeer,
  drawOfferedLocal,
  drawDeclinedByPeer,
};

enum class LanDisconnectReasonType {
  defaultLost,
  guestDisconnected,
  hostDisconnected,
  recovering,
  recoveryFailed,
};

std::string lanMatchNoticeTypeToString(LanMatchNoticeType value);
std::string lanDisconnectReasonTypeToString(LanDisconnectReasonType value);

struct EngineState {
  // Engine-against-engine games pause here instead of in gamePaused.
  bool paused = false;
  std::int64_t aiDifficulty = 3;
  std::int64_t engineWhiteDifficulty = 3;
  std::int64_t engineBlackDifficulty = 3;
  std::chrono::milliseconds engineMoveDelay{3000};
};

// Written by the LAN part of AppModel; the LAN session is reached through its NetworkMatchPeer.
struct LanState {
  bool active = false;
  bool isHost = false;
  bool connectionIssue = false;
  bool pausedForDisconnect = false;
  bool pausedInBackground = false;
  bool moveSubmissionPending = false;
  bool localDrawOfferPending = false;
  bool peerDrawOfferPending = false;
  std::int64_t peerDrawOfferCount = 0;
  std::optional<Player> localPlayer;
  std::optional<Player> reportPlayer;
  std::optional<Player> pausedBy;
  std::optional<QDateTime> pausedAt;
  std::optional<Move> pendingPromotionMove;
  // The piece chosen for pendingPromotionMove while an earlier submission was unanswered.
  std::optional<ChessPieceType> queuedPromotionType;
  std::optional<LanDisconnectReasonType> disconnectReason;
  std::optional<LanMatchNoticeType> notice;
};

// Written by the online part of AppModel; the game server is reached through its
// NetworkMatchPeer.
struct OnlineMatchState {
  bool active = false;
  std::optional<Player> localPlayer;
  std::optional<Player> reportPlayer;
  std::int64_t appliedMoveEvents = 0;
  std::optional<QString> playerUserId;
  std::optional<QString> sessionId;
  bool moveSending = false;
  std::optional<int> pendingPromotionFrom;
  std::optional<int> pendingPromotionTo;
  bool localDrawOfferPending = false;
  bool peerDrawOfferPending = false;
  std::int64_t peerDrawOfferEvent = 0;
  std::int64_t lastDrawOfferEvent = -1;
  // Sequence number of the last draw response taken over; each response acts once.
  std::int64_t lastDrawResponseEvent = -1;
  bool drawDeclinedNotice = false;
  bool moveNotSentNotice = false;
  bool connectionProblem = false;
  std::optional<Player> pausedBy;
  bool pauseBlocked = false;
};

}  // namespace zorvathan
