/*
 * Tests for storing setup presets: canSaveEditor checks an editor's arranged army, saveFromEditor
 * stores it as a one-side preset in the saved-games store, listPresets lists presets per side, and
 * applyToEditor loads one back. FakeEditor supplies the members those calls use. Its weight check
 * returns one issue unless the side's pieces sum to CustomSetupValidator::armyBudget. Each fixture
 * test starts from testApp and a reloaded PreferencesStore, and the saves and listings run as
 * tasks that awaitTask blocks on.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QThread>

#include "core/persistence/game_state_storage.h"
#include "core/persistence/saved_games_database.h"
#include "core/persistence/setup_preset_storage.h"
#include "core/platform/preferences_store.h"
#include "rules/custom_setup_validator.h"
#include "support/test_support.h"

namespace zorvathan {
namespace {

using testing::awaitTask;

// Stands in for the position editor: a setup, a side being arranged and the weight check.
struct FakeEditor {
  // Starts as the standard position, so each test swaps pieces to get an army that differs from
  // the orthodox one.
  CustomGameSetup setup = buildStandardSetup();
  Player active = Player::player1;
  // These record what applyCustomSetup received, so a test can check what applyToEditor passed on.
  std::optional<CustomGameSetup> applied;
  std::optional<Player> appliedSide;

  CustomGameSetup buildSetup() const { return setup; }
  Player palettePlayer() const { return active; }
  Player aiPlayer() const { return Player::player2; }
  // An empty list means the side passes. Any sum other than armyBudget yields the single issue 1,
  // whatever the cause.
  std::vector<int> validationIssuesForPlayer(Player side) const {
    int weight = 0;
    for (const ChessPiecePtr& piece : setup.pieces) {
      if (piece->player == side) weight += pieceTypeArmyWeight(piece->type);
    }
    return weight == CustomSetupValidator::armyBudget ? std::vector<int>{} : std::vector<int>{1};
  }
  void applyCustomSetup(const CustomGameSetup& loaded, std::optional<Player> onlyPlayer) {
    applied = loaded;
    appliedSide = onlyPlayer;
  }

  // Returns the first piece on the tile and throws runtime_error when the tile is empty. Tiles
  // count from a8 as 0, so 57 is b1 and 58 is c1.
  ChessPiece& at(int tile) {
    for (const ChessPiecePtr& piece : setup.pieces) {
      if (piece->tile == tile) return *piece;
    }
    throw std::runtime_error("empty tile");
  }
};

class SetupPresetStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::testApp();
    PreferencesStore::instance().reload();
  }
};

TEST_F(SetupPresetStorageTest, TheOrthodoxArmyCannotBeSavedButARearrangedOneCan) {
  FakeEditor editor;
  // The untouched standard army is refused. Shifting every id by 100 keeps it refused, so the
  // comparison with the orthodox army does not rest on piece ids.
  EXPECT_FALSE(SetupPresetStorage::canSaveEditor(editor));
  for (const ChessPiecePtr& piece : editor.setup.pieces) piece->id += 100;
  EXPECT_FALSE(SetupPresetStorage::canSaveEditor(editor));
  // Knight b1 and bishop c1 change places.
  editor.at(57).type = ChessPieceType::bishop;
  editor.at(58).type = ChessPieceType::knight;
  EXPECT_TRUE(SetupPresetStorage::canSaveEditor(editor));
  // Only white's army was rearranged. Black's side is still orthodox, so saving for player2 is
  // refused.
  EXPECT_FALSE(SetupPresetStorage::canSaveEditor(editor, Player::player2));
  // A queen on b1 changes the army so that it no longer passes, and the save is refused again.
  editor.at(57).type = ChessPieceType::queen;
  EXPECT_FALSE(SetupPresetStorage::canSaveEditor(editor));
}

TEST_F(SetupPresetStorageTest, SavedPresetsHoldOneSideAndListByScopeNewestFirst) {
  FakeEditor editor;
  editor.at(57).type = ChessPieceType::bishop;
  editor.at(58).type = ChessPieceType::knight;
  // Black's b8 knight and c8 bishop are swapped too, so a player2 preset can be saved.
  editor.at(1).type = ChessPieceType::bishop;
  editor.at(2).type = ChessPieceType::knight;
  const auto first = awaitTask(SetupPresetStorage::saveFromEditor(editor, QStringLiteral("A")));
  ASSERT_TRUE(first);
  // The wait gives the first preset and the black one distinct save times.
  QThread::msleep(3);
  const auto black =
      awaitTask(SetupPresetStorage::saveFromEditor(editor, QStringLiteral("B"), Player::player2));
  ASSERT_TRUE(black);
  // A library game imported between saves must not show up in either preset list.
  ImportedGameInputs game;
  awaitTask(
      GameStateStorage::importSharedGameToLibrary(GameStateStorage::buildImportedGameState(game)));
  QThread::msleep(3);  // distinct save times keep the newest-first order exact
  // A name of only spaces is stored as no name, as the nullopt check on the newest entry shows.
  const auto second = awaitTask(SetupPresetStorage::saveFromEditor(editor, QStringLiteral("  ")));
  ASSERT_TRUE(second);

  const std::vector<SavedGameDescriptor> white =
      awaitTask(SetupPresetStorage::listPresets(Player::player1)).presets;
  // The player2 preset and the imported game are left out. Newest first means white[0] is the last
  // save and white[1] the first.
  ASSERT_EQ(white.size(), 2u);
  EXPECT_EQ(white[1].id, *first);
  EXPECT_EQ(white[0].customName, std::nullopt);
  const StateMap& state = *white[1].state;
  EXPECT_EQ(state["setupPreset"], true);
  EXPECT_EQ(state["setupScope"], "player1");
  EXPECT_TRUE(state["moves"].empty());
  // The stored preset holds only the scoped side: 16 white pieces, with whiteOrthodoxStart false.
  const CustomGameSetup saved = *GameStateStorage::parseCustomSetup(state);
  EXPECT_EQ(saved.pieces.size(), 16u);
  EXPECT_TRUE(std::ranges::all_of(saved.pieces,
                                  [](const auto& p) { return p->player == Player::player1; }));
  EXPECT_FALSE(saved.whiteOrthodoxStart);

  const auto blackList = awaitTask(SetupPresetStorage::listPresets(Player::player2)).presets;
  ASSERT_EQ(blackList.size(), 1u);
  EXPECT_EQ(blackList[0].id, *black);

  // applyToEditor hands the editor the loaded setup together with the side it is limited to.
  SetupPresetStorage::applyToEditor(editor, blackList[0], Player::player2);
  ASSERT_TRUE(editor.applied);
  EXPECT_EQ(editor.appliedSide, Player::player2);
  EXPECT_EQ(editor.applied->pieces.size(), 16u);
}

TEST_F(SetupPresetStorageTest, ADamagedPresetIsSkippedAndTheOthersStay) {
  FakeEditor editor;
  editor.at(57).type = ChessPieceType::bishop;
  editor.at(58).type = ChessPieceType::knight;
  const auto good = awaitTask(SetupPresetStorage::saveFromEditor(editor, QStringLiteral("ok")));
  ASSERT_TRUE(good);
  // Not JSON; a number beyond any double (the parser's out_of_range, not a parse_error); nesting
  // past the depth limit.
  const std::string damagedSetups[] = {
      "{not json",
      R"({"sideToMove":0,"pieces":[{"id":1,"type":"king","player":0,"tile":1e400}]})",
      std::string(100, '[') + std::string(100, ']')};
  int row = 0;
  for (const std::string& setup : damagedSetups) {
    // Each broken row starts from a real player1 preset state with only its customSetup text
    // replaced, so listPresets finds it in scope and has to parse it.
    StateMap broken = SetupPresetStorage::buildPresetState(editor.setup, Player::player1);
    broken["customSetup"] = setup;
    // ++row yields the ids lib_broken_1 to lib_broken_3. The save time is set 5 ms ahead so these
    // rows are the newest.
    awaitTask(SavedGamesDatabase::instance().upsertSavedGame(
        QStringLiteral("lib_broken_%1").arg(++row), false,
        QDateTime::currentMSecsSinceEpoch() + 5, std::nullopt, broken));
  }
  const SetupPresetListing listing = awaitTask(SetupPresetStorage::listPresets(Player::player1));
  const auto& presets = listing.presets;
  ASSERT_EQ(presets.size(), 1u);
  EXPECT_EQ(presets[0].id, *good);
  // Unreadable rows are counted, not silently dropped.
  EXPECT_EQ(listing.unreadable, 3) << "the screen tells how many were left out";
}

TEST_F(SetupPresetStorageTest, PresetsAreNeverTrimmed) {
  FakeEditor editor;
  editor.at(57).type = ChessPieceType::bishop;
  editor.at(58).type = ChessPieceType::knight;
  // All 52 saves must stay in the list.
  for (int i = 0; i < 52; ++i) {
    ASSERT_TRUE(awaitTask(SetupPresetStorage::saveFromEditor(editor, QString::number(i))));
  }
  EXPECT_EQ(awaitTask(SetupPresetStorage::listPresets(Player::player1)).presets.size(), 52u);
  // Presets do not appear among the ordinary saved-game descriptors.
  EXPECT_TRUE(awaitTask(GameStateStorage::listSavedGameDescriptors()).empty());
}

TEST(SetupPresetNames, TheUnchangedDefaultNameIsStoredAsNone) {
  // Names are trimmed. A trimmed name equal to the default becomes an empty QString; any other
  // name is stored trimmed.
  EXPECT_EQ(SetupPresetStorage::nameToStore(QStringLiteral(" My position "),
                                            QStringLiteral("My position")),
            QString());
  EXPECT_EQ(
      SetupPresetStorage::nameToStore(QStringLiteral(" Gambit "), QStringLiteral("My position")),
      QStringLiteral("Gambit"));
  // The piece id 9 appears nowhere in the signature "0:rook:56".
  EXPECT_EQ(SetupPresetStorage::pieceSignature(
                ChessPiece{9, ChessPieceType::rook, Player::player1, 0, 56}),
            "0:rook:56");
}

}  // namespace
}  // namespace zorvathan
