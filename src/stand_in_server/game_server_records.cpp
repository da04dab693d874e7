#include "stand_in_server/game_server_records.h"

#include <algorithm>

namespace zorvathan::standin {

namespace {

using Json = nlohmann::ordered_json;

// Converts through `QString::toStdString`, so the JSON holds the UTF-8 text.
Json text(const QString& value) {
  return value.toStdString();
}

// An absent time becomes JSON null; a present one becomes the same UTC text as every other
// timestamp.
Json optionalTime(const std::optional<QDateTime>& value) {
  return value ? text(utcText(*value)) : Json(nullptr);
}

// Only `player2` is Black; any other value is written as White.
Json sideName(Player side) {
  return side == Player::player2 ? "Black" : "White";
}

// The pointer points into `lobby.seats`, so it is only valid while that vector is not changed.
const LobbySeat* seatOf(const ServerLobby& lobby, const QString& userId) {
  const auto found = std::ranges::find(lobby.seats, userId, &LobbySeat::userId);
  return found == lobby.seats.end() ? nullptr : &*found;
}

}  // namespace

// Converting to UTC first means one instant always gives the same text, whatever zone the
// `QDateTime` carried.
QString utcText(const QDateTime& time) {
  return time.toUTC().toString(Qt::ISODateWithMs);
}

Json textOrNull(const std::optional<QString>& value) {
  return value ? text(*value) : Json(nullptr);
}

// `email` and `displayName` are always null here. The record carries the bearer token that
// `userOfToken` later resolves to this user.
Json userJson(const ServerUser& user) {
  Json json;
  json["id"] = text(user.id);
  json["publicId"] = text(user.publicId);
  json["email"] = nullptr;
  json["displayName"] = nullptr;
  json["createdAtUtc"] = text(utcText(user.createdAt));
  json["token"] = text(user.token);
  return json;
}

// Needs at least one seat, because `front()` is read as the host. The second seat, when there is
// one, is the guest.
Json lobbyJson(const ServerLobby& lobby, const std::optional<QString>& viewer) {
  const LobbySeat* guest = lobby.seats.size() > 1 ? &lobby.seats[1] : nullptr;
  Json json;
  json["id"] = text(lobby.id);
  json["publicId"] = text(lobby.publicId);
  json["joinCode"] = text(lobby.joinCode);
  // A started session wins over everything else. Otherwise a seated guest means "Setup", and a
  // lone host means "Open".
  json["status"] = lobby.started() ? "Started" : guest ? "Setup" : "Open";
  json["mode"] = "Online";
  json["timeControl"] = textOrNull(lobby.timeControlText);
  json["isHiddenSetupEnabled"] = true;
  json["hostUserId"] = text(lobby.seats.front().userId);
  json["guestUserId"] = guest ? text(guest->userId) : Json(nullptr);
  json["createdAtUtc"] = text(utcText(lobby.createdAt));
  json["updatedAtUtc"] = text(utcText(lobby.updatedAt));
  json["expiresAtUtc"] = nullptr;
  json["startedGameSessionId"] = textOrNull(lobby.startedSessionId);
  json["version"] = lobby.version;

  // A viewer who has no seat gets a null context, exactly as when no viewer is given.
  const LobbySeat* mine = viewer ? seatOf(lobby, *viewer) : nullptr;
  if (mine) {
    const bool submitted = mine->setup.has_value();
    const bool locked = submitted && mine->setup->lockedAt.has_value();
    Json context;
    context["viewerUserId"] = text(mine->userId);
    context["seat"] = mine->isHost ? "Host" : "Guest";
    context["isReady"] = mine->isReady;
    context["hasSubmittedSetup"] = submitted;
    context["hasLockedSetup"] = locked;
    // Editing stays open until the viewer's own army is locked, which `markReady` does, or until
    // the game starts.
    context["canEditSetup"] = !lobby.started() && !locked;
    // The viewer can mark ready only with an army submitted and not yet ready. This matches the
    // checks `markReady` makes.
    context["canMarkReady"] = !lobby.started() && submitted && !mine->isReady;
    json["viewerContext"] = std::move(context);
  } else {
    json["viewerContext"] = nullptr;
  }
  if (mine && mine->setup) {
    const LobbySetup& setup = *mine->setup;
    Json own;
    own["userId"] = text(mine->userId);
    own["setupJson"] = setup.setupJson;
    own["isValid"] = true;
    own["isLocked"] = setup.lockedAt.has_value();
    own["validationErrorsJson"] = nullptr;
    own["submittedAtUtc"] = text(utcText(setup.submittedAt));
    own["lockedAtUtc"] = optionalTime(setup.lockedAt);
    own["updatedAtUtc"] = text(utcText(setup.updatedAt));
    json["mySetup"] = std::move(own);
  } else {
    json["mySetup"] = nullptr;
  }

  Json participants = Json::array();
  Json setups = Json::array();
  for (const LobbySeat& seat : lobby.seats) {
    Json participant;
    participant["userId"] = text(seat.userId);
    participant["seat"] = seat.isHost ? "Host" : "Guest";
    participant["isReady"] = seat.isReady;
    participant["joinedAtUtc"] = text(utcText(seat.joinedAt));
    participant["leftAtUtc"] = nullptr;
    participants.push_back(std::move(participant));

    // Only whether an army is in: its pieces stay hidden from the other player.
    Json summary;
    summary["userId"] = text(seat.userId);
    summary["isSubmitted"] = seat.setup.has_value();
    // The state stores a setup only after the rules accepted it, so "valid" here simply follows
    // "submitted".
    summary["isValid"] = seat.setup.has_value();
    summary["isLocked"] = seat.setup && seat.setup->lockedAt;
    summary["submittedAtUtc"] =
        seat.setup ? text(utcText(seat.setup->submittedAt)) : Json(nullptr);
    summary["lockedAtUtc"] = seat.setup ? optionalTime(seat.setup->lockedAt) : Json(nullptr);
    setups.push_back(std::move(summary));
  }
  json["participants"] = std::move(participants);
  json["setups"] = std::move(setups);
  return json;
}

// Example: White to move with 60000 ms stored and `turnStartedAt` 2500 ms before `now` reads 57500
// ms. The same session at 70000 ms past `turnStartedAt` reads 0, not a negative number.
std::int64_t remainingMsAt(const ServerSession& session, Player side, const QDateTime& now) {
  const std::int64_t stored =
      side == Player::player1 ? session.whiteRemainingMs : session.blackRemainingMs;
  // The waiting side, a finished game and a paused game are not running. Their time was already
  // charged into the stored value when the turn, the game or the pause began.
  if (side != session.turn || session.completed || session.isPaused()) return std::max<std::int64_t>(stored, 0);
  return std::max<std::int64_t>(stored - session.turnStartedAt.msecsTo(now), 0);
}

bool playerReadsConnected(const SessionPlayer& player, const QDateTime& now,
                          std::chrono::milliseconds presenceTimeout) {
  // The comparison is strict. With a 15000 ms timeout, a player last seen exactly 15000 ms ago
  // reads as disconnected even if their last report said connected.
  return player.connected && player.lastSeen.msecsTo(now) < presenceTimeout.count();
}

Json sessionJson(const ServerSession& session, const std::optional<QString>& viewer,
                 const QDateTime& now, std::chrono::milliseconds presenceTimeout) {
  const auto connectedState = [&](const SessionPlayer& player) {
    return playerReadsConnected(player, now, presenceTimeout) ? "connected" : "disconnected";
  };
  Json json;
  json["id"] = text(session.id);
  json["publicId"] = text(session.publicId);
  json["lobbyId"] = text(session.lobbyId);
  json["status"] = session.completed ? "Completed" : "Active";
  json["mode"] = "Online";
  json["visibilityMode"] = "HiddenSetup";
  json["initialFen"] = session.initialFen;
  json["currentFen"] = session.currentFen;
  // Both keys carry the ply count, so a move by each side counts as two.
  json["moveCount"] = session.pliesPlayed;
  json["pliesPlayed"] = session.pliesPlayed;
  json["startedAtUtc"] = text(utcText(session.startedAt));
  json["completedAtUtc"] = optionalTime(session.completedAt);
  json["updatedAtUtc"] = text(utcText(session.updatedAt));
  json["isPaused"] = session.isPaused();
  json["pausedByUserId"] = textOrNull(session.pausedByUserId);
  json["pausedAtUtc"] = optionalTime(session.pausedAt);
  json["pauseAutoGranted"] = false;
  json["pendingDrawOfferByUserId"] = textOrNull(session.pendingDrawOfferByUserId);
  json["winnerUserId"] = textOrNull(session.winnerUserId);
  json["termination"] = textOrNull(session.termination);
  json["version"] = session.version;

  // Looking up the players (not just the viewer id) means an outsider gets a null `viewerContext`,
  // just as in `lobbyJson`.
  const auto mine = viewer ? std::ranges::find(session.players, *viewer, &SessionPlayer::userId)
                           : session.players.end();
  if (mine != session.players.end()) {
    const bool myTurn = !session.completed && mine->side == session.turn;
    Json context;
    context["viewerUserId"] = text(mine->userId);
    context["side"] = sideName(mine->side);
    context["connectedState"] = connectedState(*mine);
    context["isMyTurn"] = myTurn;
    // A paused game still shows whose turn it is, but no moves can be sent until it resumes.
    context["canSubmitMoves"] = myTurn && !session.isPaused();
    context["isPrivateStateVisible"] = false;
    json["viewerContext"] = std::move(context);
  } else {
    json["viewerContext"] = nullptr;
  }

  Json players = Json::array();
  for (const SessionPlayer& player : session.players) {
    Json entry;
    entry["userId"] = text(player.userId);
    entry["side"] = sideName(player.side);
    entry["connectedState"] = connectedState(player);
    entry["lastAckEventNo"] = player.lastAckEventNo ? Json(*player.lastAckEventNo) : Json(nullptr);
    entry["joinedAtUtc"] = text(utcText(player.joinedAt));
    entry["disconnectedAtUtc"] = optionalTime(player.disconnectedAt);
    entry["pauseUsedAtUtc"] = optionalTime(player.pauseUsedAt);
    players.push_back(std::move(entry));
  }
  json["players"] = std::move(players);

  // An untimed game writes all four clock keys as null, rather than leaving them out.
  if (session.timeControl) {
    json["baseSeconds"] = session.timeControl->baseSeconds;
    json["incrementSeconds"] = session.timeControl->incrementSeconds;
    json["whiteRemainingMs"] = remainingMsAt(session, Player::player1, now);
    json["blackRemainingMs"] = remainingMsAt(session, Player::player2, now);
  } else {
    json["baseSeconds"] = nullptr;
    json["incrementSeconds"] = nullptr;
    json["whiteRemainingMs"] = nullptr;
    json["blackRemainingMs"] = nullptr;
  }
  // Written as null once the game is completed, so no client counts down a finished clock.
  json["turnStartedAtUtc"] = session.completed ? Json(nullptr) : text(utcText(session.turnStartedAt));
  // This is the same `now` the remaining times above were computed for.
  json["serverNowUtc"] = text(utcText(now));
  return json;
}

Json eventJson(const SessionEvent& event) {
  Json json;
  json["id"] = event.id;
  json["sequenceNo"] = event.sequenceNo;
  json["eventType"] = text(event.eventType);
  json["actorUserId"] = textOrNull(event.actorUserId);
  // The payload is written as a JSON string holding serialized JSON, not as a nested object.
  json["payloadJson"] = event.payloadJson;
  json["createdAtUtc"] = text(utcText(event.createdAt));
  return json;
}

}  // namespace zorvathan::standin
