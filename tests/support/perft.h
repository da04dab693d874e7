#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "rules/chess_board.h"

namespace zorvathan::rules_testing {

// Every distinct legal move of `side`: castling once (as the king onto its rook, not again as
// the rook onto its king), a promotion once per choosable piece with `promotionType` set.
std::vector<Move> perftMoves(ChessBoard& board, Player side);

// Leaf positions `depth` plies below the board's position, `side` to move first. The board is
// left as it was.
std::uint64_t perft(ChessBoard& board, Player side, int depth);

// Per first move: its coordinate text ("e2e4", "e7e8q") and the leaves below it.
std::vector<std::pair<std::string, std::uint64_t>> perftDivide(ChessBoard& board, Player side,
                                                               int depth);

// A board and side to move from FEN text read as pasted text (the en-passant square, the
// clocks and the move number are not read); throws std::invalid_argument when it is refused.
std::pair<ChessBoard, Player> boardFromFen(const std::string& fen);

}  // namespace zorvathan::rules_testing
