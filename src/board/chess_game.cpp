/*
 * Renders and animates a chess board for a GameController. It keeps one sprite per piece id, a
 * list of pieces still animating, a rotation eased toward the board orientation and the
 * exchange-count marks, and it pauses its frame engine once nothing changes. Construction starts
 * three readiness signals and launches preparation. Preparation loads sprites and the board
 * texture, then waits for the first non-zero layout and for every piece to become drawable before
 * marking presentation done. The controller calls back through hooks set here. When the app model
 * replaces the controller, this renderer detaches, so update pauses and render draws only the
 * board, and taps are ignored.
 */
#include "board/chess_game.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QPainter>
#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "board/asset_caches.h"
#include "core/game/app_model.h"
#include "core/platform/recorded_task.h"

namespace zorvathan {

namespace {

double easeInOutCubic(double p) {
  // Example: p = 0.25 gives 4 * 0.015625 = 0.0625, and p = 0.75 gives 1 - 0.125 / 2 = 0.9375. Both
  // halves give 0.5 at p = 0.5.
  return p < 0.5 ? 4.0 * p * p * p : 1.0 - std::pow(2.0 - 2.0 * p, 3.0) / 2.0;
}

// Awaits a load whose failure only leaves its sprite undrawn.
QCoro::Task<> ignoringFailure(QCoro::Task<> load) {
  // Only std::exception is swallowed; any other thrown type still leaves the task.
  try {
    co_await std::move(load);
  } catch (const std::exception&) {
  }
}

}  // namespace

ChessGame::ChessGame(GameController& controller, AppModel& appModel)
    : _controller(&controller), _appModel(appModel) {
  // All three are started before preparation can finish them or set exceptions on them.
  _boardReady.start();
  _presentationReady.start();
  _layoutReady.start();

  // The hooks outlive this renderer until the next one replaces them, so they check first.
  const QPointer<ChessGame> self(this);
  // Each hook holds a QPointer and checks it first, so a call after this object is gone does
  // nothing.
  controller.onSnapSprites = [self] {
    if (!self) return;
    self->resumeEngine();
    self->snapSprites();
  };
  controller.onReloadPieces = [self] {
    if (!self) return;
    self->resumeEngine();
    runRecorded([&] { return self->reloadPiecesFromBoard(); });
  };
  controller.onBoardStateChanged = [self] {
    if (!self) return;
    self->resumeEngine();
    self->_markAllPiecesActive();
  };
  // Any app-model change or hint change restarts the frame loop, so the next update sees it.
  const auto resume = [this] { resumeEngine(); };
  _listeners.push_back(connect(&appModel, &AppModel::changed, this, resume));
  _listeners.push_back(connect(&controller, &GameController::hintChanged, this, resume));
  // Told before the replaced controller is deleted, while the frame loop may still be running.
  _listeners.push_back(connect(&appModel, &AppModel::gameControllerChanged, this, [this] {
    // Acts only when the model's controller is no longer the one this renderer drives.
    if (_appModel.gameController() != _controller) _detach();
  }));

  // The paints name the theme before the texture is asked for: a texture already in the image
  // cache arrives at once and is shown only for the painted theme.
  _updatePaints();
  drawnPieceTheme = _pieceTheme();
  // The first frames show the current orientation at once, without an animated turn.
  forceSnapRotation();

  runRecorded([&] { return _runPreparations(); });
}

// onRemove may already have disconnected and emptied the listener list.
ChessGame::~ChessGame() {
  for (const auto& listener : _listeners) disconnect(listener);
}

const QString& ChessGame::_pieceTheme() const {
  return _appModel.preferences().pieceTheme();
}

const BoardTheme& ChessGame::_boardTheme() const {
  return _appModel.preferences().boardTheme();
}

bool ChessGame::_showHints() const {
  return _appModel.preferences().showHints();
}

void ChessGame::_detach() {
  // With no controller, every accessor below returns empty, and update pauses on its next frame.
  _controller = nullptr;
  sprites.clear();
  activePieces.clear();
  invalidMoveTile.reset();
  if (_invalidMoveTimer) _invalidMoveTimer->stop();
  marksVisible = false;
  // One more frame paints the empty board; then the loop stands still.
  resumeEngine();
}

std::vector<ChessPiecePtr> ChessGame::_boardPieces() const {
  if (!_controller) return {};
  // White pieces come first, then black; the list is empty when detached.
  std::vector<ChessPiecePtr> pieces = _controller->board.piecesOf(Player::player1);
  const auto& black = _controller->board.piecesOf(Player::player2);
  pieces.insert(pieces.end(), black.begin(), black.end());
  return pieces;
}

ChessPiecePtr ChessGame::_selectedPiece() const {
  return _controller ? _controller->selectedPiece() : nullptr;
}

std::vector<int> ChessGame::_validMoves() const {
  return _controller ? _controller->validMoves() : std::vector<int>{};
}

void ChessGame::forceSnapRotation() {
  // The board is turned by pi when inverted. A progress of 1 marks the turn as finished.
  const double target = _appModel.isBoardInverted() ? std::numbers::pi : 0.0;
  rotation = rotationTarget = rotationStart = target;
  rotationProgress = 1.0;
}

void ChessGame::snapSprites() {
  // Tile size is zero before the first layout, so sprites placed then sit at the origin until
  // onGameResize snaps them again.
  const double s = _tileSizeOrZero();
  for (const ChessPiecePtr& piece : _boardPieces()) {
    const auto found = sprites.find(piece->id);
    if (found != sprites.end()) found->second->snapToPiece(*piece, _pieceTheme(), s);
  }
  // Nothing animates after a snap, so no piece stays active.
  activePieces.clear();
}

QCoro::Task<> ChessGame::reloadPiecesFromBoard() {
  const QPointer<ChessGame> self(this);
  // Every sprite is dropped, so _prepareSprites builds each one anew for the current theme.
  sprites.clear();
  activePieces.clear();
  co_await _prepareSprites();
  if (!self) co_return;
  snapSprites();
}

void ChessGame::_addActive(const ChessPiecePtr& piece) {
  // Keeps the list free of duplicates with a linear search.
  if (std::find(activePieces.begin(), activePieces.end(), piece) == activePieces.end()) {
    activePieces.push_back(piece);
  }
}

void ChessGame::_markAllPiecesActive() {
  // Sprites for new pieces load in the background, and load failures are ignored. Meanwhile every
  // piece is marked active, so update moves each sprite toward its piece.
  runRecorded([&] { return ignoringFailure(_ensureSpritesForPieces(_boardPieces())); });
  activePieces.clear();
  for (const ChessPiecePtr& piece : _boardPieces()) _addActive(piece);
}

// Preparation and presentation.

QCoro::Task<> ChessGame::_runPreparations() {
  // _boardReady is finished before presentation is awaited, because _preparePresentation itself
  // awaits boardReady. A throw from either step finishes both signals with that exception.
  const QPointer<ChessGame> self(this);
  try {
    co_await _prepareBoard();
    if (!self) co_return;
    _boardReady.finish();
    co_await _preparePresentation();
    if (!self) co_return;
  } catch (...) {
    if (!self) co_return;
    // The host never fades in a board that could not be prepared.
    _boardReady.setException(std::current_exception());
    _boardReady.finish();
    _presentationReady.setException(std::current_exception());
    _presentationReady.finish();
    co_return;
  }
  // Only after this may update pause the engine.
  _presentationDone = true;
  _presentationReady.finish();
  resumeEngine();
}

QCoro::Task<> ChessGame::_prepareBoard() {
  // Both tasks are created before either is awaited. The sprite loads are awaited first, so a
  // sprite failure leaves the texture task unawaited.
  QCoro::Task<> sprites = _prepareSprites();
  QCoro::Task<> texture = _ensureBoardImageForTheme(_boardTheme());
  co_await std::move(sprites);
  co_await std::move(texture);
}

QCoro::Task<> ChessGame::_prepareSprites() {
  co_await _ensureSpritesForPieces(_boardPieces());
}

QCoro::Task<> ChessGame::_ensureSpritesForPieces(std::vector<ChessPiecePtr> pieces) {
  // An empty board drops all sprites.
  if (pieces.empty()) {
    sprites.clear();
    co_return;
  }
  std::set<int> ids;
  for (const ChessPiecePtr& piece : pieces) ids.insert(piece->id);
  // Drops the sprites of pieces no longer on the board, keyed by piece id.
  std::erase_if(sprites, [&](const auto& entry) { return ids.count(entry.first) == 0; });

  std::vector<QCoro::Task<>> loads;
  for (const ChessPiecePtr& piece : pieces) {
    if (sprites.count(piece->id)) continue;
    auto sprite = std::make_unique<ChessPieceSprite>(*piece, _pieceTheme());
    sprite->_setPosition(_tileSizeOrZero());
    // The sprite lives behind a unique_ptr, so this reference stays valid after the pointer moves
    // into the map.
    ChessPieceSprite& placed = *sprite;
    sprites.emplace(piece->id, std::move(sprite));
    loads.push_back(placed.initSprite(*piece));
  }
  // Loads are awaited in order; an exception from one ends the wait and leaves the task.
  for (QCoro::Task<>& load : loads) co_await std::move(load);
}

QCoro::Task<> ChessGame::_ensureBoardImageForTheme(BoardTheme theme) {
  // A theme without an image clears the key, so the squares are painted flat.
  if (!theme.imagePath) {
    boardImageKey.reset();
    co_return;
  }
  const QString path = *theme.imagePath;
  if (boardImages.count(path)) {
    boardImageKey = path;
    co_return;
  }
  const QPointer<ChessGame> self(this);
  // AssetLoadError from the cache leaves this task; callers in update ignore it.
  const QImage image = co_await ImageCache::instance().load(path);
  if (!self) co_return;
  boardImages[path] = image;
  // A texture that arrives after the board theme changed again is only kept.
  if (paints.themeName == theme.name) {
    boardImageKey = path;
    resumeEngine();
  }
}

QCoro::Task<> ChessGame::_preparePresentation() {
  const QPointer<ChessGame> self(this);
  // Waits for the board, then for the first layout with a positive tile size from onGameResize,
  // then for every piece to be drawable.
  co_await boardReady();
  if (!self) co_return;
  co_await _layoutReady.future();
  if (!self) co_return;
  co_await _waitUntilAllPiecesDrawable();
}

QCoro::Task<> ChessGame::_waitUntilAllPiecesDrawable() {
  const QPointer<ChessGame> self(this);
  // Each round first brings the sprites in line with the board again, since pieces may have
  // changed during the previous await. It then snaps the sprites and retries unfinished loads. If
  // every round fails, only the missing tiles are logged, and presentation still completes.
  for (int attempt = 0; attempt < kDrawableAttempts; ++attempt) {
    co_await _ensureSpritesForPieces(_boardPieces());
    if (!self) co_return;
    snapSprites();
    co_await _finishPendingSpriteLoads();
    if (!self) co_return;
    if (_allPiecesDrawable()) co_return;
  }
  QStringList tiles;
  for (int tile : _missingPieceTiles()) tiles << QString::number(tile);
  qInfo().noquote() << QStringLiteral(
                           "ChessGame: Timed out waiting for drawable sprites on tiles ") +
                           tiles.join(QStringLiteral(", ")) + QLatin1Char('.');
}

QCoro::Task<> ChessGame::_finishPendingSpriteLoads() {
  const QPointer<ChessGame> self(this);
  std::vector<QCoro::Task<>> loads;
  for (const ChessPiecePtr& piece : _boardPieces()) {
    const auto found = sprites.find(piece->id);
    if (found == sprites.end()) continue;
    ChessPieceSprite& sprite = *found->second;
    // Load failures are ignored here, and the caller checks afterwards with _allPiecesDrawable.
    if (!sprite.drawable || !sprite.picture)
      loads.push_back(ignoringFailure(sprite.initSprite(*piece)));
  }
  if (loads.empty()) co_return;
  for (QCoro::Task<>& load : loads) co_await std::move(load);
  if (!self) co_return;
  snapSprites();
}

bool ChessGame::_allPiecesDrawable() const {
  return _missingPieceTiles().empty();
}

std::vector<int> ChessGame::_missingPieceTiles() const {
  std::vector<int> missing;
  for (const ChessPiecePtr& piece : _boardPieces()) {
    const auto found = sprites.find(piece->id);
    // A piece counts as missing when it has no sprite, or its sprite is not drawable or has no
    // picture.
    if (found == sprites.end() || !found->second->drawable || !found->second->picture) {
      missing.push_back(piece->tile);
    }
  }
  return missing;
}

// Frames.

void ChessGame::_updatePaints() {
  paints = BoardPaints::forTheme(_boardTheme());
}

// Advances one frame by dt seconds. A theme change repaints and reactivates every piece. Rotation
// eases toward the orientation over kRotationSeconds. Active pieces are moved, the exchange marks
// are checked, and the engine pauses when nothing remains to animate.
void ChessGame::update(double dt) {
  if (!_controller) {
    pauseEngine();
    return;
  }
  bool themeChanged = false;
  const BoardTheme& theme = _boardTheme();
  if (theme.name != paints.themeName) {
    _updatePaints();
    // The texture loads in the background; if it fails, the flat squares stay.
    runRecorded([&] { return ignoringFailure(_ensureBoardImageForTheme(theme)); });
    themeChanged = true;
  }
  if (_pieceTheme() != drawnPieceTheme) {
    drawnPieceTheme = _pieceTheme();
    themeChanged = true;
  }
  if (themeChanged) {
    activePieces.clear();
    for (const ChessPiecePtr& piece : _boardPieces()) _addActive(piece);
  }

  const double target = _appModel.isBoardInverted() ? std::numbers::pi : 0.0;
  // A new target restarts from the current angle, so reversing in the middle of a turn does not
  // jump.
  if (target != rotationTarget) {
    rotationTarget = target;
    rotationStart = rotation;
    rotationProgress = 0.0;
  }
  if (rotationProgress >= 1.0) {
    rotation = rotationTarget;
  } else {
    // Progress grows by dt / kRotationSeconds and is clamped at 1, and the eased value sets the
    // angle.
    rotationProgress = std::min(rotationProgress + dt / kRotationSeconds, 1.0);
    rotation = rotationStart + (rotationTarget - rotationStart) * easeInOutCubic(rotationProgress);
  }

  if (!activePieces.empty()) {
    std::vector<ChessPiecePtr> staying;
    for (const ChessPiecePtr& piece : activePieces) {
      const auto found = sprites.find(piece->id);
      if (found == sprites.end()) continue;
      const bool settled = found->second->update(_pieceTheme(), *piece, _tileSizeOrZero(), dt);
      // After a theme change every piece stays active for one more frame, and settled pieces drop
      // out on the next one.
      if (!settled || themeChanged) staying.push_back(piece);
    }
    activePieces = std::move(staying);
  }

  marksVisible = false;
  if (_controller && _controller->showsExchangeCounts()) {
    for (const ChessPiecePtr& piece : _boardPieces()) {
      if (_exchangeCountsMark(*piece)) {
        marksVisible = true;
        break;
      }
    }
  }
  // Resets to 0 while no plate shows, so the next plates start at full opacity.
  pulseTime = marksVisible ? pulseTime + dt : 0.0;

  // Pauses only when presentation is done, the turn has finished, no piece is moving, no plate
  // pulses and no invalid-move flash is shown.
  if (_presentationDone && rotationProgress >= 1.0 && activePieces.empty() && !marksVisible &&
      !invalidMoveTile) {
    pauseEngine();
  }
}

// Squares, check, latest move, invalid tap and selection are drawn under the pieces; the move
// dots, the hint arrow and the count plates are drawn over them.
void ChessGame::render(QPainter& canvas) {
  _drawBoard(canvas);
  if (!_controller) return;
  if (_showHints()) {
    _drawCheckHint(canvas);
    _drawLatestMove(canvas);
  }
  _drawInvalidMoveHint(canvas);
  _drawSelectedPieceHint(canvas);
  _drawPieces(canvas);
  if (_showHints()) _drawMoveHints(canvas);
  _drawHintArrow(canvas);
  _drawExchangeCounts(canvas);
}

void ChessGame::_drawBoard(QPainter& canvas) {
  const double s = _tileSizeOrZero();
  // The texture is stretched over the 8 s square only once its image is in boardImages; until then
  // the squares are painted flat.
  if (boardImageKey) {
    const auto found = boardImages.find(*boardImageKey);
    if (found != boardImages.end()) {
      canvas.save();
      canvas.setRenderHint(QPainter::SmoothPixmapTransform);
      canvas.drawImage(QRectF(0, 0, 8 * s, 8 * s), found->second);
      canvas.restore();
      return;
    }
  }
  drawSquares(canvas, s, paints);
}

void ChessGame::_drawCheckHint(QPainter& canvas) {
  if (const auto tile = _controller->checkTile())
    fillTile(canvas, *tile, _tileSizeOrZero(), paints.checkPaint);
}

void ChessGame::_drawLatestMove(QPainter& canvas) {
  const auto move = _controller->lastMove();
  if (!move) return;
  fillTile(canvas, move->from, _tileSizeOrZero(), paints.latestMovePaint);
  fillTile(canvas, move->to, _tileSizeOrZero(), paints.latestMovePaint);
}

void ChessGame::_drawInvalidMoveHint(QPainter& canvas) {
  if (invalidMoveTile)
    fillTile(canvas, *invalidMoveTile, _tileSizeOrZero(), paints.invalidMovePaint);
}

void ChessGame::_drawSelectedPieceHint(QPainter& canvas) {
  if (const ChessPiecePtr piece = _selectedPiece()) {
    fillTile(canvas, piece->tile, _tileSizeOrZero(), paints.selectedPaint);
  }
}

void ChessGame::_drawPieces(QPainter& canvas) {
  const double s = _tileSizeOrZero();
  // Pieces are inset 5 pixels on each side, so none are drawn while the tile size is 10 or less.
  const double size = s - 10.0;
  if (size <= 0) return;
  const double d = size / 2.0;
  for (const ChessPiecePtr& piece : _boardPieces()) {
    const auto found = sprites.find(piece->id);
    if (found == sprites.end()) continue;
    ChessPieceSprite& sprite = *found->second;
    if (!sprite.drawable || !sprite.picture || !sprite.x || !sprite.y) continue;
    const double x = *sprite.x;
    const double y = *sprite.y;
    canvas.save();
    // Turns each piece about its own centre by minus the board rotation.
    canvas.translate(x + 5 + d, y + 5 + d);
    canvas.rotate(-rotation * 180.0 / std::numbers::pi);
    canvas.translate(-(x + 5 + d), -(y + 5 + d));
    sprite.picture->draw(canvas, QRectF(x + 5, y + 5, size, size));
    canvas.restore();
  }
}

void ChessGame::_drawMoveHints(QPainter& canvas) {
  for (int tile : _validMoves())
    drawMoveHintDot(canvas, tile, _tileSizeOrZero(), paints.moveHintPaint);
}

void ChessGame::_drawHintArrow(QPainter& canvas) {
  const auto& move = _controller->hintMove();
  const double s = _tileSizeOrZero();
  if (!move || s <= 0) return;
  drawHintArrow(canvas, *move, s, _controller->hintArrowIsOpponents(), paints);
}

bool ChessGame::_exchangeCountsMark(const ChessPiece& piece) const {
  // Kings never get a plate. In threat mode the user's own pieces with at least one attacker get
  // one; otherwise the opponent's pieces that can be won do.
  if (piece.type == ChessPieceType::king) return false;
  const Player user = _appModel.playerSide();
  if (_controller->hintKind() == GameController::HintKind::threat) {
    return piece.player == user && _controller->board.exchangeCountsOf(piece).attackers > 0;
  }
  return piece.player != user && _controller->board.pieceCanBeWon(piece);
}

void ChessGame::_drawExchangeCounts(QPainter& canvas) {
  const double s = _tileSizeOrZero();
  if (s <= 0 || !_controller->showsExchangeCounts()) return;
  const bool threatMode = _controller->hintKind() == GameController::HintKind::threat;
  const double pulse = exchangePulseOpacity(pulseTime);
  for (const ChessPiecePtr& piece : _boardPieces()) {
    if (!_exchangeCountsMark(*piece)) continue;
    const ExchangeCounts counts = _controller->board.exchangeCountsOf(*piece);
    canvas.save();
    // Each plate is drawn around the tile's centre, turned by minus the board rotation like the
    // pieces.
    canvas.translate(tileRect(piece->tile, s).center());
    canvas.rotate(-rotation * 180.0 / std::numbers::pi);
    drawExchangeCountPlate(canvas, s, counts.defenders, counts.attackers, threatMode, pulse,
                           countDigits);
    canvas.restore();
  }
}

// Input and layout.

int ChessGame::_vector2ToTile(QPointF position) const {
  const double s = _tileSizeOrZero();
  if (s <= 0) return -1;
  // Example: s = 50 and (120, 60) give column 2 and row 1, so tile 10. x = 8 s gives column 8,
  // which is off the board.
  const int column = int(std::floor(position.x() / s));
  const int row = int(std::floor(position.y() / s));
  if (column < 0 || column > 7 || row < 0 || row > 7) return -1;
  return row * 8 + column;
}

void ChessGame::onTapDown(QPointF position) {
  resumeEngine();
  if (!_controller) return;
  GameController& controller = *_controller;
  // Taps are ignored when the app refuses local input, unless variations are available.
  if (!_appModel.canAcceptLocalBoardInput() && !controller.variationsAvailable()) return;
  // Without a laid-out board, or on its very edge, a tap names no square.
  const int tile = _vector2ToTile(position);
  if (tile < 0) return;

  const ChessPiecePtr tapped = controller.board.tiles[tile];
  const ChessPiecePtr selected = controller.selectedPiece();
  const auto isTarget = [&] {
    const auto& targets = controller.validMoves();
    return std::find(targets.begin(), targets.end(), tile) != targets.end();
  };
  // Tapping the selected piece again clears the selection. So does tapping an empty square with
  // nothing selected, since both pointers are null.
  if (tapped == selected) {
    controller.setValidMoves({});
    controller.clearSelectedPiece();
    return;
  }
  // Past the check above, when nothing is selected the tapped square holds a piece, which becomes
  // selected. A tap on an empty or enemy square moves there if it is a target; otherwise it
  // flashes.
  if (!selected || !tapped || tapped->player != selected->player) {
    if (!selected) {
      controller.selectPiece(tapped);
    } else if (isTarget()) {
      controller.movePiece(tile);
    } else {
      _flashInvalidMoveHint(tile);
    }
    return;
  }
  // Another piece of the same side: it moves there if that square is a target, or else the
  // selection moves to that piece.
  if (isTarget()) {
    controller.movePiece(tile);
  } else {
    controller.setValidMoves({});
    controller.selectPiece(tapped);
  }
}

void ChessGame::_flashInvalidMoveHint(int tile) {
  // The timer is made on the first flash. Restarting it on every invalid tap moves the flash to
  // the new tile and extends it by kInvalidMoveFlashMs.
  if (!_invalidMoveTimer) {
    _invalidMoveTimer = std::make_unique<QTimer>();
    _invalidMoveTimer->setSingleShot(true);
    _invalidMoveTimer->setInterval(kInvalidMoveFlashMs);
    connect(_invalidMoveTimer.get(), &QTimer::timeout, this, [this] { invalidMoveTile.reset(); });
  }
  _invalidMoveTimer->stop();
  invalidMoveTile = tile;
  _invalidMoveTimer->start();
}

void ChessGame::onGameResize(QSizeF size) {
  resumeEngine();
  boardSize = size.width();
  // The tile size comes from the width alone; the height is ignored.
  tileSize = size.width() / 8.0;
  snapSprites();
  // The first positive tile size finishes _layoutReady, and only once.
  if (!_layoutDone && *tileSize > 0) {
    _layoutDone = true;
    _layoutReady.finish();
  }
}

void ChessGame::onRemove() {
  // Stops the flash timer, drops the laid-out digit texts and disconnects the listeners, leaving
  // the destructor an empty list.
  if (_invalidMoveTimer) _invalidMoveTimer->stop();
  countDigits.clear();
  for (const auto& listener : _listeners) disconnect(listener);
  _listeners.clear();
}

}  // namespace zorvathan
