/*
 * Maps a side to its opponent; the return after the switch covers values outside the enum's three.
 */
#include "model/player.h"

namespace zorvathan {

Player opponentOf(Player player) {
  switch (player) {
    case Player::player1: return Player::player2;
    case Player::player2: return Player::player1;
    case Player::random: return Player::random;
  }
  return Player::random;
}

}  // namespace zorvathan
