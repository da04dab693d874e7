#pragma once

#include <array>
#include <cstdint>
#include <string_view>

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

// The names in declaration order, as the snapshot text writes them.
inline constexpr std::array<std::string_view, 12> gameEndReasonNames{"none",
                                                                     "checkmate",
                                                                     "resignation",
                                                                     "stalemate",
                                                                     "drawAgreement",
                                                                     "threefoldRepetition",
                                                                     "fivefoldRepetition",
                                                                     "seventyFiveMoveRule",
                                                                     "insufficientMaterial",
                                                                     "timeout",
                                                                     "timeoutInsufficientMaterial",
                                                                     "aborted"};

inline std::string_view gameEndReasonName(GameEndReason reason) {
  return gameEndReasonNames[static_cast<std::size_t>(reason)];
}

}  // namespace zorvathan
