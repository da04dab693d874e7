/*
 * Maps each piece type to its army weight, name, image path, movement family and FEN letter. The
 * image path combines a lowercased, underscore-joined theme name, the type's asset name and the
 * side's colour. The three movement tests define the compound pieces by the families they combine.
 * The two letter parsers ignore case and differ in what they return for letters they do not know.
 */
#include "rules/chess_piece.h"

#include <cctype>

namespace zorvathan {

// Pawn 1, minor pieces 3, rook 5, queen 9, with the compound pieces above them; the king and the
// placeholder count 0, which exchange code in the board replaces with its own king value.
int pieceTypeArmyWeight(ChessPieceType type) {
  switch (type) {
    case ChessPieceType::pawn: return 1;
    case ChessPieceType::rook: return 5;
    case ChessPieceType::knight: return 3;
    case ChessPieceType::bishop: return 3;
    case ChessPieceType::king: return 0;
    case ChessPieceType::queen: return 9;
    case ChessPieceType::archbishop: return 6;
    case ChessPieceType::chancellor: return 8;
    case ChessPieceType::amazon: return 13;
    case ChessPieceType::promotion: return 0;
  }
  // Reached only for a value outside the enumerators.
  return 0;
}

std::string pieceTypeToString(ChessPieceType type) {
  switch (type) {
    case ChessPieceType::pawn: return "pawn";
    case ChessPieceType::rook: return "rook";
    case ChessPieceType::knight: return "knight";
    case ChessPieceType::bishop: return "bishop";
    case ChessPieceType::king: return "king";
    case ChessPieceType::queen: return "queen";
    case ChessPieceType::archbishop: return "archbishop";
    case ChessPieceType::chancellor: return "chancellor";
    case ChessPieceType::amazon: return "amazon";
    case ChessPieceType::promotion: return "promotion";
  }
  return {};
}

// The placeholder has no image of its own, so it is drawn with the pawn asset.
std::string pieceTypeToSvgAssetName(ChessPieceType type) {
  // A pending promotion is still drawn as the pawn it was.
  return type == ChessPieceType::promotion ? "pawn" : pieceTypeToString(type);
}

// Only spaces are replaced and every letter is lowercased, so "Dark Wood" becomes "dark_wood".
std::string formatPieceTheme(std::string_view themeName) {
  std::string formatted;
  formatted.reserve(themeName.size());
  for (char c : themeName) {
    formatted.push_back(c == ' ' ? '_'
                                 : static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return formatted;
}

// For theme "Dark Wood" and a player2 queen this gives
// assets/images/pieces/dark_wood/queen_black.svg; player1 pieces use white.
std::string pieceSvgAssetPath(std::string_view themeName, const ChessPiece& piece) {
  return "assets/images/pieces/" + formatPieceTheme(themeName) + "/" +
         pieceTypeToSvgAssetName(piece.type) + "_" +
         (piece.player == Player::player1 ? "white" : "black") + ".svg";
}

// Going by the three tests, the archbishop joins knight and bishop, the chancellor knight and
// rook, and the amazon knight and queen.
bool leapsLikeKnight(ChessPieceType type) {
  return type == ChessPieceType::knight || type == ChessPieceType::archbishop ||
         type == ChessPieceType::chancellor || type == ChessPieceType::amazon;
}

bool slidesDiagonally(ChessPieceType type) {
  return type == ChessPieceType::bishop || type == ChessPieceType::queen ||
         type == ChessPieceType::archbishop || type == ChessPieceType::amazon;
}

bool slidesStraight(ChessPieceType type) {
  return type == ChessPieceType::rook || type == ChessPieceType::queen ||
         type == ChessPieceType::chancellor || type == ChessPieceType::amazon;
}

// Case is ignored, so the letter's colour must be read by the caller.
std::optional<ChessPieceType> fenCharToPieceType(char letter) {
  switch (std::tolower(static_cast<unsigned char>(letter))) {
    case 'p': return ChessPieceType::pawn;
    case 'n': return ChessPieceType::knight;
    case 'b': return ChessPieceType::bishop;
    case 'r': return ChessPieceType::rook;
    case 'q': return ChessPieceType::queen;
    case 'k': return ChessPieceType::king;
    case 'a': return ChessPieceType::archbishop;
    case 'c': return ChessPieceType::chancellor;
    case 'z': return ChessPieceType::amazon;
    default: return std::nullopt;
  }
}

// Pawn, king and every unknown letter give the placeholder, which means no promotion.
ChessPieceType promotionFenCharToPieceType(char letter) {
  switch (std::tolower(static_cast<unsigned char>(letter))) {
    case 'q': return ChessPieceType::queen;
    case 'r': return ChessPieceType::rook;
    case 'b': return ChessPieceType::bishop;
    case 'n': return ChessPieceType::knight;
    case 'a': return ChessPieceType::archbishop;
    case 'c': return ChessPieceType::chancellor;
    case 'z': return ChessPieceType::amazon;
    default: return ChessPieceType::promotion;
  }
}

}  // namespace zorvathan
