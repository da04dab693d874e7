#pragma once

#include <array>
#include <string>

namespace zorvathan {

// Tile 0 is a8, 7 is h8, 56 is a1, 63 is h1: row 0 is rank 8, column 0 is file a.
constexpr int tileToRow(int tile) {
  return tile / 8;
}
constexpr int tileToCol(int tile) {
  return tile & 7;
}
constexpr bool isOnBoard(int row, int col) {
  return row >= 0 && row < 8 && col >= 0 && col < 8;
}

double getXFromTile(int tile, double size);
double getYFromTile(int tile, double size);

// "e4" for tile 36.
std::string squareName(int tile);

struct Direction {
  int rowStep = 0;
  int colStep = 0;

  bool operator==(const Direction&) const = default;
};

// Move generation and attack scanning walk these in this order.
inline constexpr std::array<Direction, 4> straightDirections{{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};
inline constexpr std::array<Direction, 4> diagonalDirections{{{1, 1}, {-1, 1}, {-1, -1}, {1, -1}}};
inline constexpr std::array<Direction, 8> allDirections{
    {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}}};
inline constexpr std::array<Direction, 8> knightDirections{
    {{1, 2}, {-1, 2}, {1, -2}, {-1, -2}, {2, 1}, {-2, 1}, {2, -1}, {-2, -1}}};

}  // namespace zorvathan
