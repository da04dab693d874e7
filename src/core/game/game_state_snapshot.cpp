#include <QDateTime>
#include <QPointer>
#include <chrono>
#include <exception>

#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/persistence/autosave_fallback_file.h"
#include "core/persistence/game_state_storage.h"
#include "core/persistence/saved_games_database.h"

// The storage operations that read the running game. They live with AppModel so that the
// persistence folder below it never needs to know the game's classes.
namespace zorvathan {

namespace {

qint64 nowMs() {
  return QDateTime::currentMSecsSinceEpoch();
}

std::int64_t wholeMilliseconds(TimerService::Duration remaining) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(remaining).count();
}

StateMap sideOrNull(std::optional<Player> side) {
  if (!side) return nullptr;
  return static_cast<int>(*side);
}

}  // namespace

StateMap GameStateStorage::buildStateSnapshot(AppModel& model) {
  GameController* controller = model.gameController();
  if (!controller) throw StateError("Cannot snapshot game state without an active controller.");
  // An ended game is always stored as the game itself, not the line being looked at.
  controller->showOriginalGame();
  const GameSessionController& session = model.gameSession();
  TimerService& timers = model.timers();
  const ChessBoard& board = controller->board;

  StateMap moves = StateMap::array();
  for (const MoveStackObject& record : board.moveStack) moves.push_back(encodeMoveText(record));
  // The redo stack's top is the next move to redo.
  for (auto record = board.redoStack.rbegin(); record != board.redoStack.rend(); ++record) {
    moves.push_back(encodeMoveText(*record));
  }

  StateMap state = StateMap::object();
  state["playerCount"] = model.playerCount();
  state["aiDifficulty"] = model.engineState().aiDifficulty;
  state["engineWhiteDifficulty"] = model.engineState().engineWhiteDifficulty;
  state["engineBlackDifficulty"] = model.engineState().engineBlackDifficulty;
  state["playerSide"] = static_cast<int>(model.playerSide());
  state["selectedSide"] = static_cast<int>(model.selectedSide());
  state["turn"] = static_cast<int>(session.turn());
  state["gamePaused"] = model.gamePaused();
  const NetworkMatchState& match = model.networkMatch();
  state["lanPausedByPlayer"] = sideOrNull(match.isLan() ? match.pausedBy : std::nullopt);
  state["timeLimit"] = timers.timeLimit();
  state["player1TimeLeftMs"] = wholeMilliseconds(timers.player1Remaining());
  state["player2TimeLeftMs"] = wholeMilliseconds(timers.player2Remaining());
  state["gameOver"] = session.gameOver();
  state["finishedGameLocked"] = model.finishedGameLocked();
  state["stalemate"] = session.stalemate();
  state["endReason"] = static_cast<int>(session.endReason());
  state["resultWinner"] = sideOrNull(session.resultWinner());
  state["moves"] = std::move(moves);
  state["viewMoveIndex"] = board.moveStack.size();
  if (model.customSetup()) {
    state["customSetup"] = serializeCustomSetup(*model.customSetup());
  } else {
    state["customSetup"] = nullptr;
  }
  if (std::optional<StateMap> evaluation = controller->evaluationSnapshot()) {
    state["evaluation"] = std::move(*evaluation);
  }
  if (std::optional<StateMap> variations = controller->variationSnapshot()) {
    state["variations"] = std::move(*variations);
  }
  return state;
}

QCoro::Task<> GameStateStorage::saveGameState(AppModel& model) {
  QPointer<AppModel> owner(&model);
  if (!model.gameController()) co_return;
  std::exception_ptr failure;
  try {
    co_await _ensureSavedGamesReady();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!owner || !owner->gameController()) co_return;
  // The game may have ended while the store got ready; an ended game has no autosave.
  if (owner->isGameFinished()) co_return;
  const qint64 savedAt = nowMs();
  StateMap state = buildStateSnapshot(*owner);
  if (!failure) {
    auto write = _savedGamesDb().upsertSavedGame(SavedGamesDatabase::autosaveId, true, savedAt,
                                                 std::nullopt, state);
    try {
      co_await write;
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (failure) {
    // A database that cannot be written (damaged, or a folder in its place) must not cost the
    // running game: it goes to a file of its own until the database takes it again.
    if (!AutosaveFallbackFile::write(state, savedAt)) std::rethrow_exception(failure);
    co_return;
  }
  AutosaveFallbackFile::remove();
}

QCoro::Task<std::optional<QString>> GameStateStorage::saveLibrarySavedGame(
    AppModel& model, QString name, std::optional<QString> id) {
  QPointer<AppModel> owner(&model);
  if (!model.gameController()) co_return std::nullopt;
  co_await _ensureSavedGamesReady();
  if (!owner || !owner->gameController()) co_return std::nullopt;
  const QString entryId = id.value_or(newLibraryId());
  const std::optional<QString> entryName = _normalizeSavedGameName(name);
  auto write = _savedGamesDb().upsertSavedGame(entryId, false, nowMs(), entryName,
                                               buildStateSnapshot(*owner));
  co_await write;
  // Linked as soon as the row is stored, so that saving again writes over it.
  if (owner) owner->linkToLibraryEntry(entryId, entryName);
  QCoro::Task<> trimming = _trimAfterSave();
  co_await std::move(trimming);
  co_return entryId;
}

QCoro::Task<> GameStateStorage::addLibrarySavedGame(AppModel& model, QString name) {
  auto saving = saveLibrarySavedGame(model, std::move(name));
  co_await saving;
}

}  // namespace zorvathan
