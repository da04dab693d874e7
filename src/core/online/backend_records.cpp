/*
 * Turns the game server's JSON answers into the client's record structs and checks their shape on
 * the way. Each fromJson or check builds a Reader over one object, which looks up a key, checks
 * its JSON type and throws BackendRecordError naming the record and key at the first mismatch, so
 * a bad answer never yields a partly filled record. Keys the client does not keep are still read
 * and the results dropped, only so that their shape is checked. Nested objects go through the
 * nested record's own fromJson, arrays through listOf, and the isOlderThan methods order two
 * answers about the same lobby or session.
 */
#include "core/online/backend_records.h"

#include <string>

namespace zorvathan {

namespace {

using Json = nlohmann::ordered_json;

// Reads one record's keys, naming the record and key in every failure.
class Reader {
 public:
  // Rejecting a non-object here means every later find runs on an object; the empty key keeps the
  // message to the record name, e.g. "BackendUser is not a JSON object".
  Reader(const Json& object, const char* record) : _object(object), _record(record) {
    if (!object.is_object()) fail("", "is not a JSON object");
  }

  // A required key: an absent key throws "is missing", while a key present with null passes
  // required and then throws "is not text".
  QString text(const char* key) const {
    const Json& value = required(key);
    if (!value.is_string()) fail(key, "is not text");
    return QString::fromStdString(value.get<std::string>());
  }
  // Optional readers treat an absent key and a null value alike as none, but any other wrong type
  // still throws.
  std::optional<QString> optionalText(const char* key) const {
    const Json* value = present(key);
    if (!value) return std::nullopt;
    if (!value->is_string()) fail(key, "is not text");
    return QString::fromStdString(value->get<std::string>());
  }
  bool boolean(const char* key) const {
    const Json& value = required(key);
    if (!value.is_boolean()) fail(key, "is not a boolean");
    return value.get<bool>();
  }
  std::optional<bool> optionalBoolean(const char* key) const {
    const Json* value = present(key);
    if (!value) return std::nullopt;
    if (!value->is_boolean()) fail(key, "is not a boolean");
    return value->get<bool>();
  }
  // Only JSON integers pass: a value written as 3.0 is parsed as a float and throws "is not an
  // integer".
  std::int64_t integer(const char* key) const {
    const Json& value = required(key);
    if (!value.is_number_integer()) fail(key, "is not an integer");
    return value.get<std::int64_t>();
  }
  std::optional<std::int64_t> optionalInteger(const char* key) const {
    const Json* value = present(key);
    if (!value) return std::nullopt;
    if (!value->is_number_integer()) fail(key, "is not an integer");
    return value->get<std::int64_t>();
  }
  // A date must first be text, so a numeric date fails as "is not text" before any parsing.
  QDateTime dateTime(const char* key) const { return parseDate(key, text(key)); }
  std::optional<QDateTime> optionalDateTime(const char* key) const {
    const std::optional<QString> value = optionalText(key);
    if (!value) return std::nullopt;
    return parseDate(key, *value);
  }
  // The pointer refers into the JSON being read and is only valid while that JSON lives.
  const Json* optionalObject(const char* key) const {
    const Json* value = present(key);
    if (value && !value->is_object()) fail(key, "is not an object");
    return value;
  }
  const Json& array(const char* key) const {
    const Json& value = required(key);
    if (!value.is_array()) fail(key, "is not an array");
    return value;
  }
  const Json* optionalArray(const char* key) const {
    const Json* value = present(key);
    if (value && !value->is_array()) fail(key, "is not an array");
    return value;
  }

 private:
  // The value of a key that may be absent or null; none for both.
  const Json* present(const char* key) const {
    const auto found = _object.find(key);
    if (found == _object.end() || found->is_null()) return nullptr;
    return &*found;
  }
  const Json& required(const char* key) const {
    const auto found = _object.find(key);
    // fail never returns, so the dereference below is never reached with the end iterator.
    if (found == _object.end()) fail(key, "is missing");
    return *found;
  }
  // The millisecond form is tried first, then plain ISO; an offset in the text is folded in by
  // toUTC, so every stored date-time is in UTC.
  QDateTime parseDate(const char* key, const QString& text) const {
    QDateTime value = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!value.isValid()) value = QDateTime::fromString(text, Qt::ISODate);
    if (!value.isValid()) fail(key, "is not an ISO 8601 date-time");
    return value.toUTC();
  }
  // For example fail("version", "is not an integer") in a BackendLobby reader throws
  // "BackendLobby.version is not an integer".
  [[noreturn]] void fail(const char* key, const char* what) const {
    std::string message = _record;
    if (*key) message += std::string(".") + key;
    throw BackendRecordError(message + " " + what);
  }

