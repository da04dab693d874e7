/*
 * Keeps one piece's sprite in step with its piece. The position follows the tile, either snapped
 * at once or eased each frame, and any change of type, side or theme starts a new picture load
 * that nobody waits for. Loads are numbered so only the newest may set the picture and mark the
 * sprite drawable, and a shared token tells a finished load whether its sprite still exists.
 */
#include "board/chess_piece_sprite.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "core/platform/recorded_task.h"

namespace zorvathan {

ChessPieceSprite::ChessPieceSprite(const ChessPiece& piece, QString pieceTheme)
    : pieceType(piece.type),
      pieceSide(piece.player),
      themeName(std::move(pieceTheme)),
      tile(piece.tile) {}

void ChessPieceSprite::_setPosition(double tileSize) {
  // A sprite without a tile goes to tile 0, the top-left square. Tile 10 at tileSize 50 gives x =
  // 2·50 = 100 and y = 1·50 = 50.
  x = getXFromTile(tile.value_or(0), tileSize);
  y = getYFromTile(tile.value_or(0), tileSize);
}

QString ChessPieceSprite::assetPathFor(const QString& pieceTheme, ChessPieceType type,
                                       Player side) {
  ChessPiece shown;
  shown.type = type;
  shown.player = side;
  return QString::fromStdString(pieceSvgAssetPath(pieceTheme.toStdString(), shown));
}

double ChessPieceSprite::pictureRatio() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double ratio = screen ? screen->devicePixelRatio() : 2.0;
  return std::max(ratio, 2.0);
}

QCoro::Task<> ChessPieceSprite::initSprite(ChessPiece piece) {
  // The number is taken before waiting, so a load started later by snapToPiece or update makes
  // this one drop its result.
  const int generation = ++loadGeneration;
  const QString path = assetPathFor(themeName, piece.type, piece.player);
  const std::weak_ptr<int> alive = _lifetime;
  SvgPicturePtr loaded = co_await PieceSvgCache::loadSvg(path, pictureRatio());
  // An expired token means the sprite was destroyed during the read, so no member may be touched.
  if (alive.expired() || loadGeneration != generation) co_return;
  picture = std::move(loaded);
  drawable = true;
}

namespace {

// A picture load started and not waited for: its failure leaves the sprite undrawn, which the
// renderer's presentation wait notices.
QCoro::Task<> startLoad(ChessPieceSprite& sprite, ChessPiece piece) {
  try {
    co_await sprite.initSprite(piece);
  } catch (const std::exception&) {
  }
}

}  // namespace

void ChessPieceSprite::snapToPiece(const ChessPiece& piece, const QString& pieceTheme,
                                   double tileSize) {
  const bool changed =
      piece.type != pieceType || piece.player != pieceSide || pieceTheme != themeName;
  pieceType = piece.type;
  pieceSide = piece.player;
  tile = piece.tile;
  themeName = pieceTheme;
  _setPosition(tileSize);
  // The position is set either way. Only a changed picture costs a reload, and the sprite is
  // undrawable until that load lands.
  if (changed) {
    drawable = false;
    runRecorded([&] { return startLoad(*this, piece); });
  }
}

bool ChessPieceSprite::update(const QString& pieceTheme, const ChessPiece& piece, double tileSize,
                              double dt) {
  if (piece.type != pieceType || piece.player != pieceSide || pieceTheme != themeName) {
    pieceType = piece.type;
    pieceSide = piece.player;
    themeName = pieceTheme;
    drawable = false;
    runRecorded([&] { return startLoad(*this, piece); });
  }
  if (piece.tile != tile) tile = piece.tile;
  const double tx = getXFromTile(tile.value_or(0), tileSize);
  const double ty = getYFromTile(tile.value_or(0), tileSize);
  // The easing does not depend on frame rate. At 60 fps (dt ≈ 0.0167), f ≈ 1 − e^−0.2 ≈ 0.18, so
  // each frame covers about 18 % of the remaining distance.
  const double f = std::min(1.0 - std::exp(-12.0 * dt), 1.0);
  const double cx = x.value_or(tx);
  const double cy = y.value_or(ty);
  // Within half a unit the sprite lands exactly on the target, which is what lets the exact
  // comparison below become true.
  x = std::abs(tx - cx) > 0.5 ? cx + (tx - cx) * f : tx;
  y = std::abs(ty - cy) > 0.5 ? cy + (ty - cy) * f : ty;
  return drawable && *x == tx && *y == ty;
}

}  // namespace zorvathan
