#pragma once

#include <optional>

#include "rules/chess_piece.h"
#include "rules/move.h"

namespace zorvathan {

// What a played move did, as notation needs it. `check`, `noLegalReply` and
// `endedWithoutMate` are filled in by markReply (rules/move_record.h), not by push.
struct MoveMeta {
  Move move;
  std::optional<ChessPieceType> movedType;
  bool capture = false;
  bool kingSideCastle = false;
  bool queenSideCastle = false;
  bool promotion = false;
  std::optional<ChessPieceType> promotionType;
  bool check = false;
  bool noLegalReply = false;
  bool endedWithoutMate = false;
  bool showFromFile = false;
  bool showFromRank = false;

  bool operator==(const MoveMeta&) const = default;
};

}  // namespace zorvathan
