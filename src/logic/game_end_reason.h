#pragma once

#include <cstdint>

namespace zorvathan {

// Why a game ended. Stored by index: keep the order. With `none` the session's drawn flag
// alone tells a draw from a decision.
enum class GameEndReason : std::uint8_t {
  none,
  checkmate,
  resignation,
  stalemate,
  drawAgreement,
  threefoldRepetition,
  fivefoldRepetition,
  seventyFiveMoveRule,
  insufficientMaterial,
  timeout,
  timeoutInsufficientMaterial,
  aborted,
};

}  // namespace zorvathan
