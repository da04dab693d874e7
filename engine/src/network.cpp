#include "network.h"

namespace zorvathan::engine {

// Each function is built twice, for the baseline instruction set and for AVX2; the loader
// binds the one this processor runs. AVX2 doubles the width of every loop below, which is
// about an eighth of the whole search's speed.
#define ZORVATHAN_NET_CLONES __attribute__((target_clones("avx2", "default")))

ZORVATHAN_NET_CLONES void NetAccumulator::reset() {
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kNetHidden; ++i) sums[c][i] = kNetHiddenBias[i];
}

ZORVATHAN_NET_CLONES void NetAccumulator::add(Piece p, int sq) {
  for (int c = 0; c < 2; ++c) {
    const std::int16_t* w = kNetFeatureWeights + netFeature(Color(c), p, sq) * kNetHidden;
    for (int i = 0; i < kNetHidden; ++i) sums[c][i] = std::int16_t(sums[c][i] + w[i]);
  }
}

ZORVATHAN_NET_CLONES void NetAccumulator::remove(Piece p, int sq) {
  for (int c = 0; c < 2; ++c) {
    const std::int16_t* w = kNetFeatureWeights + netFeature(Color(c), p, sq) * kNetHidden;
    for (int i = 0; i < kNetHidden; ++i) sums[c][i] = std::int16_t(sums[c][i] - w[i]);
  }
}

ZORVATHAN_NET_CLONES void NetAccumulator::move(Piece p, int from, int to) {
  for (int c = 0; c < 2; ++c) {
    const std::int16_t* out = kNetFeatureWeights + netFeature(Color(c), p, from) * kNetHidden;
    const std::int16_t* in = kNetFeatureWeights + netFeature(Color(c), p, to) * kNetHidden;
    for (int i = 0; i < kNetHidden; ++i) sums[c][i] = std::int16_t(sums[c][i] + in[i] - out[i]);
  }
}

ZORVATHAN_NET_CLONES int NetAccumulator::evaluate(Color sideToMove) const {
  return netOutput(sums[sideToMove], sums[~sideToMove]);
}

}  // namespace zorvathan::engine
