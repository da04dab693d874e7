#pragma once

#include <cstdint>
#include <optional>

#include "rules/chess_piece.h"
#include "rules/move.h"

namespace zorvathan {

// The undo record of one pushed move. It holds the very piece objects that moved or were
// taken, so taking the move back restores them and not copies.
struct MoveStackObject {
  Move move;
  ChessPiecePtr movedPiece;
  // The captured piece, or the own rook (or king) when the move castles.
  ChessPiecePtr targetPiece;
  // For an en-passant capture this is the pawn that was taken.
  ChessPiecePtr previousEnPassantPawn;
  std::int64_t previousHalfmoveClock = 0;
  bool castle = false;
  bool promotion = false;
  std::optional<ChessPieceType> promotionType;
  bool enPassantCapture = false;

  bool operator==(const MoveStackObject&) const = default;
};

}  // namespace zorvathan
