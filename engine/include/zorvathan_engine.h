#pragma once

// The native engine's C interface. Every function returns 1 on success and 0 otherwise;
// nothing works before zor_init or after zor_shutdown. Texts are written only into the
// caller's buffers and are always NUL-terminated.

#if defined(_WIN32)
#define ZOR_API __declspec(dllexport)
#else
#define ZOR_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

ZOR_API int zor_init(void);
ZOR_API int zor_shutdown(void);

// fen: extended FEN (fields 7 and 8 optional); rulesProfile: 0 autoDetect, 1 standard,
// 2 variant. The text is copied; no pointer to it is kept.
ZOR_API int zor_set_position_fen_with_rules(const char* fen, int rulesProfile);

// Levels 1 (weakest) to 5 (full strength); other values are clamped.
ZOR_API int zor_set_difficulty_level(int level);

// Search threads, clamped to 1..8; all threads share one hash table.
ZOR_API int zor_set_threads(int threads);

// Writes the best move ("e2e4", "e7e8q", castling "e1g1") or "(none)" when the side to
// move has no legal move. The buffer needs at least 7 bytes.
ZOR_API int zor_best_move_time(int ms, char* buffer, int bufferSize);

// Full-strength analysis of the position last set. cp is from the side to move; mate is
// the distance in moves (positive: the side to move mates), 0 when no mate was seen.
// reserved is unused and should be 0.
ZOR_API int zor_analyze_time(int ms, int reserved, char* buffer, int bufferSize, int* cp, int* mate,
                             int* depth);

#ifdef __cplusplus
}
#endif
