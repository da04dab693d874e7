/*
 * Builds each message of the LAN protocol as an ordered JSON object, and turns messages into and
 * out of single lines of text. Every builder starts from the same header of type and protocol
 * version, then adds its own fields in a fixed order. Decoding goes the other way: a line is
 * parsed, anything that is not a JSON object is dropped, and the field readers pull moves, text
 * and flags out of a received message.
 */
#include "core/lan/lan_protocol.h"

#include "core/platform/app_log.h"

namespace zorvathan::LanProtocol {

namespace {

// The header shared by every message. Because the JSON keeps insertion order, "type" and
// "protocolVersion" always come first in the encoded text.
LanMessage message(const char* type) {
  LanMessage out = LanMessage::object();
  out["type"] = type;
  out["protocolVersion"] = protocolVersion;
  return out;
}

// toStdString encodes as UTF-8, the form in which the JSON text carries strings.
std::string utf8(const QString& text) {
  return text.toStdString();
}

// Shared body of move_submit and move_accept. The promotion becomes a one-letter string only when
// given; when the key is absent, moveFromMessage reads the move back with
// ChessPieceType::promotion, meaning no piece chosen.
LanMessage move(const char* type, int from, int to, std::optional<char> promotion) {
  LanMessage out = message(type);
  out["from"] = from;
  out["to"] = to;
  if (promotion) out["promotion"] = std::string(1, *promotion);
  return out;
}

}  // namespace

LanMessage hello(const QString& playerName) {
  LanMessage out = message("hello");
  out["playerName"] = utf8(playerName);
  return out;
}

LanMessage helloAck(const QString& hostName, const QString& sessionId) {
  LanMessage out = message("hello_ack");
  out["sessionId"] = utf8(sessionId);
  out["hostName"] = utf8(hostName);
  return out;
}

LanMessage lobbyState(const QString& guestName, const QString& hostName, const QString& sessionId) {
  LanMessage out = message("lobby_state");
  out["sessionId"] = utf8(sessionId);
  out["hostName"] = utf8(hostName);
  out["guestName"] = utf8(guestName);
  // The connected flag is fixed to true; this builder has no form for a lobby without a guest.
  out["connected"] = true;
  return out;
}

LanMessage ping(std::int64_t ts) {
  LanMessage out = message("ping");
  out["ts"] = ts;
  return out;
}

LanMessage pong(std::int64_t ts) {
  LanMessage out = message("pong");
  out["ts"] = ts;
  return out;
}

LanMessage error(const QString& text) {
  LanMessage out = message("error");
  out["message"] = utf8(text);
  return out;
}

LanMessage startStandardMatch() {
  return message("start_standard_match");
}

LanMessage beginCustomSetup() {
  return message("begin_custom_setup");
}

LanMessage customSetupSubmit(const std::string& setup) {
  LanMessage out = message("custom_setup_submit");
  out["setup"] = setup;
  return out;
}

LanMessage customSetupStatus(bool hostLocked, bool guestLocked) {
  LanMessage out = message("custom_setup_status");
  // The active flag is fixed to true, as connected is in lobbyState.
  out["active"] = true;
  out["hostLocked"] = hostLocked;
  out["guestLocked"] = guestLocked;
  return out;
}

LanMessage startCustomMatch(const std::string& setup) {
  LanMessage out = message("start_custom_match");
  out["setup"] = setup;
  return out;
}

LanMessage moveSubmit(int from, int to, std::optional<char> promotion) {
  return move("move_submit", from, to, promotion);
}

LanMessage moveAccept(int from, int to, std::optional<char> promotion) {
  return move("move_accept", from, to, promotion);
}

LanMessage moveReject(const QString& reason) {
  LanMessage out = message("move_reject");
  // An empty reason leaves the key out, so a reader finds it missing rather than empty.
  if (!reason.isEmpty()) out["reason"] = utf8(reason);
  return out;
}

LanMessage drawOffer() {
  return message("draw_offer");
}

LanMessage drawResponse(bool accepted) {
  LanMessage out = message("draw_response");
  out["accepted"] = accepted;
  return out;
}

LanMessage matchResign() {
  return message("match_resign");
}

LanMessage matchPause(bool paused) {
  LanMessage out = message("match_pause");
  out["paused"] = paused;
  return out;
}

LanMessage stateSync(const nlohmann::ordered_json& state) {
  LanMessage out = message("state_sync");
  out["state"] = state;
  return out;
}

LanMessage matchFinishAck() {
  return message("match_finish_ack");
}

QByteArray encode(const LanMessage& message) {
  // Text is written as it is; only what JSON requires is escaped.
  QByteArray line = QByteArray::fromStdString(message.dump());
  // The line feed ends the message for the receiver's line reader. dump() gives compact JSON and
  // escapes control characters inside strings, so the text contains no break of its own.
  line.append('\n');
  return line;
}

std::optional<LanMessage> tryDecode(const QByteArray& line) {
  LanMessage parsed;
  try {
    // Parses the bytes between the two pointers, so the line need not be null-terminated. Only
    // parse errors are caught; they are logged and the line is dropped.
    parsed = LanMessage::parse(line.constData(), line.constData() + line.size());
  } catch (const nlohmann::json::parse_error& error) {
    AppLog::record(AppErrorCode::lanBadMessage, QString::fromUtf8(error.what()));
    return std::nullopt;
  }
  // Valid JSON that is not an object, such as a number or an array, is dropped without a log
  // entry.
  if (!parsed.is_object()) return std::nullopt;
  return parsed;
}

// Standard pieces get their lower-case FEN letters, and the other three get a, c and z.
// ChessPieceType::promotion is the marker for no piece chosen and gives none.
std::optional<char> promotionLetter(ChessPieceType type) {
  switch (type) {
    case ChessPieceType::pawn: return 'p';
    case ChessPieceType::rook: return 'r';
    case ChessPieceType::knight: return 'n';
    case ChessPieceType::bishop: return 'b';
    case ChessPieceType::king: return 'k';
    case ChessPieceType::queen: return 'q';
    case ChessPieceType::archbishop: return 'a';
    case ChessPieceType::chancellor: return 'c';
    case ChessPieceType::amazon: return 'z';
    case ChessPieceType::promotion: return std::nullopt;
  }
  // Reached only by a value outside the listed enumerators.
  return std::nullopt;
}

std::optional<char> promotionCharForMove(const Move& move) {
  return promotionLetter(move.promotionType);
}

Move moveFromMessage(const LanMessage& message) {
  // A value that is present but not an integer throws std::invalid_argument instead of being
  // converted.
  const auto tile = [&](const char* key) {
    const auto found = message.find(key);
    if (found == message.end() || found->is_null()) return 0;
    if (!found->is_number_integer()) {
      throw std::invalid_argument(std::string("LAN move field \"") + key + "\" is not a tile.");
    }
    return found->get<int>();
  };
  // Starts with ChessPieceType::promotion, the no-piece marker, and replaces it only when the
  // promotion text is exactly one character; an empty or longer string is ignored. A promotion
  // value that is not a string throws inside textField.
  Move move{tile("from"), tile("to"), ChessPieceType::promotion};
  if (const std::optional<QString> letter = textField(message, "promotion");
      letter && letter->size() == 1) {
    // toLatin1 narrows the letter to a char; promotionFenCharToPieceType maps it back to a type.
    move.promotionType = promotionFenCharToPieceType(letter->at(0).toLatin1());
  }
  return move;
}

std::optional<QString> textField(const LanMessage& message, const char* key) {
  const auto found = message.find(key);
  if (found == message.end() || found->is_null()) return std::nullopt;
  // get<std::string> throws nlohmann's type_error when the value is present but not a string.
  return QString::fromStdString(found->get<std::string>());
}

bool boolField(const LanMessage& message, const char* key) {
  const auto found = message.find(key);
  if (found == message.end() || found->is_null()) return false;
  // As in textField, a present value of another type makes get<bool> throw.
  return found->get<bool>();
}

}  // namespace zorvathan::LanProtocol
