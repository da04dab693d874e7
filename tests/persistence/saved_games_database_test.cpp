#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "core/persistence/game_state_storage.h"
#include "core/persistence/saved_games_database.h"
#include "core/platform/app_log.h"
#include "core/platform/preferences_store.h"
#include "support/test_support.h"

namespace zorvathan {
namespace {

using testing::awaitTask;
using Json = nlohmann::ordered_json;

// Builds a two-player imported state from the first `moves` plies of a fixed four-ply line.
// `moves` must be 0 to 4, and gameMap(n) is used as a state with n moves.
StateMap gameMap(int moves = 0) {
  ImportedGameInputs inputs;
  inputs.playerCount = 2;
  const std::vector<Move> line{{52, 36}, {12, 28}, {62, 45}, {1, 18}};
  inputs.moves.assign(line.begin(), line.begin() + moves);
  return GameStateStorage::buildImportedGameState(inputs);
}

// A state with no moves that is flagged as a setup preset; the trim test shows such rows are never
// trimmed.
StateMap presetMap() {
  StateMap map = gameMap();
  map["moves"] = Json::array();
  map["setupPreset"] = true;
  map["setupScope"] = "player1";
  return map;
}

// Runs one statement on the store's file through a separate connection named "raw". The inner
// scope destroys the handle and the query before removeDatabase, so the name is free for the next
// call.
void runRaw(const QString& sql) {
  {
    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
    raw.setDatabaseName(SavedGamesDatabase::defaultFilePath());
    ASSERT_TRUE(raw.open());
    QSqlQuery query(raw);
    ASSERT_TRUE(query.exec(sql));
  }
  QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

// A fresh database file per test, reached through the storage's process-wide instance: each
// test runs in its own process with its own HOME.
class SavedGamesDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::testApp();
    PreferencesStore::instance().reload();
  }
  // Every test uses the same singleton, so rows written through db() show up in list().
  SavedGamesDatabase& db() { return SavedGamesDatabase::instance(); }
  // Lists through GameStateStorage; presets are included unless false is passed.
  std::vector<SavedGameDescriptor> list(bool presets = true) {
    return awaitTask(GameStateStorage::listSavedGameDescriptors(presets));
  }
};

// The file does not exist until the first operation; listing creates it with the table and the
// saved-time index.
TEST_F(SavedGamesDatabaseTest, FirstUseCreatesTheFileTableAndIndex) {
  const QString path = SavedGamesDatabase::defaultFilePath();
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(list().empty());
  ASSERT_TRUE(QFile::exists(path));
  QSqlDatabase check =
      QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
  check.setDatabaseName(path);
  ASSERT_TRUE(check.open());
  QSqlQuery query(check);
  ASSERT_TRUE(query.exec(QStringLiteral(
      "SELECT name FROM sqlite_master WHERE name IN ('saved_games', 'idx_saved_games_saved_at')")));
  int found = 0;
  while (query.next()) ++found;
  EXPECT_EQ(found, 2);
}

// The name that looks like SQL comes back verbatim, because values are bound. Rows come newest
// first by saved time, 300, 200, 100: lib_2, then the autosave, then lib_1. loadGameState returns
// the autosave's state, the three-move one.
TEST_F(SavedGamesDatabaseTest, ListsNewestFirstAndKeepsValuesAsBound) {
  const QString hostile = QStringLiteral("x'); DROP TABLE saved_games; --");
  awaitTask(db().upsertSavedGame(QStringLiteral("lib_1"), false, 100, hostile, gameMap(1)));
  awaitTask(db().upsertSavedGame(QStringLiteral("lib_2"), false, 300, std::nullopt, gameMap(2)));
  awaitTask(
      db().upsertSavedGame(SavedGamesDatabase::autosaveId, true, 200, std::nullopt, gameMap(3)));
  const std::vector<SavedGameDescriptor> rows = list();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].id, "lib_2");
  EXPECT_TRUE(rows[1].isAutosave);
  EXPECT_EQ(rows[1].moveCount(), 3);
  EXPECT_EQ(rows[2].customName, hostile);
  EXPECT_EQ(rows[2].state, gameMap(1));
  EXPECT_EQ(rows[2].playerCount(), 2);
  EXPECT_EQ(awaitTask(GameStateStorage::loadGameState()), gameMap(3));
}

