/*
 * Tests the reading of backend lobby, game session and session event records from JSON into typed
 * structs. Three builders each return a fresh, well-formed record. One test reads back chosen
 * fields. A table-driven test edits a new copy per case and expects each parse either to succeed
 * or to throw BackendRecordError. A last test checks that null or absent optional keys read as
 * defaults.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/online/backend_records.h"

namespace zorvathan {
namespace {

using Json = nlohmann::ordered_json;

// A well-formed lobby with null guestUserId and startedGameSessionId, one participant and one
// setup; every broken lobby in the case table is derived from it by a single edit.
Json lobbyJson() {
  return Json::parse(R"({
    "id": "l1", "publicId": "p1", "joinCode": "ABC123", "status": "Open", "mode": "Friend",
    "timeControl": "3+2", "isHiddenSetupEnabled": true, "hostUserId": "u1", "guestUserId": null,
    "createdAtUtc": "2026-12-14T10:00:00Z", "updatedAtUtc": "2026-12-14T10:00:01.250Z",
    "startedGameSessionId": null, "version": 3,
    "viewerContext": {"viewerUserId": "u1", "seat": "Host", "isReady": false,
                      "hasSubmittedSetup": true, "hasLockedSetup": false, "canEditSetup": true,
                      "canMarkReady": true},
    "mySetup": {"userId": "u1", "setupJson": "{}", "isValid": true, "isLocked": false,
                "validationErrorsJson": null, "submittedAtUtc": "2026-12-14T10:00:00Z",
                "updatedAtUtc": "2026-12-14T10:00:00Z"},
    "participants": [{"userId": "u1", "seat": "Host", "isReady": false,
                      "joinedAtUtc": "2026-12-14T10:00:00Z"}],
    "setups": [{"userId": "u1", "isSubmitted": true, "isValid": true, "isLocked": false}]
  })");
}

// A hidden-setup session seen by the black player. The players' connectedState values differ in
// letter case, and the test expects "CONNECTED" to count as connected and "disconnected" not to.
// The clock fields are null, and isPaused, pauseAutoGranted and completedAtUtc are absent.
Json sessionJson() {
  return Json::parse(R"({
    "id": "s1", "publicId": "ps1", "lobbyId": "l1", "status": "Active", "mode": "Friend",
    "visibilityMode": "Hidden", "initialFen": "hidden-setup-pending-reveal",
    "currentFen": "hidden-setup-pending-reveal", "moveCount": 0, "pliesPlayed": 0,
    "startedAtUtc": "2026-12-14T10:00:00Z", "updatedAtUtc": "2026-12-14T10:00:00Z",
    "version": 1,
    "viewerContext": {"viewerUserId": "u2", "side": "Black", "connectedState": "Connected",
                      "isMyTurn": false, "canSubmitMoves": true, "isPrivateStateVisible": false},
    "players": [{"userId": "u1", "side": "White", "connectedState": "CONNECTED",
                 "joinedAtUtc": "2026-12-14T10:00:00Z",
                 "pauseUsedAtUtc": "2026-12-14T10:05:00Z"},
                {"userId": "u2", "side": "Black", "connectedState": "disconnected",
                 "lastAckEventNo": 4, "joinedAtUtc": "2026-12-14T10:00:00Z"}],
    "baseSeconds": null, "whiteRemainingMs": null, "blackRemainingMs": null
  })");
}

// payloadJson is a JSON string holding escaped JSON, so the record should keep it as raw text
// rather than as a nested object.
Json eventJson() {
  return Json::parse(R"({"id": 7, "sequenceNo": 3, "eventType": "move_accepted",
    "actorUserId": "u1", "payloadJson": "{\"move\":\"e2e4\"}",
    "createdAtUtc": "2026-12-14T10:00:00Z"})");
}

TEST(BackendRecordsTest, ReadsTheKeptFieldsOfWellFormedRecords) {
  const BackendLobby lobby = BackendLobby::fromJson(lobbyJson());
  EXPECT_EQ(lobby.id, "l1");
  EXPECT_EQ(lobby.joinCode, "ABC123");
  EXPECT_EQ(lobby.timeControl, QStringLiteral("3+2"));
  // The null startedGameSessionId in the input leaves this optional empty instead of failing.
  EXPECT_FALSE(lobby.startedGameSessionId.has_value());
  ASSERT_TRUE(lobby.viewerContext.has_value());
  EXPECT_TRUE(lobby.viewerContext->canMarkReady);
  ASSERT_EQ(lobby.participants.size(), 1u);
  EXPECT_EQ(lobby.participants[0].seat, BackendLobby::seatHost);
  ASSERT_EQ(lobby.setups.size(), 1u);
  EXPECT_TRUE(lobby.setups[0].isSubmitted);

  const BackendGameSession session = BackendGameSession::fromJson(sessionJson());
  // The pending-reveal placeholder FEN is compared with the record's named constant, not with a
  // literal.
  EXPECT_EQ(session.initialFen, BackendGameSession::hiddenSetupPending);
  EXPECT_FALSE(session.isPaused);
  EXPECT_FALSE(session.baseSeconds.has_value());
  EXPECT_FALSE(session.whiteRemainingMs.has_value());
  ASSERT_TRUE(session.viewerContext.has_value());
  // The viewer's side "Black" is read through isBlack(), not as raw text.
  EXPECT_TRUE(session.viewerContext->isBlack());
  ASSERT_EQ(session.players.size(), 2u);
  EXPECT_TRUE(session.players[0].isConnected());
  EXPECT_FALSE(session.players[1].isConnected());
  ASSERT_TRUE(session.players[0].pauseUsedAtUtc.has_value());
  // Output ending in Z shows that the parsed time kept UTC as its time spec.
  EXPECT_EQ(session.players[0].pauseUsedAtUtc->toString(Qt::ISODate), "2026-12-14T10:05:00Z");
  EXPECT_FALSE(session.players[1].pauseUsedAtUtc.has_value());

  const BackendGameSessionEvent event = BackendGameSessionEvent::fromJson(eventJson());
  EXPECT_EQ(event.sequenceNo, 3);
  // The escaped payload comes back unescaped, as one JSON text and not a parsed object.
  EXPECT_EQ(event.payloadJson, R"({"move":"e2e4"})");
}

// One table row: a name for failure messages, a builder for a fresh record, an edit to apply, the
// parse to run, and whether that parse must succeed.
struct RecordCase {
  const char* name;
  std::function<Json()> base;
  std::function<void(Json&)> change;
  std::function<void(const Json&)> parse;
  bool parses;
};

// These wrappers drop the parsed value so that each record type's parse fits the same
// std::function signature.
void parseLobby(const Json& json) { BackendLobby::fromJson(json); }
void parseSession(const Json& json) { BackendGameSession::fromJson(json); }
void parseEvent(const Json& json) { BackendGameSessionEvent::fromJson(json); }

TEST(BackendRecordsTest, RequiredNullableAndTypedKeys) {
  // The cases mix required keys (participants, players, createdAtUtc), nullable ones (setups,
  // completedAtUtc, actorUserId) and typed ones. A key of the wrong type fails even when its field
  // is not kept, as version given as text shows. A bad date fails even inside a nested object or
  // an optional field.
  const std::vector<RecordCase> cases{
      {"lobby without setups", lobbyJson, [](Json& j) { j.erase("setups"); }, parseLobby, true},
      {"lobby with null setups", lobbyJson, [](Json& j) { j["setups"] = nullptr; }, parseLobby,
       true},
      {"lobby without participants", lobbyJson, [](Json& j) { j.erase("participants"); },
       parseLobby, false},
      {"lobby whose own setup has a bad date", lobbyJson,
       [](Json& j) { j["mySetup"]["submittedAtUtc"] = "yesterday"; }, parseLobby, false},
      {"lobby whose dropped version is text", lobbyJson, [](Json& j) { j["version"] = "3"; },
       parseLobby, false},
      {"lobby participant that is not an object", lobbyJson,
       [](Json& j) { j["participants"].push_back("u2"); }, parseLobby, false},
      {"lobby viewer context missing canMarkReady", lobbyJson,
       [](Json& j) { j["viewerContext"].erase("canMarkReady"); }, parseLobby, false},
      {"session without isPaused", sessionJson, [](Json&) {}, parseSession, true},
      {"session with isPaused as text", sessionJson, [](Json& j) { j["isPaused"] = "true"; },
       parseSession, false},
      {"session without players", sessionJson, [](Json& j) { j.erase("players"); },
       parseSession, false},
      {"session with fractional pliesPlayed", sessionJson,
       [](Json& j) { j["pliesPlayed"] = 1.5; }, parseSession, false},
      {"session with a bad optional date", sessionJson,
       [](Json& j) { j["completedAtUtc"] = "soon"; }, parseSession, false},
      {"session with null completedAtUtc", sessionJson,
       [](Json& j) { j["completedAtUtc"] = nullptr; }, parseSession, true},
      {"event with null actor", eventJson, [](Json& j) { j["actorUserId"] = nullptr; },
       parseEvent, true},
      {"event with sequenceNo as text", eventJson, [](Json& j) { j["sequenceNo"] = "3"; },
       parseEvent, false},
      {"event without createdAtUtc", eventJson, [](Json& j) { j.erase("createdAtUtc"); },
       parseEvent, false},
  };
  // Calling base() builds a new Json each time, so one case's edit never carries into the next.
  for (const RecordCase& item : cases) {
    Json json = item.base();
    item.change(json);
    if (item.parses) {
      EXPECT_NO_THROW(item.parse(json)) << item.name;
    } else {
      // Only BackendRecordError satisfies the check; any other exception type, or none at all,
      // fails the case.
      EXPECT_THROW(item.parse(json), BackendRecordError) << item.name;
    }
  }
}

// Here isPaused and pauseAutoGranted are null and read as false, while whiteRemainingMs, null in
// the builder, is set to 180000 and reads back as that value.
TEST(BackendRecordsTest, AbsentAndNullOptionalsReadAsDefaults) {
  Json json = sessionJson();
  json["isPaused"] = nullptr;
  json["pauseAutoGranted"] = nullptr;
  json["whiteRemainingMs"] = 180000;
  const BackendGameSession session = BackendGameSession::fromJson(json);
  EXPECT_FALSE(session.isPaused);
  EXPECT_FALSE(session.pauseAutoGranted);
  EXPECT_EQ(session.whiteRemainingMs, 180000);
  // An absent setups key gives an empty list rather than a throw.
  EXPECT_TRUE(BackendLobby::fromJson([] {
                Json lobby = lobbyJson();
                lobby.erase("setups");
                return lobby;
              }())
                  .setups.empty());
}

}  // namespace
}  // namespace zorvathan
