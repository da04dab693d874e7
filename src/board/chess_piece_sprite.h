#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "board/piece_svg_cache.h"
#include "rules/chess_piece.h"

namespace zorvathan {

// The on-screen counterpart of one piece: which picture it shows, where it is drawn (top left
// of its square, in board units) and whether that picture is ready. The board renderer steps
// it towards its tile and snaps it after jumps and resizes.
class ChessPieceSprite {
 public:
  ChessPieceSprite(const ChessPiece& piece, QString pieceTheme);

  ChessPieceType pieceType;
  Player pieceSide;
  QString themeName;
  std::optional<int> tile;
  SvgPicturePtr picture;
  std::optional<double> x;
  std::optional<double> y;
  int loadGeneration = 0;
  bool drawable = false;

  void _setPosition(double tileSize);
  // Completes when this load delivered its picture or a newer load superseded it. Throws when
  // the picture cannot be loaded.
  QCoro::Task<> initSprite(ChessPiece piece);
  void snapToPiece(const ChessPiece& piece, const QString& pieceTheme, double tileSize);
  // One step towards the piece's tile; true once the sprite is there and drawable.
  bool update(const QString& pieceTheme, const ChessPiece& piece, double tileSize, double dt);

  static double getXFromTile(int tile, double tileSize) { return (tile % 8) * tileSize; }
  static double getYFromTile(int tile, double tileSize) { return (tile / 8) * tileSize; }
  // "assets/images/pieces/<theme folder>/<piece>_<white|black>.svg"
  static QString assetPathFor(const QString& pieceTheme, ChessPieceType type, Player side);
  // The display's pixel ratio, 2 without a display, never below 2.
  static double pictureRatio();

 private:
  // Detached loads check it after waiting: the sprite may be gone by then.
  std::shared_ptr<int> _lifetime = std::make_shared<int>(0);
};

}  // namespace zorvathan