// rows[0] is lib_a (time 2) and rows[1] is the autosave (time 1). Renames aimed at the autosave,
// whether through a descriptor or straight through the database, leave it unnamed. Names are
// trimmed, and a blank name clears the custom name.
TEST_F(SavedGamesDatabaseTest, RenameLeavesTheAutosaveAloneAndNormalisesNames) {
  awaitTask(db().upsertSavedGame(SavedGamesDatabase::autosaveId, true, 1, std::nullopt, gameMap()));
  awaitTask(
      db().upsertSavedGame(QStringLiteral("lib_a"), false, 2, QStringLiteral("Old"), gameMap()));
  std::vector<SavedGameDescriptor> rows = list();
  awaitTask(GameStateStorage::renameSavedDescriptor(rows[1], QStringLiteral("Mine")));
  awaitTask(db().rename(SavedGamesDatabase::autosaveId, QStringLiteral("Mine")));
  awaitTask(GameStateStorage::renameSavedDescriptor(rows[0], QStringLiteral("  Kept  ")));
  rows = list();
  EXPECT_EQ(rows[0].customName, QStringLiteral("Kept"));
  EXPECT_EQ(rows[1].customName, std::nullopt);
  awaitTask(GameStateStorage::renameSavedDescriptor(rows[0], QStringLiteral("   ")));
  EXPECT_EQ(list()[0].customName, std::nullopt);
}

TEST_F(SavedGamesDatabaseTest, AnUndecodableRowIsListedWithoutStateAndHidesNothing) {
  awaitTask(db().upsertSavedGame(QStringLiteral("lib_good"), false, 5, std::nullopt, gameMap(2)));
  awaitTask(db().upsertSavedGame(QStringLiteral("lib_bad"), false, 9, std::nullopt, gameMap()));
  // Breaks the JSON of lib_bad only; with time 9 it lists first.
  runRaw(QStringLiteral("UPDATE saved_games SET state_json = '{broken' WHERE id = 'lib_bad'"));
  const QString before = AppLog::dump();
  const std::vector<SavedGameDescriptor> rows = list();
  ASSERT_EQ(rows.size(), 2u);
  // The broken row is still listed, with no state; its derived counts fall back to 0, not finished
  // and no player count. The good row keeps its 2 moves, and the decode failure is logged as
  // E1006.
  EXPECT_EQ(rows[0].id, "lib_bad");
  EXPECT_FALSE(rows[0].state);
  EXPECT_EQ(rows[0].moveCount(), 0);
  EXPECT_FALSE(rows[0].isFinished());
  EXPECT_FALSE(rows[0].playerCount());
  EXPECT_EQ(rows[1].moveCount(), 2);
  EXPECT_TRUE(AppLog::dump().contains(QStringLiteral("E1006")));
  EXPECT_NE(AppLog::dump(), before);
}

// Nested 200,000 levels deep the row parses, but copying it (as the library screen does with
// every listed entry) overflows the stack; past the depth limit it counts as undecodable.
TEST_F(SavedGamesDatabaseTest, ARowNestedTooDeepIsListedWithoutState) {
  awaitTask(db().upsertSavedGame(QStringLiteral("lib_deep"), false, 9, std::nullopt, gameMap()));
  const int depth = 200000;
  runRaw(QStringLiteral("UPDATE saved_games SET state_json = '{\"a\":%1%2}' WHERE id = 'lib_deep'")
             .arg(QString(depth, QLatin1Char('[')), QString(depth, QLatin1Char(']'))));
  const qsizetype before = AppLog::dump().count(QStringLiteral("E1006"));
  const std::vector<SavedGameDescriptor> rows = list();
  ASSERT_EQ(rows.size(), 1u);
  const std::vector<SavedGameDescriptor> copied = rows;
  EXPECT_FALSE(copied[0].state);
  EXPECT_GT(AppLog::dump().count(QStringLiteral("E1006")), before);
}

