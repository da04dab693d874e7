/*
 * Tests for savedGameSnapshotText, which turns a stored state map into a text report: header lines
 * chosen by the map's values, the current FEN, and the move list in algebraic notation. linesOf
 * and hasLine let the checks compare whole lines. The last test feeds the report to importMoveList
 * to show that it reads back into the same moves and settings. Malformed maps make the function
 * throw StateMapFormatError or UnreadableSavedGame.
 */
#include <gtest/gtest.h>

#include "core/persistence/snapshot_text.h"
#include "core/persistence/state_map_codecs.h"
#include "rules/move_list_import.h"

namespace zorvathan {
namespace {

using Json = nlohmann::ordered_json;

// Splits at each newline and keeps the piece after the last one. So "a\nb\n" yields "a", "b" and
// "", and a text without newlines yields a single line.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

// Matches whole lines only, so "Mode: 2" would not match "Mode: 2 Player".
bool hasLine(const std::string& text, const std::string& line) {
  const auto lines = linesOf(text);
  return std::ranges::find(lines, line) != lines.end();
}

TEST(SavedGameSnapshot, ATwoPlayerGameWithoutClockHasEightLines) {
  const Json map =
      Json::parse(R"({"playerCount":2,"timeLimit":0,"moves":["52-36","12-28"],"viewMoveIndex":2})");
  const std::vector<std::string> lines = linesOf(savedGameSnapshotText(map));
  const std::vector<std::string> expected{"Zorvathan Analysis Snapshot",
                                          "Mode: 2 Player",
                                          "Turn: white",
                                          "Current FEN: " + lines[3].substr(13),
                                          "Time Limit: 0",
                                          "",
                                          "Moves:",
                                          "1. e4 e5"};
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(
      lines[3].starts_with("Current FEN: rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w"));
}

TEST(SavedGameSnapshot, HeaderLinesFollowTheMap) {
  // An empty map falls back to one player with AI difficulty 0, and with no moves the last line is
  // empty.
  const std::string defaults = savedGameSnapshotText(Json::object());
  EXPECT_TRUE(hasLine(defaults, "Mode: 1 Player"));
  EXPECT_TRUE(hasLine(defaults, "AI Difficulty: 0"));
  EXPECT_EQ(linesOf(defaults).back(), "");

  // A player count of 4 gives "Mode: Unknown" and leaves out any difficulty line.
  const std::string unknown = savedGameSnapshotText(Json::parse(R"({"playerCount":4})"));
  EXPECT_TRUE(hasLine(unknown, "Mode: Unknown"));
  EXPECT_EQ(unknown.find("Difficulty"), std::string::npos);

  const std::string clock = savedGameSnapshotText(
      Json::parse(R"({"timeLimit":5,"player1TimeLeftMs":61999,"player2TimeLeftMs":0})"));
  // Milliseconds are cut to whole seconds: 61999 ms becomes 61.
  EXPECT_TRUE(hasLine(clock, "Clock: 61/0"));

  // A finished game with a null winner is a draw, and the unknown end reason 42 is written as
  // none.
  const std::string drawn =
      savedGameSnapshotText(Json::parse(R"({"gameOver":true,"resultWinner":null,"endReason":42})"));
  EXPECT_TRUE(hasLine(drawn, "Result: 1/2-1/2"));
  EXPECT_TRUE(hasLine(drawn, "End Reason: none"));

  // With a player count of 3, white's difficulty comes from aiDifficulty and black's from
  // engineBlackDifficulty.
  const std::string engines = savedGameSnapshotText(
      Json::parse(R"({"playerCount":3,"aiDifficulty":2,"engineBlackDifficulty":5})"));
  EXPECT_TRUE(hasLine(engines, "White AI Difficulty: 2"));
  EXPECT_TRUE(hasLine(engines, "Black AI Difficulty: 5"));
  EXPECT_EQ(engines.find("Paused:"), std::string::npos);

  // A player count stored as text is a format error. A second "52-36" from the now empty e2 cannot
  // be replayed and makes the game unreadable.
  EXPECT_THROW(savedGameSnapshotText(Json::parse(R"({"playerCount":"2"})")), StateMapFormatError);
  EXPECT_THROW(savedGameSnapshotText(Json::parse(R"({"moves":["52-36","52-36"]})")),
               UnreadableSavedGame);
}

TEST(SavedGameSnapshot, ViewingMoveAndAllMovesInTheList) {
  Json map = Json::parse(R"({"playerCount":2,"moves":["52-36","12-28","62-45","1-18","61-34"]})");
  map["viewMoveIndex"] = 3;
  const std::string text = savedGameSnapshotText(map);
  // With viewMoveIndex 3 the turn follows the position after three plies, yet the move list still
  // shows all five moves.
  EXPECT_TRUE(hasLine(text, "Viewing Move: 3"));
  EXPECT_TRUE(hasLine(text, "Turn: black"));
  EXPECT_TRUE(hasLine(text, "1. e4 e5 2. Nf3 Nc6 3. Bc4"));
  // An index past the five moves leaves the Viewing Move line out.
  map["viewMoveIndex"] = 9;
  EXPECT_EQ(savedGameSnapshotText(map).find("Viewing Move"), std::string::npos);
}

TEST(SavedGameSnapshot, ReadsBackIntoTheSameMovesFromACustomArmy) {
  CustomGameSetup setup;
  int id = 0;
  const auto add = [&](ChessPieceType type, Player player, int tile) {
    setup.pieces.push_back(std::make_shared<ChessPiece>(ChessPiece{++id, type, player, 0, tile}));
  };
  add(ChessPieceType::king, Player::player1, 63);
  add(ChessPieceType::archbishop, Player::player1, 57);
  add(ChessPieceType::chancellor, Player::player1, 62);
  add(ChessPieceType::pawn, Player::player1, 9);
  add(ChessPieceType::pawn, Player::player1, 8);
  add(ChessPieceType::king, Player::player2, 4);
  add(ChessPieceType::amazon, Player::player2, 3);
  add(ChessPieceType::pawn, Player::player2, 50);
  Json map = Json::parse(R"({"playerCount":1,"aiDifficulty":4,"timeLimit":3,
      "player1TimeLeftMs":170000,"player2TimeLeftMs":160000,"gameOver":true,"endReason":2,
      "resultWinner":0})");
  map["customSetup"] = serializeCustomSetup(setup);
  // ChessPieceType::promotion marks a move without a promotion piece. The list mixes pawn
  // promotions for both sides with plain moves of the fairy pieces.
  const std::vector<Move> moves{{9, 1, ChessPieceType::archbishop},
                                {3, 11, ChessPieceType::promotion},
                                {8, 0, ChessPieceType::amazon},
                                {50, 58, ChessPieceType::chancellor},
                                {57, 40, ChessPieceType::promotion}};
  map["moves"] = encodeMoves(moves);

  const std::string text = savedGameSnapshotText(map);
  EXPECT_TRUE(hasLine(text, "Custom Setup: true"));
  // importMoveList parses the report text itself, custom setup, clocks and result included.
  const MoveListImportResult imported = importMoveList(text);
  ASSERT_FALSE(imported.issue) << text;
  ASSERT_EQ(imported.moves.size(), moves.size());
  for (std::size_t i = 0; i < moves.size(); ++i) {
    EXPECT_EQ(imported.moves[i], moves[i]) << i;
    EXPECT_EQ(imported.moves[i].promotionType, moves[i].promotionType) << i;
  }
  EXPECT_EQ(imported.playerCount, 1);
  EXPECT_EQ(imported.aiDifficulty, 4);
  EXPECT_EQ(imported.timeLimit, 3);
  EXPECT_EQ(imported.player1TimeLeftMs, 170000);
  // resultWinner 0 reads as player1, and endReason 2 as resignation.
  EXPECT_EQ(imported.winner, Player::player1);
  EXPECT_EQ(imported.endReason, GameEndReason::resignation);
  ASSERT_TRUE(imported.setup);
  EXPECT_EQ(imported.setup->pieces.size(), setup.pieces.size());
}

}  // namespace
}  // namespace zorvathan