  // Held by reference: each Reader lives inside one fromJson call and must not outlive the JSON it
  // was given.
  const Json& _object;
  const char* _record;
};

// One bad element throws out of the loop, so the whole list, and with it the whole record, is
// rejected; an empty array yields an empty vector.
template <typename Record>
std::vector<Record> listOf(const Json& array) {
  std::vector<Record> records;
  records.reserve(array.size());
  for (const Json& element : array) records.push_back(Record::fromJson(element));
  return records;
}

// Compared only when both sides carry the value.
bool lower(const std::optional<std::int64_t>& answer, const std::optional<std::int64_t>& held) {
  // A missing value on either side gives false, so such an answer never counts as older; answer 4
  // against held 5 gives true, 5 against 5 gives false.
  return answer && held && *answer < *held;
}

}  // namespace

// Email, display name and creation time are checked and dropped; an absent or null token stays
// none.
BackendUser BackendUser::fromJson(const Json& object) {
  const Reader read(object, "BackendUser");
  BackendUser user;
  user.id = read.text("id");
  user.publicId = read.text("publicId");
  read.optionalText("email");
  read.optionalText("displayName");
  read.dateTime("createdAtUtc");
  user.token = read.optionalText("token");
  return user;
}

// All six flags must be present and boolean even though only canMarkReady is kept, through the
// aggregate initializer below.
BackendLobbyViewerContext BackendLobbyViewerContext::fromJson(const Json& object) {
  const Reader read(object, "BackendLobbyViewerContext");
  read.text("viewerUserId");
  read.text("seat");
  read.boolean("isReady");
  read.boolean("hasSubmittedSetup");
  read.boolean("hasLockedSetup");
  read.boolean("canEditSetup");
  return {read.boolean("canMarkReady")};
}

// Only checks shape: a malformed mySetup still rejects the whole lobby answer.
void BackendLobbyOwnSetup::check(const Json& object) {
  const Reader read(object, "BackendLobbyOwnSetup");
  read.text("userId");
  read.text("setupJson");
  read.boolean("isValid");
  read.boolean("isLocked");
  read.optionalText("validationErrorsJson");
  read.dateTime("submittedAtUtc");
  read.optionalDateTime("lockedAtUtc");
  read.dateTime("updatedAtUtc");
}

// The submission and lock times may be absent or null; both are checked and dropped.
BackendLobbySetupSummary BackendLobbySetupSummary::fromJson(const Json& object) {
  const Reader read(object, "BackendLobbySetupSummary");
  BackendLobbySetupSummary summary;
  summary.userId = read.text("userId");
  summary.isSubmitted = read.boolean("isSubmitted");
  summary.isValid = read.boolean("isValid");
  summary.isLocked = read.boolean("isLocked");
  read.optionalDateTime("submittedAtUtc");
  read.optionalDateTime("lockedAtUtc");
  return summary;
}

BackendLobbyParticipant BackendLobbyParticipant::fromJson(const Json& object) {
  const Reader read(object, "BackendLobbyParticipant");
  BackendLobbyParticipant participant;
  participant.userId = read.text("userId");
  participant.seat = read.text("seat");
  participant.isReady = read.boolean("isReady");
  read.dateTime("joinedAtUtc");
  read.optionalDateTime("leftAtUtc");
  return participant;
}

// Lobbies are ordered by version alone.
bool BackendLobby::isOlderThan(const BackendLobby& held) const {
  return lower(version, held.version);
}

// Either measure alone marks the answer older: version 7 against held 6 with plies 10 against held
// 12 still counts as older because of the plies.
bool BackendGameSession::isOlderThan(const BackendGameSession& held) const {
  return lower(version, held.version) || lower(pliesPlayed, held.pliesPlayed);
}

