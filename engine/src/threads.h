#pragma once

#include "search.h"

namespace zorvathan::engine {

constexpr int kMaxThreads = 8;

// The limits of a timed search at a difficulty level (clamped to 1..5).
SearchLimits limitsForLevel(int level, int ms);

// Runs one search on `threads` threads that share `tt`; the first thread keeps the time and
// gives the answer. All memory is set up before the threads start.
SearchResult runSearch(const Position& root, const SearchLimits& limits, int threads,
                       TranspositionTable& tt);

}  // namespace zorvathan::engine
