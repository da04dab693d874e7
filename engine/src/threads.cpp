#include "threads.h"

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace zorvathan::engine {

// Node budgets and a random preference between root moves make the lower levels weaker;
// level 1 looks one move ahead only. A node budget plays the same on any machine and steps
// more evenly than a depth cap. Level 5 searches without any of them.
SearchLimits limitsForLevel(int level, int ms) {
  static constexpr int kDepth[6] = {0, 1, kMaxPly - 1, kMaxPly - 1, kMaxPly - 1, kMaxPly - 1};
  static constexpr std::uint64_t kNodes[6] = {0, 0, 1500, 12000, 150000, 0};
  static constexpr int kNoise[6] = {0, 100, 50, 15, 0, 0};
  constexpr int kMaxThinkMs = 3600 * 1000;
  level = std::clamp(level, 1, 5);
  SearchLimits limits;
  limits.timeMs = std::clamp(ms, 1, kMaxThinkMs);
  limits.maxDepth = kDepth[level];
  limits.maxNodes = kNodes[level];
  limits.rootNoise = kNoise[level];
  return limits;
}

SearchResult runSearch(const Position& root, const SearchLimits& limits, int threads,
                       TranspositionTable& tt) {
  threads = std::clamp(threads, 1, kMaxThreads);
  SearchShared shared;
  shared.tt = &tt;
  // A small margin for starting and joining the threads keeps the answer within the time.
  shared.timeMs = limits.timeMs > 0 ? std::max(1, limits.timeMs - limits.timeMs / 50) : 0;
  if (limits.maxNodes) shared.maxNodes = limits.maxNodes;
  shared.start = std::chrono::steady_clock::now();
  tt.newSearch();

  std::vector<std::unique_ptr<Searcher>> searchers;
  for (int i = 0; i < threads; ++i)
    searchers.push_back(std::make_unique<Searcher>(shared, root, i));
  std::vector<SearchResult> results(threads);
  std::vector<std::thread> helpers;
  for (int i = 1; i < threads; ++i) {
    SearchLimits helperLimits = limits;
    helperLimits.timeMs = 0;
    helpers.emplace_back([&, i, helperLimits] { searchers[i]->run(helperLimits, results[i]); });
  }
  searchers[0]->run(limits, results[0]);
  shared.stop.store(true);
  for (std::thread& t : helpers) t.join();
  SearchResult result = results[0];
  result.nodes = shared.nodes.load();
  return result;
}

}  // namespace zorvathan::engine