BackendLobby BackendLobby::fromJson(const Json& object) {
  const Reader read(object, "BackendLobby");
  BackendLobby lobby;
  lobby.id = read.text("id");
  read.text("publicId");
  lobby.joinCode = read.text("joinCode");
  lobby.status = read.text("status");
  read.text("mode");
  lobby.timeControl = read.optionalText("timeControl");
  read.boolean("isHiddenSetupEnabled");
  read.text("hostUserId");
  read.optionalText("guestUserId");
  read.dateTime("createdAtUtc");
  read.dateTime("updatedAtUtc");
  read.optionalDateTime("expiresAtUtc");
  lobby.startedGameSessionId = read.optionalText("startedGameSessionId");
  // Required here although the field is optional, so every parsed lobby carries a version for
  // isOlderThan.
  lobby.version = read.integer("version");
  if (const Json* context = read.optionalObject("viewerContext")) {
    lobby.viewerContext = BackendLobbyViewerContext::fromJson(*context);
  }
  // An absent or null mySetup is skipped; a present one must be an object of the right shape.
  if (const Json* own = read.optionalObject("mySetup")) BackendLobbyOwnSetup::check(*own);
  // Participants must be an array, possibly empty; absent or null setups leave the vector empty.
  lobby.participants = listOf<BackendLobbyParticipant>(read.array("participants"));
  if (const Json* setups = read.optionalArray("setups")) {
    lobby.setups = listOf<BackendLobbySetupSummary>(*setups);
  }
  return lobby;
}

BackendGameSessionViewerContext BackendGameSessionViewerContext::fromJson(const Json& object) {
  const Reader read(object, "BackendGameSessionViewerContext");
  read.text("viewerUserId");
  // The side text is kept as sent, with no check of its value; isBlack interprets it.
  BackendGameSessionViewerContext context{read.text("side")};
  read.text("connectedState");
  read.boolean("isMyTurn");
  read.boolean("canSubmitMoves");
  read.boolean("isPrivateStateVisible");
  return context;
}

BackendGameSessionPlayer BackendGameSessionPlayer::fromJson(const Json& object) {
  const Reader read(object, "BackendGameSessionPlayer");
  BackendGameSessionPlayer player;
  player.userId = read.text("userId");
  read.text("side");
  player.connectedState = read.text("connectedState");
  // The acknowledged event number is checked and dropped.
  read.optionalInteger("lastAckEventNo");
  read.dateTime("joinedAtUtc");
  read.optionalDateTime("disconnectedAtUtc");
  player.pauseUsedAtUtc = read.optionalDateTime("pauseUsedAtUtc");
  return player;
}

BackendGameSession BackendGameSession::fromJson(const Json& object) {
  const Reader read(object, "BackendGameSession");
  BackendGameSession session;
  session.id = read.text("id");
  read.text("publicId");
  read.optionalText("lobbyId");
  session.status = read.text("status");
  read.text("mode");
  read.text("visibilityMode");
  session.initialFen = read.text("initialFen");
  session.currentFen = read.text("currentFen");
  read.integer("moveCount");
  session.pliesPlayed = read.integer("pliesPlayed");
  read.dateTime("startedAtUtc");
  session.completedAtUtc = read.optionalDateTime("completedAtUtc");
  read.dateTime("updatedAtUtc");
  // An absent or null pause flag reads as not paused, and likewise pauseAutoGranted below reads as
  // false.
  session.isPaused = read.optionalBoolean("isPaused").value_or(false);
  session.pausedByUserId = read.optionalText("pausedByUserId");
  session.pausedAtUtc = read.optionalDateTime("pausedAtUtc");
  session.pauseAutoGranted = read.optionalBoolean("pauseAutoGranted").value_or(false);
  session.pendingDrawOfferByUserId = read.optionalText("pendingDrawOfferByUserId");
  session.winnerUserId = read.optionalText("winnerUserId");
  session.termination = read.optionalText("termination");
  session.version = read.integer("version");
  if (const Json* context = read.optionalObject("viewerContext")) {
    session.viewerContext = BackendGameSessionViewerContext::fromJson(*context);
  }
  session.players = listOf<BackendGameSessionPlayer>(read.array("players"));
  // The clock fields stay none when the server leaves them out or sends null.
  session.baseSeconds = read.optionalInteger("baseSeconds");
  session.incrementSeconds = read.optionalInteger("incrementSeconds");
  session.whiteRemainingMs = read.optionalInteger("whiteRemainingMs");
  session.blackRemainingMs = read.optionalInteger("blackRemainingMs");
  read.optionalDateTime("turnStartedAtUtc");
  session.serverNowUtc = read.optionalDateTime("serverNowUtc");
  return session;
}

// The event's own id is checked and dropped; ordering uses sequenceNo, and payloadJson must arrive
// as a string of JSON text, not as an embedded object.
BackendGameSessionEvent BackendGameSessionEvent::fromJson(const Json& object) {
  const Reader read(object, "BackendGameSessionEvent");
  read.integer("id");
  BackendGameSessionEvent event;
  event.sequenceNo = read.integer("sequenceNo");
  event.eventType = read.text("eventType");
  event.actorUserId = read.optionalText("actorUserId");
  event.payloadJson = read.text("payloadJson");
  read.dateTime("createdAtUtc");
  return event;
}

}  // namespace zorvathan
