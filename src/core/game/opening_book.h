#pragma once

#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorvathan {

// The engine's replies in the first moves of an orthodox game, built from a few dozen
// well-known lines. A position is keyed by placement and side to move only, so transpositions
// are found whatever the move order.
class OpeningBook {
 public:
  // Shared by every game, built on first use.
  static const OpeningBook& classic();

  // The lines the book is built from, as coordinate moves from the orthodox start.
  static const std::vector<std::string_view>& lines();

  // A move for the side to move of the FEN, weighted by how many lines play it; none when the
  // position is not in the book.
  std::optional<std::string> pick(std::string_view fen, std::mt19937& random) const;
  // Each move of the position with the number of lines that play it, in book order.
  std::vector<std::pair<std::string, int>> movesFor(std::string_view fen) const;
  std::size_t positionCount() const { return _index.size(); }

  static std::string positionKey(std::string_view fen);

 private:
  OpeningBook();
  void _addLine(std::string_view line);
  static std::vector<char> _expandPlacement();
  static std::string _compressPlacement(const std::vector<char>& cells);

  // Entries keep the order in which they were first met.
  std::vector<std::vector<std::pair<std::string, int>>> _positions;
  std::map<std::string, std::size_t, std::less<>> _index;
};

}  // namespace zorvathan
