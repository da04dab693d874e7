#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "types.h"

namespace zorvathan::engine {

enum Bound : int { kBoundNone = 0, kBoundUpper = 1, kBoundLower = 2, kBoundExact = 3 };

struct TTHit {
  Move move = kNoMove;
  int score = 0;
  int eval = 0;
  int depth = -1;
  int bound = kBoundNone;
};

// A hash table shared by all search threads without locks: each entry keeps its key xor-ed
// with its data, so a torn write reads as a miss.
class TranspositionTable {
 public:
  bool resize(std::size_t megabytes);
  void clear();
  void newSearch() { _generation = (_generation + 1) & 63; }
  bool probe(Key key, TTHit& hit) const;
  // Starts loading a position's bucket, which a probe soon after will want.
  void prefetch(Key key) const { __builtin_prefetch(&_buckets[key & _mask]); }
  void store(Key key, Move move, int score, int eval, int depth, int bound);

 private:
  struct Entry {
    std::atomic<std::uint64_t> check;
    std::atomic<std::uint64_t> data;
  };
  struct Bucket {
    Entry entries[2];
  };
  struct FreeBuckets {
    void operator()(Bucket* buckets) const;
  };
  std::unique_ptr<Bucket[], FreeBuckets> _buckets;
  std::size_t _mask = 0;
  int _generation = 0;
};

}  // namespace zorvathan::engine
