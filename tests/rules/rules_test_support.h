#pragma once

#include "rules/chess_piece.h"
#include "rules/custom_game_setup.h"

namespace zorvathan::rules_testing {

// The tile of a square named like "e4".
inline int sq(const char* name) {
  return (8 - (name[1] - '0')) * 8 + (name[0] - 'a');
}

// The piece a setup places on a tile, or null.
inline ChessPiecePtr pieceOn(const CustomGameSetup& setup, int tile) {
  for (const ChessPiecePtr& piece : setup.pieces) {
    if (piece->tile == tile) return piece;
  }
  return nullptr;
}

}  // namespace zorvathan::rules_testing