// One kind of damage, with a name used as the test's suffix.
struct UnreadableRowCase {
  const char* name;
  // Sets one value of the row 'lib_bad' to something the table's reader cannot take.
  const char* damage;
};

class UnreadableRowTest : public SavedGamesDatabaseTest,
                          public ::testing::WithParamInterface<UnreadableRowCase> {};

// Ten good games, the autosave and one damaged row: the damaged row is listed as unreadable and
// every other row is listed whole, so the games stay open and the autosave reachable.
TEST_P(UnreadableRowTest, HidesNoOtherRow) {
  // Ten games at times 100 to 109, the autosave at 50 and lib_bad at 500: 12 rows. gameMap(i % 4)
  // keeps the move count within the four-ply line.
  for (int i = 0; i < 10; ++i) {
    awaitTask(db().upsertSavedGame(QStringLiteral("lib_%1").arg(i), false, 100 + i,
                                   QStringLiteral("Game %1").arg(i), gameMap(i % 4)));
  }
  awaitTask(db().upsertSavedGame(SavedGamesDatabase::autosaveId, true, 50, std::nullopt,
                                 gameMap(3)));
  awaitTask(db().upsertSavedGame(QStringLiteral("lib_bad"), false, 500, QStringLiteral("Bad"),
                                 gameMap(2)));
  runRaw(QStringLiteral("UPDATE saved_games SET %1 WHERE id = 'lib_bad'")
             .arg(QString::fromLatin1(GetParam().damage)));

  const std::vector<SavedGameDescriptor> rows = list();
  ASSERT_EQ(rows.size(), 12u);
  const auto bad = std::ranges::find(rows, QStringLiteral("lib_bad"), &SavedGameDescriptor::id);
  ASSERT_NE(bad, rows.end());
  EXPECT_TRUE(bad->unreadable);
  EXPECT_FALSE(bad->state) << "an unreadable row offers no game to open";
  for (const SavedGameDescriptor& row : rows) {
    if (row.id == QStringLiteral("lib_bad")) continue;
    EXPECT_FALSE(row.unreadable) << row.id.toStdString();
    EXPECT_TRUE(row.state) << row.id.toStdString();
  }
  // Even with a damaged row in the table, the autosave still loads.
  EXPECT_EQ(awaitTask(GameStateStorage::loadGameState()), gameMap(3));
}

// The cases are a text time, blob values for the state and for the name, a JSON array where an
// object is expected, and a nesting built in SQL itself. The last lambda gives each instance its
// case name.
INSTANTIATE_TEST_SUITE_P(
    Damage, UnreadableRowTest,
    ::testing::Values(UnreadableRowCase{"TextTime", "saved_at_ms = 'yesterday'"},
                      UnreadableRowCase{"BlobState", "state_json = x'7b7d'"},
                      UnreadableRowCase{"BlobName", "custom_name = x'00ff'"},
                      UnreadableRowCase{"StateNotAnObject", "state_json = '[1, 2]'"},
                      UnreadableRowCase{"StateNestedTooDeep",
                                        "state_json = '{\"a\":' || "
                                        "replace(printf('%.100c', '['), ' ', '[') || "
                                        "replace(printf('%.100c', ']'), ' ', ']') || '}'"}),
    [](const ::testing::TestParamInfo<UnreadableRowCase>& info) { return info.param.name; });

