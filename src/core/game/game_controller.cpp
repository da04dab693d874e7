#include "core/game/game_controller.h"

#include <QTimer>
#include <algorithm>

#include "core/game/app_model.h"
#include "core/persistence/state_map_codecs.h"
#include "core/platform/app_log.h"
#include "core/platform/network_match_refusal.h"
#include "core/platform/recorded_task.h"
#include "rules/move_record.h"
#include "rules/pending_promotion.h"
#include "rules/tile_geometry.h"

namespace zorvathan {

GameController::GameController(AppModel& appModel)
    : QObject(&appModel),
      _appModel(appModel),
      _random(std::random_device{}()),
      _aiDelayTimer(new QTimer(this)) {
  _aiDelayTimer->setSingleShot(true);
  connect(_aiDelayTimer, &QTimer::timeout, this,
          [this] { runRecorded([this] { return _runAIMove(_aiDelayToken); }); });
}

GameController::~GameController() = default;

void GameController::notifyBoardStateChanged() {
  if (onBoardStateChanged) onBoardStateChanged();
}

void GameController::setHintMove(std::optional<Move> move) {
  const bool changed = move.has_value() != _hintMove.has_value() ||
                       (move && (move->from != _hintMove->from || move->to != _hintMove->to));
  _hintMove = move;
  if (changed) emit hintChanged();
}

void GameController::setHintLoading(bool loading) {
  if (loading == _hintLoading) return;
  _hintLoading = loading;
  emit hintChanged();
}

void GameController::clearHint() {
  // A search still under way finds another token and leaves the hint alone.
  ++_hintToken;
  _hintKind = HintKind::bestMove;
  setHintLoading(false);
  setHintMove(std::nullopt);
}

bool GameController::showsExchangeCounts() const {
  return _hintKind != HintKind::review && (_hintLoading || _hintMove.has_value());
}

bool GameController::hintArrowIsOpponents() const {
  if (!_hintMove || _appModel.playerCount() != 1) return false;
  const ChessPiecePtr& piece = board.tiles[_hintMove->from];
  return piece && piece->player != _appModel.playerSide();
}

void GameController::snapSprites() {
  if (onSnapSprites) onSnapSprites();
}

void GameController::reloadPieces() {
  if (onReloadPieces) onReloadPieces();
}

Player GameController::_sideToMoveOnBoard() const {
  if (!_appModel.isGameFinished()) return _appModel.gameSession().turn();
  const auto& setup = _appModel.customSetup();
  const Player start = setup ? setup->sideToMove : Player::player1;
  return board.moveStack.size() % 2 == 0 ? start : oppositePlayer(start);
}

bool GameController::_isPromotionMove(const ChessPiece& piece, int to) {
  return piece.type == ChessPieceType::pawn && (tileToRow(to) == 0 || tileToRow(to) == 7);
}

void GameController::selectPiece(const ChessPiecePtr& piece) {
  if (!piece || piece->player != _sideToMoveOnBoard()) return;
  _selectedPiece = piece;
  _validMoves = board.movesForPiece(*piece);
  if (_validMoves.empty()) _selectedPiece = nullptr;
}

void GameController::resetSelectionState() {
  // The lines of the game played before the restart are no lines of the new one.
  _clearVariations();
  _validMoves.clear();
  _selectedPiece = nullptr;
  _lastMove.reset();
  _checkTile.reset();
}

void GameController::movePiece(int tile) {
  if (!_selectedPiece ||
      std::find(_validMoves.begin(), _validMoves.end(), tile) == _validMoves.end()) {
    return;
  }
  // A promotion is played without a piece: the pawn waits on its last rank until the player
  // chooses, and no piece that nobody chose is shown, counted or evaluated meanwhile.
  const Move move{_selectedPiece->tile, tile, ChessPieceType::promotion};
  const bool isPromotion = _isPromotionMove(*_selectedPiece, tile);

  if (_appModel.networkMatch().active()) {
    _validMoves.clear();
    _selectedPiece = nullptr;
    notifyBoardStateChanged();
    if (isPromotion) {
      _appModel.holdNetworkPromotion(move);
    } else {
      commitNetworkMove(move);
    }
    _appModel.update();
    return;
  }

  if (variationsAvailable()) {
    _playVariationMove(move, isPromotion);
    return;
  }

  _validMoves.clear();
  const MoveMeta record = board.push(move, true, move.promotionType);
  _appModel.playMovedSound();
  if (record.promotion) _appModel.requestPromotion();
  _moveCompletion(record, {.changeTurn = !record.promotion});
}

void GameController::commitNetworkMove(Move move) {
  runRecorded([this, move] { return _commitNetworkMove(move); });
}

QCoro::Task<> GameController::_commitNetworkMove(Move move) {
  if (!_appModel.beginMoveSubmission()) co_return;
  notifyBoardStateChanged();
  // Where the other side plays the move (the LAN host), its result is that side's to decide.
  const bool playedHere = !_appModel.networkMatch().peerPlaysLocalMoves;
  QString fen;
  if (playedHere) {
    board.push(move, false, move.promotionType);
    fen = QString::fromStdString(board.toFen(oppositePlayer(_appModel.gameSession().turn())));
    board.pop();
  }

  QPointer<GameController> self(this);
  bool accepted = false;
  bool clockExpired = false;
  try {
    // The other side's answer decides, however late it comes: a move is never given up while
    // it may still be taken. The board stays locked meanwhile; the online controller bounds
    // the wait and, when no answer comes, asks the server whether the move was taken.
    QCoro::Task<> submission =
        _appModel.submitMove({move, QString::fromStdString(moveToNotationString(move)), fen});
    co_await std::move(submission);
    accepted = true;
  } catch (const NetworkMatchRefusal& refusal) {
    if (!playedHere) throw;
    const bool answered = refusal.reason != NetworkMatchRefusal::Reason::notDelivered;
    AppLog::record(answered ? AppErrorCode::onlineMoveRejected : AppErrorCode::onlineMoveNotSent,
                   refusal);
    clockExpired = refusal.reason == NetworkMatchRefusal::Reason::clockExpired;
  } catch (const std::exception& error) {
    if (!playedHere) throw;
    AppLog::record(AppErrorCode::onlineMoveNotSent, error);
  }
  if (!self || !playedHere) co_return;
  if (!accepted) {
    _appModel.completeMoveSubmission();
    // A refusal for an expired clock only stops the local clock; the other side ends the game.
    if (clockExpired) {
      _appModel.timers().pause();
    } else {
      _appModel.showOnlineMoveNotSentNotice();
    }
    co_return;
  }
  const MoveMeta record = board.push(move, true, move.promotionType);
  _appModel.playMovedSound();
  _appModel.completeMoveSubmission();
  _moveCompletion(record, {.changeTurn = true});
}

void GameController::_moveCompletion(MoveMeta meta, CompletionOptions options) {
  AppModel& model = _appModel;
  GameSessionController& session = model.gameSession();

  // The variation tree's part comes first: it keeps an undone line and records the move.
  const bool onLine =
      _variationsOnMoveCompletion(options.changeTurn, options.clearRedo, options.undoing);

  clearHint();
  _validMoves.clear();
  _lastMove = meta.move;
  _checkTile.reset();

  // Check, mate and the draw rules wait for the promoted piece: a queen that stalemates is no
  // verdict on a player who may still choose a rook.
  const bool pending = promotionPending(board);
  const Player opponent = oppositePlayer(session.turn());
  markReply(board, opponent, meta);
  const bool mate = meta.noLegalReply && !meta.endedWithoutMate;
  if (meta.check || mate) {
    if (const ChessPiecePtr& king = board.kingOf(opponent)) _checkTile = king->tile;
  }

  // A shown line records its end without ending the game.
  const bool ended = !onLine && meta.noLegalReply;
  if (ended) {
    session.setStalemate(!mate);
    session.setEndReason(mate ? GameEndReason::checkmate : GameEndReason::stalemate);
    model.endGame(true);
  }

  if (options.undoing) {
    model.popMoveMeta(true);
    session.replaceLastMoveMeta(meta);
    model.undoEndGame();
  } else if (options.updateMetaList) {
    model.pushMoveMeta(meta);
  } else {
    session.replaceLastMoveMeta(meta);
  }

  if (options.changeTurn) model.changeTurn(true);

  if (!session.gameOver() && !pending) {
    model.refreshDrawState(!options.undoing && options.changeTurn && !onLine);
    if (session.gameOver()) {
      meta.endedWithoutMate = true;
      session.replaceLastMoveMeta(meta);
    }
  }

  _selectedPiece = nullptr;
  if (session.gameOver()) {
    snapSprites();
  } else {
    notifyBoardStateChanged();
  }
  model.update();

  if (model.shouldAutoRunEngine() && options.clearRedo && options.changeTurn) {
    if (model.playerCount() == 3) refreshEvaluation();
    aiMove();
  } else {
    refreshEvaluation();
  }
}

void GameController::undoMove() {
  GameSessionController& session = _appModel.gameSession();
  if (board.moveStack.empty()) return;
  const bool wasOver = session.gameOver();
  board.redoStack.push_back(board.pop());
  const auto& records = session.moveMetaList();
  if (records.size() < 2) {
    _undoOpeningMove();
    if (wasOver) _appModel.undoEndGame();
    _appModel.changeTurn();
    return;
  }
  const MoveMeta previous = records[records.size() - 2];
  _moveCompletion(previous, {.clearRedo = false, .undoing = true});
}

void GameController::_undoOpeningMove() {
  clearHint();
  _selectedPiece = nullptr;
  _validMoves.clear();
  _lastMove.reset();
  _checkTile.reset();
  _appModel.popMoveMeta();
  notifyBoardStateChanged();
  snapSprites();
  _appModel.update();
  refreshEvaluation();
}

void GameController::redoMove() {
  if (board.redoStack.empty()) return;
  const MoveStackObject entry = board.redoStack.back();
  board.redoStack.pop_back();
  const MoveMeta record = board.pushMSO(entry);
  _moveCompletion(record, {.clearRedo = false});
}

void GameController::promote(ChessPieceType type) {
  GameSessionController& session = _appModel.gameSession();
  // Only a promotion that stands on the board waiting for its piece can take one.
  if (!promotionPending(board) || session.moveMetaList().empty()) return;
  MoveStackObject& entry = board.moveStack.back();
  entry.movedPiece->type = type;
  entry.promotionType = type;
  board.addPromotedPiece(entry);
  MoveMeta record = session.moveMetaList().back();
  record.promotionType = type;
  session.replaceLastMoveMeta(record);
  _moveCompletion(record, {.updateMetaList = false});
}

Move GameController::_moveOf(const MoveStackObject& entry) {
  if (!entry.promotion) return Move{entry.move.from, entry.move.to, ChessPieceType::promotion};
  return Move{entry.move.from, entry.move.to, entry.promotionType.value_or(ChessPieceType::queen)};
}

void GameController::restoreDerivedState() {
  clearHint();
  GameSessionController& session = _appModel.gameSession();
  _lastMove.reset();
  if (!session.moveMetaList().empty()) _lastMove = session.moveMetaList().back().move;
  _checkTile.reset();
  const Player turn = session.turn();
  if (board.kingInCheck(turn)) {
    if (const ChessPiecePtr& king = board.kingOf(turn)) _checkTile = king->tile;
  }
  refreshEvaluation();
}

}  // namespace zorvathan
