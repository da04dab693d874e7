/*
 * Scores a reviewed game from engine win shares (White's expected result, 0 to 1, before and after
 * each ply). Each move is marked by how much share and centipawn value its mover lost, and
 * summaries count those marks per side. whiteShares lays the verdicts out as one share per
 * position. accuracy turns per-ply losses into a score out of 100 per side, weighting volatile
 * stretches of the game more.
 */
#include "core/analysis/game_review.h"

#include <algorithm>
#include <cmath>

namespace zorvathan {

std::string moveMarkName(MoveMark mark) {
  switch (mark) {
    case MoveMark::inaccuracy: return "inaccuracy";
    case MoveMark::mistake: return "mistake";
    case MoveMark::blunder: return "blunder";
  }
  // Reached only for a value outside the three named marks; the empty name is not mapped back by
  // moveMarkFromName.
  return {};
}

std::optional<MoveMark> moveMarkFromName(std::string_view name) {
  for (MoveMark mark : {MoveMark::inaccuracy, MoveMark::mistake, MoveMark::blunder}) {
    if (moveMarkName(mark) == name) return mark;
  }
  return std::nullopt;
}

ReviewSummary ReviewSummary::of(Player side, const std::vector<Player>& sides,
                                const std::vector<std::optional<ReviewedMove>>& verdicts) {
  ReviewSummary summary;
  for (std::size_t i = 0; i < sides.size(); ++i) {
    if (sides[i] != side) continue;
    ++summary.moves;
    // A move past the end of verdicts still counts as played, but not as reviewed.
    if (i >= verdicts.size() || !verdicts[i]) continue;
    ++summary.reviewed;
    if (!verdicts[i]->mark) continue;
    switch (*verdicts[i]->mark) {
      case MoveMark::blunder: ++summary.blunders; break;
      case MoveMark::mistake: ++summary.mistakes; break;
      case MoveMark::inaccuracy: ++summary.inaccuracies; break;
    }
  }
  return summary;
}

double GameReview::centipawns(double share) {
  // Inverse logistic: share 0.6 gives ln(1.5)/0.00375 ≈ 108 and share 0.5 gives 0. Shares 0 and 1
  // give infinities, which are clamped to ±2000.
  const double cp = std::log(share / (1.0 - share)) / 0.00375;
  // A share outside 0..1 makes the logarithm NaN, which is read as an even position.
  if (std::isnan(cp)) return 0;
  return std::clamp(cp, -2000.0, 2000.0);
}

double GameReview::lossFor(Player side, const PositionEvaluation& before,
                           const PositionEvaluation& after) {
  return std::max(0.0, before.shareFor(side) - after.shareFor(side));
}

double GameReview::cpLossFor(Player side, const PositionEvaluation& before,
                             const PositionEvaluation& after) {
  // Centipawns are from White's side. A share going from 0.6 to 0.4 costs White 108 − (−108) =
  // 216.
  const double sign = side == Player::player1 ? 1.0 : -1.0;
  return std::max(0.0, sign * (centipawns(before.whiteShare) - centipawns(after.whiteShare)));
}

std::optional<MoveMark> GameReview::markFor(double shareLoss, double cpLoss) {
  // The centipawn test can only make a move a blunder: a 0.12 share loss with 300 cp is a mistake,
  // with 500 cp a blunder.
  if (cpLoss >= 500 || shareLoss >= 0.15) return MoveMark::blunder;
  if (shareLoss >= 0.10) return MoveMark::mistake;
  if (shareLoss >= 0.05) return MoveMark::inaccuracy;
  return std::nullopt;
}

std::vector<std::optional<double>> GameReview::whiteShares(
    const std::vector<std::optional<ReviewedMove>>& verdicts) {
  std::vector<std::optional<double>> shares;
  if (verdicts.empty()) return shares;
  const std::size_t n = verdicts.size();
  shares.reserve(n + 1);
  // n plies give n + 1 positions. Position k takes verdict k's share before the move, else verdict
  // k − 1's share after, else stays empty.
  for (std::size_t k = 0; k <= n; ++k) {
    if (k < n && verdicts[k]) {
      shares.push_back(verdicts[k]->whiteBefore);
    } else if (k >= 1 && verdicts[k - 1]) {
      shares.push_back(verdicts[k - 1]->whiteAfter);
    } else {
      shares.push_back(std::nullopt);
    }
  }
  return shares;
}

int GameReview::positionAtFraction(int plyCount, double fraction) {
  // 40 plies at fraction 0.33 gives lround(13.2) = 13; the clamp keeps the result within
  // 0..plyCount.
  return static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * plyCount));
}