// A save that stored its row is a stored save, whatever happens to the trim after it; an
// unreadable row, which may be a preset, is never trimmed.
TEST_F(SavedGamesDatabaseTest, ATrimThatFailsOrMeetsAnUnreadableRowLeavesTheSaveStored) {
  // 50 games at times 1000 to 1049, plus lib_odd with a text time, make 51 rows. The trigger makes
  // every DELETE abort.
  for (int i = 0; i < 50; ++i) {
    awaitTask(db().upsertSavedGame(QStringLiteral("lib_%1").arg(i), false, 1000 + i, std::nullopt,
                                   gameMap()));
  }
  awaitTask(db().upsertSavedGame(QStringLiteral("lib_odd"), false, 1, std::nullopt, gameMap()));
  runRaw(QStringLiteral("UPDATE saved_games SET saved_at_ms = 'yesterday' WHERE id = 'lib_odd'"));
  runRaw(QStringLiteral("CREATE TRIGGER keep_all BEFORE DELETE ON saved_games "
                        "BEGIN SELECT RAISE(ABORT, 'read-only'); END"));
  const QString first = awaitTask(GameStateStorage::importSharedGameToLibrary(gameMap(1)));
  // 51 rows plus the import make 52. The import is reported as stored even though its trim failed.
  EXPECT_EQ(list().size(), 52u) << "the trim failed, the import is stored";

  runRaw(QStringLiteral("DROP TRIGGER keep_all"));
  // With deletes allowed again, 53 rows trim to 51. The two oldest games, lib_0 and lib_1, go;
  // both imports stay; the unreadable lib_odd stays even though its time is the oldest.
  const QString second = awaitTask(GameStateStorage::importSharedGameToLibrary(gameMap(2)));
  const std::vector<SavedGameDescriptor> rows = list();
  const auto has = [&](const QString& wanted) {
    return std::ranges::any_of(rows, [&](const auto& row) { return row.id == wanted; });
  };
  EXPECT_EQ(rows.size(), 51u);
  EXPECT_TRUE(has(first));
  EXPECT_TRUE(has(second));
  EXPECT_TRUE(has(QStringLiteral("lib_odd")));
  EXPECT_FALSE(has(QStringLiteral("lib_0")));
  EXPECT_FALSE(has(QStringLiteral("lib_1")));
}

// The file is marked as the game's: a new one gets the mark, a library made before the mark
// keeps working and gets it, and a file of another program is left exactly as it was.
struct FileOwnerCase {
  // Becomes the test's suffix.
  const char* name;
  QStringList setup;  // statements run on the file before the game first opens it
  // Whether the store must accept the file (true) or refuse it and leave it untouched (false).
  bool ours;
};

class FileOwnerTest : public SavedGamesDatabaseTest,
                      public ::testing::WithParamInterface<FileOwnerCase> {};

