#pragma once

#include <cstddef>
#include <functional>

#include "rules/chess_piece.h"

namespace zorvathan {

// Castling is the king moving onto its own rook, or the rook onto its own king; there is no
// castling flag. `promotionType` is the placeholder when the move promotes nothing or leaves
// the choice open.
struct Move {
  int from = 0;
  int to = 0;
  ChessPieceType promotionType = ChessPieceType::promotion;

  // The promotion type is deliberately not compared: a move is its two tiles.
  friend bool operator==(const Move& a, const Move& b) { return a.from == b.from && a.to == b.to; }
};

}  // namespace zorvathan

template <>
struct std::hash<zorvathan::Move> {
  std::size_t operator()(const zorvathan::Move& move) const noexcept {
    return static_cast<std::size_t>(move.from * 64 + move.to);
  }
};
