/*
 * Builds, once, a table from positions to book replies by replaying each built-in line from the
 * orthodox start on a 64-cell board of piece letters. Before each move, the board and the side to
 * move become a key of the same form that positionKey takes from a FEN, and the move's count under
 * that key goes up by one. movesFor and pick then look a FEN up by that key alone, so move
 * counters, castling rights and en passant squares play no part.
 */
#include "core/game/opening_book.h"

#include <algorithm>

namespace zorvathan {

namespace {

constexpr std::string_view orthodoxPlacement = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

// Cell 0 is a8 and cell 63 is h1, with rows running from rank 8 down: "e2" gives (8 - 2) * 8 + 4 =
// 52.
int cellOfSquare(std::string_view square) {
  return (8 - (square[1] - '0')) * 8 + (square[0] - 'a');
}

}  // namespace

const std::vector<std::string_view>& OpeningBook::lines() {
  static const std::vector<std::string_view> builtIn{
      "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6",
      "e2e4 e7e5 g1f3 b8c6 f1b5 g8f6",
      "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 c2c3 g8f6",
      "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 d2d3",
      "e2e4 e7e5 g1f3 b8c6 d2d4 e5d4 f3d4 g8f6",
      "e2e4 e7e5 g1f3 g8f6 f3e5 d7d6 e5f3 f6e4",
      "e2e4 e7e5 b1c3 g8f6 f2f4 d7d5",
      "e2e4 e7e5 f2f4 e5f4 g1f3 d7d6",
      "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6",
      "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 g7g6",
      "e2e4 c7c5 g1f3 b8c6 d2d4 c5d4 f3d4 g8f6 b1c3 e7e5",
      "e2e4 c7c5 g1f3 e7e6 d2d4 c5d4 f3d4 a7a6",
      "e2e4 c7c5 c2c3 g8f6 e4e5 f6d5",
      "e2e4 c7c5 b1c3 b8c6 g2g3 g7g6",
      "e2e4 e7e6 d2d4 d7d5 b1c3 f8b4",
      "e2e4 e7e6 d2d4 d7d5 b1c3 g8f6",
      "e2e4 e7e6 d2d4 d7d5 e4e5 c7c5",
      "e2e4 e7e6 d2d4 d7d5 b1d2 c7c5",
      "e2e4 c7c6 d2d4 d7d5 b1c3 d5e4 c3e4 c8f5",
      "e2e4 c7c6 d2d4 d7d5 e4e5 c8f5",
      "e2e4 d7d5 e4d5 d8d5 b1c3 d5a5",
      "e2e4 d7d5 e4d5 g8f6 d2d4 f6d5",
      "e2e4 d7d6 d2d4 g8f6 b1c3 g7g6",
      "e2e4 g8f6 e4e5 f6d5 d2d4 d7d6",
      "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7",
      "d2d4 d7d5 c2c4 c7c6 g1f3 g8f6 b1c3 d5c4",
      "d2d4 d7d5 c2c4 e7e6 b1c3 c7c6 g1f3 g8f6",
      "d2d4 d7d5 c2c4 d5c4 g1f3 g8f6 e2e3 e7e6",
      "d2d4 d7d5 c1f4 g8f6 e2e3 c7c5",
      "d2d4 g8f6 c2c4 e7e6 b1c3 f8b4",
      "d2d4 g8f6 c2c4 e7e6 g1f3 b7b6",
      "d2d4 g8f6 c2c4 g7g6 b1c3 f8g7 e2e4 d7d6",
      "d2d4 g8f6 c2c4 g7g6 b1c3 d7d5",
      "d2d4 g8f6 c2c4 c7c5 d4d5 e7e6",
      "d2d4 g8f6 c1g5 f6e4 g5f4 d7d5",
      "c2c4 e7e5 b1c3 g8f6 g1f3 b8c6",
      "c2c4 c7c5 g1f3 g8f6 b1c3 b8c6",
      "c2c4 g8f6 b1c3 e7e6 e2e4 c7c5",
      "g1f3 d7d5 g2g3 g8f6 f1g2 c7c6",
      "g1f3 d7d5 c2c4 e7e6 g2g3 g8f6",
      "g1f3 g8f6 c2c4 g7g6 b1c3 f8g7",
  };
  return builtIn;
}

// A function-local static, built on the first call and then shared read-only by every caller.
const OpeningBook& OpeningBook::classic() {
  static const OpeningBook book;
  return book;
}

OpeningBook::OpeningBook() {
  for (std::string_view line : lines()) _addLine(line);
}

// Each line starts again from the orthodox board with White to move. A move is counted under the
// position before it, then played by moving whatever stands on its from-cell to its to-cell, so a
// capture simply overwrites.
void OpeningBook::_addLine(std::string_view line) {
  std::vector<char> cells = _expandPlacement();
  bool whiteToMove = true;
  std::size_t start = 0;
  while (start < line.size()) {
    std::size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    const std::string_view move = line.substr(start, end - start);
    start = end + 1;

    const std::string key = _compressPlacement(cells) + (whiteToMove ? " w" : " b");
    // A new key gets the index of a fresh empty entry appended to _positions, so index values
    // always point into _positions; a known key reuses its slot, which is how shared prefixes add
    // up.
    auto [slot, added] = _index.try_emplace(key, _positions.size());
    if (added) _positions.emplace_back();
    auto& moves = _positions[slot->second];
    // The same move from the same position in another line raises its count instead of adding a
    // second entry: the start position ends with e2e4 counted 24 times.
    auto known = std::find_if(moves.begin(), moves.end(),
                              [&](const auto& entry) { return entry.first == move; });
    if (known == moves.end()) {
      moves.emplace_back(std::string(move), 1);
    } else {
      ++known->second;
    }

    const int from = cellOfSquare(move.substr(0, 2));
    const int to = cellOfSquare(move.substr(2, 2));
    cells[to] = cells[from];
    cells[from] = 0;
    whiteToMove = !whiteToMove;
  }
}

// Digits stand for that many empty cells, stored as 0, so the 64 cells run a8 to h8, then a7 to
// h7, down to a1 to h1.
std::vector<char> OpeningBook::_expandPlacement() {
  std::vector<char> cells;
  cells.reserve(64);
  for (char c : orthodoxPlacement) {
    if (c == '/') continue;
    if (c >= '1' && c <= '8') {
      cells.insert(cells.end(), c - '0', 0);
    } else {
      cells.push_back(c);
    }
  }
  return cells;
}

// The inverse of _expandPlacement: each run of empty cells becomes one digit and ranks are joined
// with '/'. After e2e4 the fourth rank reads "4P3", so the key matches a FEN's placement field.
std::string OpeningBook::_compressPlacement(const std::vector<char>& cells) {
  std::string text;
  for (int row = 0; row < 8; ++row) {
    int empty = 0;
    for (int col = 0; col < 8; ++col) {
      const char cell = cells[row * 8 + col];
      if (cell == 0) {
        ++empty;
        continue;
      }
      if (empty > 0) text += static_cast<char>('0' + empty);
      empty = 0;
      text += cell;
    }
    if (empty > 0) text += static_cast<char>('0' + empty);
    if (row < 7) text += '/';
  }
  return text;
}

// Keeps the FEN up to its second space, that is placement and side to move, so "<placement> w KQkq
// - 0 1" gives "<placement> w". With no second space, substr with npos keeps the whole text.
std::string OpeningBook::positionKey(std::string_view fen) {
  const std::size_t first = fen.find(' ');
  if (first == std::string_view::npos) return std::string(fen);
  const std::size_t second = fen.find(' ', first + 1);
  return std::string(fen.substr(0, second));
}

// Returns a copy of the position's entries; an unknown position gives an empty list.
std::vector<std::pair<std::string, int>> OpeningBook::movesFor(std::string_view fen) const {
  auto found = _index.find(positionKey(fen));
  if (found == _index.end()) return {};
  return _positions[found->second];
}

std::optional<std::string> OpeningBook::pick(std::string_view fen, std::mt19937& random) const {
  auto found = _index.find(positionKey(fen));
  if (found == _index.end()) return std::nullopt;
  const auto& moves = _positions[found->second];
  int total = 0;
  for (const auto& entry : moves) total += entry.second;
  // A position in the book always holds at least one move counted at least once, so total is
  // positive. At the start the counts are e2e4 24, d2d4 11, c2c4 3 and g1f3 3, for a total of 41.
  // With r = 30, e2e4 leaves 6 and d2d4 takes it below zero, so d2d4 is picked.
  int r = std::uniform_int_distribution<int>(0, total - 1)(random);
  for (const auto& entry : moves) {
    r -= entry.second;
    if (r < 0) return entry.first;
  }
  return std::nullopt;
}

}  // namespace zorvathan
