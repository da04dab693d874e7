// The exported C functions: one engine per process, guarded by one lock.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string>

#include "threads.h"
#include "zorvathan_engine.h"

namespace zorvathan::engine {
namespace {

// Size given to the hash table in zor_init. A failed resize makes zor_init fail.
constexpr std::size_t kHashMegabytes = 32;

// scratch takes each new FEN so that a failed parse leaves `position` as it was. random seeds each
// best-move search.
struct Engine {
  TranspositionTable tt;
  SearchMemory memory;
  Position position;
  Position scratch;
  bool hasPosition = false;
  int level = 5;
  int threads = 1;
  std::mt19937_64 random{std::random_device{}()};
};

// Each exported function holds this lock for its whole body, so searches and settings never
// overlap.
std::mutex gMutex;
std::unique_ptr<Engine> gEngine;

// Fails unless the text and its NUL fit. For example, "e7e8q" needs 6 bytes.
bool writeText(const std::string& text, char* buffer, int size) {
  if (!buffer || size <= 0 || text.size() + 1 > std::size_t(size)) return false;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

}  // namespace
}  // namespace zorvathan::engine

using namespace zorvathan::engine;

extern "C" {

int zor_init(void) {
  std::lock_guard lock(gMutex);
  // A second call keeps the existing engine and its settings.
  if (gEngine) return 1;
  initAttacks();
  zobrist::init();
  // Allocation failure gives 0 instead of a thrown exception.
  auto engine = std::unique_ptr<Engine>(new (std::nothrow) Engine);
  if (!engine || !engine->tt.resize(kHashMegabytes)) return 0;
  gEngine = std::move(engine);
  return 1;
}

int zor_shutdown(void) {
  std::lock_guard lock(gMutex);
  if (!gEngine) return 0;
  gEngine.reset();
  return 1;
}

int zor_set_position_fen_with_rules(const char* fen, int rulesProfile) {
  std::lock_guard lock(gMutex);
  if (!gEngine || !fen) return 0;
  if (!gEngine->scratch.setFromFen(fen, rulesProfile)) return 0;
  gEngine->position = gEngine->scratch;
  gEngine->hasPosition = true;
  return 1;
}

int zor_set_difficulty_level(int level) {
  std::lock_guard lock(gMutex);
  if (!gEngine) return 0;
  gEngine->level = std::clamp(level, 1, 5);
  return 1;
}

int zor_set_threads(int threads) {
  std::lock_guard lock(gMutex);
  if (!gEngine) return 0;
  gEngine->threads = std::clamp(threads, 1, kMaxThreads);
  return 1;
}

int zor_best_move_time(int ms, char* buffer, int bufferSize) {
  std::lock_guard lock(gMutex);
  if (!gEngine || !gEngine->hasPosition || !buffer || bufferSize < 7) return 0;
  Engine& e = *gEngine;
  // With no legal move the search is skipped and "(none)" is written.
  if (countLegal(e.position) == 0) return writeText("(none)", buffer, bufferSize) ? 1 : 0;
  SearchLimits limits = limitsForLevel(e.level, ms);
  limits.seed = e.random();
  SearchResult r = runSearch(e.position, limits, e.threads, e.tt, &e.memory);
  return writeText(e.position.moveToText(r.bestMove), buffer, bufferSize) ? 1 : 0;
}

int zor_analyze_time(int ms, int /*reserved*/, char* buffer, int bufferSize, int* cp, int* mate,
                     int* depth) {
  std::lock_guard lock(gMutex);
  if (!gEngine || !gEngine->hasPosition || !buffer || bufferSize < 7 || !cp || !mate || !depth)
    return 0;
  Engine& e = *gEngine;
  if (countLegal(e.position) == 0) {
    // No legal move: mated (the worst score, no move left to count) or stalemate (a draw).
    *cp = e.position.inCheck() ? -kMate : 0;
    *mate = 0;
    *depth = 0;
    return writeText("(none)", buffer, bufferSize) ? 1 : 0;
  }
  // Analysis always uses level 5 and sets no seed, whatever the difficulty level set.
  SearchLimits limits = limitsForLevel(5, ms);
  SearchResult r = runSearch(e.position, limits, e.threads, e.tt, &e.memory);
  if (!writeText(e.position.moveToText(r.bestMove), buffer, bufferSize)) return 0;
  *mate = mateInMoves(r.score);
  *cp = *mate ? (*mate > 0 ? kMate : -kMate) : std::clamp(r.score, -kMateBound, kMateBound);
  *depth = r.depth;
  return 1;
}

}  // extern "C"
