#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "rules/chess_board.h"
#include "rules/custom_game_setup.h"
#include "rules/move_stack_object.h"
#include "rules/player.h"

namespace zorvathan {

// How often the positions of one game have occurred, counted as the game grows. It follows the
// game's move stack on a board of its own: a query plays only the plies added since the last one
// and takes back those undone or changed (a promotion given its piece), so a new move costs one
// position key instead of a replay of the whole game.
class RepetitionHistory {
 public:
  // The most times any one position of the game has occurred, the current one included. The
  // game starts from `setup`, or from the orthodox start with the first player to move.
  std::int64_t highestCount(const std::vector<MoveStackObject>& moves,
                            const std::optional<CustomGameSetup>& setup);

 private:
  void _restart(const std::optional<CustomGameSetup>& setup);
  void _play(const MoveStackObject& entry);
  void _takeBack();
  void _record();

  bool _started = false;
  std::optional<CustomGameSetup> _setup;
  ChessBoard _board;
  Player _startSide = Player::player1;
  // The game's undo records the board has played; compared with the stack on each query.
  std::vector<MoveStackObject> _followed;
  // Per position from the start: its key and the highest count up to it.
  std::vector<std::string> _keys;
  std::vector<std::int64_t> _highest;
  std::unordered_map<std::string, std::int64_t> _counts;
};

}  // namespace zorvathan
