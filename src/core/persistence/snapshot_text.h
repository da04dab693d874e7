#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/persistence/state_map_codecs.h"
#include "rules/game_end_reason.h"
#include "rules/player.h"

namespace zorvathan {

// What the snapshot text says about a game; both writers gather these and share one layout.
struct SnapshotFacts {
  int playerCount = 1;
  Player turn = Player::player1;
  // Present for a game that started from a custom setup.
  std::optional<std::string> startFen;
  std::string currentFen;
  int timeLimit = 0;
  std::int64_t player1TimeLeftMs = 0;
  std::int64_t player2TimeLeftMs = 0;
  bool ended = false;
  std::optional<Player> winner;
  GameEndReason endReason = GameEndReason::none;
  // Present when moves were taken back.
  std::optional<int> viewingMove;
  int aiDifficulty = 0;
  int engineWhiteDifficulty = 0;
  int engineBlackDifficulty = 0;
  // The engine-vs-engine pause; only the live game knows it.
  std::optional<bool> engineVsEnginePaused;
  std::optional<std::string> onlinePlayerId;
  std::optional<std::string> onlineSessionId;
  // The move list entries, the result token included.
  std::vector<std::string> moveEntries;
};

// "Zorvathan Analysis Snapshot", the header lines, an empty line, "Moves:" and the move list.
std::string formatSnapshotText(const SnapshotFacts& facts);

// The moves or the setup of a stored game cannot be read or played.
class UnreadableSavedGame : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The snapshot text of a state map. Throws UnreadableSavedGame when its moves or setup cannot
// be read or played, StateMapFormatError when a header value has the wrong JSON type.
std::string savedGameSnapshotText(const StateMap& state);

}  // namespace zorvathan
