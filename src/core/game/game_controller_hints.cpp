/*
 * Gives single-player games without a network match a hint: the best move for the side to move, or
 * a threat, the move the opponent would play if it were their turn. Each request takes a new
 * token, searches at a fixed strongest level and time through withEngine, and drops the answer if
 * a newer request came or the board changed. A threat flips the side to move in the FEN and clears
 * the en-passant field before the search.
 */
#include "core/engine_binding/engine_policy.h"
#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/platform/app_log.h"

namespace zorvathan {

namespace {

// A hint or threat searches at the strongest level for this long.
constexpr int hintLevel = 5;
constexpr int hintThinkMs = 1500;

}  // namespace

bool GameController::hintsAvailable() const {
  return _appModel.playerCount() == 1 && !_appModel.networkMatch().active();
}

bool GameController::canRequestHint() const {
  return hintsAvailable() &&
         (_appModel.canAcceptLocalBoardInput() || _appModel.canNavigateHistory()) &&
         !_appModel.gameSession().promotionRequested() && !_hintLoading;
}

bool GameController::canRequestThreat() const {
  // Threats are offered only when the side to move is not in check.
  return canRequestHint() && !board.kingInCheck(_sideToMoveOnBoard());
}

QCoro::Task<> GameController::requestHint() {
  QCoro::Task<> request = _requestHint(HintKind::bestMove);
  co_await std::move(request);
}

QCoro::Task<> GameController::requestThreat() {
  if (!canRequestThreat()) co_return;
  QCoro::Task<> request = _requestHint(HintKind::threat);
  co_await std::move(request);
}

// Fields are split on single spaces, e.g. "... b KQkq e3 0 1" becomes "... w KQkq - 0 1".
std::string GameController::threatFen(std::string_view fen) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t space = fen.find(' ', start);
    fields.emplace_back(
        fen.substr(start, space == std::string_view::npos ? fen.npos : space - start));
    if (space == std::string_view::npos) break;
    start = space + 1;
  }
  if (fields.size() > 1) fields[1] = fields[1] == "w" ? "b" : "w";
  if (fields.size() > 3) fields[3] = "-";
  std::string result;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) result += ' ';
    result += fields[i];
  }
  return result;
}

QCoro::Task<> GameController::_requestHint(HintKind kind) {
  if (!canRequestHint()) co_return;
  QPointer<GameController> self(this);
  // The new token makes any earlier hint request stale, so only this one may write the hint state.
  const int token = ++_hintToken;
  const Player side = _sideToMoveOnBoard();
  const std::string fen = board.toFen(side);
  _hintKind = kind;
  // The old hint is cleared before the search so a stale arrow is never shown while loading.
  setHintMove(std::nullopt);
  setHintLoading(true);

  const bool threat = kind == HintKind::threat;
  QCoro::Task<std::optional<std::string>> search =
      _searchHint(token, threat ? threatFen(fen) : fen);
  const std::optional<std::string> answer = co_await std::move(search);
  // A newer request or a clearing owns the hint state now.
  if (!self || _hintToken != token || _appModel.disposed()) co_return;
  setHintLoading(false);
  // An answer for a position the board has left is discarded silently.
  if (!answer || *answer == "(none)" || board.toFen(_sideToMoveOnBoard()) != fen) co_return;
  // A threat is a move of the other side.
  const Player mover = threat ? oppositePlayer(side) : side;
  setHintMove(parseEngineMove(*answer, nullptr, mover));
}

QCoro::Task<std::optional<std::string>> GameController::_searchHint(int token, std::string fen) {
  QPointer<GameController> self(this);
  // Checked after every await, since the controller may be gone, a newer hint may own the state,
  // or the model may be disposed.
  auto stale = [self, token] {
    return !self || self->_hintToken != token || self->_appModel.disposed();
  };
  try {
    QCoro::Task<bool> starting = _appModel.initializeNativeEngine();
    const bool ready = co_await std::move(starting);
    if (!ready || stale()) co_return std::nullopt;
    // Position, level and search run as one step, so no other search sets a position between.
    std::function<QCoro::Task<std::optional<std::string>>()> action =
        [self, fen, stale]() -> QCoro::Task<std::optional<std::string>> {
      if (stale()) co_return std::nullopt;
      EngineGateway* engine = self->_appModel.engine();
      if (!engine) co_return std::nullopt;
      QCoro::Task<bool> positioning = engine->setPositionFen(fen, self->_engineRulesProfile());
      const bool positioned = co_await std::move(positioning);
      if (!positioned || stale()) co_return std::nullopt;
      QCoro::Task<bool> leveling = engine->setDifficultyLevel(hintLevel);
      const bool leveled = co_await std::move(leveling);
      if (!leveled || stale()) co_return std::nullopt;
      // Thread count follows the engine policy for the hint level and the multi-threading
      // preference, not the player's difficulty.
      const int threads = EnginePolicy::threadsForDifficulty(
          hintLevel, self->_appModel.preferences().multiThreadedEngine());
      QCoro::Task<std::optional<std::string>> searching =
          engine->getBestMoveTime(hintThinkMs, threads);
      co_return co_await std::move(searching);
    };
    QCoro::Task<std::optional<std::string>> queued =
        withEngine<std::optional<std::string>>(std::move(action));
    co_return co_await std::move(queued);
  } catch (const std::exception& error) {
    AppLog::record(AppErrorCode::engineHint, error);
  }
  co_return std::nullopt;
}

}  // namespace zorvathan
