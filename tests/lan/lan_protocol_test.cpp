// The LAN protocol's messages on the wire and the reading of received lines.
#include <gtest/gtest.h>

#include <vector>

#include "core/lan/lan_line_reader.h"
#include "core/lan/lan_protocol.h"
#include "core/platform/app_log.h"
#include "support/test_support.h"

namespace zorvathan {
namespace {

struct EncodeCase {
  const char* name;
  LanMessage message;
  const char* line;
};

// The expected lines fix the field order: type and protocolVersion come first, then each message's
// own fields in a set order that need not follow the builder's arguments. helloAck takes the host
// name before the session id yet writes sessionId first, and lobbyState takes the guest name first
// yet writes sessionId, hostName, guestName. Optional fields are left out when absent, as in
// moveSubmit with nullopt and moveReject with a null QString. Quotes inside text are
// backslash-escaped while non-ASCII text stays as raw bytes, and stateSync keeps the parsed
// state's own key order instead of sorting it.
TEST(LanProtocol, EncodesCompactJsonInTheFieldOrderOfEachMessage) {
  const std::vector<EncodeCase> cases = {
      {"hello", LanProtocol::hello(QStringLiteral("Ann")),
       R"({"type":"hello","protocolVersion":1,"playerName":"Ann"})"},
      {"hello_ack", LanProtocol::helloAck(QStringLiteral("Host"), QStringLiteral("1f")),
       R"({"type":"hello_ack","protocolVersion":1,"sessionId":"1f","hostName":"Host"})"},
      {"lobby_state",
       LanProtocol::lobbyState(QStringLiteral("Ann"), QStringLiteral("Host"), QStringLiteral("1f")),
       R"({"type":"lobby_state","protocolVersion":1,"sessionId":"1f","hostName":"Host","guestName":"Ann","connected":true})"},
      {"move_submit without promotion", LanProtocol::moveSubmit(52, 36, std::nullopt),
       R"({"type":"move_submit","protocolVersion":1,"from":52,"to":36})"},
      {"move_accept with promotion", LanProtocol::moveAccept(9, 1, 'z'),
       R"({"type":"move_accept","protocolVersion":1,"from":9,"to":1,"promotion":"z"})"},
      {"move_reject without reason", LanProtocol::moveReject(QString()),
       R"({"type":"move_reject","protocolVersion":1})"},
      {"custom_setup_status", LanProtocol::customSetupStatus(true, false),
       R"({"type":"custom_setup_status","protocolVersion":1,"active":true,"hostLocked":true,"guestLocked":false})"},
      {"error with quotes and non-ASCII", LanProtocol::error(QStringLiteral("Ça \"n'a\" pas")),
       "{\"type\":\"error\",\"protocolVersion\":1,\"message\":\"\xc3\x87" "a \\\"n'a\\\" pas\"}"},
      {"state_sync keeps the state's key order",
       LanProtocol::stateSync(LanMessage::parse(R"({"z":1,"a":[1,2]})")),
       R"({"type":"state_sync","protocolVersion":1,"state":{"z":1,"a":[1,2]}})"},
  };
  for (const EncodeCase& c : cases) {
    // encode ends every message with a single newline, the separator LanLineReader splits on; the
    // row's name labels a failure.
    EXPECT_EQ(LanProtocol::encode(c.message), QByteArray(c.line) + "\n") << c.name;
  }
}

// A recognised promotion letter maps to its piece type ('Q' to queen, 'z' to amazon), while 'k',
// 'p' or a missing field all read as ChessPieceType::promotion. A missing from and a null to both
// read as 0, a protocolVersion of 2 does not stop the read, and 99 passes through unchanged, so
// range and version checks cannot rely on moveFromMessage.
TEST(LanProtocol, ReadsMovesLikeTheHostAndGuestDo) {
  struct Case {
    const char* line;
    Move move;
  };
  const std::vector<Case> cases = {
      {R"({"type":"move_accept","from":12,"to":4,"promotion":"Q"})", {12, 4, ChessPieceType::queen}},
      {R"({"type":"move_accept","from":12,"to":4,"promotion":"z"})", {12, 4, ChessPieceType::amazon}},
      {R"({"type":"move_accept","from":12,"to":4,"promotion":"k"})", {12, 4, ChessPieceType::promotion}},
      {R"({"type":"move_accept","from":12,"to":4,"promotion":"p"})", {12, 4, ChessPieceType::promotion}},
      {R"({"type":"move_submit","to":null})", {0, 0, ChessPieceType::promotion}},
      {R"({"type":"move_submit","from":99,"to":3,"protocolVersion":2})", {99, 3, ChessPieceType::promotion}},
  };
  for (const Case& c : cases) {
    // Every row is a JSON object, so tryDecode must accept each one before moveFromMessage sees
    // it.
    const std::optional<LanMessage> message = LanProtocol::tryDecode(c.line);
    ASSERT_TRUE(message) << c.line;
    const Move read = LanProtocol::moveFromMessage(*message);
    EXPECT_EQ(read.from, c.move.from) << c.line;
    EXPECT_EQ(read.to, c.move.to) << c.line;
    EXPECT_EQ(read.promotionType, c.move.promotionType) << c.line;
  }
  // A tile that is not an integer stops the handling of that message.
  EXPECT_ANY_THROW(LanProtocol::moveFromMessage(LanMessage::parse(R"({"from":"e2","to":4})")));
}

TEST(LanProtocol, DropsLinesThatAreNotObjectsAndLogsOnlyWhatIsNotJson) {
  // Counts occurrences of that code in the whole log dump, which earlier tests also write to; only
  // a change from the first count means anything.
  const auto badMessageLines = [] { return AppLog::dump().count(QStringLiteral("E3010")); };
  const qsizetype before = badMessageLines();
  // Valid JSON that is not an object is refused without a log entry, so the count must not move
  // after these two calls.
  EXPECT_FALSE(LanProtocol::tryDecode("[1,2,3]"));
  EXPECT_FALSE(LanProtocol::tryDecode("42"));
  EXPECT_EQ(badMessageLines(), before);
  // Truncated JSON is refused and does get logged, raising the count.
  EXPECT_FALSE(LanProtocol::tryDecode("{\"type\":"));
  EXPECT_GT(badMessageLines(), before);
}

// Lines come back without their terminator. A "\n", a "\r\n" or a lone "\r" each end a line, and a
// "\r\n" split across two writes gives no extra empty line. Bytes after the last terminator stay
// buffered and are not returned.
TEST(LanLineReader, SplitsTheStreamIntoLines) {
  struct Case {
    const char* name;
    std::vector<QByteArray> chunks;
    std::vector<QByteArray> lines;
  };
  const std::vector<Case> cases = {
      {"one line split over writes", {"{\"type\":", "\"ping\"}", "\n"}, {"{\"type\":\"ping\"}"}},
      {"two lines in one write", {"{\"a\":1}\n{\"b\":2}\n"}, {"{\"a\":1}", "{\"b\":2}"}},
      {"carriage return and line feed", {"{\"a\":1}\r\n{\"b\":2}\r\n"}, {"{\"a\":1}", "{\"b\":2}"}},
      {"\\r\\n split between writes", {"{\"a\":1}\r", "\n{\"b\":2}\n"}, {"{\"a\":1}", "{\"b\":2}"}},
      {"lone carriage return", {"{\"a\":1}\r{\"b\":2}\r"}, {"{\"a\":1}", "{\"b\":2}"}},
      {"a partial line waits", {"{\"a\":1}\n{\"b\""}, {"{\"a\":1}"}},
  };
  for (const Case& c : cases) {
    LanLineReader reader;
    std::vector<QByteArray> lines;
    for (const QByteArray& chunk : c.chunks) {
      // feed returns only the lines this chunk completed; they are moved out of the returned
      // temporary.
      for (QByteArray& line : reader.feed(chunk)) lines.push_back(std::move(line));
    }
    EXPECT_EQ(lines, c.lines) << c.name;
    // None of these inputs may put the reader into its error state.
    EXPECT_FALSE(reader.error()) << c.name;
  }
}

TEST(LanLineReader, InvalidUtf8AndOverlongLinesAreConnectionErrors) {
  LanLineReader utf8;
  // Within one chunk the line before the invalid one is still returned, but the invalid line and
  // the valid one after it are not.
  const std::vector<QByteArray> before = utf8.feed("{\"a\":1}\n{\"b\":\"\xff\xfe\"}\n{\"c\":3}\n");
  EXPECT_EQ(before, std::vector<QByteArray>{"{\"a\":1}"});
  ASSERT_TRUE(utf8.error());
  // Once in error the reader returns nothing, even for a well-formed line.
  EXPECT_TRUE(utf8.feed("{\"d\":4}\n").empty());

  // The constructor argument caps a pending line: exactly 64 bytes with no terminator is still
  // accepted, and one more byte sets the error.
  LanLineReader bounded(64);
  EXPECT_TRUE(bounded.feed(QByteArray(64, 'x')).empty());
  EXPECT_FALSE(bounded.error());
  EXPECT_TRUE(bounded.feed("y").empty());
  EXPECT_TRUE(bounded.error());

  // The default limit leaves room for a long game's state.
  LanLineReader standard;
  // 600 × 1024 = 614400 bytes, fed with its newline in one chunk, comes back as a single line.
  const QByteArray longLine = QByteArray(600 * 1024, 'a');
  EXPECT_EQ(standard.feed(longLine + "\n").size(), 1u);
  EXPECT_FALSE(standard.error());
}

}  // namespace
}  // namespace zorvathan
