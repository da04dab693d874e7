#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "rules/player.h"

namespace zorvathan {

// Stored by index: keep the order. `promotion` is a placeholder: no promotion in a move, and a
// pawn on the last row whose new type is not chosen yet on the board.
enum class ChessPieceType : std::uint8_t {
  pawn,
  rook,
  knight,
  bishop,
  king,
  queen,
  archbishop,
  chancellor,
  amazon,
  promotion,
};

// One piece on a board. Pieces have identity: a board's tiles, its piece lists and its undo
// records all refer to the same object, so they are always held through ChessPiecePtr.
struct ChessPiece {
  int id = 0;
  ChessPieceType type = ChessPieceType::pawn;
  Player player = Player::player1;
  int moveCount = 0;
  int tile = 0;

  bool operator==(const ChessPiece&) const = default;
};

// Shared ownership keeps a captured piece alive for as long as an undo or redo record needs
// it, whoever holds that record; identity is the pointer.
using ChessPiecePtr = std::shared_ptr<ChessPiece>;

int pieceTypeArmyWeight(ChessPieceType type);
std::string pieceTypeToString(ChessPieceType type);
std::string pieceTypeToSvgAssetName(ChessPieceType type);
std::string formatPieceTheme(std::string_view themeName);
std::string pieceSvgAssetPath(std::string_view themeName, const ChessPiece& piece);

// How a type moves: the compound pieces add the knight's leap to a slider.
bool leapsLikeKnight(ChessPieceType type);
bool slidesDiagonally(ChessPieceType type);
bool slidesStraight(ChessPieceType type);

// p n b r q k a c z in either case; none for anything else.
std::optional<ChessPieceType> fenCharToPieceType(char letter);
// q r b n a c z in either case; the placeholder for anything else.
ChessPieceType promotionFenCharToPieceType(char letter);

}  // namespace zorvathan
