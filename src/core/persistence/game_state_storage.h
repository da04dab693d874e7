#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/persistence/saved_game_descriptor.h"
#include "core/persistence/state_map_codecs.h"
#include "rules/custom_game_setup.h"
#include "rules/game_end_reason.h"
#include "rules/player.h"

namespace zorvathan {

class AppModel;
class PreferencesStore;
class SavedGamesDatabase;

// The live game cannot be described: there is no running game.
class StateError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A state map refused for the library; the detail is in message().
class GameImportException : public std::runtime_error {
 public:
  explicit GameImportException(std::string message)
      : std::runtime_error("Invalid Zorvathan game state."), _message(std::move(message)) {}
  const std::string& message() const { return _message; }

 private:
  std::string _message;
};

// What an imported game is built from; unset values take the defaults of a fresh import.
struct ImportedGameInputs {
  int aiDifficulty = 3;
  std::vector<Move> moves;
  int playerCount = 1;
  Player playerSide = Player::player1;
  Player selectedSide = Player::player1;
  std::optional<CustomGameSetup> setup;
  int timeLimit = 0;
  std::optional<int> viewMoveIndex;
  std::optional<std::int64_t> player1TimeLeftMs;
  std::optional<std::int64_t> player2TimeLeftMs;
  bool finished = false;
  bool stalemate = false;
  GameEndReason endReason = GameEndReason::none;
  std::optional<Player> winner;
};

// The state map, its codecs and its storage: the autosave, the library and the migration of
// the old preference keys into the saved-games database. Static operations only.
class GameStateStorage {
 public:
  GameStateStorage() = delete;

  static constexpr int maxLibraryGames = 50;

  // Codecs.
  static std::vector<std::string> encodeMoves(const std::vector<Move>& moves);
  static std::vector<Move> parseMoves(const StateMap& state);
  static std::string moveToNotationString(const Move& move);
  static Move parseMoveString(std::string_view text);
  static std::string serializeCustomSetup(const CustomGameSetup& setup);
  static CustomGameSetup deserializeCustomSetup(std::string_view text);
  static CustomGameSetup customSetupFromJson(const nlohmann::ordered_json& object);
  static std::optional<CustomGameSetup> parseCustomSetup(const StateMap& state);
  static std::optional<CustomGameSetup> parseFenToCustomSetup(std::string_view text);
  static std::optional<nlohmann::ordered_json> evaluationOf(const StateMap& state);
  static std::optional<nlohmann::ordered_json> variationsOf(const StateMap& state);

  // The operations that take AppModel are defined in core/game/game_state_snapshot.cpp.
  // The state map of the running game; throws StateError without one.
  static StateMap buildStateSnapshot(AppModel& model);

  // The autosave.
  // Writes the running game as the autosave; nothing without a game.
  static QCoro::Task<> saveGameState(AppModel& model);
  static QCoro::Task<std::optional<StateMap>> loadGameState();
  static QCoro::Task<> clearGameState();

  // The library.
  // Saves the running game as a library entry (over `id` when given) and links the session to
  // it; gives the entry's id, or none without a game.
  static QCoro::Task<std::optional<QString>> saveLibrarySavedGame(AppModel& model, QString name,
                                                                  std::optional<QString> id = {});
  static QCoro::Task<> addLibrarySavedGame(AppModel& model, QString name);
  static QCoro::Task<std::vector<SavedGameDescriptor>> listSavedGameDescriptors(
      bool includeSetupPresets = false);
  static QCoro::Task<> renameSavedDescriptor(SavedGameDescriptor descriptor, QString name);
  static QCoro::Task<> deleteSavedDescriptor(SavedGameDescriptor descriptor);
  static QCoro::Task<> deleteLibraryEntry(QString id);
  static StateMap buildImportedGameState(const ImportedGameInputs& inputs);
  static void validateImportState(const StateMap& state);
  static QCoro::Task<QString> importSharedGameToLibrary(StateMap state,
                                                        std::optional<QString> name = {});
  static QCoro::Task<> storeLibraryEvaluation(QString id, nlohmann::ordered_json evaluation);

  static QString newLibraryId();
  // Trimmed; none when nothing is left.
  static std::optional<QString> _normalizeSavedGameName(const QString& name);

  // The old preference keys and the one-time move into the database.
  static std::optional<StateMap> _loadLegacyAutosaveFromPrefs(PreferencesStore& prefs);
  static void _clearLegacyAutosavePrefs();
  static QCoro::Task<> _ensureSavedGamesReady();
  static QCoro::Task<> _trimLibraryEntries();
  // The trim after a stored save: its failure is recorded, never the save's.
  static QCoro::Task<> _trimAfterSave();
  static PreferencesStore& _getPrefs();
  static SavedGamesDatabase& _savedGamesDb();
};

}  // namespace zorvathan
