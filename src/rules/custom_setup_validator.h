#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "rules/custom_game_setup.h"
#include "rules/player.h"
#include "rules/position_editor_validation_issue.h"

namespace zorvathan {

// The rules of hidden armies: each side places its own army unseen on its half, and the two
// are joined into one start position once both are locked. Every army weighs exactly the
// orthodox army's 39 and fills its rows from the back rank forward.
//
// These checks are the gate for a network peer's army: a setup that passes them can be loaded
// on a board safely (every piece on its own tile within 0..63).
class CustomSetupValidator {
 public:
  static constexpr int armyBudget = 39;

  CustomSetupValidator() = delete;

  // The first problem of one side's hidden setup as an English sentence, shown and sent to the
  // peer as it is; none when the setup is acceptable.
  static std::optional<std::string> validateSingleSideSetup(const CustomGameSetup& setup,
                                                            Player player);
  // The same for an army a network peer sent: pieces that cannot start a game (the promotion
  // placeholder) are refused, and move counts are cleared, as a starting army has moved nothing
  // and a count would change its castling and double-step rights.
  static std::optional<std::string> validatePeerSingleSideSetup(CustomGameSetup& setup,
                                                                Player player);
  // Every problem of a joined setup, in a fixed order; empty when it may be played.
  static std::vector<PositionEditorValidationIssue> validateCombinedSetup(
      const CustomGameSetup& setup);
  // The sentence told to both players when their revealed armies make no game (`issues` from
  // validateCombinedSetup, not empty).
  static std::string combinedSetupProblem(const std::vector<PositionEditorValidationIssue>& issues);
  // player1's pieces of `player1Setup`, then player2's of `player2Setup`, renumbered from 0;
  // player1 to move, side flags and profile from the two formations.
  static CustomGameSetup combineSideSetups(const CustomGameSetup& player2Setup,
                                           const CustomGameSetup& player1Setup);

 private:
  using TileView = std::array<const ChessPiece*, 64>;

  static int _armyWeightUsed(const CustomGameSetup& setup, Player player);
  // Later pieces on a tile replace earlier ones; pieces off the board are left out.
  static TileView _buildTiles(const CustomGameSetup& setup);
  static bool _respectsRowFillRule(const TileView& tiles, Player player);
};

// The orthodox start as a setup: player1's pieces, then player2's, with the ids of ChessBoard().
CustomGameSetup buildStandardSetup(Player sideToMove = Player::player1);

}  // namespace zorvathan
