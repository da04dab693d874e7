#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/custom_game_setup.h"
#include "rules/game_end_reason.h"
#include "rules/move.h"
#include "rules/player.h"

namespace zorvathan {

// Ordered as the import dialogs list their messages.
enum class MoveListImportIssue : std::uint8_t {
  noMoves,
  customSetupUnsupported,
  unreadableStartFen,
  unreadableMove,
  illegalMove,
  ambiguousMove,
  // More moves than the caller's limit; nothing was replayed.
  tooManyMoves,
};

// Either the moves with the start setup and the header facts, or the first problem with the
// token at fault and its move number.
struct MoveListImportResult {
  std::vector<Move> moves;
  std::optional<MoveListImportIssue> issue;
  std::optional<std::string> failingToken;
  std::optional<int> moveNumber;
  std::optional<CustomGameSetup> setup;
  std::optional<int> playerCount;
  std::optional<int> aiDifficulty;
  std::optional<int> timeLimit;
  std::optional<int> viewingMove;
  std::optional<std::int64_t> player1TimeLeftMs;
  std::optional<std::int64_t> player2TimeLeftMs;
  bool hasResult = false;
  bool isDrawResult = false;
  GameEndReason endReason = GameEndReason::none;
  std::optional<Player> winner;
};

// Reads a pasted move list ("1. e4 e5 2. Nf3") or a snapshot text back into moves, replaying
// each one on a board so that only legal moves come through. Problems are results. The
// automatic draws apply as in play: a game that reaches one ends there as a draw (unless the
// text gives its own result) and a move after it is not legal. More than `maxPlies` moves are
// refused before any is replayed.
MoveListImportResult importMoveList(std::string_view text,
                                    std::size_t maxPlies = std::numeric_limits<std::size_t>::max());

// Cheap tests for offering clipboard text as a game.
bool looksLikeMoveList(std::string_view text);
bool looksLikeSharedGame(std::string_view text);

// Text that went through a form encoding has "+" for every blank.
std::string undoFormSpaceEncoding(std::string_view text);

}  // namespace zorvathan
