#pragma once

#include <cstdint>

namespace zorvathan {

// What is wrong with a setup. Indexed in this order; the combined hidden-setup check of the
// rules core answers with these values as well as the position editor.
enum class PositionEditorValidationIssue : std::uint8_t {
  armyWeightMustEqualBudget,
  whiteRowsMustBeFilledInOrder,
  blackRowsMustBeFilledInOrder,
  sideToMoveStartsInCheck,
  sideToMoveHasNoLegalMove,
  eachSideMustHaveOneKing,
  opponentInCheck,
  positionNeedsMoreThanKings,
  // A pawn on the rank it promotes on could never move.
  pawnOnPromotionRank,
};

}  // namespace zorvathan
