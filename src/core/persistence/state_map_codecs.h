#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "rules/custom_game_setup.h"
#include "rules/game_end_reason.h"
#include "rules/move.h"
#include "rules/move_stack_object.h"
#include "rules/player.h"

// The codecs of the state map, without Qt, so that the readers can be fuzzed on their own.
// GameStateStorage offers them to the rest of the application.
namespace zorvathan {

// A whole game as stored and exchanged: a JSON object whose keys keep their written order.
using StateMap = nlohmann::ordered_json;

// A stored value that cannot be read: wrong JSON type, a tile or enum index out of range, a
// move text or setup that does not parse. Nothing is changed when a reader throws it.
class StateMapFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "12-4-q": from and to tile, and a promotion letter when there is one.
std::string encodeMoveText(const Move& move);
std::string encodeMoveText(const MoveStackObject& record);
std::vector<std::string> encodeMoves(const std::vector<Move>& moves);
Move parseMoveText(std::string_view text);
// The map's `moves`; empty when the key is absent or not an array.
std::vector<Move> parseMoves(const StateMap& state);

// "e7e8a": the coordinate text of the game server.
std::string moveToNotationString(const Move& move);
Move parseMoveString(std::string_view text);

// The letter of the move text: p r n b k q a c z, empty for the placeholder.
std::string_view pieceTypeMoveLetter(ChessPieceType type);

std::string serializeCustomSetup(const CustomGameSetup& setup);
CustomGameSetup deserializeCustomSetup(std::string_view text);
CustomGameSetup customSetupFromJson(const nlohmann::ordered_json& object);
// The map's `customSetup`: none for null, absent or empty text.
std::optional<CustomGameSetup> parseCustomSetup(const StateMap& state);

// Everything a restore takes from a map, each value checked and its default applied.
struct StoredGameState {
  int playerCount = 1;
  int aiDifficulty = 1;
  int engineWhiteDifficulty = 1;
  int engineBlackDifficulty = 1;
  Player playerSide = Player::player1;
  Player selectedSide = Player::player1;
  std::optional<Player> turn;
  bool gamePaused = false;
  std::optional<Player> lanPausedByPlayer;
  int timeLimit = 0;
  std::int64_t player1TimeLeftMs = 0;
  std::int64_t player2TimeLeftMs = 0;
  bool gameOver = false;
  bool finishedGameLocked = false;
  bool stalemate = false;
  GameEndReason endReason = GameEndReason::none;
  std::optional<Player> resultWinner;
  std::vector<Move> moves;
  // Clamped to 0 .. number of moves.
  int viewMoveIndex = 0;
  std::optional<CustomGameSetup> customSetup;
  std::optional<nlohmann::ordered_json> evaluation;
  std::optional<nlohmann::ordered_json> variations;
  bool importedGame = false;
  std::optional<std::string> librarySaveId;
  std::optional<std::string> librarySaveName;
};

// Reads a map for a restore and replays its moves on a board from its setup; throws
// StateMapFormatError naming the first value or move that cannot be used. A move that is not
// legal where it stands is refused, so that damaged or hostile maps never reach the board.
StoredGameState readStoredGameState(const StateMap& state);

// The index of the first move that is not legal when the moves are played in order from the
// setup (the orthodox start without one); none when all are.
std::optional<std::size_t> firstIllegalMove(const std::optional<CustomGameSetup>& setup,
                                            const std::vector<Move>& moves);

}  // namespace zorvathan
