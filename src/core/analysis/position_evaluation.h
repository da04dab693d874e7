#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "rules/player.h"

namespace zorvathan {

struct ZorvathanAnalysis;

// Who stands better: White's share of the expected result (1 White wins, 0.5 balanced or drawn,
// 0 Black wins) and a mate distance seen from White (positive: White mates; 0: none known).
struct PositionEvaluation {
  double whiteShare = 0.5;
  int mate = 0;

  // The share from an engine score given for the side to move.
  static PositionEvaluation fromScore(int cp, int mate, Player sideToMove);
  // The engine's verdict on a position in which `sideToMove` was to move.
  static PositionEvaluation fromAnalysis(const ZorvathanAnalysis& analysis, Player sideToMove);
  // The settled value of a finished game; none is a draw.
  static PositionEvaluation finished(std::optional<Player> winner);

  int whitePercent() const;
  int blackPercent() const { return 100 - whitePercent(); }
  int percentFor(Player player) const;
  // The mover's share: White's for player1, the rest for the other side.
  double shareFor(Player player) const;

  // "PositionEvaluation(white 68%, mate 0)"
  std::string toString() const;

  bool operator==(const PositionEvaluation&) const = default;
};

// White's share from a score in centipawns for the side to move: 1 / (1 + e^(-0.00375 cp)).
double shareFromCentipawns(double cp);

}  // namespace zorvathan

template <>
struct std::hash<zorvathan::PositionEvaluation> {
  std::size_t operator()(const zorvathan::PositionEvaluation& value) const noexcept {
    return std::hash<double>{}(value.whiteShare) * 31 + std::hash<int>{}(value.mate);
  }
};
