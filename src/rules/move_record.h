#pragma once

#include "rules/chess_board.h"
#include "rules/move_meta.h"
#include "rules/player.h"

namespace zorvathan {

// The one way a move's record learns what the move left the other side facing: check, mate
// (noLegalReply) or no legal reply without check (noLegalReply with endedWithoutMate). Live
// play, the replay of a saved or imported game and a shown line all mark their records here,
// so a move reads the same in each. `board` stands after the move; earlier marks are replaced.
// While a promotion waits for its piece nothing is marked: the piece decides.
void markReply(ChessBoard& board, Player replying, MoveMeta& record);

// Plays a move the board lists and gives its full record: the board's notation facts and the
// reply's marks.
MoveMeta pushMoveRecord(ChessBoard& board, const Move& move);

}  // namespace zorvathan
