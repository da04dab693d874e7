/*
 * Turns one side of a custom setup into a preset saved-game state and lists the stored presets for
 * a side. Presets reuse saved-games rows. buildPresetState writes a moveless state flagged
 * setupPreset, with a setupScope naming the side. listPresets keeps only the rows that carry those
 * marks and whose custom setup still parses, counting those whose setup throws. A side that
 * matches the standard army is detected by comparing sorted piece signatures.
 */
#include "core/persistence/setup_preset_storage.h"

#include <algorithm>

#include "core/platform/app_log.h"
#include "rules/custom_setup_validator.h"

namespace zorvathan {

namespace {

std::vector<std::string> sortedSignatures(const CustomGameSetup& setup, Player side) {
  std::vector<std::string> signatures;
  for (const ChessPiecePtr& piece : setup.pieces) {
    if (piece->player == side) signatures.push_back(SetupPresetStorage::pieceSignature(*piece));
  }
  // Sorted so the comparison ignores piece order. Duplicates are kept, so the number of identical
  // pieces matters.
  std::ranges::sort(signatures);
  return signatures;
}

}  // namespace

std::string SetupPresetStorage::scopeText(Player side) {
  return side == Player::player1 ? "player1" : "player2";
}

std::string SetupPresetStorage::pieceSignature(const ChessPiece& piece) {
  return std::to_string(static_cast<int>(piece.player)) + ":" + pieceTypeToString(piece.type) +
         ":" + std::to_string(piece.tile);
}

bool SetupPresetStorage::_isOrthodoxSide(const CustomGameSetup& setup, Player side) {
  // Equal sorted lists mean the side's pieces are exactly the standard setup's for that side,
  // whatever the other side holds.
  return sortedSignatures(buildStandardSetup(), side) == sortedSignatures(setup, side);
}

CustomGameSetup SetupPresetStorage::presetSetup(const CustomGameSetup& setup, Player side) {
  CustomGameSetup preset;
  for (const ChessPiecePtr& piece : setup.pieces) {
    if (piece->player != side) continue;
    // Fresh pieces are made, so the preset shares no pointer with the given setup. The fourth
    // field is written as 0 rather than copied.
    preset.pieces.push_back(std::make_shared<ChessPiece>(
        ChessPiece{piece->id, piece->type, piece->player, 0, piece->tile}));
  }
  preset.sideToMove = setup.sideToMove;
  preset.rulesProfile = setup.rulesProfile;
  return preset;
}

StateMap SetupPresetStorage::buildPresetState(const CustomGameSetup& setup, Player side) {
  const CustomGameSetup preset = presetSetup(setup, side);
  StateMap state = StateMap::object();
  // Fixed defaults for a one-player, untimed, unfinished game with no moves, so the descriptor
  // reports moveCount 0 and isFinished false.
  state["playerCount"] = 1;
  state["aiDifficulty"] = 3;
  state["engineWhiteDifficulty"] = 3;
  state["engineBlackDifficulty"] = 3;
  state["playerSide"] = 0;
  state["selectedSide"] = 0;
  state["turn"] = static_cast<int>(preset.sideToMove);
  state["gamePaused"] = false;
  state["timeLimit"] = 0;
  state["player1TimeLeftMs"] = 0;
  state["player2TimeLeftMs"] = 0;
  state["gameOver"] = false;
  state["finishedGameLocked"] = false;
  state["stalemate"] = false;
  state["endReason"] = 0;
  state["moves"] = StateMap::array();
  // These two keys, with the empty move list, are what listPresets filters on.
  state["setupPreset"] = true;
  state["setupScope"] = scopeText(side);
  state["customSetup"] = serializeCustomSetup(preset);
  return state;
}

QString SetupPresetStorage::nameToStore(const QString& name, const QString& defaultName) {
  const QString trimmed = name.trimmed();
  // Example: the name "  Attack " with default "Attack" is stored as empty; "Attack 2" is stored
  // as "Attack 2".
  return trimmed == defaultName.trimmed() ? QString() : trimmed;
}

QCoro::Task<SetupPresetListing> SetupPresetStorage::listPresets(Player side) {
  auto listing = GameStateStorage::listSavedGameDescriptors(true);
  SetupPresetListing result;
  result.presets = co_await listing;
  const std::string scope = scopeText(side);
  // Removes rows in place. A row is kept only if it is a library row with no moves, flagged as a
  // preset, scoped to this side, and has a custom setup that parses.
  std::erase_if(result.presets, [&](const SavedGameDescriptor& row) {
    // isSetupPreset is false when there is no state, so the dereferences below run only on rows
    // that have one.
    if (row.isAutosave || row.moveCount() != 0 || !row.isSetupPreset()) return true;
    const auto found = row.state->find("setupScope");
    if (found == row.state->end() || !found->is_string() || found->get<std::string>() != scope) {
      return true;
    }
    try {
      // A setup that parses to none is dropped without counting as unreadable; only a thrown error
      // is counted.
      return !GameStateStorage::parseCustomSetup(*row.state).has_value();
    } catch (const std::exception& error) {
      // One damaged preset is left out; the others stay usable.
      AppLog::record(AppErrorCode::savedGamesJson, error);
      ++result.unreadable;
      return true;
    }
  });
  co_return result;
}

}  // namespace zorvathan
