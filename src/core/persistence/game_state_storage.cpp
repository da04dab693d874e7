/*
 * Keeps game state maps on disk. The codec methods forward to the free functions of the same name,
 * and most storage methods go through the saved-games database only after _ensureSavedGamesReady
 * has moved the old preference keys into it once. Callers that arrive while that migration runs
 * share one MigrationRun, resume in the order they came, and each sees its failure if it failed.
 * The fallback autosave file wins over the database's autosave when loading and listing. Library
 * imports are followed by a trim that keeps at most maxLibraryGames ordinary entries.
 */
#include "core/persistence/game_state_storage.h"

#include <QDateTime>
#include <QPointer>
#include <QRandomGenerator>
#include <array>
#include <chrono>
#include <coroutine>
#include <deque>
#include <exception>
#include <memory>

#include "core/persistence/autosave_fallback_file.h"
#include "core/persistence/saved_games_database.h"
#include "core/platform/app_log.h"
#include "core/platform/bounded_json.h"
#include "core/platform/preferences_store.h"
#include "core/platform/recorded_task.h"
#include "rules/extended_fen.h"

namespace zorvathan {

namespace {

// Once true, every later call skips the migration entirely.
const QString migratedKey = QStringLiteral("saved_games_db_migrated_v1");
const QString legacyLibraryKey = QStringLiteral("saved_games_library_v1");
const QString legacyMarkerKey = QStringLiteral("chess_game_state");
const QString legacyTimeKey = QStringLiteral("chess_last_autosave_ms");

// How each old preference key is read back: as an int, a bool, a string list or a string.
enum class LegacyKind { integer, boolean, texts, text };

struct LegacyKey {
  const char* name;
  LegacyKind kind;
};

// The game fields that the old autosave kept as separate preference keys; each one becomes a
// member of the migrated state map under the same name.
constexpr std::array<LegacyKey, 14> legacyGameKeys{{
    {"playerCount", LegacyKind::integer},
    {"aiDifficulty", LegacyKind::integer},
    {"engineWhiteDifficulty", LegacyKind::integer},
    {"engineBlackDifficulty", LegacyKind::integer},
    {"playerSide", LegacyKind::integer},
    {"selectedSide", LegacyKind::integer},
    {"timeLimit", LegacyKind::integer},
    {"player1TimeLeftMs", LegacyKind::integer},
    {"player2TimeLeftMs", LegacyKind::integer},
    {"gameOver", LegacyKind::boolean},
    {"finishedGameLocked", LegacyKind::boolean},
    {"stalemate", LegacyKind::boolean},
    {"moves", LegacyKind::texts},
    {"customSetup", LegacyKind::text},
}};

qint64 nowMs() {
  return QDateTime::currentMSecsSinceEpoch();
}

}  // namespace

std::vector<std::string> GameStateStorage::encodeMoves(const std::vector<Move>& moves) {
  return zorvathan::encodeMoves(moves);
}
std::vector<Move> GameStateStorage::parseMoves(const StateMap& state) {
  return zorvathan::parseMoves(state);
}
std::string GameStateStorage::moveToNotationString(const Move& move) {
  return zorvathan::moveToNotationString(move);
}
Move GameStateStorage::parseMoveString(std::string_view text) {
  return zorvathan::parseMoveString(text);
}
std::string GameStateStorage::serializeCustomSetup(const CustomGameSetup& setup) {
  return zorvathan::serializeCustomSetup(setup);
}
CustomGameSetup GameStateStorage::deserializeCustomSetup(std::string_view text) {
  return zorvathan::deserializeCustomSetup(text);
}
CustomGameSetup GameStateStorage::customSetupFromJson(const nlohmann::ordered_json& object) {
  return zorvathan::customSetupFromJson(object);
}
std::optional<CustomGameSetup> GameStateStorage::parseCustomSetup(const StateMap& state) {
  return zorvathan::parseCustomSetup(state);
}
std::optional<CustomGameSetup> GameStateStorage::parseFenToCustomSetup(std::string_view text) {
  return zorvathan::parseFenToCustomSetup(text);
}

std::optional<nlohmann::ordered_json> GameStateStorage::evaluationOf(const StateMap& state) {
  if (!state.is_object() || !state.contains("evaluation")) return std::nullopt;
  return state["evaluation"];
}

std::optional<nlohmann::ordered_json> GameStateStorage::variationsOf(const StateMap& state) {
  if (!state.is_object() || !state.contains("variations")) return std::nullopt;
  return state["variations"];
}

PreferencesStore& GameStateStorage::_getPrefs() {
  return PreferencesStore::instance();
}

SavedGamesDatabase& GameStateStorage::_savedGamesDb() {
  return SavedGamesDatabase::instance();
}

// Builds an id as lib_<ms>_<n> with n drawn below 2^30; for example, 5000 ms and a draw of 42 give
// lib_5000_42. The random part keeps two imports made in the same millisecond apart.
QString GameStateStorage::newLibraryId() {
  return QStringLiteral("lib_%1_%2")
      .arg(nowMs())
      .arg(QRandomGenerator::global()->bounded(quint32{1} << 30));
}

std::optional<QString> GameStateStorage::_normalizeSavedGameName(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

// Rebuilds the old autosave only when its marker key exists. A missing game key becomes null. A
// key holding a value of the wrong kind drops the whole autosave and clears the old keys, so a
// broken autosave is not tried again.
std::optional<StateMap> GameStateStorage::_loadLegacyAutosaveFromPrefs(PreferencesStore& prefs) {
  if (!prefs.contains(legacyMarkerKey)) return std::nullopt;
  StateMap state = StateMap::object();
  for (const LegacyKey& key : legacyGameKeys) {
    const QString name = QString::fromLatin1(key.name);
    if (!prefs.contains(name)) {
      state[key.name] = nullptr;
      continue;
    }
    bool readable = false;
    switch (key.kind) {
      case LegacyKind::integer:
        // The comma expression stores the value and marks the key readable in one statement.
        if (const auto value = prefs.getInt(name)) state[key.name] = *value, readable = true;
        break;
      case LegacyKind::boolean:
        if (const auto value = prefs.getBool(name)) state[key.name] = *value, readable = true;
        break;
      case LegacyKind::texts:
        if (const auto value = prefs.getStringList(name)) {
          StateMap moves = StateMap::array();
          for (const QString& text : *value) moves.push_back(text.toStdString());
          state[key.name] = std::move(moves);
          readable = true;
        }
        break;
      case LegacyKind::text:
        if (const auto value = prefs.getString(name)) {
          state[key.name] = value->toStdString();
          readable = true;
        }
        break;
    }
    if (!readable) {
      AppLog::record(
          AppErrorCode::legacyAutosave,
          QStringLiteral("Legacy autosave key %1 holds a value of another kind").arg(name));
      // Clearing is best effort: its failure is logged and the read still gives none.
      try {
        _clearLegacyAutosavePrefs();
      } catch (const std::exception& error) {
        AppLog::record(AppErrorCode::legacyAutosave, error);
      }
      return std::nullopt;
    }
  }
  return state;
}

// Removes the marker, every game key and the time key, so the old autosave cannot be migrated or
// loaded again.
void GameStateStorage::_clearLegacyAutosavePrefs() {
  PreferencesStore& prefs = _getPrefs();
  prefs.remove(legacyMarkerKey);
  for (const LegacyKey& key : legacyGameKeys) prefs.remove(QString::fromLatin1(key.name));
  prefs.remove(legacyTimeKey);
}

namespace {

// The callers that asked for readiness while the one-time migration ran. They resume in the
// order they asked, so that the database operations they go on to issue are queued in that
// order too (a delete issued before a write must not land after it).
struct MigrationRun {
  bool finished = false;
  std::exception_ptr failure;
  std::deque<std::coroutine_handle<>> waiting;
};

// The migration in progress, or null when none runs; as a function-local static it is shared by
// every caller.
std::shared_ptr<MigrationRun>& currentMigration() {
  static std::shared_ptr<MigrationRun> run;
  return run;
}

// An awaiter that joins a run. It is ready at once when the run has finished, otherwise it is
// queued on the run, and on resume it rethrows the run's failure so each waiter sees it.
struct MigrationWait {
  std::shared_ptr<MigrationRun> run;
  bool await_ready() const noexcept { return run->finished; }
  void await_suspend(std::coroutine_handle<> handle) { run->waiting.push_back(handle); }
  void await_resume() const {
    if (run->failure) std::rethrow_exception(run->failure);
  }
};

QCoro::Task<> migrateSavedGames();

// Runs the migration and keeps any exception for the waiters instead of letting it escape. It then
// marks the run finished and drops it as the current run before resuming the waiters, so a caller
// arriving after a failure starts a fresh migration rather than rejoining the failed one.
QCoro::Task<> runMigration(std::shared_ptr<MigrationRun> run) {
  try {
    auto migrating = migrateSavedGames();
    co_await migrating;
  } catch (...) {
    run->failure = std::current_exception();
  }
  run->finished = true;
  if (currentMigration() == run) currentMigration().reset();
  // Waiters resume one after another in the order they asked, so the database calls they go on to
  // issue are queued in that order.
  while (!run->waiting.empty()) {
    const std::coroutine_handle<> next = run->waiting.front();
    run->waiting.pop_front();
    next.resume();
  }
}

}  // namespace

// Returns at once when no run is active and the flag says the data is migrated. Otherwise it
// starts a run when none exists and waits on it. The run is registered before it starts, so a
// second caller arriving during the first one's suspension joins it instead of starting another.
QCoro::Task<> GameStateStorage::_ensureSavedGamesReady() {
  std::shared_ptr<MigrationRun> run = currentMigration();
  // The flag is set before the migration's last step: while it runs, everyone waits for it.
  if (!run && _getPrefs().getBool(migratedKey).value_or(false)) co_return;
  if (!run) {
    run = currentMigration() = std::make_shared<MigrationRun>();
    // runMigration takes its own copy of the shared pointer, so the run stays alive after this
    // frame is gone.
    runRecorded([&] { return runMigration(run); });
  }
  MigrationWait wait{run};
  co_await wait;
}

namespace {

// The one-time move: the old autosave row first, then each old library entry, then the flag, the
// removal of the old keys, and a trim. An entry lacking an id, a time or a state object is skipped
// quietly; one with values of the wrong kind is logged and skipped. Neither stops the remaining
// entries.
QCoro::Task<> migrateSavedGames() {
  using Storage = GameStateStorage;
  PreferencesStore& prefs = Storage::_getPrefs();
  if (prefs.getBool(migratedKey).value_or(false)) co_return;
  SavedGamesDatabase& db = Storage::_savedGamesDb();

  if (std::optional<StateMap> autosave = Storage::_loadLegacyAutosaveFromPrefs(prefs)) {
    // The old autosave's time becomes 0 when its key is missing.
    auto write = db.upsertSavedGame(SavedGamesDatabase::autosaveId, true,
                                    prefs.getInt(legacyTimeKey).value_or(0), std::nullopt,
                                    std::move(*autosave));
    co_await write;
  }
  // A missing library key gives an empty list, so no entries are moved.
  for (const QString& text : prefs.getStringList(legacyLibraryKey).value_or(QStringList())) {
    try {
      const StateMap entry = parseBoundedJson(text.toStdString());
      if (!entry.is_object()) throw StateMapFormatError("Expected a saved game object.");
      const auto id = entry.find("id");
      const auto savedAt = entry.find("savedAtMs");
      if (id == entry.end() || id->is_null() || savedAt == entry.end() || savedAt->is_null()) {
        continue;
      }
      if (!id->is_string()) throw StateMapFormatError("Expected text for id.");
      if (!savedAt->is_number_integer()) throw StateMapFormatError("Expected an integer time.");
      const auto state = entry.find("state");
      if (state == entry.end() || !state->is_object()) continue;
      std::optional<QString> name;
      const auto nameValue = entry.find("name");
      if (nameValue != entry.end() && !nameValue->is_null()) {
        if (!nameValue->is_string()) throw StateMapFormatError("Expected text for name.");
        // A name that trims to nothing is stored as none.
        name =
            Storage::_normalizeSavedGameName(QString::fromStdString(nameValue->get<std::string>()));
      }
      auto write = db.upsertSavedGame(QString::fromStdString(id->get<std::string>()), false,
                                      savedAt->get<qint64>(), name, *state);
      co_await write;
    } catch (const std::exception& error) {
      AppLog::record(AppErrorCode::savedGameEntry, error);
    }
  }
  // Because the flag is set before the old keys are removed and the trim runs, a failure in those
  // later steps does not make the entries be moved a second time.
  prefs.setBool(migratedKey, true);
  Storage::_clearLegacyAutosavePrefs();
  prefs.remove(legacyLibraryKey);
  // A failure here still reaches the run and so every waiter, even though the flag is already set.
  co_await Storage::_trimLibraryEntries();
}

}  // namespace

// Deletes the ordinary library rows past the first maxLibraryGames in the listing's order; with 52
// such rows, the last 2 go. Autosave, unreadable and preset rows are passed over.
QCoro::Task<> GameStateStorage::_trimLibraryEntries() {
  QCoro::Task<std::vector<SavedGameDescriptor>> listing = _savedGamesDb().listSavedGames();
  const std::vector<SavedGameDescriptor> rows = co_await std::move(listing);
  QStringList surplus;
  int kept = 0;
  for (const SavedGameDescriptor& row : rows) {
    // A row that cannot be read may be a preset: it is neither counted nor deleted.
    if (row.isAutosave || row.unreadable || row.isSetupPreset()) continue;
    if (++kept > maxLibraryGames) surplus.push_back(row.id);
  }
  // No delete is issued when nothing is over the limit.
  if (surplus.isEmpty()) co_return;
  auto deleting = _savedGamesDb().deleteByIds(surplus);
  co_await deleting;
}

QCoro::Task<> GameStateStorage::_trimAfterSave() {
  try {
    QCoro::Task<> trimming = _trimLibraryEntries();
    co_await std::move(trimming);
  } catch (const std::exception& error) {
    // The game is stored; the library is trimmed at the next save that can.
    AppLog::record(AppErrorCode::savedGamesDb, error);
  }
}

// The fallback file is read before waiting for the migration, so a kept autosave loads without
// touching the database.
QCoro::Task<std::optional<StateMap>> GameStateStorage::loadGameState() {
  // A kept autosave is newer than the database's row.
  if (std::optional<SavedGameDescriptor> kept = AutosaveFallbackFile::read()) {
    co_return std::move(kept->state);
  }
  co_await _ensureSavedGamesReady();
  co_return co_await _savedGamesDb().loadAutosave();
}

// The file goes first and the old keys last; when a database step throws, the old keys are left in
// place.
QCoro::Task<> GameStateStorage::clearGameState() {
  AutosaveFallbackFile::remove();
  co_await _ensureSavedGamesReady();
  co_await _savedGamesDb().deleteAutosave();
  _clearLegacyAutosavePrefs();
}

// Preset rows are dropped unless asked for. A kept autosave file replaces the database's autosave
// row and is put first.
QCoro::Task<std::vector<SavedGameDescriptor>> GameStateStorage::listSavedGameDescriptors(
    bool includeSetupPresets) {
  co_await _ensureSavedGamesReady();
  std::vector<SavedGameDescriptor> rows = co_await _savedGamesDb().listSavedGames();
  if (!includeSetupPresets) {
    std::erase_if(rows, [](const SavedGameDescriptor& row) { return row.isSetupPreset(); });
  }
  if (std::optional<SavedGameDescriptor> kept = AutosaveFallbackFile::read()) {
    std::erase_if(rows, [](const SavedGameDescriptor& row) { return row.isAutosave; });
    rows.insert(rows.begin(), std::move(*kept));
  }
  co_return rows;
}

QCoro::Task<> GameStateStorage::renameSavedDescriptor(SavedGameDescriptor descriptor,
                                                      QString name) {
  // Renaming the autosave does nothing; a name that trims to nothing is passed on as none.
  if (descriptor.isAutosave) co_return;
  co_await _ensureSavedGamesReady();
  auto renaming = _savedGamesDb().rename(descriptor.id, _normalizeSavedGameName(name));
  co_await renaming;
}

QCoro::Task<> GameStateStorage::deleteSavedDescriptor(SavedGameDescriptor descriptor) {
  // The autosave is cleared from the file, the database and the old keys; any other row is deleted
  // by its id.
  if (descriptor.isAutosave) {
    co_await clearGameState();
  } else {
    auto deleting = deleteLibraryEntry(descriptor.id);
    co_await deleting;
  }
}

QCoro::Task<> GameStateStorage::deleteLibraryEntry(QString id) {
  co_await _ensureSavedGamesReady();
  auto deleting = _savedGamesDb().deleteById(id);
  co_await deleting;
}

// Builds a paused state map from the inputs. The result fields are only set for a finished game,
// the view index defaults to the move count, and the __importedGame member is set to true.
StateMap GameStateStorage::buildImportedGameState(const ImportedGameInputs& inputs) {
  // Widened before multiplying so a large limit cannot overflow int; a limit of 5 gives 300000 ms
  // for each clock left unset.
  const std::int64_t fullClock = static_cast<std::int64_t>(inputs.timeLimit) * 60000;
  StateMap state = StateMap::object();
  state["playerCount"] = inputs.playerCount;
  state["aiDifficulty"] = inputs.aiDifficulty;
  state["engineWhiteDifficulty"] = inputs.aiDifficulty;
  state["engineBlackDifficulty"] = inputs.aiDifficulty;
  state["playerSide"] = static_cast<int>(inputs.playerSide);
  state["selectedSide"] = static_cast<int>(inputs.selectedSide);
  state["gamePaused"] = true;
  state["timeLimit"] = inputs.timeLimit;
  state["player1TimeLeftMs"] = inputs.player1TimeLeftMs.value_or(fullClock);
  state["player2TimeLeftMs"] = inputs.player2TimeLeftMs.value_or(fullClock);
  state["gameOver"] = inputs.finished;
  state["finishedGameLocked"] = inputs.finished;
  state["stalemate"] = inputs.finished && inputs.stalemate;
  state["endReason"] = inputs.finished ? static_cast<int>(inputs.endReason) : 0;
  if (inputs.finished && inputs.winner) {
    state["resultWinner"] = static_cast<int>(*inputs.winner);
  } else {
    state["resultWinner"] = nullptr;
  }
  state["moves"] = encodeMoves(inputs.moves);
  state["viewMoveIndex"] = inputs.viewMoveIndex.value_or(static_cast<int>(inputs.moves.size()));
  if (inputs.setup) {
    state["customSetup"] = serializeCustomSetup(*inputs.setup);
  } else {
    state["customSetup"] = nullptr;
  }
  state["__importedGame"] = true;
  return state;
}

// Throws GameImportException for a non-object, a playerCount that is not an integer or a moves
// member that is not an array. The two parse calls then run only for what their codecs throw on
// bad moves or a bad setup; their results are discarded.
void GameStateStorage::validateImportState(const StateMap& state) {
  if (!state.is_object()) throw GameImportException("Expected a game state object.");
  const auto playerCount = state.find("playerCount");
  if (playerCount == state.end() || !playerCount->is_number_integer()) {
    throw GameImportException("playerCount must be an integer.");
  }
  const auto moves = state.find("moves");
  if (moves == state.end() || !moves->is_array()) {
    throw GameImportException("moves must be an array.");
  }
  parseMoves(state);
  parseCustomSetup(state);
}

QCoro::Task<QString> GameStateStorage::importSharedGameToLibrary(StateMap state,
                                                                 std::optional<QString> name) {
  // Validation comes before any wait, so a refused state touches no storage. The entry gets a new
  // id and the current time, and the trim after it cannot fail the import.
  validateImportState(state);
  co_await _ensureSavedGamesReady();
  const QString id = newLibraryId();
  auto write = _savedGamesDb().upsertSavedGame(
      id, false, nowMs(), _normalizeSavedGameName(name.value_or(QString())), std::move(state));
  co_await write;
  QCoro::Task<> trimming = _trimAfterSave();
  co_await std::move(trimming);
  co_return id;
}

// Writes without waiting for the migration, unlike the other library operations.
QCoro::Task<> GameStateStorage::storeLibraryEvaluation(QString id,
                                                       nlohmann::ordered_json evaluation) {
  auto update = _savedGamesDb().updateStateField(std::move(id), std::move(evaluation));
  co_await update;
}

}  // namespace zorvathan