qint64 pragmaOf(const QString& name) {
  qint64 value = -1;
  {
    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pragma"));
    raw.setDatabaseName(SavedGamesDatabase::defaultFilePath());
    if (raw.open()) {
      QSqlQuery query(raw);
      if (query.exec(QStringLiteral("PRAGMA ") + name) && query.next()) {
        value = query.value(0).toLongLong();
      }
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("pragma"));
  return value;
}

TEST_P(FileOwnerTest, OnlyTheGamesFileIsUsed) {
  const QString path = SavedGamesDatabase::defaultFilePath();
  // The directory must exist before runRaw can create the file there.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  for (const QString& statement : GetParam().setup) runRaw(statement);
  // The file's bytes before the game opens it, so the foreign cases can prove nothing was written.
  const QByteArray before = QFile::exists(path) ? testing::readFile(path) : QByteArray();

  if (!GetParam().ours) {
    // A foreign file makes both listing and saving throw.
    EXPECT_THROW(list(), SavedGamesDatabaseError);
    EXPECT_THROW(awaitTask(db().upsertSavedGame(SavedGamesDatabase::autosaveId, true, 1,
                                                std::nullopt, gameMap(1))),
                 SavedGamesDatabaseError);
    EXPECT_EQ(testing::readFile(path), before) << "another program's file is not touched";
    return;
  }
  // An accepted file gains exactly one row from the upsert, then carries the store's
  // application_id and schemaVersion marks.
  const qsizetype rowsBefore = list().size();
  awaitTask(db().upsertSavedGame(QStringLiteral("lib_new"), false, 9, std::nullopt, gameMap(1)));
  EXPECT_EQ(list().size(), rowsBefore + 1);
  EXPECT_EQ(pragmaOf(QStringLiteral("application_id")), SavedGamesDatabase::applicationId);
  EXPECT_EQ(pragmaOf(QStringLiteral("user_version")), SavedGamesDatabase::schemaVersion);
}

// The column layout of a library from before the mark, used below with user_version 1.
const QString kOldTable = QStringLiteral(
    "CREATE TABLE saved_games (id TEXT PRIMARY KEY, is_autosave INTEGER NOT NULL, "
    "saved_at_ms INTEGER NOT NULL, custom_name TEXT, state_json TEXT NOT NULL)");

// Accepted: no file, an empty database, and an old library with a row. Refused: other tables at
// version 0 or 1, a saved_games table with other columns, and the old layout under a different
// application_id. So neither the version nor the table name alone makes a file the game's.
INSTANTIATE_TEST_SUITE_P(
    Files, FileOwnerTest,
    ::testing::Values(
        FileOwnerCase{"NoFile", {}, true},
        FileOwnerCase{"EmptyDatabase", {QStringLiteral("PRAGMA user_version = 0")}, true},
        FileOwnerCase{"LibraryFromBeforeTheMark",
                      {kOldTable, QStringLiteral("INSERT INTO saved_games VALUES "
                                                 "('lib_old', 0, 5, 'Old', '{\"moves\":[]}')"),
                       QStringLiteral("PRAGMA user_version = 1")},
                      true},
        FileOwnerCase{"ContactsAtVersionZero",
                      {QStringLiteral("CREATE TABLE contacts (name TEXT, phone TEXT)"),
                       QStringLiteral("INSERT INTO contacts VALUES ('Ana', '555')")},
                      false},
        FileOwnerCase{"OtherTableAtVersionOne",
                      {QStringLiteral("CREATE TABLE contacts (name TEXT)"),
                       QStringLiteral("PRAGMA user_version = 1")},
                      false},
        FileOwnerCase{"SameTableNameOtherColumns",
                      {QStringLiteral("CREATE TABLE saved_games (id TEXT, body BLOB)"),
                       QStringLiteral("PRAGMA user_version = 1")},
                      false},
        FileOwnerCase{"AnotherProgramsMark",
                      {kOldTable, QStringLiteral("PRAGMA user_version = 1"),
                       QStringLiteral("PRAGMA application_id = 1234")},
                      false}),
    [](const ::testing::TestParamInfo<FileOwnerCase>& info) { return info.param.name; });

// 50 games, 3 presets at the oldest times (0 to 2), the autosave and one import give 55 rows. The
// trim removes only lib_0, leaving 54. Without presets the list holds 50 games plus the autosave,
// 51.
TEST_F(SavedGamesDatabaseTest, TrimKeepsFiftyGamesAndNeverTouchesPresetsOrTheAutosave) {
  for (int i = 0; i < 50; ++i) {
    awaitTask(db().upsertSavedGame(QStringLiteral("lib_%1").arg(i), false, 1000 + i, std::nullopt,
                                   gameMap()));
  }
  for (int i = 0; i < 3; ++i) {
    awaitTask(db().upsertSavedGame(QStringLiteral("preset_%1").arg(i), false, i, std::nullopt,
                                   presetMap()));
  }
  awaitTask(db().upsertSavedGame(SavedGamesDatabase::autosaveId, true, 0, std::nullopt, gameMap()));
  const QString id = awaitTask(GameStateStorage::importSharedGameToLibrary(gameMap(1)));
  EXPECT_TRUE(id.startsWith(QStringLiteral("lib_")));
  const std::vector<SavedGameDescriptor> rows = list();
  EXPECT_EQ(rows.size(), 54u);
  const auto has = [&](const QString& wanted) {
    return std::ranges::any_of(rows, [&](const auto& row) { return row.id == wanted; });
  };
  EXPECT_FALSE(has(QStringLiteral("lib_0")));
  EXPECT_TRUE(has(QStringLiteral("lib_1")));
  EXPECT_TRUE(has(id));
  EXPECT_TRUE(has(QStringLiteral("preset_0")));
  EXPECT_TRUE(has(SavedGamesDatabase::autosaveId));
  EXPECT_EQ(list(false).size(), 51u);
}

// A text player count and a missing move list raise GameImportException, and an unreadable move
// string raises StateMapFormatError. None of them leaves a row.
TEST_F(SavedGamesDatabaseTest, ARefusedImportWritesNothing) {
  StateMap textCount = gameMap();
  textCount["playerCount"] = "2";
  StateMap noMoves = gameMap();
  noMoves.erase("moves");
  StateMap badMove = gameMap();
  badMove["moves"] = Json::array({"52-36", "nonsense"});
  EXPECT_THROW(awaitTask(GameStateStorage::importSharedGameToLibrary(textCount)),
               GameImportException);
  EXPECT_THROW(awaitTask(GameStateStorage::importSharedGameToLibrary(noMoves)),
               GameImportException);
  EXPECT_THROW(awaitTask(GameStateStorage::importSharedGameToLibrary(badMove)),
               StateMapFormatError);
  EXPECT_TRUE(list().empty());
}

TEST_F(SavedGamesDatabaseTest, AFailedOperationDoesNotStopTheNextAndAClosedHandleReopens) {
  awaitTask(db().upsertSavedGame(QStringLiteral("lib_x"), false, 1, std::nullopt, gameMap()));
  // lib_odd has the text time 'late', and the trigger refuses to delete that row alone.
  runRaw(QStringLiteral("INSERT INTO saved_games VALUES ('lib_odd', 0, 'late', NULL, '{}')"));
  runRaw(QStringLiteral("CREATE TRIGGER keep_odd BEFORE DELETE ON saved_games "
                        "WHEN old.id = 'lib_odd' BEGIN SELECT RAISE(ABORT, 'kept'); END"));
  // Queued back to back: the delete fails, the listing still runs.
  auto failing = db().deleteById(QStringLiteral("lib_odd"));
  auto listing = db().listSavedGames();
  EXPECT_THROW(awaitTask(std::move(failing)), SavedGamesDatabaseError);
  const std::vector<SavedGameDescriptor> listed = awaitTask(std::move(listing));
  // The listing returns both rows, with lib_odd first and marked unreadable, and logs E1005.
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].id, QStringLiteral("lib_odd"));
  EXPECT_TRUE(listed[0].unreadable) << "a text time makes its row unreadable, not the listing";
  EXPECT_TRUE(AppLog::dump().contains(QStringLiteral("E1005")));
  runRaw(QStringLiteral("DROP TRIGGER keep_odd"));
  EXPECT_NO_THROW(awaitTask(db().deleteById(QStringLiteral("lib_odd"))));

  awaitTask(db().closeConnection());
  awaitTask(db().updateStateField(QStringLiteral("lib_x"), Json::parse(R"({"scores":[0.5]})")));
  const std::vector<SavedGameDescriptor> rows = list();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ((*rows[0].state)["evaluation"]["scores"][0], 0.5);

  // A file that is not a database fails every operation, recorded, and the chain goes on.
  QTemporaryDir dir;
  // 4096 bytes of 'x' are not a database. Each operation on it throws, and the second still runs
  // after the first fails.
  testing::writeFile(dir.filePath(QStringLiteral("bad.db")), QByteArray(4096, 'x'));
  SavedGamesDatabase broken(dir.filePath(QStringLiteral("bad.db")));
  EXPECT_THROW(awaitTask(broken.deleteAutosave()), SavedGamesDatabaseError);
  EXPECT_THROW(awaitTask(broken.listSavedGames()), SavedGamesDatabaseError);
}

