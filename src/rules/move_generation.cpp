// Move generation, check and the legality test of ChessBoard.
#include <algorithm>

#include "rules/chess_board.h"

namespace zorvathan {

namespace {

// Tiles count row by row from row 0, so a step toward row 0 subtracts 8; player1 advances toward
// row 0 and player2 toward row 7.
int forwardStep(Player player) {
  return player == Player::player1 ? -8 : 8;
}

int homeRow(Player player) {
  return player == Player::player1 ? 6 : 1;
}

}  // namespace

// Collects pseudo-legal targets by piece type, combining direction sets for the compound pieces; a
// castling target is the tile of the partner rook or king. With legal set, each target is played
// and taken back and kept only if the mover's king is then not in check, which is why this method
// is not const.
std::vector<int> ChessBoard::movesForPiece(const ChessPiece& piece, bool legal) {
  // The piece object itself moves while candidates are tried: keep what we need of it.
  const int from = piece.tile;
  const Player player = piece.player;

  std::vector<int> targets;
  switch (piece.type) {
    case ChessPieceType::pawn: _pawnMoves(piece, targets); break;
    case ChessPieceType::rook:
      _movesFromDirections(piece, straightDirections, true, targets);
      _rookCastleMove(piece, legal, targets);
      break;
    case ChessPieceType::knight:
      _movesFromDirections(piece, knightDirections, false, targets);
      break;
    case ChessPieceType::bishop:
      _movesFromDirections(piece, diagonalDirections, true, targets);
      break;
    case ChessPieceType::king:
      _movesFromDirections(piece, allDirections, false, targets);
      _kingCastleMoves(piece, legal, targets);
      break;
    case ChessPieceType::queen: _movesFromDirections(piece, allDirections, true, targets); break;
    case ChessPieceType::archbishop:
      _movesFromDirections(piece, diagonalDirections, true, targets);
      _movesFromDirections(piece, knightDirections, false, targets);
      break;
    case ChessPieceType::chancellor:
      _movesFromDirections(piece, straightDirections, true, targets);
      _movesFromDirections(piece, knightDirections, false, targets);
      break;
    case ChessPieceType::amazon:
      _movesFromDirections(piece, allDirections, true, targets);
      _movesFromDirections(piece, knightDirections, false, targets);
      break;
    case ChessPieceType::promotion: break;
  }
  if (!legal) return targets;

  // Each push must be undone by its pop before the next target is tried, or later tests would see
  // a changed board.
  std::erase_if(targets, [&](int target) {
    push(Move{from, target});
    const bool exposed = kingInCheck(player);
    pop();
    return exposed;
  });
  return targets;
}

// Walks each direction until the edge or the first occupied tile; an enemy occupant is added as a
// capture and an own piece is not. With slide false only the first step is taken.
void ChessBoard::_movesFromDirections(const ChessPiece& piece,
                                      std::span<const Direction> directions, bool slide,
                                      std::vector<int>& targets) const {
  const int row = tileToRow(piece.tile);
  const int col = tileToCol(piece.tile);
  for (const Direction& direction : directions) {
    int r = row + direction.rowStep;
    int c = col + direction.colStep;
    while (isOnBoard(r, c)) {
      const int tile = r * 8 + c;
      const ChessPiecePtr& occupant = tiles[tile];
      if (occupant) {
        if (occupant->player != piece.player) targets.push_back(tile);
        break;
      }
      targets.push_back(tile);
      if (!slide) break;
      r += direction.rowStep;
      c += direction.colStep;
    }
  }
}

// The double step is tried only inside the single-step branch, so a blocked first tile also blocks
// the second. Example: a player1 pawn on tile 52 gives 44, then 36.
void ChessBoard::_pawnMoves(const ChessPiece& pawn, std::vector<int>& targets) const {
  const int forward = forwardStep(pawn.player);
  const int oneStep = pawn.tile + forward;
  if (oneStep >= 0 && oneStep < 64 && !tiles[oneStep]) {
    targets.push_back(oneStep);
    const int twoSteps = oneStep + forward;
    if (pawn.moveCount == 0 && _pawnMayDoubleStep(pawn) && twoSteps >= 0 && twoSteps < 64 &&
        !tiles[twoSteps]) {
      targets.push_back(twoSteps);
    }
  }
  // forward / 8 turns the tile step into a row step of -1 or +1; the capture tiles are that row at
  // the two neighbouring columns.
  const int row = tileToRow(pawn.tile) + forward / 8;
  const int col = tileToCol(pawn.tile);
  for (int side : {-1, 1}) {
    if (!isOnBoard(row, col + side)) continue;
    const int target = row * 8 + col + side;
    const ChessPiecePtr& occupant = tiles[target];
    if ((occupant && occupant->player != pawn.player) ||
        (!occupant && _canTakeEnPassantAt(pawn.player, target))) {
      targets.push_back(target);
    }
  }
}

// With an orthodox start only a pawn on its home row may double step; otherwise any pawn the
// caller found unmoved may.
bool ChessBoard::_pawnMayDoubleStep(const ChessPiece& pawn) const {
  return !orthodoxStartOf(pawn.player) || tileToRow(pawn.tile) == homeRow(pawn.player);
}

bool ChessBoard::_canTakeEnPassantAt(Player player, int target) const {
  // The pawn to take stands one tile behind the empty target as seen by the capturer. For player1
  // capturing onto tile 20, behind is 20 - (-8) = 28, and that pawn must be the enemy's and equal
  // enPassantPawn.
  const int behind = target - forwardStep(player);
  if (behind < 0 || behind >= 64) return false;
  const ChessPiecePtr& occupant = tiles[behind];
  return occupant && occupant->player != player && occupant == enPassantPawn;
}

void ChessBoard::_kingCastleMoves(const ChessPiece& king, bool legal,
                                  std::vector<int>& targets) const {
  if (!castlingAllowedForPlayer(king.player)) return;
  // Castling out of check is refused only in legal mode; pseudo-legal lists still include it.
  if (legal && kingInCheck(king.player)) return;
  for (const ChessPiecePtr& rook : rooksOf(king.player)) {
    if (_canCastle(king, *rook, legal)) targets.push_back(rook->tile);
  }
}

void ChessBoard::_rookCastleMove(const ChessPiece& rook, bool legal,
                                 std::vector<int>& targets) const {
  if (!castlingAllowedForPlayer(rook.player)) return;
  if (legal && kingInCheck(rook.player)) return;
  const ChessPiecePtr& king = kingOf(rook.player);
  if (king && _canCastle(*king, rook, legal)) targets.push_back(king->tile);
}

bool ChessBoard::_canCastle(const ChessPiece& king, const ChessPiece& rook, bool legal) const {
  // Both pieces must be unmoved and on one row, with the king on column 4 and the rook on column 0
  // or 7. The tiles between must be empty, columns 1 to 3 or 5 and 6. In legal mode columns 3 and
  // 2, or 5 and 6, must also not be attacked by the enemy.
  if (!castlingAllowedForPlayer(rook.player) || rook.moveCount != 0 || king.moveCount != 0) {
    return false;
  }
  const int row = tileToRow(king.tile);
  const int rookCol = tileToCol(rook.tile);
  if (tileToRow(rook.tile) != row || tileToCol(king.tile) != 4 || (rookCol != 0 && rookCol != 7)) {
    return false;
  }
  const std::array<int, 3> queenSideBetween{1, 2, 3};
  const std::array<int, 2> kingSideBetween{5, 6};
  const std::span<const int> between =
      rookCol == 0 ? std::span<const int>(queenSideBetween) : std::span<const int>(kingSideBetween);
  for (int col : between) {
    if (tiles[row * 8 + col]) return false;
  }
  if (!legal) return true;
  // The king's path; b1/b8 must be empty but may be attacked.
  const std::array<int, 2> path =
      rookCol == 0 ? std::array<int, 2>{3, 2} : std::array<int, 2>{5, 6};
  const Player enemy = oppositePlayer(rook.player);
  return std::ranges::none_of(path, [&](int col) { return _tileAttackedBy(row * 8 + col, enemy); });
}

// Looks outward from the tile: knight leaps first, then the eight rays, where only the first piece
// met on a ray can attack. That piece attacks when it is an adjacent king, an adjacent pawn on its
// capture diagonal, or a slider of that ray's kind.
bool ChessBoard::_tileAttackedBy(int tile, Player attacker) const {
  const int row = tileToRow(tile);
  const int col = tileToCol(tile);
  for (const Direction& direction : knightDirections) {
    const int r = row + direction.rowStep;
    const int c = col + direction.colStep;
    if (!isOnBoard(r, c)) continue;
    const ChessPiecePtr& piece = tiles[r * 8 + c];
    if (piece && piece->player == attacker && leapsLikeKnight(piece->type)) return true;
  }
  // A pawn captures onto this tile from one row behind it as seen from the pawn's side.
  const int pawnRowStep = attacker == Player::player1 ? 1 : -1;
  for (const Direction& direction : allDirections) {
    const bool diagonal = direction.rowStep != 0 && direction.colStep != 0;
    int r = row + direction.rowStep;
    int c = col + direction.colStep;
    for (int distance = 1; isOnBoard(r, c); ++distance) {
      const ChessPiecePtr& piece = tiles[r * 8 + c];
      if (piece) {
        if (piece->player != attacker) break;
        if (distance == 1 && piece->type == ChessPieceType::king) return true;
        // Example: for attacker player1, pawnRowStep is 1, so the attacking pawn sits one row
        // higher in number, since player1 pawns capture toward row 0.
        if (distance == 1 && diagonal && piece->type == ChessPieceType::pawn &&
            direction.rowStep == pawnRowStep) {
          return true;
        }
        if (diagonal ? slidesDiagonally(piece->type) : slidesStraight(piece->type)) return true;
        break;
      }
      r += direction.rowStep;
      c += direction.colStep;
    }
  }
  return false;
}

bool ChessBoard::kingInCheck(Player player) const {
  // A side with no king is never in check.
  const ChessPiecePtr& king = kingOf(player);
  // A king taken by a pseudo-legal capture during a legality test is no longer on the board.
  if (!king || tiles[king->tile] != king) return false;
  return _tileAttackedBy(king->tile, oppositePlayer(player));
}

// True whenever no piece of the side has a legal move; check itself is not tested, so a position
// with no legal move also gives true when the king is not attacked.
bool ChessBoard::kingInCheckmate(Player player) {
  // Trying moves re-appends taken pieces to the lists, so walk a snapshot.
  const std::vector<ChessPiecePtr> pieces = piecesOf(player);
  return std::ranges::none_of(
      pieces, [&](const ChessPiecePtr& piece) { return !movesForPiece(*piece, true).empty(); });
}

// The standard profile, or a side with an orthodox start, promotes to the four classic pieces;
// otherwise the seven-piece list led by the amazon.
std::vector<ChessPieceType> promotionChoices(const ChessBoard& board, Player side) {
  using T = ChessPieceType;
  if (board.rulesProfile == ZorvathanRulesProfile::standard || board.orthodoxStartOf(side)) {
    return {T::queen, T::rook, T::bishop, T::knight};
  }
  return {T::amazon, T::queen, T::chancellor, T::archbishop, T::rook, T::bishop, T::knight};
}

}  // namespace zorvathan
