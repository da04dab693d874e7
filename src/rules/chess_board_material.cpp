// Attack maps, exchanges and material of ChessBoard.
#include <algorithm>
#include <cstddef>
#include <span>

#include "rules/chess_board.h"

namespace zorvathan {

namespace {

// The king counts as priceless, so an exchange never ends by giving it up.
int worth(const ChessPiece& piece) {
  return piece.type == ChessPieceType::king ? 1000 : pieceTypeArmyWeight(piece.type);
}

// The takers capture with their cheapest piece left, the answerers may recapture with theirs;
// either side stops as soon as going on would lose.
int exchangeGain(int value, std::span<const int> takers, std::size_t taker,
                 std::span<const int> answerers, std::size_t answerer) {
  if (taker == takers.size()) return 0;
  return std::max(0, value - exchangeGain(takers[taker], answerers, answerer, takers, taker + 1));
}

std::vector<int> sortedWorths(const std::vector<ChessPiecePtr>& pieces) {
  std::vector<int> worths;
  worths.reserve(pieces.size());
  for (const ChessPiecePtr& piece : pieces) worths.push_back(worth(*piece));
  std::ranges::sort(worths);
  return worths;
}

}  // namespace

std::vector<ChessPiecePtr> ChessBoard::_piecesBearingOn(int tile, Player player) const {
  std::vector<ChessPiecePtr> bearing;
  const int row = tileToRow(tile);
  const int col = tileToCol(tile);

  for (const Direction& jump : knightDirections) {
    const int r = row + jump.rowStep;
    const int c = col + jump.colStep;
    if (!isOnBoard(r, c)) continue;
    const ChessPiecePtr& piece = tiles[r * 8 + c];
    if (piece && piece->player == player && leapsLikeKnight(piece->type)) {
      bearing.push_back(piece);
    }
  }

  // A pawn one row behind the tile, as seen from its side, captures onto it.
  const int pawnRowStep = player == Player::player1 ? 1 : -1;
  for (const Direction& line : allDirections) {
    const bool diagonal = line.rowStep != 0 && line.colStep != 0;
    for (int distance = 1;; ++distance) {
      const int r = row + line.rowStep * distance;
      const int c = col + line.colStep * distance;
      if (!isOnBoard(r, c)) break;
      const ChessPiecePtr& piece = tiles[r * 8 + c];
      if (!piece) continue;
      if (piece->player != player) break;
      const bool adjacent = distance == 1;
      const bool counts = (adjacent && piece->type == ChessPieceType::king) ||
                          (adjacent && diagonal && piece->type == ChessPieceType::pawn &&
                           line.rowStep == pawnRowStep) ||
                          (diagonal ? slidesDiagonally(piece->type) : slidesStraight(piece->type));
      if (!counts) break;
      bearing.push_back(piece);
      if (piece->type == ChessPieceType::king) break;
    }
  }
  return bearing;
}

ExchangeCounts ChessBoard::exchangeCountsOf(const ChessPiece& piece) const {
  return {
      .attackers =
          static_cast<int>(_piecesBearingOn(piece.tile, oppositePlayer(piece.player)).size()),
      .defenders = static_cast<int>(_piecesBearingOn(piece.tile, piece.player).size()),
  };
}

bool ChessBoard::pieceCanBeWon(const ChessPiece& piece) const {
  const std::vector<int> attackers =
      sortedWorths(_piecesBearingOn(piece.tile, oppositePlayer(piece.player)));
  const std::vector<int> defenders = sortedWorths(_piecesBearingOn(piece.tile, piece.player));
  return exchangeGain(worth(piece), attackers, 0, defenders, 0) > 0;
}

std::vector<ChessPiecePtr> ChessBoard::capturedBy(Player player) const {
  std::vector<ChessPiecePtr> captured;
  for (const MoveStackObject& record : moveStack) {
    if (!record.movedPiece || record.movedPiece->player != player) continue;
    // The target of a castling move is the own rook, which the side check leaves out.
    const ChessPiecePtr& taken =
        record.enPassantCapture ? record.previousEnPassantPawn : record.targetPiece;
    if (taken && taken->player != player) captured.push_back(taken);
  }
  std::ranges::stable_sort(captured, [](const ChessPiecePtr& a, const ChessPiecePtr& b) {
    const int weightA = pieceTypeArmyWeight(a->type);
    const int weightB = pieceTypeArmyWeight(b->type);
    if (weightA != weightB) return weightA > weightB;
    return a->type < b->type;
  });
  return captured;
}

int ChessBoard::armyPointsOnBoard(Player player) const {
  int points = 0;
  for (const ChessPiecePtr& piece : tiles) {
    if (piece && piece->player == player) points += pieceTypeArmyWeight(piece->type);
  }
  return points;
}

}  // namespace zorvathan
