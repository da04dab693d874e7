/*
 * Decides the automatic draws. Repetitions are keyed on position text with the clocks dropped, the
 * halfmove clock is worked out again from the move stack, and insufficient material is checked
 * either for both sides together or for one side's ability to mate. automaticDrawReason() combines
 * a repetition count and a clock from its caller with the material test, and fivefold repetition
 * is checked first.
 */
#include "rules/automatic_draw.h"

#include <sstream>
#include <vector>

namespace zorvathan {

namespace {

// Any of these pieces keeps mate possible; a type that is neither listed here nor a knight or
// bishop adds nothing to any count.
bool isMajorOrPawn(ChessPieceType type) {
  switch (type) {
    case ChessPieceType::pawn:
    case ChessPieceType::rook:
    case ChessPieceType::queen:
    case ChessPieceType::archbishop:
    case ChessPieceType::chancellor:
    case ChessPieceType::amazon: return true;
    default: return false;
  }
}

struct MinorCount {
  int knights = 0;
  int bishops = 0;
  bool heavy = false;
  int total() const { return knights + bishops; }
};

MinorCount countMaterial(const ChessBoard& board, Player side) {
  MinorCount count;
  for (const ChessPiecePtr& piece : board.piecesOf(side)) {
    if (piece->type == ChessPieceType::king) continue;
    if (isMajorOrPawn(piece->type)) count.heavy = true;
    if (piece->type == ChessPieceType::knight) ++count.knights;
    if (piece->type == ChessPieceType::bishop) ++count.bishops;
  }
  return count;
}

}  // namespace

// Keeps the first four FEN fields and drops the halfmove and fullmove counters, so positions that
// differ only in those counters share a key.
std::string repetitionKey(const ChessBoard& board, Player sideToMove) {
  std::istringstream fields(board.toFen(sideToMove));
  std::string key;
  std::string field;
  for (int i = 0; i < 4 && fields >> field; ++i) {
    if (i > 0) key += ' ';
    key += field;
  }
  return key;
}

// A pawn move, a promotion or a capture resets the clock.
bool resetsHalfmoveClock(const MoveStackObject& entry) {
  // A promoted pawn has its new type by now; the undo record still knows it was a pawn.
  const bool pawnMove = entry.movedPiece && entry.movedPiece->type == ChessPieceType::pawn;
  return pawnMove || entry.promotion || entry.targetPiece;
}

// Counts the moves since the last reset; a stack of pawn, knight and knight moves gives 0, 1 and
// then 2.
std::int64_t halfmoveClockOfMoves(const ChessBoard& board) {
  std::int64_t count = 0;
  for (const MoveStackObject& entry : board.moveStack) {
    count = resetsHalfmoveClock(entry) ? 0 : count + 1;
  }
  return count;
}

// Applies only to the standard profile. With no pawn or major piece on either side, it is a draw
// when no minor piece is left, when one side has a single minor piece, when one side has two
// knights against a bare king, or when each side has exactly one minor piece.
bool hasInsufficientMaterialDraw(const ChessBoard& board) {
  if (board.rulesProfile != ZorvathanRulesProfile::standard) return false;
  const MinorCount white = countMaterial(board, Player::player1);
  const MinorCount black = countMaterial(board, Player::player2);
  if (white.heavy || black.heavy) return false;
  const int w = white.total();
  const int b = black.total();
  if (w == 0 && b == 0) return true;
  if ((w == 1 && b == 0) || (w == 0 && b == 1)) return true;
  if (white.knights == 2 && white.bishops == 0 && b == 0) return true;
  if (black.knights == 2 && black.bishops == 0 && w == 0) return true;
  return w == 1 && b == 1;
}

// Two tiles share a colour when the parity of the tile equals the parity of its row; tiles 0 and 9
// match, tiles 0 and 1 do not.
bool isLightSquare(int tile) {
  return tile % 2 == (tile / 8) % 2;
}

// A bare king, one minor piece or two knights cannot mate. A knight with any bishop, or three or
// more knights, can. Bishops alone can mate only when they stand on both colours.
bool hasInsufficientMatingMaterial(const ChessBoard& board, Player side) {
  std::vector<ChessPiecePtr> rest;
  for (const ChessPiecePtr& piece : board.piecesOf(side)) {
    if (piece->type != ChessPieceType::king) rest.push_back(piece);
  }
  if (rest.empty()) return true;
  int bishops = 0;
  int knights = 0;
  for (const ChessPiecePtr& piece : rest) {
    if (isMajorOrPawn(piece->type)) return false;
    if (piece->type == ChessPieceType::bishop) ++bishops;
    if (piece->type == ChessPieceType::knight) ++knights;
  }
  if (bishops == 1 && knights == 0) return true;
  if (knights == 1 && bishops == 0) return true;
  if (knights == 2 && bishops == 0) return true;
  if (knights >= 1 || bishops == 0) return false;
  std::optional<bool> colour;
  for (const ChessPiecePtr& piece : rest) {
    if (piece->type != ChessPieceType::bishop) continue;
    const bool light = isLightSquare(piece->tile);
    if (!colour) colour = light;
    if (*colour != light) return false;
  }
  return true;
}

std::optional<GameEndReason> automaticDrawReason(const ChessBoard& board,
                                                 std::int64_t mostRepetitions,
                                                 std::int64_t halfmoveClock) {
  // More than four repetitions means the position has occurred five or more times.
  if (mostRepetitions > 4) return GameEndReason::fivefoldRepetition;
  // 150 half-moves are seventy-five moves by each side, and the rule applies only to the standard
  // profile.
  if (board.rulesProfile == ZorvathanRulesProfile::standard && halfmoveClock >= 150) {
    return GameEndReason::seventyFiveMoveRule;
  }
  if (hasInsufficientMaterialDraw(board)) return GameEndReason::insufficientMaterial;
  return std::nullopt;
}

}  // namespace zorvathan
