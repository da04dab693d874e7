#include "threads.h"

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace zorvathan::engine {

// Node budgets make the lower levels weaker, each about twice the one below: in self-play a
// doubling of nodes is worth about 200 Elo at these sizes, a clear but not hopeless step. A
// small random preference between root moves varies the weaker levels' games. A node budget
// plays the same on any machine; level 5 searches for its time without either.
SearchLimits limitsForLevel(int level, int ms) {
  static constexpr std::uint64_t kNodes[6] = {0, 2500, 5000, 10000, 20000, 0};
  static constexpr int kNoise[6] = {0, 20, 15, 10, 5, 0};
  constexpr int kMaxThinkMs = 3600 * 1000;
  level = std::clamp(level, 1, 5);
  SearchLimits limits;
  limits.timeMs = std::clamp(ms, 1, kMaxThinkMs);
  limits.maxNodes = kNodes[level];
  limits.rootNoise = kNoise[level];
  return limits;
}

QuietHistory& SearchMemory::forThread(int thread) {
  while (int(_threads.size()) <= thread) _threads.push_back(std::make_unique<QuietHistory>());
  return *_threads[thread];
}

std::vector<Move> principalVariation(const Position& root, const TranspositionTable& tt,
                                     Move first, int maxLength) {
  auto pos = std::make_unique<Position>(root);  // on the heap: it carries its whole history
  std::vector<Move> line;
  MoveList legal;
  for (Move m = first; m != kNoMove && int(line.size()) < maxLength;) {
    generateLegal(*pos, legal);
    if (std::find(legal.moves, legal.moves + legal.size, m) == legal.moves + legal.size) break;
    line.push_back(m);
    pos->doMove(m);
    // A repetition would lead the table round in a circle.
    if (pos->isDrawByRule(int(line.size()))) break;
    TTHit hit;
    m = tt.probe(pos->key(), hit) ? hit.move : kNoMove;
  }
  return line;
}

SearchResult runSearch(const Position& root, const SearchLimits& limits, int threads,
                       TranspositionTable& tt, SearchMemory* memory) {
  threads = std::clamp(threads, 1, kMaxThreads);
  SearchShared shared;
  shared.tt = &tt;
  // A small margin for starting and joining the threads keeps the answer within the time.
  shared.timeMs = limits.timeMs > 0 ? std::max(1, limits.timeMs - limits.timeMs / 50) : 0;
  if (limits.maxNodes) shared.maxNodes = limits.maxNodes;
  shared.stopWhen = limits.stopWhen;
  if (limits.onIteration) {
    shared.onIteration = [&root, &tt, &limits](const IterationReport& report) {
      IterationReport withLine = report;
      withLine.pv = principalVariation(root, tt, report.pv.front(), report.depth);
      limits.onIteration(withLine);
    };
  }
  shared.start = std::chrono::steady_clock::now();
  tt.newSearch();

  SearchMemory fresh;
  if (!memory) memory = &fresh;
  std::vector<std::unique_ptr<Searcher>> searchers;
  for (int i = 0; i < threads; ++i) {
    QuietHistory& history = memory->forThread(i);
    history.age();
    searchers.push_back(std::make_unique<Searcher>(shared, root, i, history));
  }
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
