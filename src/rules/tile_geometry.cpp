/*
 * Converts tile indices into drawing offsets scaled by a tile size and into square names.
 */
#include "rules/tile_geometry.h"

namespace zorvathan {

double getXFromTile(int tile, double size) {
  return tileToCol(tile) * size;
}

double getYFromTile(int tile, double size) {
  return tileToRow(tile) * size;
}

std::string squareName(int tile) {
  return {static_cast<char>('a' + tileToCol(tile)), static_cast<char>('0' + 8 - tileToRow(tile))};
}

}  // namespace zorvathan
