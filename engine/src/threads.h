#pragma once

#include <memory>
#include <vector>

#include "search.h"

namespace zorvathan::engine {

constexpr int kMaxThreads = 8;

// The limits of a timed search at a difficulty level (clamped to 1..5).
SearchLimits limitsForLevel(int level, int ms);

// What the threads learnt about move order, handed from one search to the next.
class SearchMemory {
 public:
  QuietHistory& forThread(int thread);

 private:
  std::vector<std::unique_ptr<QuietHistory>> _threads;
};

// Runs one search on `threads` threads that share `tt`; the first thread keeps the time and
// gives the answer. Without `memory` the search starts from an empty history. All memory is
// set up before the threads start.
// The expected line from `root`: `first`, then the best moves the table holds, as long as they
// are legal and at most `maxLength` moves.
std::vector<Move> principalVariation(const Position& root, const TranspositionTable& tt,
                                     Move first, int maxLength);

SearchResult runSearch(const Position& root, const SearchLimits& limits, int threads,
                       TranspositionTable& tt, SearchMemory* memory = nullptr);

}  // namespace zorvathan::engine
