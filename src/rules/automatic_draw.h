#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "rules/chess_board.h"
#include "rules/game_end_reason.h"
#include "rules/player.h"

namespace zorvathan {

// The draws that end a game without a claim: a position seen for the fifth time, seventy-five
// moves by each side without a capture or a pawn move, and material that cannot mate (the last
// two under the standard rules only). Shared by the running game and the import of a move list.

// Placement, side to move, castling and en passant: what makes two positions the same.
std::string repetitionKey(const ChessBoard& board, Player sideToMove);
// Whether a move starts the count towards the seventy-five-move rule again.
bool resetsHalfmoveClock(const MoveStackObject& entry);
// Plies since the last capture or pawn move, counted over the board's moves from its start.
std::int64_t halfmoveClockOfMoves(const ChessBoard& board);
bool hasInsufficientMaterialDraw(const ChessBoard& board);
// Whether `side` alone could never mate, whatever the other side does.
bool hasInsufficientMatingMaterial(const ChessBoard& board, Player side);
bool isLightSquare(int tile);
// The automatic draw of the board's position, given the most times any position of the game
// has occurred so far and the plies since the last capture or pawn move.
std::optional<GameEndReason> automaticDrawReason(const ChessBoard& board,
                                                 std::int64_t mostRepetitions,
                                                 std::int64_t halfmoveClock);

}  // namespace zorvathan
