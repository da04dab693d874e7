#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/persistence/game_state_storage.h"
#include "core/persistence/saved_game_descriptor.h"
#include "rules/custom_game_setup.h"
#include "rules/player.h"

namespace zorvathan {

// What the preset operations use of the position editor.
template <typename Editor>
concept PresetEditor = requires(Editor& editor, const CustomGameSetup& setup, Player side) {
  { editor.buildSetup() } -> std::convertible_to<CustomGameSetup>;
  { editor.validationIssuesForPlayer(side).empty() } -> std::convertible_to<bool>;
  { editor.palettePlayer() } -> std::convertible_to<Player>;
  { editor.aiPlayer() } -> std::convertible_to<Player>;
  editor.applyCustomSetup(setup, std::optional<Player>(side));
};

// What saving an editor's position as a library game reads of the application model.
template <typename App>
concept PositionLibraryApp = requires(const App& app) {
  { app.playerCount() } -> std::convertible_to<std::int64_t>;
  { app.playerSide() } -> std::convertible_to<Player>;
  { app.engineState().aiDifficulty } -> std::convertible_to<std::int64_t>;
  { app.timeLimit() } -> std::convertible_to<int>;
};

// One side's presets, newest first, and how many of its presets were left out because their
// setup cannot be read.
struct SetupPresetListing {
  std::vector<SavedGameDescriptor> presets;
  int unreadable = 0;
};

// One side's army kept as a row of the saved-games database, to load again in the editor.
// Static operations only.
class SetupPresetStorage {
 public:
  SetupPresetStorage() = delete;

  // "player1" for player1, "player2" for any other side.
  static std::string scopeText(Player side);
  // "0:rook:56": side, type name and tile.
  static std::string pieceSignature(const ChessPiece& piece);
  // The side stands as the orthodox army on its standard squares; ids and move counts aside.
  static bool _isOrthodoxSide(const CustomGameSetup& setup, Player side);
  // Only the side's pieces, the setup's side to move and profile, no orthodox-start flags.
  static CustomGameSetup presetSetup(const CustomGameSetup& setup, Player side);
  static StateMap buildPresetState(const CustomGameSetup& setup, Player side);
  // The name trimmed; empty when it is the unchanged default name.
  static QString nameToStore(const QString& name, const QString& defaultName);

  static QCoro::Task<SetupPresetListing> listPresets(Player side);

  template <PresetEditor Editor>
  static bool canSaveEditor(Editor& editor, std::optional<Player> side = std::nullopt) {
    const Player chosen = side.value_or(editor.palettePlayer());
    if (!editor.validationIssuesForPlayer(chosen).empty()) return false;
    return !_isOrthodoxSide(editor.buildSetup(), chosen);
  }

  // The new preset's id, or none when the arrangement may not be saved.
  template <PresetEditor Editor>
  static QCoro::Task<std::optional<QString>> saveFromEditor(Editor& editor, QString name,
                                                            std::optional<Player> side = {}) {
    if (!canSaveEditor(editor, side)) co_return std::nullopt;
    const Player chosen = side.value_or(editor.palettePlayer());
    StateMap state = buildPresetState(editor.buildSetup(), chosen);
    auto import = GameStateStorage::importSharedGameToLibrary(std::move(state), name);
    co_return co_await import;
  }

  // The editor's position as a library game without moves: in a game against the engine the
  // user plays the side the editor's engine does not. Gives the new row's id.
  template <PositionLibraryApp App, PresetEditor Editor>
  static QCoro::Task<QString> savePositionToLibrary(const App& appModel, const Editor& editor,
                                                    QString name) {
    ImportedGameInputs inputs;
    inputs.aiDifficulty = static_cast<int>(appModel.engineState().aiDifficulty);
    inputs.playerCount = static_cast<int>(appModel.playerCount());
    const Player side = inputs.playerCount == 1 ? oppositePlayer(editor.aiPlayer())
                                                : appModel.playerSide();
    inputs.playerSide = side;
    inputs.selectedSide = side;
    inputs.setup = editor.buildSetup();
    inputs.timeLimit = appModel.timeLimit();
    QCoro::Task<QString> storing = GameStateStorage::importSharedGameToLibrary(
        GameStateStorage::buildImportedGameState(inputs), std::move(name));
    co_return co_await std::move(storing);
  }

  template <PresetEditor Editor>
  static void applyToEditor(Editor& editor, const SavedGameDescriptor& descriptor, Player side) {
    if (!descriptor.state) return;
    const std::optional<CustomGameSetup> setup =
        GameStateStorage::parseCustomSetup(*descriptor.state);
    if (setup) editor.applyCustomSetup(*setup, std::optional<Player>(side));
  }
};

}  // namespace zorvathan
