#pragma once

#include "position.h"

namespace zorvathan::engine {

// One value per type for move ordering and exchange tests.
extern const int kSeeValue[kPieceTypeCount];

// Static evaluation in centipawns from the side to move: the learned network's output, kept
// up to date by the position as moves are made.
inline int evaluate(const Position& pos) {
  return pos.networkScore();
}

}  // namespace zorvathan::engine