double GameReview::moveAccuracy(double lossPoints) {
  // No loss gives 99.9999. A 10-point loss gives 103.1668·e^−0.4354 − 3.1669 ≈ 63.6.
  return std::clamp(103.1668 * std::exp(-0.04354 * lossPoints) - 3.1669, 0.0, 100.0);
}

namespace {

double windowWeight(std::vector<double>::const_iterator begin,
                    std::vector<double>::const_iterator end) {
  const double count = static_cast<double>(end - begin);
  double mean = 0;
  for (auto it = begin; it != end; ++it) mean += *it;
  mean /= count;
  double squares = 0;
  for (auto it = begin; it != end; ++it) squares += (*it - mean) * (*it - mean);
  // Population standard deviation of the window, held between 0.5 and 12.
  return std::clamp(std::sqrt(squares / count), 0.5, 12.0);
}

}  // namespace

std::pair<std::optional<double>, std::optional<double>> GameReview::accuracy(
    const std::vector<double>& shares, const std::vector<Player>& sides) {
  const std::size_t n = sides.size();
  // There must be exactly one more share than plies, one per position; otherwise both results are
  // empty.
  if (n == 0 || shares.size() != n + 1) return {};
  std::vector<double> win;
  win.reserve(shares.size());
  for (double share : shares) win.push_back(share * 100.0);

  // A volatile stretch of the game weighs more than a quiet one: each ply's window spreads
  // over the win percentages around it, the first ones sharing the opening window.
  const std::size_t w = std::clamp<std::size_t>(n / 10, 2, 8);
  std::vector<double> weights;
  weights.reserve(n);
  // w is n/10 held to 2..8, so 40 plies give 4. The first w − 2 plies share the opening window's
  // weight, and each later window of w positions adds one more, giving exactly n weights.
  const double opening = windowWeight(win.begin(), win.begin() + std::min(w, n + 1));
  for (std::size_t i = 0; i + 2 < w; ++i) weights.push_back(opening);
  for (std::size_t j = 0; j + w <= n + 1; ++j) {
    weights.push_back(windowWeight(win.begin() + j, win.begin() + j + w));
  }

  struct Sums {
    int count = 0;
    double weights = 0;
    double weighted = 0;
    double harmonic = 0;
  };
  Sums white;
  Sums black;
  for (std::size_t j = 0; j < n; ++j) {
    const bool isWhite = sides[j] == Player::player1;
    const double sign = isWhite ? 1.0 : -1.0;
    // The loss is in win-percentage points from the mover's side; a move that helps the mover
    // costs 0.
    const double loss = std::max(0.0, sign * (win[j] - win[j + 1]));
    const double a = moveAccuracy(loss);
    const double weight = weights[std::min(j, weights.size() - 1)];
    Sums& sums = isWhite ? white : black;
    sums.count += 1;
    sums.weights += weight;
    sums.weighted += a * weight;
    // Accuracies below 1 count as 1 in the harmonic sum, so a zero-accuracy move cannot divide by
    // zero.
    sums.harmonic += 1.0 / std::max(a, 1.0);
  }
  auto result = [](const Sums& sums) -> std::optional<double> {
    if (sums.count == 0) return std::nullopt;
    // The score is the average of the side's weighted mean and its harmonic mean; a side without
    // moves gets none.
    return (sums.weighted / sums.weights + sums.count / sums.harmonic) / 2.0;
  };
  return {result(white), result(black)};
}

}  // namespace zorvathan
