/*
 * Compares two start positions by value and finds pawns already standing on the row they would
 * promote on. Equality reads pieces through their pointers, so two setups over distinct but
 * identical pieces are equal, while the order of the pieces matters.
 */
#include "rules/custom_game_setup.h"

#include <algorithm>

#include "rules/tile_geometry.h"

namespace zorvathan {

bool operator==(const CustomGameSetup& a, const CustomGameSetup& b) {
  const auto samePiece = [](const ChessPiecePtr& x, const ChessPiecePtr& y) {
    // Two pieces compare by content; a null entry equals only another null.
    return x && y ? *x == *y : x == y;
  };
  return a.sideToMove == b.sideToMove && a.rulesProfile == b.rulesProfile &&
         a.whiteOrthodoxStart == b.whiteOrthodoxStart &&
         a.blackOrthodoxStart == b.blackOrthodoxStart &&
         std::ranges::equal(a.pieces, b.pieces, samePiece);
}

bool hasPawnOnPromotionRank(const CustomGameSetup& setup) {
  return std::ranges::any_of(setup.pieces, [](const ChessPiecePtr& piece) {
    if (!piece || piece->type != ChessPieceType::pawn) return false;
    // Player1 promotes on row 0 (tiles 0 to 7) and player2 on row 7.
    return tileToRow(piece->tile) == (piece->player == Player::player1 ? 0 : 7);
  });
}

}  // namespace zorvathan
