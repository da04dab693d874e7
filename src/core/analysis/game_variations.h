#pragma once

#include <vector>

#include "rules/move.h"

namespace zorvathan {

// Tiles and promotion type alike; Move's own equality leaves the promotion type out.
bool sameMoveAndPromotion(const Move& a, const Move& b);

// The lines of one game: line 0 is the game itself, the others are alternatives to it. Every
// line is a list of its own, so changing one never changes another.
class GameVariations {
 public:
  explicit GameVariations(std::vector<Move> firstLine);
  // Lines as stored, the game first; at least one.
  static GameVariations fromLines(std::vector<std::vector<Move>> lines);

  const std::vector<std::vector<Move>>& lines() const { return _lines; }
  int lineCount() const { return static_cast<int>(_lines.size()); }

  // Puts `move` at position `ply` after the first `ply` moves of line `lineIndex` and answers
  // the line that holds it: an existing line with the same moves so far, else the current line
  // extended at its end, else a new line. The game line is extended only while the game is
  // open.
  int play(int lineIndex, int ply, const Move& move, bool gameOpen);
  // Moves line `index` to the front; the others keep their order.
  void makeGame(int index);

 private:
  std::vector<std::vector<Move>> _lines;
};

}  // namespace zorvathan
