#include "core/analysis/game_variations.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

namespace zorvathan {

bool sameMoveAndPromotion(const Move& a, const Move& b) {
  return a.from == b.from && a.to == b.to && a.promotionType == b.promotionType;
}

GameVariations::GameVariations(std::vector<Move> firstLine) {
  _lines.push_back(std::move(firstLine));
}

GameVariations GameVariations::fromLines(std::vector<std::vector<Move>> lines) {
  if (lines.empty()) throw std::invalid_argument("A game has at least one line.");
  GameVariations variations({});
  variations._lines = std::move(lines);
  return variations;
}

int GameVariations::play(int lineIndex, int ply, const Move& move, bool gameOpen) {
  // A copy, not a reference, because the push_back onto _lines below may reallocate and leave a
  // reference dangling; the clamp puts a negative ply at 0 and a ply past the end at the end.
  const std::vector<Move> current = _lines.at(static_cast<std::size_t>(lineIndex));
  const std::size_t at =
      static_cast<std::size_t>(std::clamp<int>(ply, 0, static_cast<int>(current.size())));

  for (std::size_t index = 0; index < _lines.size(); ++index) {
    const std::vector<Move>& line = _lines[index];
    if (line.size() <= at || !sameMoveAndPromotion(line[at], move)) continue;
    if (std::equal(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(at), current.begin(),
                   sameMoveAndPromotion)) {
      return static_cast<int>(index);
    }
  }

  if ((lineIndex == 0 && !gameOpen) || at != current.size()) {
    std::vector<Move> branch(current.begin(), current.begin() + static_cast<std::ptrdiff_t>(at));
    branch.push_back(move);
    _lines.push_back(std::move(branch));
    return static_cast<int>(_lines.size() - 1);
  }
  _lines[static_cast<std::size_t>(lineIndex)].push_back(move);
  return lineIndex;
}

void GameVariations::makeGame(int index) {
  if (index <= 0 || index >= lineCount()) return;
  const auto position = _lines.begin() + index;
  std::rotate(_lines.begin(), position, position + 1);
}

}  // namespace zorvathan
