#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "rules/chess_piece.h"
#include "rules/move.h"

namespace zorvathan {

// One message of the LAN protocol: a JSON object whose keys keep the order they were added in.
using LanMessage = nlohmann::ordered_json;

// The LAN protocol: one compact JSON object per line over TCP. Every message starts with "type"
// and "protocolVersion" (always 1, never read), then its own fields in a fixed order.
namespace LanProtocol {

inline constexpr int protocolVersion = 1;
inline constexpr const char* serviceType = "_zorvathan-lan._tcp";
// Not part of the original message set: the guest's seat during a match is only given back to
// the device holding this match's token, and a host is found again by its instance id.
inline constexpr const char* reconnectTokenField = "reconnectToken";
inline constexpr const char* instanceTxtKey = "instance";

LanMessage hello(const QString& playerName);
LanMessage helloAck(const QString& hostName, const QString& sessionId);
LanMessage lobbyState(const QString& guestName, const QString& hostName, const QString& sessionId);
LanMessage ping(std::int64_t ts);
LanMessage pong(std::int64_t ts);
LanMessage error(const QString& message);
LanMessage startStandardMatch();
LanMessage beginCustomSetup();
LanMessage customSetupSubmit(const std::string& setup);
LanMessage customSetupStatus(bool hostLocked, bool guestLocked);
LanMessage startCustomMatch(const std::string& setup);
LanMessage moveSubmit(int from, int to, std::optional<char> promotion);
LanMessage moveAccept(int from, int to, std::optional<char> promotion);
LanMessage moveReject(const QString& reason);
LanMessage drawOffer();
LanMessage drawResponse(bool accepted);
LanMessage matchResign();
LanMessage matchPause(bool paused);
LanMessage stateSync(const nlohmann::ordered_json& state);
LanMessage matchFinishAck();

// The compact JSON text of the message and a line feed.
QByteArray encode(const LanMessage& message);
// The message on a line, or none when the line is not a JSON object. Text that is not JSON at
// all is recorded in the error log; other JSON (an array, a number) is not.
std::optional<LanMessage> tryDecode(const QByteArray& line);

// The letter of a promotion piece; none for no piece chosen.
std::optional<char> promotionLetter(ChessPieceType type);
std::optional<char> promotionCharForMove(const Move& move);
// "from", "to" (missing or null: tile 0) and "promotion" of a move message.
Move moveFromMessage(const LanMessage& message);

// Readers of optional fields: a missing or null value gives the fallback; a value of another
// type throws, which ends the handling of that one message.
std::optional<QString> textField(const LanMessage& message, const char* key);
bool boolField(const LanMessage& message, const char* key);

}  // namespace LanProtocol

}  // namespace zorvathan
