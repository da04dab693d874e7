/*
 * Checks how an edited army is stored as a preset and how a whole position is stored as a saved
 * game. A White army that differs from the orthodox one and weighs 39 is saved as a White preset.
 * That preset is listed only for White, is not among the saved games, and is loaded into a second
 * editor for White alone. A free-placement position is saved to the library as a one-player game
 * with no moves. Each storage call returns a task that awaitTask runs to completion before the
 * checks.
 */
#include <gtest/gtest.h>

#include <QThread>

#include "core/editor/position_editor_model.h"
#include "core/game/app_model.h"
#include "core/persistence/game_state_storage.h"
#include "core/persistence/saved_games_database.h"
#include "core/persistence/setup_preset_storage.h"
#include "support/test_support.h"

namespace zorvathan {
namespace {

using testing::awaitTask;

void placeWith(PositionEditorModel& model, const EditorPaletteItem& item, int tile) {
  model.selectPalette(item);
  model.placeAt(tile);
}

// White's queen becomes an archbishop and a pawn stands on a3: 37.
void arrangeWhite(PositionEditorModel& model) {
  // The pawns on a2, b2 and c2 (tiles 48–50) are erased and set back later, so row 6 is complete
  // again before the pawn on a3 (tile 40) goes in.
  placeWith(model, {}, 48);
  placeWith(model, {}, 49);
  placeWith(model, {}, 50);
  placeWith(model, {ChessPieceType::archbishop, Player::player1}, 59);
  placeWith(model, {ChessPieceType::pawn, Player::player1}, 48);
  placeWith(model, {ChessPieceType::pawn, Player::player1}, 49);
  placeWith(model, {ChessPieceType::pawn, Player::player1}, 50);
  placeWith(model, {ChessPieceType::pawn, Player::player1}, 40);
}

TEST(EditorPresetsTest, AWhitePresetRoundTripsThroughTheLibraryAndLeavesBlackAlone) {
  PositionEditorModel editor;
  EXPECT_FALSE(SetupPresetStorage::canSaveEditor(editor)) << "the orthodox army is no preset";
  arrangeWhite(editor);
  ASSERT_EQ(editor.whiteArmyWeightUsed(), 37);
  placeWith(editor, {ChessPieceType::bishop, Player::player1}, 48);  // pawn a2 -> bishop: 39
  ASSERT_EQ(editor.whiteArmyWeightUsed(), 39);
  // Saving is refused for the untouched army even though it also weighs 39; it is allowed once the
  // army differs and still sits at exactly 39.
  ASSERT_TRUE(SetupPresetStorage::canSaveEditor(editor));

  // The typed name, padded with spaces, matches the default passed second, and the listing below
  // expects no custom name to be kept for it.
  const auto id = awaitTask(SetupPresetStorage::saveFromEditor(
      editor, SetupPresetStorage::nameToStore(QStringLiteral("  My position "),
                                              QStringLiteral("My position"))));
  ASSERT_TRUE(id);
  const std::vector<SavedGameDescriptor> white =
      awaitTask(SetupPresetStorage::listPresets(Player::player1)).presets;
  ASSERT_EQ(white.size(), 1u);
  EXPECT_EQ(white.front().id, *id);
  EXPECT_FALSE(white.front().customName) << "the default name is stored as none";
  EXPECT_TRUE(awaitTask(SetupPresetStorage::listPresets(Player::player2)).presets.empty());
  EXPECT_TRUE(awaitTask(GameStateStorage::listSavedGameDescriptors(false)).empty())
      << "presets are not games";

  // A second editor, on Black's side with a changed Black army, loads the preset.
  PositionEditorModel other;
  // Continuing to Black makes Black the active side, so loading the White preset must switch the
  // palette back to White.
  other.continueToBlackSetup();
  placeWith(other, {ChessPieceType::pawn, Player::player2}, 1);
  // Snapshots Black's pieces as tile and type pairs, so the comparison after the load shows that
  // applying a White preset left Black as it was.
  const auto blackBefore = [&] {
    std::vector<std::pair<int, ChessPieceType>> pieces;
    for (const ChessPiecePtr& piece : other.squares()) {
      if (piece && piece->player == Player::player2) pieces.emplace_back(piece->tile, piece->type);
    }
    return pieces;
  };
  const auto black = blackBefore();
  SetupPresetStorage::applyToEditor(other, white.front(), Player::player1);
  EXPECT_EQ(blackBefore(), black);
  EXPECT_EQ(other.palettePlayer(), Player::player1);
  EXPECT_TRUE(other.selectedPaletteItem().isErase());
  // Tiles 32–63 are White's half, ranks 4 down to 1; only occupancy and piece type are compared,
  // not ids.
  for (int tile = 32; tile < 64; ++tile) {
    SCOPED_TRACE(tile);
    const ChessPiecePtr& mine = editor.squares()[std::size_t(tile)];
    const ChessPiecePtr& loaded = other.squares()[std::size_t(tile)];
    ASSERT_EQ(mine == nullptr, loaded == nullptr);
    if (mine) {
      EXPECT_EQ(mine->type, loaded->type);
    }
  }
}

TEST(EditorPresetsTest, ASavedPositionIsALibraryGameForTheSideTheEngineDoesNotPlay) {
  AppModel app;
  app.setPlayerCount(1);
  PositionEditorModel editor(true, Player::player1);
  placeWith(editor, {ChessPieceType::amazon, Player::player2}, 27);
  const QString id = awaitTask(
      SetupPresetStorage::savePositionToLibrary(app, editor, QStringLiteral("Zorvathan study")));
  const std::vector<SavedGameDescriptor> games =
      awaitTask(GameStateStorage::listSavedGameDescriptors(false));
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games.front().id, id);
  EXPECT_EQ(games.front().customName, QStringLiteral("Zorvathan study"));
  const StateMap& state = *games.front().state;
  EXPECT_EQ(state["playerSide"], 1) << "the engine plays White";
  EXPECT_EQ(state["selectedSide"], 1);
  EXPECT_EQ(state["playerCount"], 1);
  EXPECT_TRUE(state["moves"].empty());
  const std::optional<CustomGameSetup> setup = GameStateStorage::parseCustomSetup(state);
  ASSERT_TRUE(setup);
  // Three pieces: the two kings the free editor starts with and the amazon placed on tile 27.
  EXPECT_EQ(setup->pieces.size(), 3u);
  EXPECT_TRUE(awaitTask(SetupPresetStorage::listPresets(Player::player1)).presets.empty());
}

}  // namespace
}  // namespace zorvathan
