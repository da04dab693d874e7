/*
 * Runs the computer player's turn: a delayed request carries a token, the token is checked after
 * every suspension, and the chosen move comes from the opening book or from the native engine.
 * Engine answers are turned into board moves. A king step of two squares becomes a king-to-corner
 * move, and the promotion piece is brought to the set this board's side allows. The move is
 * applied only if the board agrees it is legal. An empty answer either ends the game as mate or
 * stalemate or marks the engine unavailable.
 */
#include <QTimer>
#include <cstdlib>

#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/game/opening_book.h"
#include "core/platform/app_log.h"
#include "rules/extended_fen.h"
#include "rules/tile_geometry.h"

namespace zorvathan {

namespace {

// Rank 8 maps to row 0, so "a8" gives (8-8)*8+0 = 0 and "h1" gives (8-1)*8+7 = 63; any character
// off the board yields nullopt.
std::optional<int> tileOfSquare(char file, char rank) {
  if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return std::nullopt;
  return (8 - (rank - '0')) * 8 + (file - 'a');
}

}  // namespace

// The id is bumped before the game-over check, so even a request that starts nothing still makes
// older pending runs stale.
void GameController::aiMove() {
  const int token = ++_aiRequestId;
  if (_appModel.gameSession().gameOver()) return;
  // Records which request the running delay belongs to; a later aiMove restarts the timer with a
  // newer token.
  _aiDelayToken = token;
  _aiDelayTimer->start(_appModel.configuredAIMoveDelay());
}

// Bumping the id alone does not stop an engine search already in flight; it makes that run's
// result be dropped at its next token check.
void GameController::cancelAIMove() {
  ++_aiRequestId;
  _aiDelayTimer->stop();
}

bool GameController::_isCurrentAIRequest(int token) const {
  return token == _aiRequestId && !_appModel.disposed();
}

bool GameController::aiHasEngineFirst() const {
  return _appModel.shouldAutoRunEngine() && _appModel.playerCount() != 3;
}

// Each co_await may outlive this controller or be overtaken by a newer request, so the QPointer
// and the token are checked again after the await.
QCoro::Task<> GameController::_runAIMove(int token) {
  QPointer<GameController> self(this);
  if (!_isCurrentAIRequest(token) || _appModel.gameSession().gameOver()) co_return;
  const std::optional<Move> move = co_await _resolveBestMove(token);
  if (!self || !_isCurrentAIRequest(token) || _appModel.gameSession().gameOver()) co_return;

  if (move) {
    // A move the board refuses ends the game rather than leaving the computer's side to move
    // forever.
    if (!applyResolvedEngineMove(*move)) {
      AppLog::record(AppErrorCode::engineMoveApply,
                     QStringLiteral("The engine's move %1 to %2 is not legal on the board.")
                         .arg(move->from)
                         .arg(move->to));
      _appModel.endGame();
    }
    co_return;
  }
  // The engine being marked unavailable means the failure was already handled on the way here.
  if (_appModel.nativeEngineStatus() == NativeEngineStatus::unavailable) co_return;
  // An empty answer means mate or stalemate only when the board agrees; otherwise the engine
  // failed and the game waits for it like after any other engine failure.
  if (board.kingInCheckmate(_appModel.gameSession().turn())) {
    // Decides between checkmate and stalemate from whether the side to move is in check.
    endGameWithNoLegalMoves();
    co_return;
  }
  AppLog::record(AppErrorCode::engineUnavailable,
                 QStringLiteral("The engine answered no move in a position with legal moves."));
  _appModel.markNativeEngineUnavailable(QStringLiteral("No move from the native engine."));
}

std::optional<std::string> GameController::openingBookMove() {
  // The book holds positions of the standard game only, so any other profile or a changed starting
  // army skips it.
  if (board.rulesProfile != ZorvathanRulesProfile::standard || !board.player1OrthodoxStart ||
      !board.player2OrthodoxStart) {
    return std::nullopt;
  }
  return OpeningBook::classic().pick(board.toFen(_appModel.gameSession().turn()), _random);
}

QCoro::Task<std::optional<Move>> GameController::_resolveBestMove(int token) {
  QPointer<GameController> self(this);
  try {
    // A book move returns before the engine is started, so the first moves can be played without
    // waiting for engine initialization.
    if (const std::optional<std::string> text = openingBookMove()) {
      co_return parseEngineMove(*text);
    }
    const bool ready = co_await _appModel.initializeNativeEngine();
    if (!self || !_isCurrentAIRequest(token) || !ready) co_return std::nullopt;
    // Named, not a temporary: GCC 12 destroys temporaries in co_await operands twice.
    std::function<QCoro::Task<std::optional<Move>>()> search =
        [self, token]() -> QCoro::Task<std::optional<Move>> {
      if (!self) co_return std::nullopt;
      co_return co_await self->_searchBestMove(token);
    };
    // withEngine runs the search as one step, so position, level and search are not interleaved
    // with another engine user.
    co_return co_await withEngine<std::optional<Move>>(std::move(search));
  } catch (const std::exception& error) {
    AppLog::record(AppErrorCode::engineUnavailable, QString::fromUtf8(error.what()));
    // The error is logged even when the controller is gone, but the model is touched only through
    // a live controller.
    if (self) _appModel.markNativeEngineUnavailable(QString::fromUtf8(error.what()));
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<Move>> GameController::_searchBestMove(int token) {
  QPointer<GameController> self(this);
  if (!_isCurrentAIRequest(token)) co_return std::nullopt;
  EngineGateway* engine = _appModel.engine();
  if (!engine) co_return std::nullopt;

  const Player mover = _appModel.gameSession().turn();
  const std::string fen = board.toFen(mover);
  // When exactly one side starts from the orthodox army the position's profile is left for the
  // engine to detect.
  const ZorvathanRulesProfile profile = board.player1OrthodoxStart == board.player2OrthodoxStart
                                            ? board.rulesProfile
                                            : ZorvathanRulesProfile::autoDetect;
  const bool positionSet = co_await engine->setPositionFen(fen, profile);
  if (!self || !_isCurrentAIRequest(token)) co_return std::nullopt;
  if (!positionSet) {
    _appModel.markNativeEngineUnavailable(
        QStringLiteral("Failed to send position to native engine."));
    co_return std::nullopt;
  }

  const bool difficultySet =
      co_await engine->setDifficultyLevel(static_cast<int>(_appModel.currentEngineDifficulty()));
  if (!self || !_isCurrentAIRequest(token)) co_return std::nullopt;
  if (!difficultySet) {
    _appModel.markNativeEngineUnavailable(
        QStringLiteral("Failed to send difficulty to native engine."));
    co_return std::nullopt;
  }

  const std::optional<std::string> answer = co_await engine->getBestMoveTime(
      _appModel.thinkTimeMsForCurrentTurn(), _appModel.currentEngineThreads());
  if (!self || !_isCurrentAIRequest(token)) co_return std::nullopt;
  // "(none)" is the engine's way of saying it has no move; it is treated like no answer.
  if (!answer || *answer == "(none)") co_return std::nullopt;
  co_return parseEngineMove(*answer);
}

Move GameController::parseEngineMove(std::string_view text, ChessBoard* on,
                                     std::optional<Player> mover) const {
  const ChessBoard& target = on ? *on : board;
  // The promotion piece type doubles as the sentinel for "no piece chosen"; coordinates stay -1
  // when the text is shorter than four characters or off the board.
  Move move{-1, -1, ChessPieceType::promotion};
  if (text.size() >= 4) {
    move.from = tileOfSquare(text[0], text[1]).value_or(-1);
    move.to = tileOfSquare(text[2], text[3]).value_or(-1);
  }
  if (text.size() >= 5) move.promotionType = promotionFenCharToPieceType(text[4]);
  if (move.from >= 0 && move.to >= 0) {
    const ChessPiecePtr& piece = target.tiles[move.from];
    // A king moving two tiles is castling; it is rewritten to the corner tile of the king's row,
    // e.g. e1 (60) to g1 (62) becomes column 7 of that row because 6 >= 4.
    if (piece && piece->type == ChessPieceType::king && std::abs(move.to - move.from) == 2) {
      const int cornerCol = tileToCol(move.to) >= tileToCol(move.from) ? 7 : 0;
      move.to = tileToRow(move.from) * 8 + cornerCol;
    }
  }
  return normalizedEngineMove(move, &target, mover);
}

ChessPieceType GameController::normalizedPromotionTypeForBoard(ChessPieceType type,
                                                               const ChessBoard& board,
                                                               Player side) {
  // Only a non-standard profile with a non-orthodox army keeps any piece type; otherwise promotion
  // is limited to queen, rook, bishop, knight or the sentinel, and anything else becomes a queen.
  if (board.rulesProfile != ZorvathanRulesProfile::standard && !board.orthodoxStartOf(side)) {
    return type;
  }
  switch (type) {
    case ChessPieceType::queen:
    case ChessPieceType::rook:
    case ChessPieceType::bishop:
    case ChessPieceType::knight:
    case ChessPieceType::promotion: return type;
    default: return ChessPieceType::queen;
  }
}

Move GameController::normalizedEngineMove(const Move& move, const ChessBoard* on,
                                          std::optional<Player> mover) const {
  const ChessBoard& target = on ? *on : board;
  // Without an explicit mover the side to move in the session decides which army's promotion rules
  // apply.
  const Player side = mover.value_or(_appModel.gameSession().turn());
  return Move{move.from, move.to,
              normalizedPromotionTypeForBoard(move.promotionType, target, side)};
}

bool GameController::_isLegalOnBoard(const Move& move, Player side) {
  if (move.from < 0 || move.from > 63 || move.to < 0 || move.to > 63) return false;
  const ChessPiecePtr piece = board.tiles[move.from];
  if (!piece || piece->player != side) return false;
  // Legality is judged by membership in the piece's generated target tiles, so the board's move
  // generator is the single source of truth.
  const std::vector<int> targets = board.movesForPiece(*piece);
  return std::find(targets.begin(), targets.end(), move.to) != targets.end();
}

bool GameController::applyResolvedEngineMove(const Move& resolved) {
  const Move move = normalizedEngineMove(resolved);
  // The caller records the refusal under its own code.
  if (!_isLegalOnBoard(move, _appModel.gameSession().turn())) return false;
  _validMoves.clear();
  const MoveMeta record = board.push(move, true, move.promotionType);
  _appModel.playMovedSound();
  // A promotion without a chosen piece leaves the turn unchanged so the piece can still be picked.
  const bool waitsForPiece = record.promotion && move.promotionType == ChessPieceType::promotion;
  _moveCompletion(record, {.changeTurn = !waitsForPiece});
  return true;
}

void GameController::endGameWithNoLegalMoves() {
  GameSessionController& session = _appModel.gameSession();
  const Player turn = session.turn();
  if (board.kingInCheck(turn)) {
    session.setStalemate(false);
    session.setEndReason(GameEndReason::checkmate);
    session.setResultWinner(oppositePlayer(turn));
    // With an empty move list there is no last move to mark, as when a custom setup starts mated.
    if (!session.moveMetaList().empty()) {
      MoveMeta last = session.moveMetaList().back();
      // The last move's check flag is replaced by the no-legal-reply flag, marking it as the
      // mating move.
      last.check = false;
      last.noLegalReply = true;
      session.replaceLastMoveMeta(last);
    }
  } else {
    session.setStalemate(true);
    session.setEndReason(GameEndReason::stalemate);
  }
  _appModel.endGame();
}

}  // namespace zorvathan
