#pragma once

namespace zorvathan {

// How long the engine thinks and on how many threads.
class EnginePolicy {
 public:
  // 1000 ms per difficulty level 1..5; 3000 ms for any other value.
  static int thinkTimeMsForDifficulty(int difficulty);
  // Half the processors (1..8) at level 5 with the multi-threaded preference on; else 1.
  static int searchThreads(int level, bool multiThreaded, int processors);
  // searchThreads with the processors the platform reports.
  static int threadsForDifficulty(int level, bool multiThreadedPreference);
};

}  // namespace zorvathan
