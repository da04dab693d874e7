/*
 * Gives the other side of the game for a player.
 */
#include "rules/player.h"

namespace zorvathan {

Player oppositePlayer(Player player) {
  return player == Player::player1 ? Player::player2 : Player::player1;
}

}  // namespace zorvathan
