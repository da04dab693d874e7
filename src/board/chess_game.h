#pragma once

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QTimer>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "board/board_overlays.h"
#include "board/chess_piece_sprite.h"
#include "board/game.h"
#include "core/game/game_controller.h"

namespace zorvathan {

class AppModel;

// The board of the game screen, run by a GameView: it draws the squares, the marks and the
// pieces, moves the pieces towards their tiles and turns taps into tiles for the controller.
// It decides nothing about the game. It draws in board coordinates (a8 at the top left); when
// the host turns the view for Black, pieces and plates are turned back so they stay upright.
// It draws only the controller it was made for while that is the model's running one: once the
// model replaces or drops it (a new, restored or left game), the renderer lets go of it at once
// and shows an empty board, because the old controller is deleted soon after.
class ChessGame : public QObject, public Game {
  Q_OBJECT

 public:
  ChessGame(GameController& controller, AppModel& appModel);
  ~ChessGame() override;

  // Board texture and sprites are prepared.
  QFuture<void> boardReady() const { return _boardReady.future(); }
  // Everything for the first complete picture is there; the host fades the view in then.
  QFuture<void> boardPresentationReady() const { return _presentationReady.future(); }
  bool presentationDone() const { return _presentationDone; }

  void forceSnapRotation();
  void snapSprites();
  QCoro::Task<> reloadPiecesFromBoard();

  // The controller drawn; none once the model replaced or dropped it.
  const GameController* controller() const { return _controller.data(); }

  // Game callbacks.
  void update(double dt) override;
  void render(QPainter& canvas) override;
  void onTapDown(QPointF position) override;
  void onGameResize(QSizeF size) override;
  void onRemove() override;

  std::optional<double> boardSize;
  std::optional<double> tileSize;
  std::map<int, std::unique_ptr<ChessPieceSprite>> sprites;
  // Pieces whose sprites are stepped every frame, in insertion order.
  std::vector<ChessPiecePtr> activePieces;
  double rotation = 0.0;
  double rotationTarget = 0.0;
  double rotationStart = 0.0;
  double rotationProgress = 1.0;
  QString drawnPieceTheme;
  std::map<QString, QImage> boardImages;
  std::optional<QString> boardImageKey;
  BoardPaints paints;
  CountDigitCache countDigits;
  bool marksVisible = false;
  double pulseTime = 0.0;
  std::optional<int> invalidMoveTile;

  static constexpr int kInvalidMoveFlashMs = 550;
  static constexpr double kRotationSeconds = 0.6;
  static constexpr int kDrawableAttempts = 8;

 private:
  void _detach();
  std::vector<ChessPiecePtr> _boardPieces() const;
  ChessPiecePtr _selectedPiece() const;
  std::vector<int> _validMoves() const;
  const QString& _pieceTheme() const;
  const BoardTheme& _boardTheme() const;
  bool _showHints() const;
  double _tileSizeOrZero() const { return tileSize.value_or(0.0); }
  void _updatePaints();
  void _addActive(const ChessPiecePtr& piece);
  void _markAllPiecesActive();
  int _vector2ToTile(QPointF position) const;
  void _flashInvalidMoveHint(int tile);
  bool _exchangeCountsMark(const ChessPiece& piece) const;

  QCoro::Task<> _prepareBoard();
  QCoro::Task<> _preparePresentation();
  QCoro::Task<> _prepareSprites();
  QCoro::Task<> _ensureSpritesForPieces(std::vector<ChessPiecePtr> pieces);
  QCoro::Task<> _ensureBoardImageForTheme(BoardTheme theme);
  QCoro::Task<> _waitUntilAllPiecesDrawable();
  QCoro::Task<> _finishPendingSpriteLoads();
  bool _allPiecesDrawable() const;
  std::vector<int> _missingPieceTiles() const;
  QCoro::Task<> _runPreparations();

  void _drawBoard(QPainter& canvas);
  void _drawCheckHint(QPainter& canvas);
  void _drawLatestMove(QPainter& canvas);
  void _drawInvalidMoveHint(QPainter& canvas);
  void _drawSelectedPieceHint(QPainter& canvas);
  void _drawPieces(QPainter& canvas);
  void _drawMoveHints(QPainter& canvas);
  void _drawHintArrow(QPainter& canvas);
  void _drawExchangeCounts(QPainter& canvas);

  QPointer<GameController> _controller;
  AppModel& _appModel;
  QPromise<void> _boardReady;
  QPromise<void> _presentationReady;
  QPromise<void> _layoutReady;
  bool _layoutDone = false;
  bool _presentationDone = false;
  std::unique_ptr<QTimer> _invalidMoveTimer;
  std::vector<QMetaObject::Connection> _listeners;
};

}  // namespace zorvathan
