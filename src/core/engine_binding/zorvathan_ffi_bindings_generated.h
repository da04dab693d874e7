#pragma once

#include <cstdint>

namespace zorvathan::ffi {

// Thin calls into the native engine; the application links the library directly. Every
// function answers the engine's C int (1 = success). Called only from the helper thread.
int zorInit();
int zorShutdown();
int zorSetPositionFenWithRules(const char* fen, std::int32_t rulesProfile);
int zorSetDifficultyLevel(std::int32_t level);
int zorSetThreads(std::int32_t threads);
int zorBestMoveTime(std::int32_t ms, char* buffer, std::int32_t size);
int zorAnalyzeTime(std::int32_t ms, std::int32_t reserved, char* buffer, std::int32_t size,
                   std::int32_t* cp, std::int32_t* mate, std::int32_t* depth);

}  // namespace zorvathan::ffi