// chess_game_state marks a legacy autosave built from loose keys, with chess_last_autosave_ms as
// its time, 77. Of the five library entries, old_2, "not json" and old_3 (text time) are not
// migrated. old_4 (time 20) and old_1 (time 10, blank name cleared) are, which gives 3 rows with
// the autosave first.
TEST_F(SavedGamesDatabaseTest, MigratesTheOldPreferenceKeysOnce) {
  PreferencesStore& prefs = PreferencesStore::instance();
  prefs.setString(QStringLiteral("chess_game_state"), QStringLiteral("1"));
  prefs.setInt(QStringLiteral("playerCount"), 2);
  prefs.setBool(QStringLiteral("stalemate"), false);
  prefs.setStringList(QStringLiteral("moves"), {QStringLiteral("52-36")});
  prefs.setInt(QStringLiteral("chess_last_autosave_ms"), 77);
  const auto entry = [](const char* text) { return QString::fromUtf8(text); };
  prefs.setStringList(
      QStringLiteral("saved_games_library_v1"),
      {entry(R"({"id":"old_1","savedAtMs":10,"name":"  ","state":{"playerCount":1,"moves":[]}})"),
       entry(R"({"id":"old_2","state":{"playerCount":1}})"), entry("not json"),
       entry(R"({"id":"old_3","savedAtMs":"late","state":{}})"),
       entry(R"({"id":"old_4","savedAtMs":20,"name":"Named","state":{"playerCount":3}})")});

  const std::vector<SavedGameDescriptor> rows = list();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].isAutosave);
  EXPECT_EQ(rows[0].savedAtMs, 77);
  EXPECT_EQ((*rows[0].state)["playerCount"], 2);
  EXPECT_TRUE((*rows[0].state)["aiDifficulty"].is_null());
  EXPECT_EQ(rows[1].id, "old_4");
  EXPECT_EQ(rows[1].customName, QStringLiteral("Named"));
  EXPECT_EQ(rows[2].id, "old_1");
  EXPECT_EQ(rows[2].customName, std::nullopt);
  // Two E1003 entries are logged. Migration sets saved_games_db_migrated_v1 and removes the old
  // keys.
  EXPECT_EQ(AppLog::dump().count(QStringLiteral("E1003")), 2);
  EXPECT_EQ(prefs.getBool(QStringLiteral("saved_games_db_migrated_v1")), true);
  EXPECT_FALSE(prefs.contains(QStringLiteral("saved_games_library_v1")));
  EXPECT_FALSE(prefs.contains(QStringLiteral("chess_game_state")));
  EXPECT_FALSE(prefs.contains(QStringLiteral("moves")));

  // After migration, a library key written again is ignored: only the two rows left after the
  // delete are listed.
  awaitTask(GameStateStorage::deleteLibraryEntry(QStringLiteral("old_4")));
  prefs.setStringList(QStringLiteral("saved_games_library_v1"),
                      {entry(R"({"id":"late","savedAtMs":1,"state":{}})")});
  EXPECT_EQ(list().size(), 2u);
}

