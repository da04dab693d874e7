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

// The hidden layer's sums for both sides, kept up to date piece by piece as moves are made
// and taken back; integer sums, so that taking a move back restores them exactly.
struct NetAccumulator {
  alignas(64) std::int32_t sums[2][kNetHidden];

  void reset() {
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < kNetHidden; ++i) sums[c][i] = kNetHiddenBias[i];
  }
  void add(Piece p, int sq) {
    for (int c = 0; c < 2; ++c) {
      const std::int16_t* w = kNetFeatureWeights + netFeature(Color(c), p, sq) * kNetHidden;
      for (int i = 0; i < kNetHidden; ++i) sums[c][i] += w[i];
    }
  }
  void remove(Piece p, int sq) {
    for (int c = 0; c < 2; ++c) {
      const std::int16_t* w = kNetFeatureWeights + netFeature(Color(c), p, sq) * kNetHidden;
      for (int i = 0; i < kNetHidden; ++i) sums[c][i] -= w[i];
    }
  }
  void move(Piece p, int from, int to) {
    for (int c = 0; c < 2; ++c) {
      const std::int16_t* out = kNetFeatureWeights + netFeature(Color(c), p, from) * kNetHidden;
      const std::int16_t* in = kNetFeatureWeights + netFeature(Color(c), p, to) * kNetHidden;
      for (int i = 0; i < kNetHidden; ++i) sums[c][i] += in[i] - out[i];
    }
  }

  // The network's output in centipawns from the side to move's view.
  int evaluate(Color sideToMove) const {
    const std::int32_t* us = sums[sideToMove];
    const std::int32_t* them = sums[~sideToMove];
    std::int32_t total = kNetOutputBias;
    for (int i = 0; i < kNetHidden; ++i)
      total += std::clamp(us[i], 0, kNetActivationScale) * kNetOutputWeights[i];
    for (int i = 0; i < kNetHidden; ++i)
      total += std::clamp(them[i], 0, kNetActivationScale) * kNetOutputWeights[kNetHidden + i];
    return total / (kNetActivationScale * kNetOutputScale);
  }
};

}  // namespace zorvathan::engine
