#pragma once

#include <algorithm>
#include <cstdint>

#include "types.h"

namespace zorvathan::engine {

// The learned evaluation: every piece on its square is an input, seen from each side (own
// pieces and the opponent's, the board mirrored for Black), through one hidden layer of
// kNetHidden clipped units per side into one output in centipawns.
constexpr int kNetInputs = 2 * kPieceTypeCount * 64;
constexpr int kNetHidden = 128;
// Fixed-point scales: a hidden unit's activation 1.0 is kNetActivationScale, and an output
// weight of one centipawn is kNetOutputScale.
constexpr int kNetActivationScale = 256;
constexpr int kNetOutputScale = 16;

extern const std::int16_t kNetFeatureWeights[kNetInputs * kNetHidden];
extern const std::int16_t kNetHiddenBias[kNetHidden];
extern const std::int16_t kNetOutputWeights[2 * kNetHidden];
extern const std::int32_t kNetOutputBias;

inline int netFeature(Color perspective, Piece p, int sq) {
  const int relative = colorOf(p) == perspective ? 0 : 1;
  const int square = perspective == kWhite ? sq : sq ^ 56;
  return (relative * kPieceTypeCount + typeOf(p)) * 64 + square;
}

// The output in centipawns from the side to move's view, from both sides' hidden sums.
// Always inlined, so that each build of NetAccumulator::evaluate gets its own.
template <typename Sum>
[[gnu::always_inline]] inline int netOutput(const Sum* us, const Sum* them) {
  std::int32_t total = kNetOutputBias;
  for (int i = 0; i < kNetHidden; ++i)
    total += std::int32_t(std::clamp<Sum>(us[i], 0, kNetActivationScale)) * kNetOutputWeights[i];
  for (int i = 0; i < kNetHidden; ++i)
    total += std::int32_t(std::clamp<Sum>(them[i], 0, kNetActivationScale)) *
             kNetOutputWeights[kNetHidden + i];
  return total / (kNetActivationScale * kNetOutputScale);
}

// 16-bit sums halve the work of every update. They wrap round, but adding and taking away are
// exact modulo 2^16, so they equal the true sums whenever those fit: the weights' exporter
// checks that they do for any kNetExactPieces pieces. A board with more (the position editor
// allows it) is read afresh in 32 bits.
constexpr int kNetExactPieces = 32;

// The hidden layer's sums for both sides, kept up to date piece by piece as moves are made
// and taken back. The updates and the output are most of the evaluation's cost; network.cpp
// builds them for AVX2 as well and picks that form at load time where the processor has it.
struct NetAccumulator {
  alignas(64) std::int16_t sums[2][kNetHidden];

  void reset();
  void add(Piece p, int sq);
  void remove(Piece p, int sq);
  void move(Piece p, int from, int to);
  int evaluate(Color sideToMove) const;
};

// The same output computed from the whole board in 32 bits.
inline int netEvaluateFresh(const Piece* board, Color sideToMove) {
  std::int32_t sums[2][kNetHidden];
  for (int c = 0; c < 2; ++c) {
    for (int i = 0; i < kNetHidden; ++i) sums[c][i] = kNetHiddenBias[i];
    for (int sq = 0; sq < 64; ++sq) {
      if (board[sq] == kNoPiece) continue;
      const std::int16_t* w = kNetFeatureWeights + netFeature(Color(c), board[sq], sq) * kNetHidden;
      for (int i = 0; i < kNetHidden; ++i) sums[c][i] += w[i];
    }
  }
  return netOutput(sums[sideToMove], sums[~sideToMove]);
}

}  // namespace zorvathan::engine
