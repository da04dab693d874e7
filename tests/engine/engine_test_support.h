#pragma once

#include <memory>
#include <string>

#include "bitboard.h"
#include "evaluate.h"
#include "movegen.h"
#include "position.h"

namespace zorvathan::engine::testing {

// A heap position (it carries its whole undo history) with the tables set up.
inline std::unique_ptr<Position> positionFrom(const std::string& fen, int profile = kAutoDetect) {
  initAttacks();
  zobrist::init();
  auto pos = std::make_unique<Position>();
  if (!pos->setFromFen(fen.c_str(), profile)) return nullptr;
  return pos;
}

inline bool isLegalMoveText(const std::string& fen, const std::string& move,
                            int profile = kAutoDetect) {
  auto pos = positionFrom(fen, profile);
  return pos && pos->moveFromText(move) != kNoMove;
}

}  // namespace zorvathan::engine::testing
