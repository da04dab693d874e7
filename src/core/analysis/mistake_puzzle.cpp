/*
 * Converts a mistake puzzle to and from its JSON entry. toJson writes every field, and writes the
 * game fields only when they are set. fromJson turns away non-objects and entries marked solved.
 * Then parse reads each field through small checkers that throw at the first missing or ill-typed
 * key, and fromJson logs the error and answers none. Equality compares the best move together with
 * its promotion type.
 */
#include "core/analysis/mistake_puzzle.h"

#include <QString>
#include <stdexcept>

#include "core/analysis/game_variations.h"
#include "core/platform/app_log.h"
#include "rules/extended_fen.h"

namespace zorvathan {

namespace {

using Json = nlohmann::ordered_json;

// Its text names the field at fault; fromJson catches it like any other exception and logs it.
class BadEntry : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

const Json& field(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) throw BadEntry(std::string("missing \"") + key + "\"");
  return *it;
}

std::string textField(const Json& object, const char* key) {
  const Json& value = field(object, key);
  if (!value.is_string()) throw BadEntry(std::string("\"") + key + "\" is not a string");
  return value.get<std::string>();
}

// Only JSON integers, signed or unsigned, pass; a float such as 3.0 is refused.
qint64 integerField(const Json& object, const char* key) {
  const Json& value = field(object, key);
  if (!value.is_number_integer()) throw BadEntry(std::string("\"") + key + "\" is not an integer");
  return value.get<qint64>();
}

int tileField(const Json& object, const char* key) {
  const qint64 tile = integerField(object, key);
  // A tile off the board would reach the board and its renderer as an index.
  if (tile < 0 || tile > 63) throw BadEntry(std::string("\"") + key + "\" is not a tile");
  return static_cast<int>(tile);
}

// Matches the name toJson writes with pieceTypeToString, so a written entry reads back; any other
// text throws.
ChessPieceType pieceTypeFromName(const std::string& name) {
  for (int index = 0; index <= static_cast<int>(ChessPieceType::promotion); ++index) {
    const auto type = static_cast<ChessPieceType>(index);
    if (pieceTypeToString(type) == name) return type;
  }
  throw BadEntry("unknown piece type \"" + name + "\"");
}

MistakePuzzle parse(const Json& value) {
  MistakePuzzle puzzle;
  puzzle.fen = textField(value, "fen");
  // The session sets the puzzle's position up from this text: one the rules reject is useless.
  if (!importPositionFen(puzzle.fen).setup) throw BadEntry("unreadable position");
  puzzle.played = textField(value, "played");
  puzzle.best.from = tileField(value, "bestFrom");
  puzzle.best.to = tileField(value, "bestTo");
  puzzle.best.promotionType = pieceTypeFromName(textField(value, "bestPromotion"));
  puzzle.bestNotation = textField(value, "bestNotation");
  // is_number admits integers as well, so a stored 1 reads as 1.0.
  const Json& share = field(value, "bestShare");
  if (!share.is_number()) throw BadEntry("\"bestShare\" is not a number");
  puzzle.bestShare = share.get<double>();
  const std::string markName = textField(value, "mark");
  const std::optional<MoveMark> mark = moveMarkFromName(markName);
  if (!mark) throw BadEntry("unknown mark \"" + markName + "\"");
  puzzle.mark = *mark;
  puzzle.savedAt = QDateTime::fromMSecsSinceEpoch(integerField(value, "savedAt"));
  if (!puzzle.savedAt.isValid()) throw BadEntry("\"savedAt\" is not a time");
  // An absent game field leaves its optional empty, but a present one of the wrong type throws and
  // drops the whole entry.
  if (value.contains("gameStart")) puzzle.gameStart = textField(value, "gameStart");
  if (value.contains("gameMoves")) {
    const Json& moves = value.at("gameMoves");
    if (!moves.is_array()) throw BadEntry("\"gameMoves\" is not a list");
    std::vector<std::string> texts;
    for (const Json& move : moves) {
      if (!move.is_string()) throw BadEntry("\"gameMoves\" holds a non-string");
      texts.push_back(move.get<std::string>());
    }
    puzzle.gameMoves = std::move(texts);
  }
  if (value.contains("ply")) puzzle.ply = static_cast<int>(integerField(value, "ply"));
  return puzzle;
}

}  // namespace

Json MistakePuzzle::toJson() const {
  Json json = Json::object();
  json["fen"] = fen;
  json["played"] = played;
  json["bestFrom"] = best.from;
  json["bestTo"] = best.to;
  json["bestPromotion"] = pieceTypeToString(best.promotionType);
  json["bestNotation"] = bestNotation;
  json["bestShare"] = bestShare;
  json["mark"] = moveMarkName(mark);
  json["savedAt"] = savedAt.toMSecsSinceEpoch();
  if (gameStart) json["gameStart"] = *gameStart;
  if (gameMoves) json["gameMoves"] = *gameMoves;
  if (ply) json["ply"] = *ply;
  return json;
}

std::optional<MistakePuzzle> MistakePuzzle::fromJson(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto solved = value.find("solved");
  // A solved entry is skipped without a log entry; a "solved" that is not a boolean is ignored and
  // the entry is parsed.
  if (solved != value.end() && solved->is_boolean() && solved->get<bool>()) return std::nullopt;
  try {
    return parse(value);
  } catch (const std::exception& error) {
    AppLog::record(AppErrorCode::mistakePuzzleEntry, error);
    return std::nullopt;
  }
}

bool MistakePuzzle::operator==(const MistakePuzzle& other) const {
  // sameMoveAndPromotion instead of Move's ==, so puzzles whose best moves differ only in
  // promotion piece are unequal.
  return fen == other.fen && played == other.played && sameMoveAndPromotion(best, other.best) &&
         bestNotation == other.bestNotation && bestShare == other.bestShare && mark == other.mark &&
         savedAt == other.savedAt && gameStart == other.gameStart && gameMoves == other.gameMoves &&
         ply == other.ply;
}

}  // namespace zorvathan
