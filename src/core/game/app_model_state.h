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

// What the game server's session says of the running online match, as the match's sync reads
// it; the peer's snapshotReceived brings it to AppModel in one step.
struct OnlineServerSnapshot {
  // Requests or heartbeats get no answer.
  bool connectionLost = false;
  // The session's position or start is not a game (read as a pasted position is).
  bool positionRefused = false;
  // None without a session.
  std::optional<bool> paused;
  bool pausedByLocalPlayer = false;
  // Whether the local player's one pause is used; none when the session does not list the player.
  std::optional<bool> pauseUsed;
  std::optional<std::int64_t> whiteRemainingMs;
  std::optional<std::int64_t> blackRemainingMs;
};

}  // namespace zorvathan
