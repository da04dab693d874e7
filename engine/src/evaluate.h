#pragma once

#include "position.h"

namespace zorvathan::engine {

// Middle-game and end-game values of each piece type, in centipawns (about 100 per pawn).
extern const int kPieceValueMg[kPieceTypeCount];
extern const int kPieceValueEg[kPieceTypeCount];
// One value per type for move ordering and exchange tests.
extern const int kSeeValue[kPieceTypeCount];

void initEvaluation();

// Static evaluation in centipawns from the side to move.
int evaluate(const Position& pos);

}  // namespace zorvathan::engine
