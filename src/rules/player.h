#pragma once

#include <cstdint>

namespace zorvathan {

// Stored by index: keep the order. `random` is only a choice in the game options.
enum class Player : std::uint8_t { player1, player2, random };

// player2 for player1, player1 for anything else (so `random` maps to player1).
Player oppositePlayer(Player player);

}  // namespace zorvathan
