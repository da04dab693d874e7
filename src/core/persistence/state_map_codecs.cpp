/*
 * Reads and writes the parts of the JSON state map that stores a game: move texts such as
 * "12-4-q", server coordinate moves such as "e7e8a", and the custom setup object. Readers go
 * through small strict helpers that treat absent and null alike and throw StateMapFormatError on a
 * wrong type or an out-of-range value. readStoredGameState gathers every header value into
 * StoredGameState with its default, parses the moves and setup, then calls firstIllegalMove, which
 * replays the moves on a board built from the setup. Custom setups accept short or long keys when
 * read and are written with the long keys.
 */
#include "core/persistence/state_map_codecs.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <memory>

#include "core/platform/bounded_json.h"
#include "rules/chess_board.h"
#include "rules/tile_geometry.h"

namespace zorvathan {

namespace {

using Json = nlohmann::ordered_json;

// Every reader failure goes through here, so callers catch a single exception type.
[[noreturn]] void fail(const std::string& message) {
  throw StateMapFormatError(message);
}

// The value under the key, or none when it is absent or null.
const Json* valueOf(const Json& object, std::string_view key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

std::int64_t integerValue(const Json& value, std::string_view key) {
  if (!value.is_number_integer()) fail("Expected an integer for " + std::string(key) + ".");
  // Unsigned JSON integers above the int64 maximum are refused rather than wrapped.
  if (value.is_number_unsigned() &&
      value.get<std::uint64_t>() >
          static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    fail("Integer out of range for " + std::string(key) + ".");
  }
  return value.get<std::int64_t>();
}

int smallInteger(const Json& value, std::string_view key) {
  const std::int64_t number = integerValue(value, key);
  // Narrows to int only when the value fits, so 3000000000 fails instead of being truncated.
  if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
    fail("Integer out of range for " + std::string(key) + ".");
  }
  return static_cast<int>(number);
}

std::optional<std::int64_t> optionalInteger(const Json& object, std::string_view key) {
  const Json* value = valueOf(object, key);
  if (!value) return std::nullopt;
  return integerValue(*value, key);
}

std::optional<int> optionalSmallInteger(const Json& object, std::string_view key) {
  const Json* value = valueOf(object, key);
  if (!value) return std::nullopt;
  return smallInteger(*value, key);
}

// Null counts as absent here too, and both are reported as missing.
int requiredSmallInteger(const Json& object, std::string_view key) {
  const std::optional<int> value = optionalSmallInteger(object, key);
  if (!value) fail("Missing " + std::string(key) + ".");
  return *value;
}

std::int64_t requiredInteger(const Json& object, std::string_view key) {
  const std::optional<std::int64_t> value = optionalInteger(object, key);
  if (!value) fail("Missing " + std::string(key) + ".");
  return *value;
}

std::optional<bool> optionalBool(const Json& object, std::string_view key) {
  const Json* value = valueOf(object, key);
  if (!value) return std::nullopt;
  if (!value->is_boolean()) fail("Expected a boolean for " + std::string(key) + ".");
  return value->get<bool>();
}

std::optional<std::string> optionalText(const Json& object, std::string_view key) {
  const Json* value = valueOf(object, key);
  if (!value) return std::nullopt;
  if (!value->is_string()) fail("Expected text for " + std::string(key) + ".");
  return value->get<std::string>();
}

Player sideOf(std::int64_t index, std::string_view key) {
  // Accepts every Player index from 0 through random, so random is a valid stored side at this
  // point.
  if (index < 0 || index > static_cast<int>(Player::random)) {
    fail("Side out of range for " + std::string(key) + ".");
  }
  return static_cast<Player>(index);
}

std::optional<Player> optionalSide(const Json& object, std::string_view key) {
  const std::optional<std::int64_t> index = optionalInteger(object, key);
  if (!index) return std::nullopt;
  return sideOf(*index, key);
}

// The short key first, then the long one.
const Json* eitherKey(const Json& object, std::string_view shortKey, std::string_view longKey) {
  // A non-null short key wins even when the long key is also present; a null short key falls
  // through to the long one.
  const Json* value = valueOf(object, shortKey);
  return value ? value : valueOf(object, longKey);
}

std::optional<int> parseDecimal(std::string_view text) {
  // One leading plus is dropped because from_chars rejects it; a lone "+" is kept and fails.
  // Trailing characters, empty text or int overflow all give none.
  if (text.size() > 1 && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

int checkedTile(std::int64_t tile, std::string_view what) {
  // Tiles index a 64-square board, 0 through 63.
  if (tile < 0 || tile > 63) fail("Tile out of range in " + std::string(what) + ".");
  return static_cast<int>(tile);
}

// One table serves both directions of the single-letter piece codes, for move texts, server moves
// and short setup types.
constexpr std::array<std::pair<char, ChessPieceType>, 9> moveLetters{{
    {'p', ChessPieceType::pawn},
    {'r', ChessPieceType::rook},
    {'n', ChessPieceType::knight},
    {'b', ChessPieceType::bishop},
    {'k', ChessPieceType::king},
    {'q', ChessPieceType::queen},
    {'a', ChessPieceType::archbishop},
    {'c', ChessPieceType::chancellor},
    {'z', ChessPieceType::amazon},
}};

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::optional<ChessPieceType> typeOfMoveLetter(char letter) {
  for (const auto& [known, type] : moveLetters) {
    // Letters match in either case, so 'Q' and 'q' both give queen.
    if (known == lower(letter)) return type;
  }
  return std::nullopt;
}

std::optional<ChessPieceType> typeOfName(std::string_view name) {
  // Tries every enum value from 0 up to the promotion placeholder and compares its
  // pieceTypeToString name.
  for (int index = 0; index <= static_cast<int>(ChessPieceType::promotion); ++index) {
    const auto type = static_cast<ChessPieceType>(index);
    if (pieceTypeToString(type) == name) return type;
  }
  return std::nullopt;
}

}  // namespace

std::string_view pieceTypeMoveLetter(ChessPieceType type) {
  for (const auto& [letter, known] : moveLetters) {
    // The view points at the table's static char; types not in the table, such as the placeholder,
    // give an empty view.
    if (known == type) return std::string_view(&letter, 1);
  }
  return {};
}

std::string encodeMoveText(const Move& move) {
  std::string text = std::to_string(move.from) + "-" + std::to_string(move.to);
  // The placeholder means no promotion, so a plain move has two parts and a promotion adds a
  // third.
  if (move.promotionType != ChessPieceType::promotion) {
    text += '-';
    text += pieceTypeMoveLetter(move.promotionType);
  }
  return text;
}

std::string encodeMoveText(const MoveStackObject& record) {
  std::string text = std::to_string(record.move.from) + "-" + std::to_string(record.move.to);
  // For a stack record the promotion flag decides; with no stored type the letter is empty, giving
  // "12-4-".
  if (record.promotion) {
    text += '-';
    text += pieceTypeMoveLetter(record.promotionType.value_or(ChessPieceType::promotion));
  }
  return text;
}

std::vector<std::string> encodeMoves(const std::vector<Move>& moves) {
  std::vector<std::string> texts;
  texts.reserve(moves.size());
  for (const Move& move : moves) texts.push_back(encodeMoveText(move));
  return texts;
}

Move parseMoveText(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Splits on every dash and keeps empty parts, so "12-4-q" gives three parts and "12--4" three
  // with an empty middle.
  while (true) {
    const std::size_t dash = text.find('-', start);
    parts.push_back(text.substr(start, dash == std::string_view::npos ? text.npos : dash - start));
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }
  // From and to must both be decimal ints within 0..63.
  if (parts.size() < 2) fail("Unreadable move text.");
  const std::optional<int> from = parseDecimal(parts[0]);
  const std::optional<int> to = parseDecimal(parts[1]);
  if (!from || !to) fail("Unreadable move text.");
  Move move{checkedTile(*from, "move text"), checkedTile(*to, "move text"),
            ChessPieceType::promotion};
  // Only exactly three parts can promote; a fourth part, an unknown letter or a longer third part
  // leaves no promotion. Pawn and king letters are read here and refused later by
  // firstIllegalMove.
  if (parts.size() == 3 && parts[2].size() == 1) {
    move.promotionType = typeOfMoveLetter(parts[2].front()).value_or(ChessPieceType::promotion);
  }
  return move;
}

std::vector<Move> parseMoves(const StateMap& state) {
  std::vector<Move> moves;
  // A non-object map or an absent or non-array moves key gives no moves, but a single non-string
  // entry fails the whole list.
  if (!state.is_object()) return moves;
  const auto found = state.find("moves");
  if (found == state.end() || !found->is_array()) return moves;
  for (const Json& entry : *found) {
    if (!entry.is_string()) fail("Expected a move text.");
    moves.push_back(parseMoveText(entry.get<std::string>()));
  }
  return moves;
}

std::string moveToNotationString(const Move& move) {
  // Only the promotion pieces append a letter; the placeholder, pawn and king write just the two
  // squares, e.g. "e7e8", or "e7e8a" for an archbishop.
  std::string text = squareName(move.from) + squareName(move.to);
  switch (move.promotionType) {
    case ChessPieceType::queen:
    case ChessPieceType::rook:
    case ChessPieceType::bishop:
    case ChessPieceType::knight:
    case ChessPieceType::archbishop:
    case ChessPieceType::chancellor:
    case ChessPieceType::amazon: text += pieceTypeMoveLetter(move.promotionType); break;
    default: break;
  }
  return text;
}

Move parseMoveString(std::string_view text) {
  // Tiles count from rank 8 down: a8 is 0, h8 is 7, a1 is 56, and e7 is ('8'-'7')*8+4 = 12.
  const auto square = [&](std::size_t at) {
    const char file = text[at];
    const char rank = text[at + 1];
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8') fail("Unreadable move.");
    return ('8' - rank) * 8 + (file - 'a');
  };
  // The length is checked before square reads characters 0 through 3; anything past the fifth
  // character is ignored.
  if (text.size() < 4) fail("Unreadable move.");
  Move move{square(0), square(2), ChessPieceType::promotion};
  // A fifth letter naming pawn, king or nothing known leaves the move without promotion instead of
  // failing.
  if (text.size() >= 5) {
    const std::optional<ChessPieceType> type = typeOfMoveLetter(text[4]);
    if (type && *type != ChessPieceType::pawn && *type != ChessPieceType::king) {
      move.promotionType = *type;
    }
  }
  return move;
}

std::string serializeCustomSetup(const CustomGameSetup& setup) {
  // Written with long keys and enums as integers; the orthodox flags appear only when set, and
  // dump gives compact JSON text.
  Json object = Json::object();
  object["sideToMove"] = static_cast<int>(setup.sideToMove);
  object["rulesProfile"] = static_cast<int>(setup.rulesProfile);
  if (setup.whiteOrthodoxStart) object["whiteOrthodoxStart"] = *setup.whiteOrthodoxStart;
  if (setup.blackOrthodoxStart) object["blackOrthodoxStart"] = *setup.blackOrthodoxStart;
  Json pieces = Json::array();
  for (const ChessPiecePtr& piece : setup.pieces) {
    Json entry = Json::object();
    entry["id"] = piece->id;
    entry["type"] = pieceTypeToString(piece->type);
    entry["player"] = static_cast<int>(piece->player);
    entry["tile"] = piece->tile;
    entry["moveCount"] = piece->moveCount;
    pieces.push_back(std::move(entry));
  }
  object["pieces"] = std::move(pieces);
  return object.dump();
}

CustomGameSetup deserializeCustomSetup(std::string_view text) {
  const Json object = parseBoundedJson(text);
  // A discarded value marks text that did not parse.
  if (object.is_discarded()) fail("Unreadable custom setup JSON.");
  if (!object.is_object()) fail("Expected custom setup object.");
  return customSetupFromJson(object);
}

CustomGameSetup customSetupFromJson(const Json& object) {
  if (!object.is_object()) fail("Expected custom setup object.");
  CustomGameSetup setup;
  // Pieces are required, while the side to move, the rules profile and the orthodox flags keep the
  // CustomGameSetup defaults when absent.
  const Json* pieces = eitherKey(object, "ps", "pieces");
  if (!pieces || !pieces->is_array()) fail("Expected custom setup pieces.");
  if (const Json* side = eitherKey(object, "st", "sideToMove")) {
    setup.sideToMove = sideOf(integerValue(*side, "sideToMove"), "sideToMove");
  }
  if (const Json* profile = eitherKey(object, "rp", "rulesProfile")) {
    const std::int64_t index = integerValue(*profile, "rulesProfile");
    if (index < 0 || index > static_cast<int>(ZorvathanRulesProfile::variant)) {
      fail("Rules profile out of range.");
    }
    setup.rulesProfile = static_cast<ZorvathanRulesProfile>(index);
  }
  const auto flag = [&](std::string_view shortKey, std::string_view longKey) {
    const Json* value = eitherKey(object, shortKey, longKey);
    if (!value) return std::optional<bool>();
    if (!value->is_boolean()) fail("Expected a boolean for " + std::string(longKey) + ".");
    return std::optional<bool>(value->get<bool>());
  };
  setup.whiteOrthodoxStart = flag("wo", "whiteOrthodoxStart");
  setup.blackOrthodoxStart = flag("bo", "blackOrthodoxStart");

  // Records used tiles so that a second piece on one tile fails the whole setup.
  std::array<bool, 64> occupied{};
  for (const Json& entry : *pieces) {
    if (!entry.is_object()) fail("Expected a custom setup piece object.");
    const Json* typeValue = eitherKey(entry, "t", "type");
    if (!typeValue || !typeValue->is_string() || typeValue->get_ref<const std::string&>().empty()) {
      fail("Missing custom setup piece type.");
    }
    const std::string& typeText = typeValue->get_ref<const std::string&>();
    // A one-character type is read as a move letter in either case, a longer one as a full type
    // name.
    const std::optional<ChessPieceType> type =
        typeText.size() == 1 ? typeOfMoveLetter(typeText.front()) : typeOfName(typeText);
    if (!type) fail("Unknown custom setup piece type.");

    ChessPiece piece;
    piece.type = *type;
    // The owner is optional and keeps the ChessPiece default; the id and tile below are required.
    if (const Json* player = eitherKey(entry, "pl", "player")) {
      piece.player = sideOf(integerValue(*player, "player"), "player");
    }
    const Json* id = eitherKey(entry, "i", "id");
    if (!id) fail("Missing custom setup piece id.");
    piece.id = smallInteger(*id, "id");
    const Json* tile = eitherKey(entry, "c", "tile");
    if (!tile) fail("Missing custom setup piece tile.");
    piece.tile = checkedTile(integerValue(*tile, "tile"), "custom setup");
    // The board holds one piece per tile.
    if (occupied[static_cast<std::size_t>(piece.tile)])
      fail("Two custom setup pieces on one tile.");
    occupied[static_cast<std::size_t>(piece.tile)] = true;
    if (const Json* moveCount = eitherKey(entry, "mc", "moveCount")) {
      piece.moveCount = smallInteger(*moveCount, "moveCount");
    }
    // Each piece is stored as its own shared copy of the local piece.
    setup.pieces.push_back(std::make_shared<ChessPiece>(piece));
  }
  return setup;
}

std::optional<CustomGameSetup> parseCustomSetup(const StateMap& state) {
  if (!state.is_object()) return std::nullopt;
  const std::optional<std::string> text = optionalText(state, "customSetup");
  // Empty text counts as no setup; a non-string customSetup fails in optionalText.
  if (!text || text->empty()) return std::nullopt;
  return deserializeCustomSetup(*text);
}

std::optional<std::size_t> firstIllegalMove(const std::optional<CustomGameSetup>& setup,
                                            const std::vector<Move>& moves) {
  ChessBoard board = setup ? ChessBoard::fromSetup(*setup) : ChessBoard();
  Player side = setup ? setup->sideToMove : Player::player1;
  // A setup whose side to move is random is replayed with player1 moving first.
  if (side == Player::random) side = Player::player1;
  for (std::size_t index = 0; index < moves.size(); ++index) {
    const Move& move = moves[index];
    // The from tile must hold a piece of the side to move, so the moves must alternate strictly
    // between the sides.
    const ChessPiecePtr piece = board.tiles[static_cast<std::size_t>(move.from)];
    if (!piece || piece->player != side) return index;
    const std::vector<int> targets = board.movesForPiece(*piece, true);
    // The destination must be one of the tiles movesForPiece offers that piece on the current
    // board.
    if (std::ranges::find(targets, move.to) == targets.end()) return index;
    // A pawn becomes a piece, never a king or another pawn.
    if (move.promotionType == ChessPieceType::king || move.promotionType == ChessPieceType::pawn) {
      return index;
    }
    // Applying the move lets the next one be judged on the updated position; a full replay ends
    // with none.
    board.push(move, false, move.promotionType);
    side = oppositePlayer(side);
  }
  return std::nullopt;
}

StoredGameState readStoredGameState(const StateMap& state) {
  if (!state.is_object()) fail("Expected a game state object.");
  StoredGameState stored;
  // These required keys fail when absent or null; the optional ones below take their defaults.
  stored.playerCount = requiredSmallInteger(state, "playerCount");
  stored.aiDifficulty = requiredSmallInteger(state, "aiDifficulty");
  stored.engineWhiteDifficulty =
      optionalSmallInteger(state, "engineWhiteDifficulty").value_or(stored.aiDifficulty);
  stored.engineBlackDifficulty =
      optionalSmallInteger(state, "engineBlackDifficulty").value_or(stored.aiDifficulty);
  stored.playerSide = sideOf(requiredInteger(state, "playerSide"), "playerSide");
  stored.selectedSide = sideOf(requiredInteger(state, "selectedSide"), "selectedSide");
  stored.turn = optionalSide(state, "turn");
  stored.gamePaused = optionalBool(state, "gamePaused").value_or(false);
  stored.lanPausedByPlayer = optionalSide(state, "lanPausedByPlayer");
  stored.timeLimit = requiredSmallInteger(state, "timeLimit");
  stored.player1TimeLeftMs = requiredInteger(state, "player1TimeLeftMs");
  stored.player2TimeLeftMs = requiredInteger(state, "player2TimeLeftMs");
  stored.gameOver = optionalBool(state, "gameOver").value_or(false);
  // Defaults to gameOver, so a map that has only gameOver true reads as locked.
  stored.finishedGameLocked = optionalBool(state, "finishedGameLocked").value_or(stored.gameOver);
  const std::optional<bool> stalemate = optionalBool(state, "stalemate");
  // stalemate is required even though it is a flag.
  if (!stalemate) fail("Missing stalemate.");
  stored.stalemate = *stalemate;
  const std::int64_t endReason = optionalInteger(state, "endReason").value_or(0);
  // Unlike the snapshot reader, an end reason outside the name table fails here.
  if (endReason < 0 || endReason >= static_cast<std::int64_t>(gameEndReasonNames.size())) {
    fail("End reason out of range.");
  }
  stored.endReason = static_cast<GameEndReason>(endReason);
  stored.resultWinner = optionalSide(state, "resultWinner");
  stored.moves = parseMoves(state);
  const int moveCount = static_cast<int>(stored.moves.size());
  // Clamped to 0..moveCount and defaulting to the whole history; with 10 moves a stored 40 becomes
  // 10.
  stored.viewMoveIndex = static_cast<int>(std::clamp<std::int64_t>(
      optionalInteger(state, "viewMoveIndex").value_or(moveCount), 0, moveCount));
  stored.customSetup = parseCustomSetup(state);
  // Evaluation and variations are kept as raw JSON without checks; null counts as absent.
  if (const Json* evaluation = valueOf(state, "evaluation")) stored.evaluation = *evaluation;
  if (const Json* variations = valueOf(state, "variations")) stored.variations = *variations;
  stored.importedGame = optionalBool(state, "__importedGame").value_or(false);
  stored.librarySaveId = optionalText(state, "__librarySaveId");
  stored.librarySaveName = optionalText(state, "__librarySaveName");

  // Legality is checked last, after every value has been read; the message counts moves from 1, as
  // in "Illegal move 3 (12-4) in the stored game."
  if (const std::optional<std::size_t> illegal =
          firstIllegalMove(stored.customSetup, stored.moves)) {
    fail("Illegal move " + std::to_string(*illegal + 1) + " (" +
         encodeMoveText(stored.moves[*illegal]) + ") in the stored game.");
  }
  return stored;
}

}  // namespace zorvathan
