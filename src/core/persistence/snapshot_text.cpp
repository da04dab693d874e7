/*
 * Turns a stored game state map into the plain-text analysis snapshot. savedGameSnapshotText reads
 * the moves and custom setup through the state map codecs and refuses the map when any move is
 * illegal. It then replays the moves up to the viewed index on a fresh board to get the current
 * FEN and the side to move, and reads the remaining header values leniently into SnapshotFacts.
 * formatSnapshotText lays those facts out as newline-joined lines, so a caller that fills
 * SnapshotFacts itself gets the same layout.
 */
#include "core/persistence/snapshot_text.h"

#include <algorithm>
#include <limits>

#include "rules/chess_board.h"
#include "rules/move_notation.h"

namespace zorvathan {

namespace {

// Counts 1 and 2 name the human modes and 3 the engine-vs-engine mode; any other count, including
// a clamped out-of-range one, prints Unknown.
std::string modeLabel(int playerCount) {
  switch (playerCount) {
    case 1: return "1 Player";
    case 2: return "2 Player";
    case 3: return "Engine vs Engine";
    default: return "Unknown";
  }
}

// A header value: none when absent or null, a format error for another JSON type.
std::optional<std::int64_t> headerInteger(const StateMap& state, const char* key) {
  const auto found = state.find(key);
  if (found == state.end() || found->is_null()) return std::nullopt;
  if (!found->is_number_integer()) {
    throw StateMapFormatError(std::string("Expected an integer for ") + key + ".");
  }
  // Unsigned values above the int64 range are saturated rather than refused, unlike the strict
  // codec readers; 18446744073709551615 becomes 9223372036854775807.
  if (found->is_number_unsigned()) {
    return static_cast<std::int64_t>(std::min<std::uint64_t>(
        found->get<std::uint64_t>(), std::numeric_limits<std::int64_t>::max()));
  }
  return found->get<std::int64_t>();
}

std::optional<bool> headerBool(const StateMap& state, const char* key) {
  const auto found = state.find(key);
  if (found == state.end() || found->is_null()) return std::nullopt;
  if (!found->is_boolean())
    throw StateMapFormatError(std::string("Expected a boolean for ") + key + ".");
  return found->get<bool>();
}

// Saturates instead of wrapping, so a stored timeLimit of 5000000000 prints as 2147483647.
int clampToInt(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

}  // namespace

std::string savedGameSnapshotText(const StateMap& state) {
  if (!state.is_object()) throw UnreadableSavedGame("Expected a game state object.");
  std::vector<Move> moves;
  std::optional<CustomGameSetup> setup;
  // Format errors in the moves or setup are rethrown as UnreadableSavedGame with the same message;
  // header values read below throw StateMapFormatError directly.
  try {
    moves = parseMoves(state);
    setup = parseCustomSetup(state);
  } catch (const StateMapFormatError& error) {
    throw UnreadableSavedGame(error.what());
  }
  // Only moves that the board can play are replayed.
  if (firstIllegalMove(setup, moves)) throw UnreadableSavedGame("A stored move cannot be played.");

  SnapshotFacts facts;
  // An absent or null playerCount counts as the 1 Player mode.
  facts.playerCount = clampToInt(headerInteger(state, "playerCount").value_or(1));
  const auto moveCount = static_cast<std::int64_t>(moves.size());
  // The viewed index defaults to the whole history and is clamped to 0..moveCount, so with 10
  // moves a stored -3 shows the start position and 25 shows all 10.
  const auto shown = static_cast<std::size_t>(std::clamp<std::int64_t>(
      headerInteger(state, "viewMoveIndex").value_or(moveCount), 0, moveCount));

  ChessBoard board = setup ? ChessBoard::fromSetup(*setup) : ChessBoard();
  Player side = setup ? setup->sideToMove : Player::player1;
  if (setup) facts.startFen = board.toFen(setup->sideToMove);
  // Replays only the shown moves, flipping the side after each, so Current FEN and Turn describe
  // the viewed position rather than the end of the game; firstIllegalMove above has already
  // accepted every move pushed here.
  for (std::size_t index = 0; index < shown; ++index) {
    board.push(moves[index], false, moves[index].promotionType);
    side = oppositePlayer(side);
  }
  facts.turn = side;
  facts.currentFen = board.toFen(side);

  const std::optional<bool> locked = headerBool(state, "finishedGameLocked");
  const std::optional<bool> gameOver = headerBool(state, "gameOver");
  // A present finishedGameLocked alone decides whether the game ended, even when false; gameOver
  // counts only when the lock flag is absent or null.
  facts.ended = locked ? *locked : gameOver.value_or(false);
  const std::optional<std::int64_t> winner = headerInteger(state, "resultWinner");
  // Only resultWinner 0 or 1 sets a winner; any other value or none leaves it empty, which an
  // ended game prints as a draw.
  if (winner == 0) facts.winner = Player::player1;
  if (winner == 1) facts.winner = Player::player2;
  const std::int64_t endReason = headerInteger(state, "endReason").value_or(0);
  // End reason indices outside the name table fall back to none instead of failing.
  facts.endReason =
      endReason >= 0 && endReason < static_cast<std::int64_t>(gameEndReasonNames.size())
          ? static_cast<GameEndReason>(endReason)
          : GameEndReason::none;
  facts.timeLimit = clampToInt(headerInteger(state, "timeLimit").value_or(0));
  facts.player1TimeLeftMs = headerInteger(state, "player1TimeLeftMs").value_or(0);
  facts.player2TimeLeftMs = headerInteger(state, "player2TimeLeftMs").value_or(0);
  facts.aiDifficulty = clampToInt(headerInteger(state, "aiDifficulty").value_or(0));
  // Each engine difficulty falls back to the single AI difficulty when absent.
  facts.engineWhiteDifficulty =
      clampToInt(headerInteger(state, "engineWhiteDifficulty").value_or(facts.aiDifficulty));
  facts.engineBlackDifficulty =
      clampToInt(headerInteger(state, "engineBlackDifficulty").value_or(facts.aiDifficulty));
  // Set only when the view stops short of the last move, for example at move 7 of 10.
  if (shown != moves.size()) facts.viewingMove = static_cast<int>(shown);

  std::optional<std::string> resultToken;
  // The result token ends the move list only for an ended game, using the same winner mapping as
  // the Result line in formatSnapshotText.
  if (facts.ended) {
    resultToken = facts.winner == Player::player1   ? "1-0"
                  : facts.winner == Player::player2 ? "0-1"
                                                    : "1/2-1/2";
  }
  facts.moveEntries = buildMoveListEntriesForHistory(moves, resultToken, setup);
  return formatSnapshotText(facts);
}

// Collects lines in a fixed order and joins them with single newlines, with no trailing newline;
// each optional fact adds its line only when present.
std::string formatSnapshotText(const SnapshotFacts& facts) {
  std::vector<std::string> lines;
  lines.emplace_back("Zorvathan Analysis Snapshot");
  lines.push_back("Mode: " + modeLabel(facts.playerCount));
  lines.push_back(std::string("Turn: ") + (facts.turn == Player::player1 ? "white" : "black"));
  if (facts.startFen) lines.push_back("Start FEN: " + *facts.startFen);
  lines.push_back("Current FEN: " + facts.currentFen);
  lines.push_back("Time Limit: " + std::to_string(facts.timeLimit));
  if (facts.timeLimit > 0) {
    // Remaining times are shown in whole seconds by integer division, so 90500 ms prints as 90.
    lines.push_back("Clock: " + std::to_string(facts.player1TimeLeftMs / 1000) + "/" +
                    std::to_string(facts.player2TimeLeftMs / 1000));
  }
  if (facts.ended) {
    const char* result = facts.winner == Player::player1   ? "1-0"
                         : facts.winner == Player::player2 ? "0-1"
                                                           : "1/2-1/2";
    lines.push_back(std::string("Result: ") + result);
    lines.push_back("End Reason: " + std::string(gameEndReasonName(facts.endReason)));
  }
  if (facts.viewingMove) lines.push_back("Viewing Move: " + std::to_string(*facts.viewingMove));
  // The difficulty lines depend on the mode: one for playerCount 1, both engine difficulties for
  // 3, none otherwise.
  if (facts.playerCount == 1) {
    lines.push_back("AI Difficulty: " + std::to_string(facts.aiDifficulty));
  }
  if (facts.playerCount == 3) {
    lines.push_back("White AI Difficulty: " + std::to_string(facts.engineWhiteDifficulty));
    lines.push_back("Black AI Difficulty: " + std::to_string(facts.engineBlackDifficulty));
    if (facts.engineVsEnginePaused) {
      lines.push_back(std::string("Paused: ") + (*facts.engineVsEnginePaused ? "true" : "false"));
    }
  }
  // Keyed off startFen, which savedGameSnapshotText sets only when the game has a custom setup.
  if (facts.startFen) lines.emplace_back("Custom Setup: true");
  if (facts.onlinePlayerId) lines.push_back("Online Player ID: " + *facts.onlinePlayerId);
  if (facts.onlineSessionId) lines.push_back("Online Session ID: " + *facts.onlineSessionId);
  lines.emplace_back();
  lines.emplace_back("Moves:");
  std::string moveLine;
  // Entries are joined by single spaces on one line; an empty history still ends the text with an
  // empty line after Moves:.
  for (const std::string& entry : facts.moveEntries) {
    if (!moveLine.empty()) moveLine += ' ';
    moveLine += entry;
  }
  lines.push_back(std::move(moveLine));

  std::string text;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    if (index > 0) text += '\n';
    text += lines[index];
  }
  return text;
}

}  // namespace zorvathan
