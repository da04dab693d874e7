#include "rules/custom_game_setup.h"

#include <algorithm>

namespace zorvathan {

bool operator==(const CustomGameSetup& a, const CustomGameSetup& b) {
  const auto samePiece = [](const ChessPiecePtr& x, const ChessPiecePtr& y) {
    return x && y ? *x == *y : x == y;
  };
  return a.sideToMove == b.sideToMove && a.rulesProfile == b.rulesProfile &&
         a.whiteOrthodoxStart == b.whiteOrthodoxStart &&
         a.blackOrthodoxStart == b.blackOrthodoxStart &&
         std::ranges::equal(a.pieces, b.pieces, samePiece);
}

}  // namespace zorvathan
