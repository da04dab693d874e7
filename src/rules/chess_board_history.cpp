// Making and taking back moves on ChessBoard.
#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "rules/chess_board.h"
#include "rules/pending_promotion.h"

namespace zorvathan {

namespace {

// Either edge row counts, whatever side the pawn belongs to.
bool isLastRow(int tile) {
  const int row = tileToRow(tile);
  return row == 0 || row == 7;
}

// The tile behind a pawn's new tile, as seen from its side: where a pawn taken en passant
// stands.
int tileBehind(const ChessPiece& pawn) {
  // Player1 pawns move towards row 0, so behind is +8: a player1 pawn landing on tile 18 (row 2)
  // has tile 26 behind it.
  return pawn.tile + (pawn.player == Player::player1 ? 8 : -8);
}

}  // namespace

// Everything pop needs is stored in the record before the board changes; with getMeta the notation
// facts are gathered before the move as well, while the other pieces of the same type still see
// the position the move starts from.
MoveMeta ChessBoard::push(const Move& move, bool getMeta, ChessPieceType promotionType) {
  const ChessPiecePtr moving = tiles[move.from];
  const ChessPiecePtr target = tiles[move.to];
  assert(moving && "push needs a piece on the source tile");

  MoveStackObject record;
  record.move = move;
  record.movedPiece = moving;
  record.targetPiece = target;
  record.previousEnPassantPawn = enPassantPawn;
  record.previousHalfmoveClock = halfmoveClock;

  MoveMeta meta;
  meta.move = move;
  meta.movedType = moving->type;
  if (getMeta) _checkMoveAmbiguity(*moving, move, meta);

  // Tested while target still holds whatever stood on the destination: with the clock at 12, a
  // quiet knight move makes it 13, and any pawn move or capture makes it 0.
  halfmoveClock = target || moving->type == ChessPieceType::pawn ? 0 : halfmoveClock + 1;

  const bool wasPawn = moving->type == ChessPieceType::pawn;
  // A piece of the mover's own side on the destination marks castling, given as king onto its
  // rook's tile or rook onto its king's tile. A rook on column 0 sends the king to column 2 and
  // the rook to column 3; any other rook sends them to columns 6 and 5, so king 60 with rook 63
  // ends as king 62, rook 61.
  if (target && target->player == moving->player) {
    // Castling: king onto its rook or rook onto its king.
    const ChessPiecePtr& king = moving->type == ChessPieceType::king ? moving : target;
    const ChessPiecePtr& rook = moving->type == ChessPieceType::king ? target : moving;
    const int row = tileToRow(king->tile);
    const bool queenSide = tileToCol(rook->tile) == 0;
    // Both old tiles are emptied before either piece is placed, so clearing one piece's old tile
    // can never wipe the other's new one.
    tiles[king->tile] = nullptr;
    tiles[rook->tile] = nullptr;
    king->tile = row * 8 + (queenSide ? 2 : 6);
    rook->tile = row * 8 + (queenSide ? 3 : 5);
    _place(king);
    _place(rook);
    ++king->moveCount;
    ++rook->moveCount;
    (queenSide ? meta.queenSideCastle : meta.kingSideCastle) = true;
    record.castle = true;
  } else {
    tiles[move.from] = nullptr;
    moving->tile = move.to;
    _place(moving);
    ++moving->moveCount;
    if (target) {
      // The captured piece leaves the lists but stays alive through the record, which pop uses to
      // put it back.
      _unregister(target);
      meta.capture = true;
    }
    if (wasPawn) {
      // With no type chosen, the pawn becomes the placeholder type, which promotionPending
      // detects, and no queen or rook list is changed yet.
      if (isLastRow(moving->tile)) {
        record.promotionType = promotionType;
        meta.promotionType = promotionType;
        moving->type = promotionType;
        if (promotionType != ChessPieceType::promotion) addPromotedPiece(record);
        record.promotion = true;
        meta.promotion = true;
      }
      // The pawn that made a double step on the previous move stands directly behind the capturing
      // pawn's new tile; the range test keeps the tiles index within 0 to 63.
      const int behind = tileBehind(*moving);
      if (behind >= 0 && behind < 64 && tiles[behind] &&
          tiles[behind] == record.previousEnPassantPawn) {
        _unregister(tiles[behind]);
        tiles[behind] = nullptr;
        record.enPassantCapture = true;
        meta.capture = true;
      }
    }
  }

  // This compares rows with move.from; enPassantPawn is set only when the piece is still a pawn
  // after the move, so a promoted pawn is never recorded.
  const bool doubleStep = std::abs(tileToRow(moving->tile) - tileToRow(move.from)) == 2;
  enPassantPawn = moving->type == ChessPieceType::pawn && doubleStep ? moving : nullptr;

  // Pawn captures always name the source file in notation.
  if (meta.movedType == ChessPieceType::pawn && meta.capture) meta.showFromFile = true;

  moveStack.push_back(std::move(record));
  ++plyCount;
  return meta;
}

MoveStackObject ChessBoard::pop() {
  assert(!moveStack.empty() && "pop needs a pushed move");
  // The record is moved out of the stack, so the caller (redo) owns it after the pop.
  MoveStackObject record = std::move(moveStack.back());
  moveStack.pop_back();

  halfmoveClock = record.previousHalfmoveClock;
  enPassantPawn = record.previousEnPassantPawn;

  const ChessPiecePtr& moved = record.movedPiece;
  const ChessPiecePtr& target = record.targetPiece;
  // For castling, move.to was the partner's tile, so the mover returns to move.from and the
  // partner to move.to.
  if (record.castle) {
    tiles[moved->tile] = nullptr;
    tiles[target->tile] = nullptr;
    moved->tile = record.move.from;
    target->tile = record.move.to;
    _place(moved);
    _place(target);
    --moved->moveCount;
    --target->moveCount;
  } else {
    tiles[record.move.to] = nullptr;
    moved->tile = record.move.from;
    _place(moved);
    if (target) {
      // _relist rather than _register, so the king pointer is left as it was; the piece's tile is
      // unchanged since its capture, which is why _place can put it straight back.
      _relist(target);
      _place(target);
    }
    --moved->moveCount;
    // The type goes back to pawn, and the entry that addPromotedPiece made in the queen or rook
    // list is removed; a pending placeholder was never listed.
    if (record.promotion) {
      moved->type = ChessPieceType::pawn;
      if (record.promotionType == ChessPieceType::queen) std::erase(queensOf(moved->player), moved);
      if (record.promotionType == ChessPieceType::rook) std::erase(rooksOf(moved->player), moved);
    }
    if (record.enPassantCapture) {
      _relist(record.previousEnPassantPawn);
      _place(record.previousEnPassantPawn);
    }
  }

  --plyCount;
  return record;
}

MoveMeta ChessBoard::pushMSO(const MoveStackObject& entry) {
  // Replays with notation facts; a record without a promotion type passes the placeholder, which
  // push uses only when a pawn lands on an edge row.
  return push(entry.move, true, entry.promotionType.value_or(ChessPieceType::promotion));
}

// Only queens and rooks have their own lists; any other promoted type already appears in the
// general list, which the pawn never left.
void ChessBoard::addPromotedPiece(const MoveStackObject& entry) {
  const ChessPiecePtr& piece = entry.movedPiece;
  if (entry.promotionType == ChessPieceType::queen) queensOf(piece->player).push_back(piece);
  if (entry.promotionType == ChessPieceType::rook) rooksOf(piece->player).push_back(piece);
}

void ChessBoard::_checkMoveAmbiguity(const ChessPiece& moving, const Move& move, MoveMeta& meta) {
  // Each candidate's legality test reorders the enemy lists; walk a snapshot of ours.
  const std::vector<ChessPiecePtr> pieces = piecesOf(moving.player);
  for (const ChessPiecePtr& other : pieces) {
    if (other.get() == &moving || other->type != moving.type) continue;
    const std::vector<int> targets = movesForPiece(*other, true);
    if (std::find(targets.begin(), targets.end(), move.to) == targets.end()) continue;
    // A rival on the same column forces the source rank into the notation; otherwise the file is
    // enough.
    if (tileToCol(other->tile) == tileToCol(moving.tile)) {
      meta.showFromRank = true;
    } else {
      meta.showFromFile = true;
    }
  }
}

}  // namespace zorvathan

namespace zorvathan {

// True when the last move reached an edge row with no type chosen yet, so the piece still carries
// the placeholder type.
bool promotionPending(const ChessBoard& board) {
  if (board.moveStack.empty()) return false;
  const MoveStackObject& last = board.moveStack.back();
  return last.promotion && last.movedPiece && last.movedPiece->type == ChessPieceType::promotion;
}

}  // namespace zorvathan
