/*
 * Runs a drill over the user's stored mistakes on a private board built from each puzzle's
 * position. tap selects a piece and a target; promote completes a pawn move to the last row. _play
 * rebuilds the board from the puzzle's setup, plays the move and judges it: by the stored better
 * move, by the game's own mistake, by mate or no reply, or by awaiting the engine. _requestId
 * rises on every load, play, reveal and dispose, so an engine answer that returns late is dropped.
 * next either drops a solved puzzle or moves on, wrapping round the list.
 */
#include "core/game/mistake_puzzle_session.h"

#include <QPointer>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/analysis/mistake_puzzles.h"
#include "core/analysis/position_evaluation.h"
#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/platform/app_log.h"
#include "core/platform/recorded_task.h"
#include "rules/extended_fen.h"
#include "rules/tile_geometry.h"

namespace zorvathan {

namespace {

// A move that keeps within this much of the better move's expected share solves the puzzle.
constexpr double solvedMargin = 0.05;
// The search time, in milliseconds, that engineAnalysis passes to analyzeFen.
constexpr int analysisMs = 1500;

}  // namespace

std::string mistakePuzzleStatusName(MistakePuzzleStatus status) {
  switch (status) {
    case MistakePuzzleStatus::waiting: return "MistakePuzzleStatus.waiting";
    case MistakePuzzleStatus::checking: return "MistakePuzzleStatus.checking";
    case MistakePuzzleStatus::wrong: return "MistakePuzzleStatus.wrong";
    case MistakePuzzleStatus::solved: return "MistakePuzzleStatus.solved";
    case MistakePuzzleStatus::revealed: return "MistakePuzzleStatus.revealed";
    case MistakePuzzleStatus::noEngine: return "MistakePuzzleStatus.noEngine";
  }
  // Reached only for a value outside the six enumerators, which yields an empty string.
  return {};
}

MistakePuzzleSession::Analysis MistakePuzzleSession::engineAnalysis(AppModel& model) {
  // The lambda holds only a QPointer, so a model destroyed during either await yields none instead
  // of being touched.
  QPointer<AppModel> owner(&model);
  return [owner](std::string fen,
                 ZorvathanRulesProfile profile) -> QCoro::Task<std::optional<ZorvathanAnalysis>> {
    if (!owner) co_return std::nullopt;
    QCoro::Task<bool> starting = owner->initializeNativeEngine(true);
    const bool ready = co_await std::move(starting);
    // If the engine is not ready, the model has gone, or it has no engine, the result is none;
    // _play treats that as no engine.
    if (!ready || !owner || !owner->engine()) co_return std::nullopt;
    QCoro::Task<std::optional<ZorvathanAnalysis>> analysis =
        owner->engine()->analyzeFen(fen, analysisMs, profile);
    co_return co_await std::move(analysis);
  };
}

MistakePuzzleSession::MistakePuzzleSession(std::vector<MistakePuzzle> puzzles, Analysis analyze,
                                           QObject* parent)
    : QObject(parent), _puzzles(std::move(puzzles)), _analyze(std::move(analyze)) {
  // The check comes before _load(0), which reads puzzle() and would index an empty vector.
  if (_puzzles.empty()) throw std::invalid_argument("A puzzle session needs puzzles.");
  _load(0);
}

std::vector<ChessPieceType> MistakePuzzleSession::promotionChoices() const {
  return zorvathan::promotionChoices(_board, _sideToMove);
}

void MistakePuzzleSession::notifyListeners() {
  if (!_disposed) emit changed();
}

void MistakePuzzleSession::_load(int index) {
  _index = index;
  // Bumping the id here makes any engine answer still pending for the previous puzzle fail the
  // token check in _play.
  ++_requestId;
  const FenImportResult imported = importPositionFen(puzzle().fen);
  if (imported.setup) {
    _setup = *imported.setup;
  } else {
    // Stored puzzles come from the board's own FEN writer; damaged text shows the start.
    AppLog::record(AppErrorCode::mistakePuzzleEntry,
                   QStringLiteral("A mistake puzzle's position could not be read."));
    _setup = *parseFenToCustomSetup(ChessBoard().toFen(Player::player1));
  }
  // Only an explicit player2 gives player2; any other value falls back to player1.
  _sideToMove = _setup.sideToMove == Player::player2 ? Player::player2 : Player::player1;
  _resetBoard();
  _status = MistakePuzzleStatus::waiting;
  _shownMove.reset();
  _shownNotation.reset();
}

void MistakePuzzleSession::_resetBoard() {
  _board = ChessBoard::fromSetup(_setup);
  _clearSelection();
  _pendingPromotion.reset();
}

void MistakePuzzleSession::_clearSelection() {
  _selectedTile.reset();
  _targets.clear();
}

void MistakePuzzleSession::tap(int tile) {
  const bool accepting = _status == MistakePuzzleStatus::waiting ||
                         _status == MistakePuzzleStatus::wrong ||
                         _status == MistakePuzzleStatus::noEngine;
  // Taps are accepted in the waiting, wrong and noEngine states. While checking, after solved or
  // revealed, while a promotion waits, or for a tile outside 0 to 63, they do nothing.
  if (!accepting || _pendingPromotion || tile < 0 || tile > 63) return;
  // A tap on one of the selected piece's targets plays the move; any other tap changes the
  // selection instead.
  if (_selectedTile && std::find(_targets.begin(), _targets.end(), tile) != _targets.end()) {
    _choose(*_selectedTile, tile);
    return;
  }
  const ChessPiecePtr& piece = _board.tiles[tile];
  // Tapping an empty tile, an opposing piece or the selected tile again clears the selection.
  if (!piece || piece->player != _sideToMove || _selectedTile == tile) {
    _clearSelection();
  } else {
    _targets = _board.movesForPiece(*piece);
    // A piece with no legal moves is not kept as selected.
    _selectedTile = _targets.empty() ? std::nullopt : std::optional<int>(tile);
  }
  notifyListeners();
}

void MistakePuzzleSession::_choose(int from, int to) {
  const ChessPiecePtr& piece = _board.tiles[from];
  // A pawn that reaches row 0 or 7 waits for promote() to name its piece, instead of playing at
  // once.
  if (piece && piece->type == ChessPieceType::pawn && (tileToRow(to) == 0 || tileToRow(to) == 7)) {
    _pendingPromotion = Move{from, to, ChessPieceType::promotion};
    notifyListeners();
    return;
  }
  // A move that is not a promotion carries ChessPieceType::promotion as its type, the same value
  // _isBest treats as "no piece named".
  runRecorded([&] { return _play(Move{from, to, ChessPieceType::promotion}); });
}

void MistakePuzzleSession::promote(ChessPieceType type) {
  const std::optional<Move> pending = _pendingPromotion;
  _pendingPromotion.reset();
  // promote without a waiting move only clears the selection.
  if (!pending) {
    _clearSelection();
    notifyListeners();
    return;
  }
  runRecorded([&] { return _play(Move{pending->from, pending->to, type}); });
}

QCoro::Task<> MistakePuzzleSession::_play(Move move) {
  // The token captured here is compared after the engine await; any later load, play, reveal or
  // dispose makes it stale.
  const int token = ++_requestId;
  // Each attempt starts again from the puzzle's position, so an earlier wrong try leaves no trace
  // on the board.
  _board = ChessBoard::fromSetup(_setup);
  const std::string notation = GameController::pushWithNotation(_board, move);
  _clearSelection();
  _shownMove = move;
  _shownNotation = notation;

  if (_isBest(move)) {
    _finish(true);
    co_return;
  }
  // Repeating the move played in the game is wrong at once, without asking the engine.
  if (notation == puzzle().played) {
    _finish(false);
    co_return;
  }

  const Player replying = oppositePlayer(_sideToMove);
  double value = 0;
  // When kingInCheckmate reports true for the replying side, no engine is asked: the mover's share
  // is 1.0 if that side is also in check, and 0.5 if not.
  if (_board.kingInCheckmate(replying)) {
    value = _board.kingInCheck(replying) ? 1.0 : 0.5;
  } else {
    _status = MistakePuzzleStatus::checking;
    notifyListeners();
    // When both orthodox-start flags agree, the board's own profile is used; otherwise the engine
    // is told to auto-detect.
    const ZorvathanRulesProfile profile = _board.player1OrthodoxStart == _board.player2OrthodoxStart
                                              ? _board.rulesProfile
                                              : ZorvathanRulesProfile::autoDetect;
    QPointer<MistakePuzzleSession> self(this);
    std::optional<ZorvathanAnalysis> analysis;
    bool failed = false;
    try {
      QCoro::Task<std::optional<ZorvathanAnalysis>> judging =
          _analyze(_board.toFen(replying), profile);
      analysis = co_await std::move(judging);
    } catch (const std::exception& error) {
      AppLog::record(AppErrorCode::mistakePuzzleAnalyze, error);
      failed = true;
    }
    // Nothing is written if the session was destroyed, disposed or superseded during the await.
    if (!self || token != _requestId || _disposed) co_return;
    // A thrown error and an empty answer both end in the noEngine state, which keeps taps open so
    // the user can retry.
    if (failed || !analysis) {
      _noEngine(token);
      co_return;
    }
    const double white = PositionEvaluation::fromAnalysis(*analysis, replying).whiteShare;
    // The share is for white, so it is used as is for a player1 mover and as one minus it for
    // player2.
    value = _sideToMove == Player::player1 ? white : 1.0 - white;
  }
  // A difference that is not a number counts as wrong.
  const double lost = puzzle().bestShare - value;
  // For example, with bestShare 0.70, a value of 0.67 loses 0.03 and solves, while 0.64 loses 0.06
  // and is wrong.
  _finish(std::isfinite(lost) && lost < solvedMargin);
}

bool MistakePuzzleSession::_isBest(const Move& move) const {
  const Move& best = puzzle().best;
  // When the stored best move names no promotion piece (ChessPieceType::promotion), any piece type
  // matches; otherwise the types must be equal.
  return move.from == best.from && move.to == best.to &&
         (best.promotionType == ChessPieceType::promotion ||
          best.promotionType == move.promotionType);
}

void MistakePuzzleSession::_finish(bool solved) {
  if (solved) {
    _status = MistakePuzzleStatus::solved;
    // Not awaited: the store keeps its own order.
    runRecorded([&] { return MistakePuzzles::remove(puzzle().fen); });
  } else {
    _status = MistakePuzzleStatus::wrong;
    // After a wrong answer the board returns to the puzzle's position, ready for another try.
    _resetBoard();
  }
  notifyListeners();
}

void MistakePuzzleSession::_noEngine(int token) {
  // The token check repeats the one in _play, so a stale caller changes nothing.
  if (token != _requestId || _disposed) return;
  _resetBoard();
  _status = MistakePuzzleStatus::noEngine;
  notifyListeners();
}

void MistakePuzzleSession::reveal() {
  // Raising the id discards an engine judgement still in flight for the move being checked.
  ++_requestId;
  _resetBoard();
  _status = MistakePuzzleStatus::revealed;
  _shownMove = puzzle().best;
  _shownNotation = puzzle().bestNotation;
  notifyListeners();
}

void MistakePuzzleSession::next() {
  const bool done =
      _status == MistakePuzzleStatus::solved || _status == MistakePuzzleStatus::revealed;
  // A finished last puzzle stays on screen; this also keeps the erase below from emptying the
  // list.
  if (_puzzles.size() < 2 && done) return;
  int index = 0;
  if (_status == MistakePuzzleStatus::solved) {
    _puzzles.erase(_puzzles.begin() + _index);
    // The next puzzle slides into the removed one's place and wraps to the start at the end: with
    // 3 puzzles, solving index 2 leaves 2 and loads index 2 % 2 = 0.
    index = _index % static_cast<int>(_puzzles.size());
  } else {
    // An unsolved puzzle is kept and the next one is loaded; with a single puzzle, (0 + 1) % 1 = 0
    // reloads it.
    index = (_index + 1) % static_cast<int>(_puzzles.size());
  }
  _load(index);
  notifyListeners();
}

void MistakePuzzleSession::dispose() {
  _disposed = true;
  // The raised id makes _play drop any answer still on its way.
  ++_requestId;
}

}  // namespace zorvathan
