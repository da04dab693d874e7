#pragma once

#include "rules/chess_board.h"

namespace zorvathan {

// The last move brought a pawn to its last rank without a promoted piece: the pawn stands there
// as the placeholder until the player chooses, and neither the game's end nor the position's
// value can be judged before.
bool promotionPending(const ChessBoard& board);

}  // namespace zorvathan
