#include "tt.h"

#include <sys/mman.h>

#include <cstdlib>
#include <memory>

namespace zorvathan::engine {

namespace {

std::uint64_t pack(Move move, int score, int eval, int depth, int bound, int generation) {
  return std::uint64_t(move) | std::uint64_t(std::uint16_t(std::int16_t(score))) << 16 |
         std::uint64_t(std::uint16_t(std::int16_t(eval))) << 32 |
         std::uint64_t(std::uint8_t(depth + 1)) << 48 | std::uint64_t(bound) << 56 |
         std::uint64_t(generation) << 58;
}

int depthOf(std::uint64_t d) {
  return int((d >> 48) & 0xFF) - 1;
}
int generationOf(std::uint64_t d) {
  return int(d >> 58);
}

}  // namespace

void TranspositionTable::FreeBuckets::operator()(Bucket* buckets) const {
  std::free(buckets);
}

bool TranspositionTable::resize(std::size_t megabytes) {
  std::size_t count = 1;
  while (count * 2 * sizeof(Bucket) <= megabytes * 1024 * 1024) count *= 2;
  const std::size_t bytes = count * sizeof(Bucket);
  // On huge pages where the system offers them: probes land anywhere in the table, and with
  // small pages most of them missed the TLB as well as the cache (6% more nodes a second).
  constexpr std::size_t kHugePage = 2 * 1024 * 1024;
  const bool huge = bytes >= kHugePage;
  void* memory = std::aligned_alloc(huge ? kHugePage : alignof(Bucket), bytes);
  // The old table stays in use when the new one cannot be had.
  if (!memory) return false;
#ifdef MADV_HUGEPAGE
  if (huge) madvise(memory, bytes, MADV_HUGEPAGE);
#endif
  // Constructed atomics start at zero, so the new table is already empty: no clear() pass.
  Bucket* buckets = static_cast<Bucket*>(memory);
  std::uninitialized_default_construct_n(buckets, count);
  _buckets.reset(buckets);
  _mask = count - 1;
  return true;
}

void TranspositionTable::clear() {
  for (std::size_t i = 0; i <= _mask; ++i)
    for (Entry& e : _buckets[i].entries) {
      e.check.store(0, std::memory_order_relaxed);
      e.data.store(0, std::memory_order_relaxed);
    }
}

bool TranspositionTable::probe(Key key, TTHit& hit) const {
  const Bucket& b = _buckets[key & _mask];
  for (const Entry& e : b.entries) {
    std::uint64_t data = e.data.load(std::memory_order_relaxed);
    if ((e.check.load(std::memory_order_relaxed) ^ data) != key || data == 0) continue;
    hit.move = Move(data & 0xFFFF);
    hit.score = std::int16_t(data >> 16);
    hit.eval = std::int16_t(data >> 32);
    hit.depth = depthOf(data);
    hit.bound = int((data >> 56) & 3);
    return true;
  }
  return false;
}

void TranspositionTable::store(Key key, Move move, int score, int eval, int depth, int bound) {
  Bucket& b = _buckets[key & _mask];
  Entry* victim = nullptr;
  int worst = 1 << 30;
  for (Entry& e : b.entries) {
    std::uint64_t data = e.data.load(std::memory_order_relaxed);
    if ((e.check.load(std::memory_order_relaxed) ^ data) == key) {
      if (move == kNoMove) move = Move(data & 0xFFFF);
      if (bound != kBoundExact && depth + 3 < depthOf(data) && generationOf(data) == _generation)
        return;  // keep a much deeper result of this search
      victim = &e;
      break;
    }
    int age = (_generation - generationOf(data)) & 63;
    int worth = depthOf(data) - 8 * age;
    if (worth < worst) {
      worst = worth;
      victim = &e;
    }
  }
  if (depth < -1) depth = -1;
  std::uint64_t data = pack(move, score, eval, depth, bound, _generation);
  victim->data.store(data, std::memory_order_relaxed);
  victim->check.store(key ^ data, std::memory_order_relaxed);
}

}  // namespace zorvathan::engine
