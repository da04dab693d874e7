/*
 * Marks a move's record with what the move left the replying side facing, and plays a move and
 * marks it in one call.
 */
#include "rules/move_record.h"

#include "rules/pending_promotion.h"

namespace zorvathan {

void markReply(ChessBoard& board, Player replying, MoveMeta& record) {
  // Cleared first, so a record marked again, or one whose promotion is still pending, keeps no
  // stale sign.
  record.check = false;
  record.noLegalReply = false;
  record.endedWithoutMate = false;
  if (promotionPending(board)) return;
  const bool inCheck = board.kingInCheck(replying);
  if (board.kingInCheckmate(replying)) {
    record.noLegalReply = true;
    // No legal reply while not in check counts as an end without mate.
    record.endedWithoutMate = !inCheck;
  } else {
    record.check = inCheck;
  }
}

MoveMeta pushMoveRecord(ChessBoard& board, const Move& move) {
  MoveMeta record = board.push(move, true, move.promotionType);
  const MoveStackObject& played = board.moveStack.back();
  // The replying side is the mover's opponent; a move with no moved piece is left unmarked.
  if (played.movedPiece) markReply(board, oppositePlayer(played.movedPiece->player), record);
  return record;
}

}  // namespace zorvathan
