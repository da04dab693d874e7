#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "core/game/app_model_state.h"
#include "core/game/network_match_peer.h"
#include "rules/move.h"
#include "rules/player.h"

namespace zorvathan {

enum class NetworkMatchKind { none, lan, online };

// What only a LAN match has.
struct LanMatchState {
  bool isHost = false;
  bool connectionIssue = false;
  bool pausedForDisconnect = false;
  bool pausedInBackground = false;
  std::optional<QDateTime> pausedAt;
  // The piece chosen for the waiting promotion while an earlier submission was unanswered.
  std::optional<ChessPieceType> queuedPromotionType;
  std::optional<LanDisconnectReasonType> disconnectReason;
  std::optional<LanMatchNoticeType> notice;
};

// What only an online match has: the game server's session as last read.
struct OnlineMatchState {
  std::optional<QString> playerUserId;
  std::optional<QString> sessionId;
  std::int64_t peerDrawOfferEvent = 0;
  std::int64_t lastDrawOfferEvent = -1;
  bool drawDeclinedNotice = false;
  bool moveNotSentNotice = false;
  bool connectionProblem = false;
  // The server's position is not a game: the board keeps the last one that was, the user is told
  // and cannot move until the server sends one that is.
  bool positionRefused = false;
  bool pauseBlocked = false;
};

// The running LAN or online match, kind none outside one. Written by AppModel's network match
// operations; the other side is reached through the match's NetworkMatchPeer.
struct NetworkMatchState {
  NetworkMatchKind kind = NetworkMatchKind::none;
  std::optional<Player> localPlayer;
  // The local side of the last match, kept for its result after the match is left.
  std::optional<Player> reportPlayer;
  // A local move went out and its answer is awaited: no other goes out meanwhile.
  bool moveSubmissionPending = false;
  // The other side plays a local move it took (the LAN host decides every move); otherwise the
  // move is played here once the other side took it.
  bool peerPlaysLocalMoves = false;
  bool localDrawOfferPending = false;
  bool peerDrawOfferPending = false;
  // Counts the opponent's draw offers, so that each opens its dialog once.
  std::int64_t peerDrawOfferCount = 0;
  std::optional<Player> pausedBy;
  // A promotion of the local player waiting for its piece.
  std::optional<Move> pendingPromotionMove;
  LanMatchState lan;
  OnlineMatchState online;

  bool active() const { return kind != NetworkMatchKind::none; }
  bool isLan() const { return kind == NetworkMatchKind::lan; }
  bool isOnline() const { return kind == NetworkMatchKind::online; }
};

// How a match is entered.
struct NetworkMatchSetup {
  NetworkMatchKind kind = NetworkMatchKind::none;
  std::optional<Player> localPlayer;
  std::shared_ptr<NetworkMatchPeer> peer;
  bool isHost = false;
  // The clock limit of an online match; untimed without.
  std::optional<std::int64_t> baseSeconds;
  // The server's id of the local user, which the analysis snapshot names: the public id could
  // obtain a token from a server that takes it as proof, so it is never shared.
  std::optional<QString> playerUserId;
  std::optional<QString> sessionId;

  static NetworkMatchSetup lan(bool isHost, std::optional<Player> localPlayer,
                               std::shared_ptr<NetworkMatchPeer> peer) {
    NetworkMatchSetup setup;
    setup.kind = NetworkMatchKind::lan;
    setup.isHost = isHost;
    setup.localPlayer = localPlayer;
    setup.peer = std::move(peer);
    return setup;
  }
  static NetworkMatchSetup online(std::optional<std::int64_t> baseSeconds,
                                  std::optional<Player> localPlayer,
                                  std::optional<QString> playerUserId,
                                  std::optional<QString> sessionId,
                                  std::shared_ptr<NetworkMatchPeer> peer) {
    NetworkMatchSetup setup;
    setup.kind = NetworkMatchKind::online;
    setup.baseSeconds = baseSeconds;
    setup.localPlayer = localPlayer;
    setup.playerUserId = std::move(playerUserId);
    setup.sessionId = std::move(sessionId);
    setup.peer = std::move(peer);
    return setup;
  }
};

}  // namespace zorvathan
