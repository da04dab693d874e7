/*
 * Puts the saved-games SQLite store into failing states by running raw SQL on its file, then
 * checks that the editor and the presets library report each failure in its own localized words.
 * runSql opens a separate connection to the store's default path, runs the statements and removes
 * the connection; kRefuseChanges adds triggers that abort every insert, update and delete on
 * saved_games. The fixture marks the introductions as seen and reaches the main menu. openEditor
 * and openLibrary push a screen and wait for it, and told waits for a dialog text and presses its
 * button.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include "core/editor/position_editor_model.h"
#include "core/persistence/game_state_storage.h"
#include "core/persistence/saved_games_database.h"
#include "core/persistence/setup_preset_storage.h"
#include "core/platform/preferences_store.h"
#include "l10n/localization_lookup.h"
#include "support/game_test_support.h"
#include "support/root_fixture.h"
#include "support/test_support.h"
#include "support/widget_test_support.h"
#include "ui/kit/text_block.h"
#include "ui/screens/position_editor/editor_board.h"
#include "ui/screens/position_editor/position_editor_view.h"
#include "ui/screens/position_editor/setup_presets_library_view.h"

// What the user is told when the presets' store fails: each failure in its own words, never
// "no presets yet" for a store that could not be read.
namespace zorvathan {
namespace {

// All expected texts come from the English localization, matching the app's language in these
// tests.
const AppLocalizations text = lookupAppLocalizations(QLocale(QLocale::English));

// Statements on the store's file, as another program or a read-only disk would leave it.
void runSql(const QStringList& statements) {
  {
    // The inner scope destroys the QSqlDatabase object before removeDatabase, as Qt requires for a
    // connection to be removed cleanly.
    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
    raw.setDatabaseName(SavedGamesDatabase::defaultFilePath());
    // An ASSERT failure here returns from runSql only, and the test goes on.
    ASSERT_TRUE(raw.open());
    for (const QString& statement : statements) {
      QSqlQuery query(raw);
      ASSERT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

// Each trigger raises an abort, so every write to saved_games fails while reads still work.
const QStringList kRefuseChanges{
    QStringLiteral("CREATE TRIGGER refuse_insert BEFORE INSERT ON saved_games "
                   "BEGIN SELECT RAISE(ABORT, 'read-only'); END"),
    QStringLiteral("CREATE TRIGGER refuse_update BEFORE UPDATE ON saved_games "
                   "BEGIN SELECT RAISE(ABORT, 'read-only'); END"),
    QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON saved_games "
                   "BEGIN SELECT RAISE(ABORT, 'read-only'); END")};

// White's army with the queen's knight and bishop exchanged: a preset that may be saved.
CustomGameSetup whitePreset() {
  // The setup is taken from a fresh model that has not been edited.
  PositionEditorModel editor(false, Player::player2, Player::player1);
  std::vector<ChessPiecePtr> pieces = editor.buildSetup().pieces;
  CustomGameSetup setup;
  for (const ChessPiecePtr& piece : pieces) {
    // Each piece is copied before its type is changed, so the model's own pieces stay untouched.
    auto copy = std::make_shared<ChessPiece>(*piece);
    // Tile 57 becomes a bishop and tile 58 a knight, swapping the queen-side minor pieces.
    if (copy->tile == 57) copy->type = ChessPieceType::bishop;
    if (copy->tile == 58) copy->type = ChessPieceType::knight;
    setup.pieces.push_back(copy);
  }
  return setup;
}

class PresetFailuresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PreferencesStore::instance().setBool(QStringLiteral("hasSeenOnboarding"), true);
    PreferencesStore::instance().setString(QStringLiteral("lastSeenWhatsNewVersion"),
                                           QStringLiteral("1.3.1"));
    app = std::make_unique<testing::RootFixture>();
    app->reachMainMenu();
  }
  void TearDown() override { app.reset(); }

  PositionEditorView* openEditor() {
    [[maybe_unused]] QCoro::Task<std::optional<QVariant>> pushing = app->navigator().push(
        std::make_unique<PositionEditorView>(app->model(), QStringLiteral("Army Setup"), false));
    testing::pumpUntil([&] { return qobject_cast<PositionEditorView*>(app->current()); });
    return qobject_cast<PositionEditorView*>(app->current());
  }
  SetupPresetsLibraryView* openLibrary(PositionEditorModel& editor) {
    [[maybe_unused]] QCoro::Task<std::optional<QVariant>> pushing = app->navigator().push(
        std::make_unique<SetupPresetsLibraryView>(app->model(), editor, Player::player1));
    auto* library = qobject_cast<SetupPresetsLibraryView*>(app->current());
    // EXPECT rather than ASSERT, so a timeout is reported and the library pointer is still
    // returned.
    EXPECT_TRUE(testing::pumpUntil([&] { return library->presets().has_value(); }));
    testing::pumpEvents(20);
    return library;
  }
  // The message is shown in a dialog that waits until its one button is pressed.
  bool told(const QString& message, const QString& button) {
    // Returns false if the message never appears within pumpUntil's wait; otherwise it reports
    // whether the button was pressed.
    if (!testing::pumpUntil([&] { return app->dialogTexts().contains(message); })) return false;
    return app->pressDialogButton(button);
  }
  std::unique_ptr<testing::RootFixture> app;
};

TEST_F(PresetFailuresTest, APresetTheStoreRefusesIsToldAndNotCalledSaved) {
  // Listing saved games first opens the store, so that saved_games exists before runSql adds
  // triggers on it.
  testing::awaitTask(GameStateStorage::listSavedGameDescriptors());
  runSql(kRefuseChanges);
  PositionEditorView* editor = openEditor();
  ASSERT_NE(editor, nullptr);
  editor->editorModel().applyCustomSetup(whitePreset(), Player::player1);
  testing::pumpEvents(20);
  // The logged-error count is taken before saving, so the check below proves a new savedGamesDb
  // record.
  const int logged = testing::recordsOf(AppErrorCode::savedGamesDb);
  ASSERT_TRUE(app->press(QStringLiteral("position-editor-save-preset")));
  ASSERT_TRUE(app->press(QStringLiteral("position-editor-preset-save")));
  EXPECT_TRUE(told(text.setupPresetSaveFailed(), text.back()));
  EXPECT_GT(testing::recordsOf(AppErrorCode::savedGamesDb), logged);
  // Every status overlay in the window must be hidden, since the "saved" notice would be false
  // here.
  for (auto* toast : app->current()->window()->findChildren<QWidget*>("status-overlay")) {
    EXPECT_FALSE(toast->isVisible()) << "no \"saved\" notice for a preset that was not";
  }
}

// A store of another program is not read as an empty one.
TEST_F(PresetFailuresTest, AStoreThatCannotBeReadIsNotCalledEmpty) {
  // The folder is created so SQLite can create the file at the default path.
  QDir().mkpath(QFileInfo(SavedGamesDatabase::defaultFilePath()).absolutePath());
  // The file then holds only an unrelated "contacts" table, so the presets cannot be read.
  runSql({QStringLiteral("CREATE TABLE contacts (name TEXT)")});
  PositionEditorModel editor(false, Player::player2, Player::player1);
  openLibrary(editor);
  auto* empty = app->find<TextBlock>(QStringLiteral("setup-presets-empty"));
  ASSERT_NE(empty, nullptr);
  // The empty-state text must give the unreadable message, not the one for an empty library.
  EXPECT_EQ(empty->text(), text.setupPresetsUnreadable());
}

TEST_F(PresetFailuresTest, PresetsLeftOutRenamesAndDeletesThatFailAreTold) {
  // A valid preset named "Kept"; the returned id names its rename and delete buttons.
  const QString good = testing::awaitTask(GameStateStorage::importSharedGameToLibrary(
      SetupPresetStorage::buildPresetState(whitePreset(), Player::player1),
      QStringLiteral("Kept")));
  StateMap broken = SetupPresetStorage::buildPresetState(whitePreset(), Player::player1);
  // The customSetup value is not valid JSON, so this row cannot be shown as a preset.
  broken["customSetup"] = "{not json";
  testing::awaitTask(SavedGamesDatabase::instance().upsertSavedGame(
      QStringLiteral("lib_broken"), false, 1, std::nullopt, broken));
  // The triggers are added after both rows are stored, so reading works but every change fails.
  runSql(kRefuseChanges);

  PositionEditorModel editor(false, Player::player2, Player::player1);
  SetupPresetsLibraryView* library = openLibrary(editor);
  // Only the valid preset is listed, and the left-out notice reports the other.
  ASSERT_EQ(library->presets()->size(), 1u);
  EXPECT_TRUE(app->find<QWidget>(QStringLiteral("setup-presets-left-out")));

  ASSERT_TRUE(app->press(QStringLiteral("setup-preset-rename-%1").arg(good)));
  ASSERT_TRUE(app->press(QStringLiteral("rename-ok")));
  EXPECT_TRUE(told(text.setupPresetRenameFailed(), text.ok()));

  ASSERT_TRUE(app->press(QStringLiteral("setup-preset-delete-%1").arg(good)));
  // Confirming the delete makes the refused delete reach the store.
  ASSERT_TRUE(app->pressDialogButton(text.delete_()));
  EXPECT_TRUE(told(text.setupPresetDeleteFailed(), text.ok()));
  // After the failed delete the list is loaded again and must still hold the one stored preset.
  ASSERT_TRUE(testing::pumpUntil([&] { return library->presets().has_value(); }));
  EXPECT_EQ(library->presets()->size(), 1u) << "the list shows what is really stored";
}

}  // namespace
}  // namespace zorvathan
