#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/analysis/position_evaluation.h"
#include "rules/move.h"
#include "rules/player.h"

namespace zorvathan {

// Stored by name in the mistake puzzles.
enum class MoveMark { inaccuracy, mistake, blunder };

std::string moveMarkName(MoveMark mark);
std::optional<MoveMark> moveMarkFromName(std::string_view name);

// The review's verdict on one ply. The shares are White's, as the review graph shows them.
struct ReviewedMove {
  double shareLoss = 0;
  double cpLoss = 0;
  double whiteBefore = 0.5;
  double whiteAfter = 0.5;
  std::optional<MoveMark> mark;
  // The engine's better move and its notation; only with a mark.
  std::optional<Move> better;
  std::optional<std::string> notation;

  bool operator==(const ReviewedMove&) const = default;
};

// One ply of a reviewed line: the position before it (the mover to move), the mover, the move
// with its promotion piece (the placeholder when it promotes nothing) and its notation.
struct ReviewPly {
  std::string fen;
  Player side = Player::player1;
  Move move;
  std::string notation;

  bool operator==(const ReviewPly&) const = default;
};

// One side's counts in the review.
struct ReviewSummary {
  int blunders = 0;
  int mistakes = 0;
  int inaccuracies = 0;
  // Plies of the side that have a verdict, and all plies of the side.
  int reviewed = 0;
  int moves = 0;

  static ReviewSummary of(Player side, const std::vector<Player>& sides,
                          const std::vector<std::optional<ReviewedMove>>& verdicts);

  bool operator==(const ReviewSummary&) const = default;
};

// The review's arithmetic: shares, losses, marks, the graph and the accuracy per side.
class GameReview {
 public:
  // The score in centipawns that gives this share, within -2000..2000.
  static double centipawns(double share);
  // What the mover gave away, never below 0.
  static double lossFor(Player side, const PositionEvaluation& before,
                        const PositionEvaluation& after);
  static double cpLossFor(Player side, const PositionEvaluation& before,
                          const PositionEvaluation& after);
  static std::optional<MoveMark> markFor(double shareLoss, double cpLoss);

  // White's share before the first ply and after every ply; none where no verdict tells.
  static std::vector<std::optional<double>> whiteShares(
      const std::vector<std::optional<ReviewedMove>>& verdicts);
  // The ply shown for a tap at this fraction of the graph's width.
  static int positionAtFraction(int plyCount, double fraction);
  // White's and Black's accuracy in percent from White's shares (n + 1 values for n plies)
  // and the mover of each ply; none for a side without plies.
  static std::pair<std::optional<double>, std::optional<double>> accuracy(
      const std::vector<double>& shares, const std::vector<Player>& sides);
  // One move's accuracy from the mover's loss in percentage points.
  static double moveAccuracy(double lossPoints);
};

}  // namespace zorvathan
