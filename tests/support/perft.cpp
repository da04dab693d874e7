/*
 * Counts the positions reachable from a board, to check move generation against known totals.
 * perftMoves turns each piece's target tiles into distinct moves. perft walks the tree depth-first
 * on the one board it is given, pushing and popping each move, so the board must not be touched by
 * anyone else during the count. perftDivide splits the total by first move. boardFromFen builds
 * the board and side to move that the other calls start from.
 */
#include "support/perft.h"

#include <stdexcept>

#include "rules/extended_fen.h"

namespace zorvathan::rules_testing {

namespace {

// Any type that is not one of these seven gets '?'.
char promotionLetter(ChessPieceType type) {
  switch (type) {
    case ChessPieceType::queen: return 'q';
    case ChessPieceType::rook: return 'r';
    case ChessPieceType::bishop: return 'b';
    case ChessPieceType::knight: return 'n';
    case ChessPieceType::archbishop: return 'a';
    case ChessPieceType::chancellor: return 'c';
    case ChessPieceType::amazon: return 'z';
    default: return '?';
  }
}

std::string coordinateText(const Move& move) {
  std::string text = squareName(move.from) + squareName(move.to);
  // ChessPieceType::promotion is taken to mean no promotion, so only a real choice adds a letter:
  // e7 to e8 as a queen gives "e7e8q".
  if (move.promotionType != ChessPieceType::promotion) text += promotionLetter(move.promotionType);
  return text;
}

}  // namespace

std::vector<Move> perftMoves(ChessBoard& board, Player side) {
  std::vector<Move> moves;
  // Trying moves reorders the piece lists; walk a snapshot.
  const std::vector<ChessPiecePtr> pieces = board.piecesOf(side);
  for (const ChessPiecePtr& piece : pieces) {
    const int from = piece->tile;
    const bool isPawn = piece->type == ChessPieceType::pawn;
    const bool isRook = piece->type == ChessPieceType::rook;
    for (int to : board.movesForPiece(*piece, true)) {
      const ChessPiecePtr& target = board.tiles[to];
      // A rook moving onto its own side's piece is castling, which the king's move already lists,
      // so it is skipped here to count castling once.
      if (isRook && target && target->player == side) continue;  // the king's castling move
      const int row = tileToRow(to);
      // Rows 0 and 7 are the last ranks. A pawn reaching one gives one move per piece in
      // promotionChoices, so four choices make four moves to that tile.
      if (isPawn && (row == 0 || row == 7)) {
        for (ChessPieceType choice : zorvathan::promotionChoices(board, side))
          moves.push_back({from, to, choice});
      } else {
        moves.push_back({from, to});
      }
    }
  }
  return moves;
}

std::uint64_t perft(ChessBoard& board, Player side, int depth) {
  if (depth <= 0) return 1;
  const std::vector<Move> moves = perftMoves(board, side);
  // At depth 1 each move is one leaf, so the moves are counted without being played.
  if (depth == 1) return moves.size();
  std::uint64_t leaves = 0;
  for (const Move& move : moves) {
    board.push(move, false, move.promotionType);
    leaves += perft(board, oppositePlayer(side), depth - 1);
    // The pop undoes the push before the next move, which leaves the board as it was on return.
    board.pop();
  }
  return leaves;
}

std::vector<std::pair<std::string, std::uint64_t>> perftDivide(ChessBoard& board, Player side,
                                                               int depth) {
  std::vector<std::pair<std::string, std::uint64_t>> counts;
  for (const Move& move : perftMoves(board, side)) {
    board.push(move, false, move.promotionType);
    // perft at depth 0 returns 1, so with depth 1 every first move gets a count of 1.
    counts.emplace_back(coordinateText(move), perft(board, oppositePlayer(side), depth - 1));
    board.pop();
  }
  return counts;
}

std::pair<ChessBoard, Player> boardFromFen(const std::string& fen) {
  const FenImportResult result = importPositionFen(fen);
  if (!result.setup) throw std::invalid_argument("FEN refused: " + fen);
  return {ChessBoard::fromSetup(*result.setup), result.setup->sideToMove};
}

}  // namespace zorvathan::rules_testing
