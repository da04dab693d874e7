/*
 * Tests for the codecs that turn state-map values into game data and back. They cover move text
 * such as "12-4-q", coordinate notation such as "e7e8a", and the custom setup JSON with its long
 * and short keys. They also cover readStoredGameState, which checks a whole saved map and replays
 * its moves. Bad input must raise StateMapFormatError. restorableMap gives the valid base map that
 * each StoredGameState test alters one key at a time.
 */
#include <gtest/gtest.h>

#include "core/persistence/game_state_storage.h"
#include "core/persistence/state_map_codecs.h"

namespace zorvathan {
namespace {

using Json = nlohmann::ordered_json;

TEST(MoveText, WritesAndReadsPromotions) {
  // The promotion letter follows a second dash. ChessPieceType::promotion stands for no promotion
  // piece and writes no suffix.
  EXPECT_EQ(encodeMoveText(Move{12, 4, ChessPieceType::queen}), "12-4-q");
  EXPECT_EQ(encodeMoveText(Move{52, 36, ChessPieceType::promotion}), "52-36");
  // A promotion still waiting for its piece is written with a trailing dash and no letter.
  MoveStackObject pending;
  pending.move = {12, 4, ChessPieceType::promotion};
  pending.promotion = true;
  pending.promotionType = ChessPieceType::promotion;
  EXPECT_EQ(encodeMoveText(pending), "12-4-");

  struct Case {
    const char* text;
    ChessPieceType type;
  };
  // Letters are read case-insensitively, and z means amazon. An unknown letter, an empty suffix or
  // an extra field leaves the move without a promotion piece instead of failing.
  for (const Case& c :
       {Case{"52-36", ChessPieceType::promotion}, Case{"12-4-q", ChessPieceType::queen},
        Case{"12-4-Q", ChessPieceType::queen}, Case{"12-4-z", ChessPieceType::amazon},
        Case{"12-4-x", ChessPieceType::promotion}, Case{"12-4-", ChessPieceType::promotion},
        Case{"12-4-q-1", ChessPieceType::promotion}}) {
    const Move move = parseMoveText(c.text);
    EXPECT_EQ(move.from, std::string_view(c.text).starts_with("52") ? 52 : 12) << c.text;
    EXPECT_EQ(move.promotionType, c.type) << c.text;
  }
}

TEST(MoveText, RefusesTextThatIsNotTwoTiles) {
  // Each text fails on its tiles: one is missing or not a number, 64 is past the last tile, one is
  // negative, or one is too large for the number type.
  for (const char* text : {"", "12", "a-4", "12-b", "64-1", "-1-4", "12-4000000000000"}) {
    EXPECT_THROW(parseMoveText(text), StateMapFormatError) << text;
  }
}

TEST(CoordinateText, SquaresAndPromotionLetters) {
  // Tiles count from a8 as 0, so 52 is e2, 36 is e4, and a1h8 is 56 to 7.
  EXPECT_EQ(moveToNotationString(Move{52, 36}), "e2e4");
  EXPECT_EQ(moveToNotationString(Move{12, 4, ChessPieceType::archbishop}), "e7e8a");
  EXPECT_EQ(parseMoveString("a1h8"), (Move{56, 7}));
  EXPECT_EQ(parseMoveString("e7e8").promotionType, ChessPieceType::promotion);
  // Here k is no promotion letter and is read as none, while C is read case-insensitively as
  // chancellor.
  EXPECT_EQ(parseMoveString("e7e8k").promotionType, ChessPieceType::promotion);
  EXPECT_EQ(parseMoveString("e7e8C").promotionType, ChessPieceType::chancellor);
  // These are refused: a missing rank, file i, and ranks 0 and 9.
  for (const char* text : {"e7e", "i1a1", "a0a1", "a1a9"}) {
    EXPECT_THROW(parseMoveString(text), StateMapFormatError) << text;
  }
}

TEST(SetupJson, RoundTripWithLongKeysOnly) {
  CustomGameSetup setup;
  setup.sideToMove = Player::player2;
  setup.rulesProfile = ZorvathanRulesProfile::variant;
  setup.pieces = {
      std::make_shared<ChessPiece>(ChessPiece{1, ChessPieceType::king, Player::player1, 0, 60}),
      std::make_shared<ChessPiece>(ChessPiece{2, ChessPieceType::amazon, Player::player2, 3, 3})};
  const std::string text = serializeCustomSetup(setup);
  // Serialization writes only long keys, with the top-level fields before pieces and moveCount
  // last in each piece. Player2 is written as 1.
  EXPECT_EQ(
      text,
      R"({"sideToMove":1,"rulesProfile":2,"pieces":[{"id":1,"type":"king","player":0,"tile":60,"moveCount":0},)"
      R"({"id":2,"type":"amazon","player":1,"tile":3,"moveCount":3}]})");
  // The text parses back into a setup equal to the original.
  EXPECT_EQ(deserializeCustomSetup(text), setup);
}

TEST(SetupJson, ShortKeysWinAndDefaultsApply) {
  const CustomGameSetup both = customSetupFromJson(
      Json::parse(R"({"ps":[],"st":1,"sideToMove":0,"rp":null,"rulesProfile":1})"));
  EXPECT_EQ(both.sideToMove, Player::player2);
  EXPECT_EQ(both.rulesProfile, ZorvathanRulesProfile::standard);
  const CustomGameSetup bare =
      customSetupFromJson(Json::parse(R"({"pieces":[{"t":"Q","i":4,"c":9}]})"));
  EXPECT_EQ(bare.sideToMove, Player::player1);
  EXPECT_EQ(bare.rulesProfile, ZorvathanRulesProfile::variant);
  EXPECT_FALSE(bare.whiteOrthodoxStart);
  ASSERT_EQ(bare.pieces.size(), 1u);
  EXPECT_EQ(*bare.pieces[0], (ChessPiece{4, ChessPieceType::queen, Player::player1, 0, 9}));
}

TEST(SetupJson, RefusesWhatTheBoardCannotHold) {
  // Returns the error text or "accepted". Any other exception type escapes and fails the test.
  const auto message = [](const char* text) {
    try {
      deserializeCustomSetup(text);
    } catch (const StateMapFormatError& error) {
      return std::string(error.what());
    }
    return std::string("accepted");
  };
  EXPECT_EQ(message(R"([1,2])"), "Expected custom setup object.");
  EXPECT_EQ(message(R"({"pieces":[{"type":"","id":1,"tile":0}]})"),
            "Missing custom setup piece type.");
  // An empty type text and a numeric type give the same message.
  EXPECT_EQ(message(R"({"pieces":[{"type":7,"id":1,"tile":0}]})"),
            "Missing custom setup piece type.");
  // Each case breaks one rule. They cover the long form Queen, tiles outside 0 to 63, two pieces
  // on one tile, player 3, a fractional tile and a missing id. They also cover profile 3, the side
  // as text, pieces as an object or missing, broken JSON, and numbers too large to hold.
  for (const char* refused : {
           R"({"pieces":[{"type":"Queen","id":1,"tile":0}]})",
           R"({"pieces":[{"type":"queen","id":1,"tile":64}]})",
           R"({"pieces":[{"type":"queen","id":1,"tile":-1}]})",
           R"({"pieces":[{"type":"queen","id":1,"tile":3},{"type":"rook","id":2,"tile":3}]})",
           R"({"pieces":[{"type":"queen","id":1,"tile":3,"player":3}]})",
           R"({"pieces":[{"type":"queen","id":1,"tile":3.5}]})",
           R"({"pieces":[{"type":"queen","tile":3}]})",
           R"({"pieces":[],"rulesProfile":3})",
           R"({"pieces":[],"sideToMove":"1"})",
           R"({"pieces":{}})",
           R"({"sideToMove":0})",
           "{not json",
           R"({"pieces":[{"type":"queen","id":1,"tile":1e400}]})",
           R"({"pieces":[{"type":"queen","id":1,"tile":99999999999999999999999}]})",
           R"({"pieces":[],"sideToMove":-1e999})",
       }) {
    EXPECT_NE(message(refused), "accepted") << refused;
  }
}

// A valid two-player game on a five-minute clock with three moves, shown after the first.
Json restorableMap() {
  return Json::parse(R"({"playerCount":2,"aiDifficulty":3,"playerSide":0,"selectedSide":0,
      "timeLimit":5,"player1TimeLeftMs":300000,"player2TimeLeftMs":300000,"stalemate":false,
      "moves":["52-36","12-28","62-45"],"viewMoveIndex":1})");
}

TEST(StoredGameState, ReadsDefaultsAndClampsTheShownMove) {
  Json map = restorableMap();
  StoredGameState stored = readStoredGameState(map);
  // Without their own keys, both engine difficulties take aiDifficulty.
  EXPECT_EQ(stored.engineWhiteDifficulty, 3);
  EXPECT_EQ(stored.engineBlackDifficulty, 3);
  EXPECT_EQ(stored.viewMoveIndex, 1);
  EXPECT_EQ(stored.moves.size(), 3u);
  EXPECT_FALSE(stored.finishedGameLocked);
  // gameOver locks the finished game. viewMoveIndex is clamped to the range 0 through the move
  // count, so -4 gives 0 and 9 gives 3.
  map["gameOver"] = true;
  map["viewMoveIndex"] = -4;
  stored = readStoredGameState(map);
  EXPECT_TRUE(stored.finishedGameLocked);
  EXPECT_EQ(stored.viewMoveIndex, 0);
  map["viewMoveIndex"] = 9;
  EXPECT_EQ(readStoredGameState(map).viewMoveIndex, 3);
  // A moves value that is not a list gives no moves rather than an error.
  map["moves"] = "not a list";
  EXPECT_TRUE(readStoredGameState(map).moves.empty());
}

TEST(StoredGameState, RefusesMissingWrongOrOutOfRangeValues) {
  const std::vector<std::pair<const char*, Json>> changes{
      {"playerCount", nullptr},
      {"playerCount", "2"},
      {"aiDifficulty", 2.5},
      {"playerSide", 3},
      {"selectedSide", -1},
      {"turn", 7},
      {"gamePaused", 1},
      {"lanPausedByPlayer", "x"},
      {"timeLimit", nullptr},
      {"player1TimeLeftMs", true},
      {"stalemate", nullptr},
      {"endReason", 12},
      {"endReason", -1},
      {"resultWinner", 5},
      {"customSetup", 4},
      {"customSetup", "{}"},
      {"__importedGame", "yes"},
      {"__librarySaveId", 3},
      {"moves", Json::array({"52-36", 5})},
      // Legal text, but no piece may make the move.
      {"moves", Json::array({"52-36", "12-28", "36-28"})},
      {"moves", Json::array({"12-28"})},
  };
  for (const auto& [key, value] : changes) {
    Json map = restorableMap();
    // A null value removes the key, except under customSetup where it is stored. Any other value
    // replaces the key's value.
    if (value.is_null() && std::string_view(key) != "customSetup") {
      map.erase(key);
    } else {
      map[key] = value;
    }
    EXPECT_THROW(readStoredGameState(map), StateMapFormatError) << key << " " << value.dump();
  }
}

TEST(StoredGameState, ReplaysFromACustomArmyAndKeepsRawAnalysisValues) {
  Json map = restorableMap();
  CustomGameSetup setup;
  setup.pieces = {
      std::make_shared<ChessPiece>(ChessPiece{1, ChessPieceType::king, Player::player1, 0, 60}),
      std::make_shared<ChessPiece>(ChessPiece{2, ChessPieceType::pawn, Player::player1, 1, 9}),
      std::make_shared<ChessPiece>(ChessPiece{3, ChessPieceType::king, Player::player2, 0, 7})};
  map["customSetup"] = serializeCustomSetup(setup);
  // "9-1-c" promotes the b7 pawn to a chancellor, black's king then steps h8-h7, and the
  // chancellor goes b8-b6.
  map["moves"] = Json::array({"9-1-c", "7-15", "1-17"});
  // evaluation and variations are not checked by the reader and come back unchanged.
  map["evaluation"] = Json::parse(R"({"anything":[1,2]})");
  map["variations"] = "kept as it is";
  const StoredGameState stored = readStoredGameState(map);
  EXPECT_EQ(stored.customSetup, setup);
  EXPECT_EQ(stored.moves[0].promotionType, ChessPieceType::chancellor);
  EXPECT_EQ(stored.evaluation, map["evaluation"]);
  EXPECT_EQ(stored.variations, map["variations"]);
  // k names no piece the pawn may become, so the replay refuses the move.
  map["moves"] = Json::array({"9-1-k"});
  EXPECT_THROW(readStoredGameState(map), StateMapFormatError);
}

TEST(ImportedGameState, FullClocksAndNoResultWhileRunning) {
  ImportedGameInputs inputs;
  // A five-minute limit gives each clock 300000 ms.
  inputs.timeLimit = 5;
  inputs.moves = {Move{52, 36}, Move{12, 28}};
  // These result inputs are ignored. An imported game starts running, with no winner, end reason 0
  // and the view after the last move.
  inputs.stalemate = true;
  inputs.endReason = GameEndReason::checkmate;
  inputs.winner = Player::player2;
  const StateMap map = GameStateStorage::buildImportedGameState(inputs);
  EXPECT_EQ(map["player1TimeLeftMs"], 300000);
  EXPECT_EQ(map["player2TimeLeftMs"], 300000);
  EXPECT_EQ(map["gameOver"], false);
  EXPECT_EQ(map["stalemate"], false);
  EXPECT_EQ(map["endReason"], 0);
  EXPECT_TRUE(map["resultWinner"].is_null());
  EXPECT_EQ(map["moves"], Json::array({"52-36", "12-28"}));
  EXPECT_EQ(map["viewMoveIndex"], 2);
  EXPECT_EQ(map["__importedGame"], true);
  // The built map passes the same checks as any stored game.
  EXPECT_NO_THROW(readStoredGameState(map));
}

}  // namespace
}  // namespace zorvathan
