/*
 * Turns move records into algebraic notation and builds the numbered entries of a move list.
 * moveToNotation reads only the flags of a MoveMeta, so a record marked by markReply gets "+" and
 * "#" while one straight from the board gets neither. buildMoveListEntries formats records a
 * session already holds. buildMoveListEntriesForHistory first replays bare moves on a fresh board
 * to get those records. Both number plies by their position in the list and may end with the token
 * from gameResultToken.
 */
#include "rules/move_notation.h"

#include "rules/chess_board.h"
#include "rules/tile_geometry.h"

namespace zorvathan {

namespace {

// Even indices open a pair and carry the move number: index 0 gives "1. e4", index 2 gives "2.
// Nf3", and index 3 returns the notation alone.
std::string numbered(std::size_t index, const std::string& notation) {
  if (index % 2 != 0) return notation;
  return std::to_string(index / 2 + 1) + ". " + notation;
}

}  // namespace

std::string pieceTypeNotationLetter(std::optional<ChessPieceType> type) {
  if (!type) return "?";
  switch (*type) {
    case ChessPieceType::pawn: return "";
    case ChessPieceType::rook: return "R";
    case ChessPieceType::knight: return "N";
    case ChessPieceType::bishop: return "B";
    case ChessPieceType::king: return "K";
    case ChessPieceType::queen: return "Q";
    case ChessPieceType::archbishop: return "A";
    case ChessPieceType::chancellor: return "C";
    case ChessPieceType::amazon: return "Z";
    case ChessPieceType::promotion: return "?";
  }
  // Reached only by a value outside the listed enumerators.
  return "?";
}

// No range check: 0 gives 'a', 7 gives 'h', and a column outside 0 to 7 gives a character past the
// file letters.
char colToChar(int column) {
  return static_cast<char>('a' + column);
}

std::string moveToNotation(const MoveMeta& meta) {
  std::string text;
  // Castling replaces the piece, source and target text, yet still takes the check and mate signs
  // below.
  if (meta.kingSideCastle) {
    text = "O-O";
  } else if (meta.queenSideCastle) {
    text = "O-O-O";
  } else {
    const int from = meta.move.from;
    text = pieceTypeNotationLetter(meta.movedType);
    if (meta.showFromFile) text += colToChar(tileToCol(from));
    // Row 0 is rank 8, so tile 52 (row 6) gives '0' + 8 - 6, the digit '2'.
    if (meta.showFromRank) text += static_cast<char>('0' + 8 - tileToRow(from));
    if (meta.capture) text += 'x';
    text += squareName(meta.move.to);
    if (meta.promotion) text += "=" + pieceTypeNotationLetter(meta.promotionType);
  }
  if (meta.check) text += '+';
  // A move that leaves no legal reply without check, as a stalemate, gets no sign at all.
  if (meta.noLegalReply && !meta.endedWithoutMate) text += '#';
  return text;
}

std::vector<std::string> buildMoveListEntries(const std::vector<MoveMeta>& moveMetaList,
                                              const std::optional<std::string>& resultToken) {
  std::vector<std::string> entries;
  // One slot more than the plies, for the result token.
  entries.reserve(moveMetaList.size() + 1);
  for (std::size_t i = 0; i < moveMetaList.size(); ++i) {
    entries.push_back(numbered(i, moveToNotation(moveMetaList[i])));
  }
  if (resultToken) entries.push_back(*resultToken);
  return entries;
}

std::vector<std::string> buildMoveListEntriesForHistory(
    const std::vector<Move>& moves, const std::optional<std::string>& resultToken,
    const std::optional<CustomGameSetup>& setup) {
  ChessBoard board = setup ? ChessBoard::fromSetup(*setup) : ChessBoard();
  std::vector<std::string> entries;
  entries.reserve(moves.size() + 1);
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const Move& move = moves[i];
    // Stored histories come from disk and from network peers; a move the board cannot even
    // hold must not reach it.
    const bool onBoard = move.from >= 0 && move.from < 64 && move.to >= 0 && move.to < 64;
    // Stops rather than skips, since every later move was played from the position this one would
    // have made.
    if (!onBoard || !board.tiles[move.from]) break;
    // The record from push has no reply marks, so replayed entries show no "+" or "#".
    entries.push_back(numbered(i, moveToNotation(board.push(move, true, move.promotionType))));
  }
  if (resultToken) entries.push_back(*resultToken);
  return entries;
}

std::optional<std::string> gameResultToken(bool gameOver, bool stalemate, Player turn,
                                           std::optional<Player> resultWinner) {
  if (!gameOver) return std::nullopt;
  if (stalemate) return "1/2-1/2";
  // With no winner recorded, the side to move has lost: player2 to move gives "1-0".
  if (!resultWinner) return turn == Player::player2 ? "1-0" : "0-1";
  return *resultWinner == Player::player1 ? "1-0" : "0-1";
}

}  // namespace zorvathan
