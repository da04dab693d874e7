/*
 * Provides the engine's evaluation of the shown position and stores it per FEN, so revisiting a
 * position reuses its value. refreshEvaluation decides between starting, keeping or dropping a
 * game review and then fills the display from the game result, the review, the cache or a short
 * search. Searches are queued through withEngine and re-check at run time that the position is
 * still wanted. Short and deep caches can be saved as a JSON snapshot aligned with the game line's
 * FENs and restored only when the version tag matches and every item validates.
 */
#include <algorithm>
#include <cmath>

#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/platform/app_log.h"
#include "core/platform/recorded_task.h"
#include "rules/pending_promotion.h"

namespace zorvathan {

namespace {

using Json = nlohmann::ordered_json;

// Snapshots of another engine version hold values this engine would not give.
constexpr const char* snapshotEngineVersion = "1.3.2";
// The shown evaluation and the review's first pass search briefly; its verification longer.
constexpr int shortAnalysisMs = 300;
// Each cap for a search in _analyze is the smaller of this value and any configured think-time
// cap.
constexpr int deepAnalysisMs = 1500;

// Produces one slot per FEN: null when uncached, otherwise [whiteShare, mate, bestMove]. *any is
// only ever set to true, so the caller must start it false.
Json snapshotList(const std::vector<std::string>& fens,
                  const std::unordered_map<std::string, GameController::EvaluationEntry>& cache,
                  bool* any) {
  Json list = Json::array();
  for (const std::string& fen : fens) {
    const auto entry = cache.find(fen);
    if (entry == cache.end()) {
      list.push_back(nullptr);
      continue;
    }
    *any = true;
    list.push_back(Json::array(
        {entry->second.value.whiteShare, entry->second.value.mate, entry->second.bestMove}));
  }
  return list;
}

}  // namespace

void GameController::_setEvaluation(std::optional<PositionEvaluation> value) {
  // The signal fires only on a real change, so repeated refreshes of the same position do not
  // redraw.
  if (value == _evaluation) return;
  _evaluation = value;
  emit evaluationChanged();
}

// Never for a game against a person over the LAN or online, while it runs or after it ended:
// the engine would help one player against the other.
bool GameController::evaluationAvailable() const {
  const AppModel& model = _appModel;
  const NetworkMatchState& match = model.networkMatch();
  return !match.active() && !match.localPlayer && !match.reportPlayer;
}

bool GameController::evaluationShown() const {
  // An available evaluation is shown during play only when preferred, but always once the game is
  // finished.
  return evaluationAvailable() &&
         (_appModel.preferences().evaluationDuringGame() || _appModel.isGameFinished());
}

ZorvathanRulesProfile GameController::_engineRulesProfile() const {
  return board.player1OrthodoxStart == board.player2OrthodoxStart
             ? board.rulesProfile
             : ZorvathanRulesProfile::autoDetect;
}

// Includes undone moves from the redo stack, so the line is the whole game regardless of where the
// user has navigated.
std::vector<Move> GameController::_gameLineMoves() const {
  std::vector<Move> moves;
  moves.reserve(board.moveStack.size() + board.redoStack.size());
  for (const MoveStackObject& entry : board.moveStack) moves.push_back(_moveOf(entry));
  // The top of the redo stack is the next move of the line.
  for (auto entry = board.redoStack.rbegin(); entry != board.redoStack.rend(); ++entry) {
    moves.push_back(_moveOf(*entry));
  }
  return moves;
}

ChessBoard GameController::_startingBoard() const {
  if (const auto& setup = _appModel.customSetup()) return ChessBoard::fromSetup(*setup);
  return ChessBoard();
}

Player GameController::_startingSide() const {
  const auto& setup = _appModel.customSetup();
  // A random side in a custom setup is treated as player1 moving first when the game is replayed.
  if (!setup || setup->sideToMove == Player::random) return Player::player1;
  return setup->sideToMove;
}

std::string GameController::_currentFen() const {
  return board.toFen(_sideToMoveOnBoard());
}

Player GameController::_sideOfFen(std::string_view fen) {
  const std::size_t space = fen.find(' ');
  // Only a second field of exactly "w" gives player1; a FEN with no space counts as player2.
  const bool white = space != std::string_view::npos && fen.substr(space + 1, 1) == "w";
  return white ? Player::player1 : Player::player2;
}

void GameController::refreshEvaluation() {
  if (!evaluationAvailable() || _appModel.disposed()) return;
  // The evaluation shown stays that of the last position with every piece chosen.
  if (promotionPending(board)) return;
  const bool ready = _engineReadyForEvaluation();
  const bool finished = _appModel.isGameFinished();
  if (finished && ready && (!_reviewPlies || _reviewLive)) {
    _startReview(false);
  } else if (_liveReviewWanted() && ready) {
    _startReview(true);
  } else if (_reviewLive && !_liveReviewWanted()) {
    _dropReview();
  }
  _showReviewArrow();

  const GameSessionController& session = _appModel.gameSession();
  if (session.gameOver()) {
    // A stalemate or an aborted game shows no winner; any other end shows the session's result
    // winner.
    const bool drawn = session.stalemate() || session.endReason() == GameEndReason::aborted;
    _setEvaluation(PositionEvaluation::finished(drawn ? std::nullopt : session.resultWinner()));
    return;
  }
  // At the end of a variation the review's final value is shown instead of a fresh search.
  if (onVariation() && board.redoStack.empty() && _reviewFinalValue) {
    _setEvaluation(*_reviewFinalValue);
    return;
  }
  const Player side = _sideToMoveOnBoard();
  const std::string fen = board.toFen(side);
  if (const auto cached = _shortEvaluations.find(fen); cached != _shortEvaluations.end()) {
    _setEvaluation(cached->second.value);
    return;
  }
  // A search starts only if shown, no review is using the engine, the computer player does not
  // need it first, this FEN is not already being searched, and the engine is ready.
  if (evaluationShown() && !_reviewRunning && !aiHasEngineFirst() && _evaluatingFen != fen &&
      _engineReadyForEvaluation()) {
    runRecorded([&] { return _searchEvaluation(fen, side); });
  }
}

QCoro::Task<> GameController::_searchEvaluation(std::string fen, Player side) {
  QPointer<GameController> self(this);
  // Marks this FEN as in flight so refreshEvaluation does not queue a duplicate search.
  _evaluatingFen = fen;
  std::function<bool()> stillWanted = [this, fen] { return _evaluationStillWanted(fen); };
  QCoro::Task<std::optional<ZorvathanAnalysis>> search = _analyze(fen, std::move(stillWanted));
  const std::optional<ZorvathanAnalysis> analysis = co_await std::move(search);
  if (!self) co_return;
  // The mark is cleared only if no newer search has taken it over meanwhile.
  if (_evaluatingFen == fen) _evaluatingFen.reset();
  if (!analysis || _appModel.disposed()) co_return;
  _storeEvaluation(fen, *analysis, side);
}

void GameController::_storeEvaluation(const std::string& fen, const ZorvathanAnalysis& analysis,
                                      Player side) {
  const PositionEvaluation value = PositionEvaluation::fromAnalysis(analysis, side);
  // The result is cached even if the board has moved on; it is displayed only if its position is
  // still current.
  _shortEvaluations[fen] = EvaluationEntry{analysis.bestMove.toStdString(), value};
  if (_appModel.gameSession().gameOver()) return;
  if (_currentFen() == fen) _setEvaluation(value);
}

QCoro::Task<std::optional<ZorvathanAnalysis>> GameController::_analyze(
    std::string fen, std::function<bool()> stillWanted, bool verify) {
  QPointer<GameController> self(this);
  // The wish is asked when the search's turn comes on the chain, not when it is queued.
  std::function<QCoro::Task<std::optional<ZorvathanAnalysis>>()> action =
      [self, fen, stillWanted, verify]() -> QCoro::Task<std::optional<ZorvathanAnalysis>> {
    if (!self || !stillWanted()) co_return std::nullopt;
    EngineGateway* engine = self->_appModel.engine();
    if (!engine) co_return std::nullopt;
    // Example: a verification with a cap of 1000 ms searches min(1500, 1000) = 1000 ms.
    int ms = verify ? deepAnalysisMs : shortAnalysisMs;
    // The think-time cap that tests set for engine moves bounds these searches too.
    if (const std::optional<int> cap = self->_appModel.timings().thinkTimeCapMs) ms = std::min(ms, *cap);
    QCoro::Task<std::optional<ZorvathanAnalysis>> request =
        engine->analyzeFen(fen, ms, self->_engineRulesProfile());
    co_return co_await std::move(request);
  };
  try {
    QCoro::Task<std::optional<ZorvathanAnalysis>> queued =
        withEngine<std::optional<ZorvathanAnalysis>>(std::move(action));
    co_return co_await std::move(queued);
  } catch (const std::exception& error) {
    // A failed analysis is logged and reported as no result; the caller simply shows nothing new.
    AppLog::record(AppErrorCode::engineEvaluate, error);
  }
  co_return std::nullopt;
}

bool GameController::_evaluationStillWanted(const std::string& fen) const {
  // Evaluation yields to the computer player's move and stops once the board shows another
  // position.
  return !_appModel.disposed() && !aiHasEngineFirst() && _currentFen() == fen;
}

bool GameController::_engineReadyForEvaluation() {
  EngineGateway* engine = _appModel.engine();
  if (!engine) return false;
  // The engine is never started here; a false answer with a listener attached waits for whoever
  // starts it.
  if (engine->status() == NativeEngineStatus::ready && engine->initialized()) return true;
  if (_waitingForEngine) return false;
  // This check never starts the engine; it waits for whoever does.
  _waitingForEngine = true;
  QPointer<GameController> self(this);
  // The listener's own id is known only after registration, so it is shared through a pointer the
  // lambda captures.
  auto id = std::make_shared<int>(0);
  *id = engine->addStatusListener([self, engine, id] {
    // Initializing is a passing state; the listener stays for the next status.
    if (engine->status() == NativeEngineStatus::initializing) return;
    engine->removeStatusListener(*id);
    if (!self) return;
    self->_waitingForEngine = false;
    if (engine->status() == NativeEngineStatus::ready && !self->_appModel.disposed() &&
        self->_appModel.gameController() == self) {
      self->refreshEvaluation();
    }
  });
  return false;
}

// Yields one FEN per position: the start plus one after each move, so index i matches slot i of a
// snapshot list.
std::vector<std::string> GameController::_gameFens() const {
  ChessBoard replay = _startingBoard();
  Player side = _startingSide();
  std::vector<std::string> fens{replay.toFen(side)};
  for (const Move& move : _gameLineMoves()) {
    replay.push(move, false, move.promotionType);
    side = oppositePlayer(side);
    fens.push_back(replay.toFen(side));
  }
  return fens;
}

std::optional<nlohmann::ordered_json> GameController::evaluationSnapshot() {
  if (!evaluationAvailable() || (_shortEvaluations.empty() && _deepEvaluations.empty())) {
    return std::nullopt;
  }
  const std::vector<std::string> fens = _gameFens();
  bool anyShort = false;
  Json shortList = snapshotList(fens, _shortEvaluations, &anyShort);
  // Without any short value the snapshot would carry nothing displayable, so none is written.
  if (!anyShort) return std::nullopt;
  bool anyDeep = false;
  Json deepList = snapshotList(fens, _deepEvaluations, &anyDeep);
  Json snapshot = Json::object();
  snapshot["engine"] = snapshotEngineVersion;
  snapshot["short"] = std::move(shortList);
  snapshot["deep"] = std::move(deepList);
  return snapshot;
}

std::optional<GameController::EvaluationCache> GameController::_parseEvaluations(
    const std::vector<std::string>& fens, const nlohmann::ordered_json& list) {
  // A list whose length differs from the game line belongs to another game and is rejected whole.
  if (!list.is_array() || list.size() != fens.size()) return std::nullopt;
  EvaluationCache entries;
  for (std::size_t i = 0; i < fens.size(); ++i) {
    const Json& item = list[i];
    if (item.is_null()) continue;
    // Stored text may be damaged: every part is checked before anything is kept.
    if (!item.is_array() || item.size() < 3 || !item[0].is_number() ||
        !item[1].is_number_integer() || !item[2].is_string()) {
      // One bad item rejects the whole list, so partly damaged data is never merged.
      return std::nullopt;
    }
    const double share = item[0].get<double>();
    if (!std::isfinite(share) || share < 0.0 || share > 1.0) return std::nullopt;
    const Json& mate = item[1];
    // Mate values beyond 10000 in either sign are rejected; the unsigned branch catches numbers
    // too large for a signed read.
    if (mate.is_number_unsigned() ? mate.get<std::uint64_t>() > 10000
                                  : std::abs(mate.get<std::int64_t>()) > 10000) {
      return std::nullopt;
    }
    entries[fens[i]] =
        EvaluationEntry{item[2].get<std::string>(),
                        PositionEvaluation{share, static_cast<int>(mate.get<std::int64_t>())}};
  }
  return entries;
}

void GameController::restoreEvaluations(const std::optional<nlohmann::ordered_json>& value) {
  if (!evaluationAvailable() || !value || !value->is_object()) return;
  const auto engine = value->find("engine");
  if (engine == value->end() || !engine->is_string() ||
      engine->get<std::string>() != snapshotEngineVersion) {
    return;
  }
  const auto shortList = value->find("short");
  const auto deepList = value->find("deep");
  if (shortList == value->end() || deepList == value->end()) return;
  const std::vector<std::string> fens = _gameFens();
  std::optional<EvaluationCache> shortEntries = _parseEvaluations(fens, *shortList);
  std::optional<EvaluationCache> deepEntries = _parseEvaluations(fens, *deepList);
  // Both lists must parse before either is merged, and merged entries overwrite cached ones for
  // the same FEN.
  if (!shortEntries || !deepEntries) return;
  for (auto& [fen, entry] : *shortEntries) _shortEvaluations[fen] = std::move(entry);
  for (auto& [fen, entry] : *deepEntries) _deepEvaluations[fen] = std::move(entry);
}

}  // namespace zorvathan
