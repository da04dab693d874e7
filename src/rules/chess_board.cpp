/*
 * Builds a ChessBoard either in the orthodox start or from a CustomGameSetup, and keeps each
 * side's piece, rook, queen and king lists in step with the tiles. The constructor and
 * loadCustomSetup both put each piece on its tile with _place and then list it with _register.
 * loadCustomSetup first empties everything with _clear and then works only on fresh copies of the
 * setup's pieces. Each side's orthodox-start flag comes from the setup or is worked out from its
 * pieces, and it decides the rules profile and whether castling is enabled. The side accessors
 * pick player1 or player2 storage with a single comparison.
 */
#include "rules/chess_board.h"

#include <algorithm>

namespace zorvathan {

namespace {

// Column 0 to 7 of a back rank; used both to build the start and to test whether a setup's
// back-rank pieces stand in orthodox order.
constexpr std::array<ChessPieceType, 8> backRankOrder{
    ChessPieceType::rook, ChessPieceType::knight, ChessPieceType::bishop, ChessPieceType::queen,
    ChessPieceType::king, ChessPieceType::bishop, ChessPieceType::knight, ChessPieceType::rook,
};

// An explicit flag in the setup wins; without one, the standard profile forces an orthodox start,
// and otherwise the side's pieces are checked one by one.
bool resolveOrthodoxStart(const CustomGameSetup& setup, Player player) {
  const std::optional<bool>& flag =
      player == Player::player1 ? setup.whiteOrthodoxStart : setup.blackOrthodoxStart;
  if (flag) return *flag;
  if (setup.rulesProfile == ZorvathanRulesProfile::standard) return true;
  return ChessBoard::isOrthodoxArmyInSetup(setup, player);
}

}  // namespace

ChessBoard::ChessBoard() {
  for (Player player : {Player::player1, Player::player2}) {
    // Player1 gets ids 0 to 15 and player2 16 to 31: the back-rank piece of column c gets idBase +
    // 2c and its pawn idBase + 2c + 1, so player2's queen (column 3) is 22 and the pawn before it
    // is 23.
    const int idBase = player == Player::player1 ? 0 : 16;
    // Tiles are row * 8 + col and player1 sits on rows 7 and 6, so player1's king (column 4)
    // stands on tile 60.
    const int backRow = player == Player::player1 ? 7 : 0;
    const int pawnRow = player == Player::player1 ? 6 : 1;
    for (int col = 0; col < 8; ++col) {
      auto back = std::make_shared<ChessPiece>(
          ChessPiece{idBase + 2 * col, backRankOrder[col], player, 0, backRow * 8 + col});
      auto pawn = std::make_shared<ChessPiece>(
          ChessPiece{idBase + 2 * col + 1, ChessPieceType::pawn, player, 0, pawnRow * 8 + col});
      _place(back);
      _register(back);
      _place(pawn);
      _register(pawn);
    }
  }
}

ChessBoard ChessBoard::fromSetup(const CustomGameSetup& setup) {
  ChessBoard board;
  board.loadCustomSetup(setup);
  return board;
}

// The castling switch, rules profile and orthodox flags are not reset here; loadCustomSetup sets
// them right after calling this.
void ChessBoard::_clear() {
  tiles = {};
  moveStack.clear();
  redoStack.clear();
  player1Pieces.clear();
  player2Pieces.clear();
  player1Rooks.clear();
  player2Rooks.clear();
  player1Queens.clear();
  player2Queens.clear();
  player1King = nullptr;
  player2King = nullptr;
  enPassantPawn = nullptr;
  plyCount = 0;
  halfmoveClock = 0;
}

void ChessBoard::loadCustomSetup(const CustomGameSetup& setup) {
  _clear();
  player1OrthodoxStart = resolveOrthodoxStart(setup, Player::player1);
  player2OrthodoxStart = resolveOrthodoxStart(setup, Player::player2);
  // A standard setup stays standard, and a variant setup in which both sides start orthodox is
  // also played as standard; otherwise the setup's own profile is kept, so a variant with only
  // player1 orthodox stays variant.
  rulesProfile = setup.rulesProfile == ZorvathanRulesProfile::standard ||
                         (player1OrthodoxStart && player2OrthodoxStart)
                     ? ZorvathanRulesProfile::standard
                     : setup.rulesProfile;
  // This is the board-wide switch only; castlingAllowedForPlayer also requires the side's own
  // orthodox start.
  castlingEnabled = player1OrthodoxStart || player2OrthodoxStart;
  for (const ChessPiecePtr& source : setup.pieces) {
    // A copy is placed so that moves and captures change the board's piece and never the setup's,
    // which lets the same setup be loaded again.
    auto piece = std::make_shared<ChessPiece>(*source);
    _place(piece);
    _register(piece);
  }
}

// Every piece of the side must be unmoved, each pawn on its pawn row and each other piece on the
// back row in backRankOrder for its column; the count of 16 is tested only after all pieces pass.
bool ChessBoard::isOrthodoxArmyInSetup(const CustomGameSetup& setup, Player player) {
  const int backRow = player == Player::player1 ? 7 : 0;
  const int pawnRow = player == Player::player1 ? 6 : 1;
  int count = 0;
  for (const ChessPiecePtr& piece : setup.pieces) {
    if (piece->player != player) continue;
    ++count;
    if (piece->moveCount != 0) return false;
    const int row = tileToRow(piece->tile);
    if (piece->type == ChessPieceType::pawn) {
      if (row != pawnRow) return false;
    } else if (row != backRow || piece->type != backRankOrder[tileToCol(piece->tile)]) {
      return false;
    }
  }
  return count == 16;
}

bool ChessBoard::castlingAllowedForPlayer(Player player) const {
  return castlingEnabled && orthodoxStartOf(player);
}

void ChessBoard::_place(const ChessPiecePtr& piece) {
  tiles[piece->tile] = piece;
}

void ChessBoard::_register(const ChessPiecePtr& piece) {
  // The king pointer is set only here; pop uses _relist, so a piece coming back from a capture
  // leaves the king pointer as it was.
  _relist(piece);
  if (piece->type == ChessPieceType::king) {
    (piece->player == Player::player1 ? player1King : player2King) = piece;
  }
}

void ChessBoard::_relist(const ChessPiecePtr& piece) {
  piecesOf(piece->player).push_back(piece);
  if (piece->type == ChessPieceType::rook) rooksOf(piece->player).push_back(piece);
  if (piece->type == ChessPieceType::queen) queensOf(piece->player).push_back(piece);
}

void ChessBoard::_unregister(const ChessPiecePtr& piece) {
  // std::erase does nothing on a list that lacks the piece, so all three lists are cleared without
  // a type test; the king pointer is not touched.
  std::erase(piecesOf(piece->player), piece);
  std::erase(rooksOf(piece->player), piece);
  std::erase(queensOf(piece->player), piece);
}

std::vector<ChessPiecePtr>& ChessBoard::piecesOf(Player player) {
  return player == Player::player1 ? player1Pieces : player2Pieces;
}

const std::vector<ChessPiecePtr>& ChessBoard::piecesOf(Player player) const {
  return player == Player::player1 ? player1Pieces : player2Pieces;
}

std::vector<ChessPiecePtr>& ChessBoard::rooksOf(Player player) {
  return player == Player::player1 ? player1Rooks : player2Rooks;
}

const std::vector<ChessPiecePtr>& ChessBoard::rooksOf(Player player) const {
  return player == Player::player1 ? player1Rooks : player2Rooks;
}

std::vector<ChessPiecePtr>& ChessBoard::queensOf(Player player) {
  return player == Player::player1 ? player1Queens : player2Queens;
}

const ChessPiecePtr& ChessBoard::kingOf(Player player) const {
  return player == Player::player1 ? player1King : player2King;
}

bool ChessBoard::orthodoxStartOf(Player player) const {
  return player == Player::player1 ? player1OrthodoxStart : player2OrthodoxStart;
}

}  // namespace zorvathan