// A string where a bool is expected drops the whole legacy autosave, removes its keys and logs
// E1004.
TEST_F(SavedGamesDatabaseTest, ALegacyValueOfTheWrongKindDropsTheLegacyAutosave) {
  PreferencesStore& prefs = PreferencesStore::instance();
  prefs.setString(QStringLiteral("chess_game_state"), QStringLiteral("1"));
  prefs.setString(QStringLiteral("stalemate"), QStringLiteral("no"));
  prefs.setInt(QStringLiteral("playerCount"), 1);
  EXPECT_FALSE(GameStateStorage::_loadLegacyAutosaveFromPrefs(prefs));
  EXPECT_FALSE(prefs.contains(QStringLiteral("chess_game_state")));
  EXPECT_FALSE(prefs.contains(QStringLiteral("playerCount")));
  EXPECT_TRUE(AppLog::dump().contains(QStringLiteral("E1004")));
}

TEST_F(SavedGamesDatabaseTest, DeletingTheAutosaveFromTheListRemovesLegacyKeysToo) {
  // With the migration flag already set, the legacy key written after the upsert is not migrated;
  // deleting the autosave through its descriptor still removes it.
  PreferencesStore::instance().setBool(QStringLiteral("saved_games_db_migrated_v1"), true);
  awaitTask(db().upsertSavedGame(SavedGamesDatabase::autosaveId, true, 1, std::nullopt, gameMap()));
  PreferencesStore::instance().setString(QStringLiteral("chess_game_state"), QStringLiteral("1"));
  awaitTask(GameStateStorage::deleteSavedDescriptor(list()[0]));
  EXPECT_TRUE(list().empty());
  EXPECT_FALSE(PreferencesStore::instance().contains(QStringLiteral("chess_game_state")));
}

}  // namespace
}  // namespace zorvathan
