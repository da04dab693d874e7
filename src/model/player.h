#pragma once

#include <cstdint>

namespace zorvathan {

// Stored by index: keep the order.
enum class Player : std::uint8_t { player1, player2, random };

// The other side; `random` has no opponent and maps to itself.
Player opponentOf(Player player);

}  // namespace zorvathan
