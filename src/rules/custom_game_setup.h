#pragma once

#include <optional>
#include <vector>

#include "rules/chess_piece.h"
#include "rules/player.h"
#include "rules/zorvathan_rules_profile.h"

namespace zorvathan {

// A start position. Copies share the piece objects: the side-profile functions return a new
// setup over the same pieces, and the move-history marking edits their move counts in place.
// A board never places these objects itself, so a setup can be loaded any number of times.
struct CustomGameSetup {
  std::vector<ChessPiecePtr> pieces;
  Player sideToMove = Player::player1;
  ZorvathanRulesProfile rulesProfile = ZorvathanRulesProfile::variant;
  // Unset: decided from the setup itself when a board loads it.
  std::optional<bool> whiteOrthodoxStart;
  std::optional<bool> blackOrthodoxStart;

  // Pieces compare by value.
  friend bool operator==(const CustomGameSetup& a, const CustomGameSetup& b);
};

// A pawn stands on the rank it would promote on (rank 8 for White, rank 1 for Black): it has
// no move there and no piece to become, so no game may start with it.
bool hasPawnOnPromotionRank(const CustomGameSetup& setup);

}  // namespace zorvathan
