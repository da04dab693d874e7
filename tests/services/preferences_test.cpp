/*
 * Checks PreferencesStore, a JSON file of typed values that is written through a temporary file,
 * and UserPreferences, which loads settings from a store, rewrites old theme names and writes each
 * setting through its setter. The fixture places preference text in a temporary directory and
 * builds the store in an optional, so each storeWith or emptyStore replaces the previous store. A
 * fresh PreferencesStore over path() rereads the file to show what reached the disk. Failed writes
 * come from a small file size limit or from a file standing where a folder should be; tests then
 * compare the memory, the file bytes and the onChanged notifications.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "core/platform/app_log.h"
#include "core/platform/preferences_store.h"
#include "core/settings/user_preferences.h"
#include "support/test_support.h"

namespace zorvathan {
namespace {

using testing::readFile;
using testing::writeFile;

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::testApp();
    // Without a valid temporary directory every path below would point nowhere useful.
    ASSERT_TRUE(dir.isValid());
  }

  // No file is written here beforehand, so a store built by emptyStore must create the config
  // folder on its first write.
  QString path() const { return dir.filePath("config/preferences.json"); }

  // A store over the given JSON text, as another run would have left it.
  PreferencesStore& storeWith(const QByteArray& json) {
    writeFile(path(), json);
    // emplace destroys the old store first; a reference returned earlier must not be used after
    // the next storeWith or emptyStore.
    store.emplace(path());
    return *store;
  }

  PreferencesStore& emptyStore() {
    store.emplace(path());
    return *store;
  }

  QTemporaryDir dir;
  std::optional<PreferencesStore> store;
};

// 2.0 is written as a double, so it reads back as a double and getInt on it gives nullopt; the
// empty string inside the list and the non-ASCII text both come back unchanged.
TEST_F(PreferencesTest, StoreKeepsTypesAcrossRuns) {
  PreferencesStore& s = emptyStore();
  s.setBool("b", true);
  s.setInt("i", 7);
  s.setDouble("d", 2.0);
  s.setString("s", QString::fromUtf8("Українська"));
  s.setStringList("l", {"a", "", "c"});

  PreferencesStore again(path());
  EXPECT_EQ(again.getBool("b"), true);
  EXPECT_EQ(again.getInt("i"), 7);
  EXPECT_EQ(again.getDouble("d"), 2.0) << "a whole double stays a double";
  EXPECT_EQ(again.getInt("d"), std::nullopt);
  EXPECT_EQ(again.getString("s"), QString::fromUtf8("Українська"));
  EXPECT_EQ(again.getStringList("l"), (QStringList{"a", "", "c"}));
  EXPECT_EQ(again.getString("missing"), std::nullopt);

  again.remove("b");
  EXPECT_FALSE(PreferencesStore(path()).contains("b"));
  // The listing is joined into one string so that any file name containing "tmp" is caught.
  EXPECT_FALSE(QDir(dir.filePath("config")).entryList(QDir::Files).join(",").contains("tmp"))
      << "the atomic write leaves no temporary file";
}

// Values of the wrong type read as nullopt rather than being converted: "yes" is no bool, 1.5 no
// int, and a list holding a number no string list. Writing another key keeps the unknown "custom"
// object in the file.
TEST_F(PreferencesTest, MistypedValuesReadAsAbsentAndSurviveOtherWrites) {
  PreferencesStore& s =
      storeWith(R"({"soundEnabled": "yes", "count": 1.5, "list": ["a", 3], "custom": {"x": 1}})");
  EXPECT_EQ(s.getBool("soundEnabled"), std::nullopt);
  EXPECT_EQ(s.getInt("count"), std::nullopt);
  EXPECT_EQ(s.getStringList("list"), std::nullopt);
  s.setBool("other", false);
  EXPECT_TRUE(PreferencesStore(path()).contains("custom")) << "unknown keys are kept";

  UserPreferences prefs(&s);
  testing::awaitTask(prefs.load());
  // soundEnabled defaults to true, so the mistyped "yes" shows as on.
  EXPECT_TRUE(prefs.soundEnabled()) << "a mistyped switch takes its default";
}

// An invalid text, an array in place of an object and an empty file all load as defaults, and the
// first setter then writes a file that reads back.
TEST_F(PreferencesTest, DamagedFileLoadsAsDefaults) {
  for (const QByteArray& text : {QByteArray("{not json"), QByteArray("[1,2]"), QByteArray("")}) {
    PreferencesStore& s = storeWith(text);
    UserPreferences prefs(&s);
    testing::awaitTask(prefs.load());
    EXPECT_EQ(prefs.themeName(), "Ocean") << text.constData();
    EXPECT_FALSE(prefs.hasSeenOnboarding());
    testing::awaitTask(prefs.setHasSeenOnboarding());
    EXPECT_EQ(PreferencesStore(path()).getBool("hasSeenOnboarding"), true);
  }
}

// The first write after an unreadable load must not destroy what the user had: the file is
// moved aside whole, recorded with its code, and reported once.
TEST_F(PreferencesTest, AnUnreadableFileIsKeptBesideTheNewOne) {
  // A hundred nested arrays make a file that this store treats as unreadable, like the truncated
  // object and the binary bytes beside it.
  const QByteArray deep = QByteArray(100, '[') + QByteArray(100, ']');
  for (const QByteArray& text :
       {QByteArray("{\"language\": \"uk\", \"statist"), QByteArray("\x89PNG\r\n\x1a\n\xff\xfe"), deep}) {
    SCOPED_TRACE(text.left(20).toStdString());
    // The E1012 count is taken before the store is built, so exactly one new report per case can
    // be checked.
    const qsizetype logged = AppLog::dump().count(QStringLiteral("E1012"));
    PreferencesStore& s = storeWith(text);
    // The path of the moved copy is handed out once; the second call gives nullopt.
    const std::optional<QString> copy = s.takeDamagedCopy();
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(s.takeDamagedCopy(), std::nullopt) << "told once";
    EXPECT_TRUE(QFileInfo(*copy).fileName().startsWith("preferences.json.damaged-"));
    EXPECT_EQ(readFile(*copy), text);
    EXPECT_EQ(AppLog::dump().count(QStringLiteral("E1012")), logged + 1);

    // The write goes to the main file and creates a new one there, while the copy keeps the old
    // bytes.
    s.setBool("hasSeenOnboarding", true);
    EXPECT_EQ(readFile(*copy), text) << "the write leaves the copy alone";
    EXPECT_EQ(PreferencesStore(path()).getBool("hasSeenOnboarding"), true);
    QFile::remove(*copy);
    // The copy's name, and so its journal line, carries the time to the millisecond: a case in
    // the same millisecond got the same line, which the journal folds into one with a count.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    while (QDateTime::currentMSecsSinceEpoch() == now) {
    }
  }
  // A readable file is never moved aside.
  PreferencesStore& readable = storeWith(R"({"a": 1})");
  EXPECT_EQ(readable.takeDamagedCopy(), std::nullopt);
}

// A full disk: writes past a size limit fail (RLIMIT_FSIZE), as they do on a full file system.
TEST_F(PreferencesTest, AFailedWriteLeavesTheOldFileWhole) {
  // Trace: the file holds language "uk"; under a 16-byte limit, writing 4000 characters throws
  // PreferencesStoreError, the file bytes stay as before, the key is missing from memory and only
  // preferences.json remains in the folder.
  PreferencesStore& s = emptyStore();
  s.setString("language", "uk");
  const QByteArray before = readFile(path());
  {
    // The limit lives only for this block, so only the one setter runs under it.
    testing::FileSizeLimit limit(16);
    EXPECT_THROW(s.setString("long", QString(4000, QLatin1Char('x'))), PreferencesStoreError);
  }
  EXPECT_EQ(readFile(path()), before);
  EXPECT_FALSE(s.contains("long"));
  EXPECT_EQ(QDir(dir.filePath("config")).entryList(QDir::Files), QStringList{"preferences.json"})
      << "no temporary file is left behind";
}

TEST_F(PreferencesTest, UnwritableStoreFailsTheSetter) {
  // A regular file named blocker stops blocker/preferences.json from being created.
  writeFile(dir.filePath("blocker"), "a file where a folder should be");
  PreferencesStore s(dir.filePath("blocker/preferences.json"));
  EXPECT_THROW(s.setBool("x", true), PreferencesStoreError);
  EXPECT_FALSE(s.contains("x")) << "a failed write changes nothing in memory";

  UserPreferences prefs(&s);
  // The store error passes out through the UserPreferences setter's task to the caller.
  EXPECT_THROW(testing::awaitTask(prefs.setSoundEnabled(false)), PreferencesStoreError);
}

// A write that fails on a full disk: a choice goes back to what the file holds, so the switch
// shows what the next start will read; a marker of a screen seen stays for this run, or the
// tutorial would come back at once. Either way the file is unchanged and the caller hears of it.
TEST_F(PreferencesTest, AFailedWriteKeepsWhatIsShownAndWhatIsStoredTheSame) {
  using Read = std::function<QString(const UserPreferences&)>;
  using Write = std::function<QCoro::Task<>(UserPreferences&)>;
  // One setter under test, how to read its value back as text, the value the file holds, and for a
  // marker the new value kept in memory.
  struct Case {
    const char* name;
    Write write;
    Read read;
    QString stored;  // as the file holds it, and so as shown after the failure
    QString kept;    // shown after the failure when it is a marker
  };
  // Switches are turned into "on" or "off" so every case compares text.
  const auto flag = [](bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); };
  // Every stored value below matches the file written in the loop; only the tutorial and news
  // markers keep their new values after a failed write.
  const QList<Case> cases = {
      {"sound",
       [](UserPreferences& p) { return p.setSoundEnabled(true); },
       [&](const UserPreferences& p) { return flag(p.soundEnabled()); },
       "off",
       {}},
      {"hints",
       [](UserPreferences& p) { return p.setShowHints(true); },
       [&](const UserPreferences& p) { return flag(p.showHints()); },
       "off",
       {}},
      {"theme",
       [](UserPreferences& p) { return p.setTheme(0); },
       [](const UserPreferences& p) { return p.themeName(); },
       "Midnight",
       {}},
      {"language",
       [](UserPreferences& p) { return p.setLanguageCode("fr"); },
       [](const UserPreferences& p) { return p.languageCode(); },
       "uk",
       {}},
      {"reset",
       [](UserPreferences& p) { return p.resetToDefaults(); },
       [&](const UserPreferences& p) {
         // Reset is read as three values joined: "Midnight" + "uk" + "off" gives "Midnightukoff".
         return p.themeName() + p.languageCode() + flag(p.soundEnabled());
       },
       "Midnightukoff",
       {}},
      {"tutorial", [](UserPreferences& p) { return p.setHasSeenOnboarding(); },
       [&](const UserPreferences& p) { return flag(p.hasSeenOnboarding()); }, "off", "on"},
      {"news", [](UserPreferences& p) { return p.setLastSeenWhatsNewVersion(); },
       [](const UserPreferences& p) { return p.lastSeenWhatsNewVersion(); }, "1.0.0",
       currentWhatsNewVersion()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same bytes start every case, and each case checks that the file still holds them after
    // its failed write.
    const QByteArray file =
        R"({"soundEnabled": false, "showHints": false, "themeName": "Midnight",)"
        R"( "boardThemeName": "Slate", "languageCode": "uk",)"
        R"( "hasSeenOnboarding": false, "lastSeenWhatsNewVersion": "1.0.0"})";
    PreferencesStore& s = storeWith(file);
    UserPreferences prefs(&s);
    testing::awaitTask(prefs.load());
    // The case only means something if load read the stored value first.
    ASSERT_EQ(c.read(prefs), c.stored);
    int told = 0;
    // The listener is set after load, so load's own notice is not counted.
    prefs.onChanged = [&] { ++told; };
    {
      testing::FileSizeLimit limit(16);
      EXPECT_THROW(testing::awaitTask(c.write(prefs)), PreferencesStoreError);
    }
    // Trace: for sound, setSoundEnabled(true) fails and "off" is shown again; for the tutorial,
    // the file still holds false but "on" is shown for this run.
    EXPECT_EQ(c.read(prefs), c.kept.isEmpty() ? c.stored : c.kept);
    EXPECT_GT(told, 0) << "listeners hear of the value they must show";
    EXPECT_EQ(readFile(path()), file);
    // A second UserPreferences over the same store shows that the store's memory was left
    // unchanged as well.
    UserPreferences nextStart(&s);
    testing::awaitTask(nextStart.load());
    EXPECT_EQ(c.read(nextStart), c.stored);
  }
}

TEST_F(PreferencesTest, ProcessStoreLivesInTheConfigLocation) {
  EXPECT_EQ(
      PreferencesStore::instance().filePath(),
      QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/preferences.json");
  // The singleton's path must fall inside the test home, so tests never touch the user's real
  // configuration.
  EXPECT_TRUE(PreferencesStore::instance().filePath().startsWith(testing::testHome()));
}

struct MigrationCase {
  const char* storedTheme;  // nullptr: absent
  const char* storedBoard;  // nullptr: absent
  const char* appTheme;
  const char* boardTheme;
};

class ThemeMigrationTest : public PreferencesTest,
                           public ::testing::WithParamInterface<MigrationCase> {};

// Only the keys that the case sets are written, so an absent key really is absent from the file.
TEST_P(ThemeMigrationTest, LoadsAndRewritesTheSplitThemes) {
  const MigrationCase& c = GetParam();
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  if (c.storedTheme) json["themeName"] = c.storedTheme;
  if (c.storedBoard) json["boardThemeName"] = c.storedBoard;
  PreferencesStore& s = storeWith(QByteArray::fromStdString(json.dump()));

  UserPreferences prefs(&s);
  testing::awaitTask(prefs.load());
  EXPECT_EQ(prefs.themeName(), c.appTheme);
  EXPECT_EQ(prefs.boardThemeName(), c.boardTheme);

  PreferencesStore reread(path());
  // Only a stored app theme without a board theme is split and written back as both keys; in any
  // other case themeName stays as stored, or stays absent.
  if (c.storedTheme && !c.storedBoard) {
    EXPECT_EQ(reread.getString("themeName"), QString(c.appTheme));
    EXPECT_EQ(reread.getString("boardThemeName"), QString(c.boardTheme));
  } else {
    EXPECT_EQ(reread.getString("themeName"),
              c.storedTheme ? std::optional<QString>(c.storedTheme) : std::nullopt)
        << "nothing to migrate, nothing written";
  }
}

// Examples: nothing stored gives Ocean and Mahogany; "Warm Tan" alone gives Walnut and Classic;
// "Wood" alone gives Ocean and Wood; "Warm Tan" with "Slate" still shows Walnut but writes
// nothing. Each case is named by its index.
INSTANTIATE_TEST_SUITE_P(
    Stored, ThemeMigrationTest,
    ::testing::Values(MigrationCase{nullptr, nullptr, "Ocean", "Mahogany"},
                      MigrationCase{"Warm Tan", nullptr, "Walnut", "Classic"},
                      MigrationCase{"Classic", nullptr, "Walnut", "Classic"},
                      MigrationCase{"Jargon Jade", nullptr, "Emerald", "Emerald"},
                      MigrationCase{"Midnight", nullptr, "Midnight", "Midnight"},
                      MigrationCase{"Sky", nullptr, "Sky", "Mahogany"},
                      MigrationCase{"Wood", nullptr, "Ocean", "Wood"},
                      MigrationCase{"Coral", nullptr, "Ocean", "Coral"},
                      MigrationCase{"Neon", nullptr, "Ocean", "Mahogany"},
                      MigrationCase{"Warm Tan", "Slate", "Walnut", "Slate"},
                      MigrationCase{"Mint", "No Such Board", "Mint", "No Such Board"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// An unknown board name is kept as text while index 0, Mahogany, is used for drawing; the unknown
// piece theme "Glass" reads as the first entry, "Classic Gradient".
TEST_F(PreferencesTest, UnknownNamesFallBackToTheFirstEntry) {
  PreferencesStore& s = storeWith(
      R"({"themeName": "Mint", "boardThemeName": "No Such Board", "pieceTheme": "Glass"})");
  UserPreferences prefs(&s);
  testing::awaitTask(prefs.load());
  EXPECT_EQ(prefs.boardThemeName(), "No Such Board");
  EXPECT_EQ(prefs.boardThemeIndex(), 0);
  EXPECT_EQ(prefs.boardTheme().name, "Mahogany");
  EXPECT_EQ(prefs.theme().name, "Mint");
  EXPECT_EQ(prefs.pieceTheme(), "Classic Gradient");
  EXPECT_EQ(prefs.pieceThemeIndex(), 0);
}

// Loading every key notifies once in all. Paper is theme index 11, Coral board index 10 and
// Classic piece index 1; the stored "liveReview" key is removed from the file by load.
TEST_F(PreferencesTest, LoadReadsEverySettingAndDropsLiveReview) {
  PreferencesStore& s = storeWith(R"({
    "pieceTheme": "Classic", "themeName": "Paper", "boardThemeName": "Coral",
    "soundEnabled": false, "showHints": false, "enableRotation": false,
    "keepScreenAwakeDuringGames": false, "evaluationDuringGame": false,
    "multiThreadedEngine": false, "hasSeenOnboarding": true, "languageCode": "de",
    "lastSeenWhatsNewVersion": "1.2.0", "dismissedLinuxUpdateVersion": "1.4.0",
    "liveReview": true})");
  UserPreferences prefs(&s);
  int changes = 0;
  prefs.onChanged = [&] { ++changes; };
  testing::awaitTask(prefs.load());

  EXPECT_EQ(changes, 1);
  EXPECT_EQ(prefs.pieceTheme(), "Classic");
  EXPECT_EQ(prefs.pieceThemeIndex(), 1);
  EXPECT_EQ(prefs.themeIndex(), 11);
  EXPECT_EQ(prefs.boardThemeIndex(), 10);
  EXPECT_FALSE(prefs.soundEnabled() || prefs.showHints() || prefs.enableRotation() ||
               prefs.keepScreenAwakeDuringGames() || prefs.evaluationDuringGame() ||
               prefs.multiThreadedEngine());
  EXPECT_TRUE(prefs.hasSeenOnboarding());
  EXPECT_EQ(prefs.languageCode(), "de") << "a stored code is taken unchanged";
  EXPECT_EQ(prefs.locale(), std::nullopt) << "but it is not an application language";
  EXPECT_EQ(prefs.lastSeenWhatsNewVersion(), "1.2.0");
  EXPECT_EQ(prefs.dismissedLinuxUpdateVersion(), "1.4.0");
  EXPECT_FALSE(PreferencesStore(path()).contains("liveReview"));
}

// Setting values that already match the defaults writes nothing and notifies no one, but
// setSoundEnabled(true) writes and notifies even though true is already the default.
TEST_F(PreferencesTest, UnchangedNamesWriteNothingButSwitchesWriteAgain) {
  PreferencesStore& s = emptyStore();
  UserPreferences prefs(&s);
  testing::awaitTask(prefs.load());
  int changes = 0;
  prefs.onChanged = [&] { ++changes; };

  testing::awaitTask(prefs.setTheme(0));
  testing::awaitTask(prefs.setBoardTheme(0));
  testing::awaitTask(prefs.setPieceTheme(0));
  testing::awaitTask(prefs.setLanguageCode(""));
  testing::awaitTask(prefs.setDismissedLinuxUpdateVersion(""));
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(s.contains("themeName") || s.contains("boardThemeName") ||
               s.contains("pieceTheme") || s.contains("languageCode") ||
               s.contains("dismissedLinuxUpdateVersion"));

  testing::awaitTask(prefs.setSoundEnabled(true));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(PreferencesStore(path()).getBool("soundEnabled"), true);
}

// Trace: theme 7 is Cream, board 3 is Classic and piece 1 is Classic; setLastSeenWhatsNewVersion
// stores "1.3.1".
TEST_F(PreferencesTest, SettersWriteTheirKeys) {
  PreferencesStore& s = emptyStore();
  UserPreferences prefs(&s);
  testing::awaitTask(prefs.load());
  testing::awaitTask(prefs.setTheme(7));
  testing::awaitTask(prefs.setBoardTheme(3));
  testing::awaitTask(prefs.setPieceTheme(1));
  testing::awaitTask(prefs.setLanguageCode("uk"));
  testing::awaitTask(prefs.setShowHints(false));
  testing::awaitTask(prefs.setEnableRotation(false));
  testing::awaitTask(prefs.setKeepScreenAwakeDuringGames(false));
  testing::awaitTask(prefs.setEvaluationDuringGame(false));
  testing::awaitTask(prefs.setMultiThreadedEngine(false));
  testing::awaitTask(prefs.setHasSeenOnboarding());
  testing::awaitTask(prefs.setLastSeenWhatsNewVersion());
  testing::awaitTask(prefs.setDismissedLinuxUpdateVersion("1.4.0"));

  PreferencesStore reread(path());
  EXPECT_EQ(reread.getString("themeName"), "Cream");
  EXPECT_EQ(reread.getString("boardThemeName"), "Classic");
  EXPECT_EQ(reread.getString("pieceTheme"), "Classic");
  EXPECT_EQ(reread.getString("languageCode"), "uk");
  EXPECT_EQ(prefs.locale(), QLocale(QLocale::Ukrainian));
  for (const char* key : {"showHints", "enableRotation", "keepScreenAwakeDuringGames",
                          "evaluationDuringGame", "multiThreadedEngine"}) {
    EXPECT_EQ(reread.getBool(key), false) << key;
  }
  EXPECT_EQ(reread.getBool("hasSeenOnboarding"), true);
  EXPECT_EQ(reread.getString("lastSeenWhatsNewVersion"), "1.3.1");
  EXPECT_EQ(reread.getString("dismissedLinuxUpdateVersion"), "1.4.0");

  UserPreferences next(&reread);
  testing::awaitTask(next.load());
  EXPECT_EQ(next.theme().name, "Cream");
  EXPECT_EQ(next.locale(), QLocale(QLocale::Ukrainian));
}

// "fr" and "de" are not application languages, so setting either one stores the empty code for the
// system default; a "de" that is already in the file is kept as it stands on load.
TEST_F(PreferencesTest, LanguageOutsideTheAppLanguagesStoresTheSystemDefault) {
  PreferencesStore& s = emptyStore();
  UserPreferences prefs(&s);
  testing::awaitTask(prefs.setLanguageCode("fr"));
  testing::awaitTask(prefs.setLanguageCode("de"));
  EXPECT_EQ(prefs.languageCode(), "");
  EXPECT_EQ(s.getString("languageCode"), "");
  EXPECT_EQ(prefs.locale(), std::nullopt);
}

// The listener reads the store, showing the order: the theme is still absent there when the
// listener runs, while the sound switch is already written.
TEST_F(PreferencesTest, NameSettersNotifyBeforeWritingSwitchesAfter) {
  PreferencesStore& s = emptyStore();
  UserPreferences prefs(&s);
  std::optional<QString> storedThemeSeen;
  std::optional<bool> storedSoundSeen;
  prefs.onChanged = [&] {
    storedThemeSeen = s.getString("themeName");
    storedSoundSeen = s.getBool("soundEnabled");
  };
  testing::awaitTask(prefs.setTheme(2));
  EXPECT_EQ(storedThemeSeen, std::nullopt) << "the theme is notified before it is written";
  testing::awaitTask(prefs.setSoundEnabled(false));
  EXPECT_EQ(storedSoundSeen, false) << "a switch is notified after it is written";
}

// Reset restores every choice with a single notice, but keeps the tutorial marker, the last seen
// version and the dismissed update version.
TEST_F(PreferencesTest, ResetKeepsTheTutorialAndVersionMarkers) {
  PreferencesStore& s = emptyStore();
  UserPreferences prefs(&s);
  testing::awaitTask(prefs.setTheme(4));
  testing::awaitTask(prefs.setBoardTheme(5));
  testing::awaitTask(prefs.setPieceTheme(1));
  testing::awaitTask(prefs.setLanguageCode("ar"));
  testing::awaitTask(prefs.setSoundEnabled(false));
  testing::awaitTask(prefs.setMultiThreadedEngine(false));
  testing::awaitTask(prefs.setHasSeenOnboarding());
  testing::awaitTask(prefs.setLastSeenWhatsNewVersion());
  testing::awaitTask(prefs.setDismissedLinuxUpdateVersion("2.0.0"));

  int changes = 0;
  prefs.onChanged = [&] { ++changes; };
  testing::awaitTask(prefs.resetToDefaults());
  EXPECT_EQ(changes, 1);

  UserPreferences reloaded(&s);
  // reload makes the store read the file again, so the second object shows what reset wrote to
  // disk.
  s.reload();
  testing::awaitTask(reloaded.load());
  for (const UserPreferences* p : {&prefs, &reloaded}) {
    EXPECT_EQ(p->themeName(), "Ocean");
    EXPECT_EQ(p->boardThemeName(), "Mahogany");
    EXPECT_EQ(p->pieceTheme(), "Classic Gradient");
    EXPECT_EQ(p->languageCode(), "");
    EXPECT_TRUE(p->soundEnabled() && p->multiThreadedEngine());
    EXPECT_TRUE(p->hasSeenOnboarding());
    EXPECT_EQ(p->lastSeenWhatsNewVersion(), "1.3.1");
    EXPECT_EQ(p->dismissedLinuxUpdateVersion(), "2.0.0");
  }
}

TEST(PieceThemesTest, FoldersFollowTheNames) {
  // The expected list puts "Classic Gradient" before "Classic"; folder names are the lowercase
  // names with spaces turned into underscores.
  EXPECT_EQ(sortedPieceThemes(), (QStringList{"Classic Gradient", "Classic"}));
  EXPECT_EQ(pieceThemeFolder("Classic Gradient"), "classic_gradient");
  EXPECT_EQ(pieceThemeFolder("Classic"), "classic");
}

}  // namespace
}  // namespace zorvathan
