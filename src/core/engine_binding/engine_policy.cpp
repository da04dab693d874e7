/*
 * Maps a difficulty level to a think time and a thread count; threadsForDifficulty gives
 * searchThreads the processor count that the platform reports.
 */
#include "core/engine_binding/engine_policy.h"

#include <thread>

namespace zorvathan {

int EnginePolicy::thinkTimeMsForDifficulty(int difficulty) {
  return difficulty >= 1 && difficulty <= 5 ? difficulty * 1000 : 3000;
}

int EnginePolicy::searchThreads(int level, bool multiThreaded, int processors) {
  if (!multiThreaded || level != 5) return 1;
  // Example: 12 processors give 6 and 20 give 8, while 0 or 1 give 1, which also covers a platform
  // that reports zero.
  const int n = processors / 2;
  if (n < 1) return 1;
  if (n > 8) return 8;
  return n;
}

int EnginePolicy::threadsForDifficulty(int level, bool multiThreadedPreference) {
  return searchThreads(level, multiThreadedPreference,
                       static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace zorvathan
