/*
 * Turns engine scores and finished results into White's share of the expected result, and derives
 * percentages from it. fromScore maps a mate to 1 or 0 and maps centipawns through a logistic
 * curve, both for the side to move. It then flips the share and the mate sign when Black is to
 * move.
 */
#include "core/analysis/position_evaluation.h"

#include <algorithm>
#include <cmath>

#include "core/engine_binding/zorvathan_analysis.h"

namespace zorvathan {

double shareFromCentipawns(double cp) {
  // cp 0 gives 0.5; cp 200 gives 1/(1+e^-0.75) ≈ 0.679.
  return 1.0 / (1.0 + std::exp(-0.00375 * cp));
}

PositionEvaluation PositionEvaluation::fromScore(int cp, int mate, Player sideToMove) {
  double share = 0.5;
  if (mate != 0) {
    share = mate > 0 ? 1.0 : 0.0;
  } else {
    share = shareFromCentipawns(cp);
  }
  if (sideToMove == Player::player1) return {share, mate};
  return {1.0 - share, -mate};
}

PositionEvaluation PositionEvaluation::fromAnalysis(const ZorvathanAnalysis& analysis,
                                                    Player sideToMove) {
  return fromScore(analysis.cp, analysis.mate, sideToMove);
}

PositionEvaluation PositionEvaluation::finished(std::optional<Player> winner) {
  if (winner == Player::player1) return {1.0, 0};
  if (winner == Player::player2) return {0.0, 0};
  return {0.5, 0};
}

int PositionEvaluation::whitePercent() const {
  // std::lround rounds halves away from zero.
  return static_cast<int>(std::clamp(std::lround(whiteShare * 100.0), 0L, 100L));
}

int PositionEvaluation::percentFor(Player player) const {
  return player == Player::player1 ? whitePercent() : 100 - whitePercent();
}

double PositionEvaluation::shareFor(Player player) const {
  return player == Player::player1 ? whiteShare : 1.0 - whiteShare;
}

std::string PositionEvaluation::toString() const {
  return "PositionEvaluation(white " + std::to_string(whitePercent()) + "%, mate " +
         std::to_string(mate) + ")";
}

}  // namespace zorvathan
