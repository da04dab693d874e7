/*
 * Forwards each call unchanged to the engine library's C function of the same purpose and returns
 * its int status. It does no conversion, no checking and no threading, which is why the helper
 * thread's serve() interprets the status and guards the buffers itself.
 */
#include "core/engine_binding/zorvathan_ffi_bindings_generated.h"

#include <zorvathan_engine.h>

namespace zorvathan::ffi {

int zorInit() {
  return zor_init();
}
int zorShutdown() {
  return zor_shutdown();
}
int zorSetPositionFenWithRules(const char* fen, std::int32_t rulesProfile) {
  return zor_set_position_fen_with_rules(fen, rulesProfile);
}
int zorSetDifficultyLevel(std::int32_t level) {
  return zor_set_difficulty_level(level);
}
int zorSetThreads(std::int32_t threads) {
  return zor_set_threads(threads);
}
int zorBestMoveTime(std::int32_t ms, char* buffer, std::int32_t size) {
  return zor_best_move_time(ms, buffer, size);
}
int zorAnalyzeTime(std::int32_t ms, std::int32_t reserved, char* buffer, std::int32_t size,
                   std::int32_t* cp, std::int32_t* mate, std::int32_t* depth) {
  return zor_analyze_time(ms, reserved, buffer, size, cp, mate, depth);
}

}  // namespace zorvathan::ffi
