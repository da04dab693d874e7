#pragma once

#include <cstdint>

#include "position.h"

namespace zorvathan::engine {

struct MoveList {
  Move moves[kMaxMoves];
  int size = 0;
};

// Every legal move; a promotion appears once per piece the side may choose.
void generateLegal(const Position& pos, MoveList& list);
// Captures, en passant and promotions only; every legal move when in check.
void generateTactical(const Position& pos, MoveList& list);
// The number of legal moves, counted without listing them.
int countLegal(const Position& pos);

std::uint64_t perft(Position& pos, int depth);

}  // namespace zorvathan::engine
