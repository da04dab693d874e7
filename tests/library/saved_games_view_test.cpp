/*
 * Drives the Saved Games screen end to end through a ScreenHarness: each test starts from an empty
 * store, writes rows straight into it (whole game states with insertSavedGame, raw text with
 * insertSavedRow), opens the screen, then clicks cards, actions and dialogs and checks the cards,
 * alerts, clipboard and the page the navigator shows. The fixture counts listShown signals. open()
 * waits until loading ends and records that count in seen, and reloaded() waits for the count to
 * pass seen. Tests that change the store therefore call reloaded() before reading cards again.
 * Cards are found by object names built from the row id. The tests show that one click on a card
 * selects it and a second click opens it.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "core/persistence/game_state_storage.h"
#include "core/persistence/saved_game_export.h"
#include "core/platform/app_log.h"
#include "l10n/localization_lookup.h"
#include "library_test_support.h"
#include "support/game_test_support.h"
#include "ui/kit/locale_date_format.h"
#include "ui/kit/move_list_import_issue_message.h"
#include "ui/kit/saved_game_card.h"
#include "ui/kit/screen_header.h"
#include "ui/kit/status_overlay.h"
#include "ui/kit/text_block.h"
#include "ui/screens/game/chess_view.h"
#include "ui/screens/library/saved_games_view.h"
#include "ui/shell/dialog_layer.h"
#include "ui/shell/navigator.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {
namespace {

using testing::awaitValue;
using testing::gameState;
using testing::insertSavedGame;
using testing::insertSavedRow;
using testing::pumpEvents;
using testing::pumpUntil;
using testing::ScreenHarness;

// One day in milliseconds (86,400,000, which fits an int). Rows are dated kBase plus or minus
// whole days so that their saved times alone fix the list order, newest first within the library.
constexpr qint64 kDay = 24 * 3600 * 1000;

// Messages are compared with the English localization, not with literals, wherever a test only
// needs the text to be the right message.
AppLocalizations english() {
  return lookupAppLocalizations(QLocale(QLocale::English));
}
// A fixed local wall-clock time, so its date text depends on the time zone. Expected dates are
// therefore built with the same LocaleDateFormat the screen uses, never written out.
const qint64 kBase = QDateTime(QDate(2026, 3, 2), QTime(18, 45)).toMSecsSinceEpoch();

// The harness owns the shell and the model. view always points at the page pushed by the latest
// open().
class SavedGamesViewTest : public ::testing::Test {
 protected:
  // The clipboard is cleared too, because the import and share tests read and write it and must
  // not see a previous test's text.
  void SetUp() override {
    testing::clearSavedGames();
    QGuiApplication::clipboard()->clear();
  }

  // The listShown counter is reset and connected for the new page. After loading ends, 20 more
  // event rounds absorb any late list so that seen starts from a settled count. EXPECT rather than
  // ASSERT: a timeout fails the test, but the caller still gets the view.
  SavedGamesView* open() {
    view = harness.push(std::make_unique<SavedGamesView>(harness.model()));
    shown = 0;
    QObject::connect(view, &SavedGamesView::listShown, view, [this] { ++shown; });
    EXPECT_TRUE(pumpUntil([&] { return !view->isLoading(); }));
    pumpEvents(20);
    seen = shown;
    return view;
  }
  // Waits for the next list the screen shows.
  void reloaded() {
    // Succeeds only once listShown fires again after the last open() or reloaded(). An action that
    // shows no new list makes this check time out and fail.
    EXPECT_TRUE(pumpUntil([&] { return shown > seen; }));
    seen = shown;
    pumpEvents(20);
  }
  // Null while the card is not built. In a large library that includes cards that have not yet
  // scrolled in.
  SavedGameCard* card(const QString& id) const {
    return harness.find<SavedGameCard>(QStringLiteral("saved-game-%1").arg(id));
  }
  // The two placeholders differ, so a failing comparison shows whether the card or only its named
  // text block was missing.
  QString textOf(const QString& id, const char* part) const {
    auto* c = card(id);
    if (!c) return QStringLiteral("<no card>");
    auto* block = c->findChild<TextBlock*>(QString::fromLatin1(part));
    return block ? block->text() : QStringLiteral("<no text>");
  }
  // Reads the loaded descriptors rather than the built widgets, so it lists every row, even cards
  // not yet built, and gives an empty list while entries() holds no value.
  QStringList cardOrder() const {
    QStringList ids;
    for (const auto& entry : view->entries().value_or(std::vector<SavedGameDescriptor>{})) {
      ids.append(entry.id);
    }
    return ids;
  }
  // Null unless the navigator's current page is a game screen. Tests use this to check that an
  // open did or did not start a game.
  ChessView* gameScreen() const {
    return qobject_cast<ChessView*>(harness.shell().navigator()->currentPage());
  }
  // Only the date, in English. This is the text shown for a row without a name and the text the
  // rename field starts with.
  static QString dateOnly(qint64 ms) {
    return LocaleDateFormat(QStringLiteral("en")).date(QDateTime::fromMSecsSinceEpoch(ms));
  }

  ScreenHarness harness;
  // Set by open() and compared against the navigator's current page to check that the screen came
  // back.
  SavedGamesView* view = nullptr;
  // listShown signals received since the last open().
  int shown = 0;
  // The value of shown that open() or reloaded() last waited for.
  int seen = 0;
};

// Four rows: an autosave, a named library game, a row whose JSON is broken, and a game state
// without a player count. All four must be listed, the autosave first, then the library from
// newest to oldest.
TEST_F(SavedGamesViewTest, ListsTheAutosaveAndTheLibraryAndKeepsAnUnreadableRow) {
  // The name given here is not shown: the autosave card always reads "Autosave".
  insertSavedGame("__autosave__", true, kBase + 3 * kDay, QStringLiteral("ignored"),
                  gameState({"e2e4", "e7e5"}, 3, /*finished=*/true));
  insertSavedGame("lib_1", false, kBase + 2 * kDay, QStringLiteral("Club night"),
                  gameState({"d2d4"}, 2));
  // No name and text that is not JSON, so the card falls back to the row's date for its title.
  insertSavedRow("lib_broken", false, kBase + kDay, std::nullopt, QStringLiteral("{not json"));
  // Without playerCount the state still lists, and the card reads "Chess · 0 moves".
  StateMap noMode = gameState({}, 1);
  noMode.erase("playerCount");
  insertSavedGame("lib_0", false, kBase, std::nullopt, noMode);
  open();

  EXPECT_EQ(cardOrder(), QStringList({"__autosave__", "lib_1", "lib_broken", "lib_0"}));
  ASSERT_TRUE(harness.find("saved-games-autosave-heading"));
  ASSERT_TRUE(harness.find("saved-games-library-heading"));

  // The autosave: always its own title, shared and deleted but never renamed.
  EXPECT_EQ(textOf("__autosave__", "saved-game-title"), "Autosave");
  // The count shown is the number of plies stored: two here.
  EXPECT_EQ(textOf("__autosave__", "saved-game-move-line"), "Engine vs Engine · 2 moves");
  EXPECT_EQ(textOf("__autosave__", "saved-game-status"), "Finished");
  EXPECT_TRUE(harness.find("saved-game-share-__autosave__"));
  EXPECT_TRUE(harness.find("saved-game-delete-__autosave__"));
  EXPECT_FALSE(harness.find("saved-game-rename-__autosave__"));

  EXPECT_EQ(textOf("lib_1", "saved-game-title"), "Club night");
  EXPECT_EQ(textOf("lib_1", "saved-game-move-line"), "Two Player · 1 moves");
  EXPECT_EQ(textOf("lib_1", "saved-game-status"), "In progress");
  EXPECT_EQ(textOf("lib_1", "saved-game-saved-at"),
            LocaleDateFormat(QStringLiteral("en"))
                .dateTime(QDateTime::fromMSecsSinceEpoch(kBase + 2 * kDay)));
  EXPECT_TRUE(harness.find("saved-game-rename-lib_1"));

  // A row that is not a game is listed by its date and says it cannot be read (not as a game
  // of no moves), and opening it explains instead of starting a game.
  EXPECT_EQ(textOf("lib_broken", "saved-game-title"), dateOnly(kBase + kDay));
  EXPECT_EQ(textOf("lib_broken", "saved-game-move-line"), "This saved game could not be read.");
  EXPECT_EQ(textOf("lib_broken", "saved-game-status"), "");
  EXPECT_EQ(textOf("lib_0", "saved-game-move-line"), "Chess · 0 moves");

  // The first click selects the card and the second opens it. For an unreadable row, the open
  // brings up exactly one alert and no game screen.
  ASSERT_TRUE(harness.click("saved-game-card-lib_broken"));
  ASSERT_TRUE(harness.click("saved-game-card-lib_broken"));
  EXPECT_EQ(harness.openDialogs(), 1);
  EXPECT_EQ(harness.alertMessage(), "This saved game could not be read.");
  EXPECT_FALSE(gameScreen());
  harness.screenshot("saved_games_list");
}

TEST_F(SavedGamesViewTest, LeavesOutEmptySections) {
  struct Case {
    bool autosave;
    bool library;
  };
  // Autosave only, library only, and neither. A heading appears only for a section that has rows,
  // and the empty marker appears only when both are empty.
  for (const Case c : {Case{true, false}, Case{false, true}, Case{false, false}}) {
    SCOPED_TRACE(::testing::Message() << c.autosave << c.library);
    testing::clearSavedGames();
    if (c.autosave) insertSavedGame("__autosave__", true, kBase, std::nullopt, gameState({}, 1));
    if (c.library) insertSavedGame("lib_1", false, kBase, std::nullopt, gameState({}, 1));
    open();
    EXPECT_EQ(bool(harness.find("saved-games-autosave-heading")), c.autosave);
    EXPECT_EQ(bool(harness.find("saved-games-library-heading")), c.library);
    EXPECT_EQ(bool(harness.find("saved-games-empty")), !c.autosave && !c.library);
    // Popping the page lets the next iteration's open() push a fresh view over the store as
    // refilled for that case.
    harness.shell().navigator()->pop();
    pumpEvents(20);
  }
}

// Rows that decode but cannot be restored used to leave an empty game screen with no way back.
TEST_F(SavedGamesViewTest, AGameThatCannotBeRestoredIsToldAndTheListComesBack) {
  // Both rows decode as game states but cannot be replayed: one has a player side of -5, the other
  // a move whose squares are off the board.
  StateMap badSide = gameState({"e2e4"}, 2);
  badSide["playerSide"] = -5;
  StateMap offBoard = gameState({"e2e4"}, 2);
  offBoard["moves"] = StateMap::array({"52-36", "99-100"});
  insertSavedGame("lib_side", false, kBase, std::nullopt, badSide);
  insertSavedGame("lib_move", false, kBase - kDay, std::nullopt, offBoard);
  open();
  const QString failed = english().savedGameOpenFailed();
  for (const char* id : {"lib_side", "lib_move"}) {
    SCOPED_TRACE(id);
    // The number of E1013 entries before this case, so each case must add its own log entry.
    const qsizetype logged = AppLog::dump().count(QStringLiteral("E1013"));
    ASSERT_TRUE(harness.click(QStringLiteral("saved-game-card-%1").arg(id)));
    ASSERT_TRUE(harness.click(QStringLiteral("saved-game-card-%1").arg(id)));
    // The alert must appear and be dismissed, and then the Saved Games page must be current again,
    // not an empty game screen.
    ASSERT_TRUE(pumpUntil([&] { return harness.alertMessage() == failed; }));
    ASSERT_TRUE(harness.pressAlertAction(0));
    ASSERT_TRUE(pumpUntil([&] { return harness.shell().navigator()->currentPage() == view; }));
    EXPECT_GT(AppLog::dump().count(QStringLiteral("E1013")), logged);
    // Coming back shows the list again. This also moves seen on before the next case.
    reloaded();
  }
}

// A row nested 200,000 levels deep crashed the screen on every open (a recursive copy); past the
// depth limit it is listed as a row that cannot be read.
TEST_F(SavedGamesViewTest, ARowNestedTooDeepIsListedAsUnreadable) {
  // 200,000 nested arrays under "moves". The row must still list, and its time (newer than
  // lib_1's) still orders it first.
  const int depth = 200000;
  insertSavedRow("lib_deep", false, kBase, std::nullopt,
                 QStringLiteral("{\"moves\":") + QString(depth, QLatin1Char('[')) +
                     QString(depth, QLatin1Char(']')) + QStringLiteral("}"));
  insertSavedGame("lib_1", false, kBase - kDay, std::nullopt, gameState({"e2e4"}, 2));
  open();
  EXPECT_EQ(cardOrder(), QStringList({"lib_deep", "lib_1"}));
  // Opening it must raise the unreadable alert and never reach a game screen.
  ASSERT_TRUE(harness.click("saved-game-card-lib_deep"));
  ASSERT_TRUE(harness.click("saved-game-card-lib_deep"));
  EXPECT_EQ(harness.alertMessage(), "This saved game could not be read.");
  EXPECT_FALSE(gameScreen());
}

// One row whose time is text: it is listed as unreadable and every other game still opens.
TEST_F(SavedGamesViewTest, AnUnreadableRowHidesNoOtherGame) {
  // Ten good games a day apart, lib_9 the oldest, plus lib_bad, whose saved time is then
  // overwritten with text through plain SQL.
  for (int i = 0; i < 10; ++i) {
    insertSavedGame(QStringLiteral("lib_%1").arg(i), false, kBase - i * kDay, std::nullopt,
                    gameState({"e2e4"}, 2));
  }
  insertSavedGame("lib_bad", false, kBase + kDay, std::nullopt, gameState({"d2d4"}, 2));
  testing::runSavedGamesSql(
      QStringLiteral("UPDATE saved_games SET saved_at_ms = 'yesterday' WHERE id = 'lib_bad'"));
  open();
  // The unreadable row gets its own card, not a separate note, and the count of 11 shows no other
  // row was dropped with it.
  EXPECT_FALSE(harness.find("saved-games-unreadable-note"));
  ASSERT_EQ(cardOrder().size(), 11);
  EXPECT_EQ(textOf("lib_bad", "saved-game-title"), english().savedGameUnreadableTitle());
  EXPECT_EQ(textOf("lib_bad", "saved-game-move-line"), english().shareGameUnavailable());
  // The saved time could not be read, so the card shows no date.
  EXPECT_EQ(textOf("lib_bad", "saved-game-saved-at"), "");
  EXPECT_EQ(textOf("lib_9", "saved-game-move-line"), "Two Player · 1 moves");
  // lib_9, the oldest row, still opens a game.
  ASSERT_TRUE(harness.click("saved-game-card-lib_9"));
  ASSERT_TRUE(harness.click("saved-game-card-lib_9"));
  ASSERT_TRUE(pumpUntil([&] { return gameScreen() != nullptr; }));
}

// A library far larger than a window: the list shows with the cards of its first screens only,
// and the others are made as they scroll in, down to the last one.
TEST_F(SavedGamesViewTest, ALargeLibraryBuildsTheCardsAsTheyScrollIn) {
  // 150 games one minute apart. lib_0 is the newest and so the first card.
  const int games = 150;
  for (int i = 0; i < games; ++i) {
    insertSavedGame(QStringLiteral("lib_%1").arg(i), false, kBase - i * 60000, std::nullopt,
                    gameState({}, 2));
  }
  open();
  ASSERT_EQ(cardOrder().size(), games);
  const auto built = [&] {
    auto* shown = harness.find<QScrollArea>("saved-games-scroll");
    return shown ? int(shown->findChildren<SavedGameCard*>().size()) : 0;
  };
  EXPECT_TRUE(card("lib_0"));
  // At open only the cards near the top are built: lib_0 exists, but fewer than 50 cards do.
  EXPECT_LT(built(), 50);
  auto* scroll = harness.find<QScrollArea>("saved-games-scroll");
  ASSERT_TRUE(scroll);
  // Each jump to the bottom builds more cards, which raises the maximum again. The loop repeats
  // until the last card exists or 200 steps have passed.
  for (int step = 0; step < 200 && !card(QStringLiteral("lib_%1").arg(games - 1)); ++step) {
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    pumpEvents(5);
  }
  EXPECT_TRUE(card(QStringLiteral("lib_%1").arg(games - 1))) << built() << " cards built";
  // Once scrolled to the end, every one of the 150 cards has been built.
  EXPECT_EQ(built(), games);

  // Another language builds the list again, at the place it was scrolled to, with its cards.
  const int place = scroll->verticalScrollBar()->value();
  const QPointer<QScrollArea> before(scroll);
  // Switching to French rebuilds the list. The wait below needs the old area gone, the new one at
  // the same position, and more than 50 cards built.
  harness.setLanguage(QStringLiteral("fr"));
  QScrollArea* rebuilt = nullptr;
  EXPECT_TRUE(pumpUntil([&] {
    rebuilt = harness.find<QScrollArea>("saved-games-scroll");
    // The cards from the top down to that place are built again.
    return !before && rebuilt && rebuilt->verticalScrollBar()->value() == place &&
           built() > 50;
  })) << (rebuilt ? rebuilt->verticalScrollBar()->value() : -1) << " of "
      << (rebuilt ? rebuilt->verticalScrollBar()->maximum() : -1) << ", was " << place << ", "
      << built() << " cards built";
}

// A store that refuses the change (here a trigger, as a read-only or full disk would): the
// user is told what failed, and the list shows what is really stored.
TEST_F(SavedGamesViewTest, AStoreThatRefusesAChangeIsTold) {
  // Three triggers abort every update, delete and insert, so rename, delete and import all fail in
  // the store while reading still works.
  insertSavedGame("lib_1", false, kBase, QStringLiteral("Kept"), gameState({"e2e4"}, 2));
  testing::runSavedGamesSql(QStringLiteral(
      "CREATE TRIGGER refuse_update BEFORE UPDATE ON saved_games BEGIN SELECT RAISE(ABORT, "
      "'read-only'); END"));
  testing::runSavedGamesSql(QStringLiteral(
      "CREATE TRIGGER refuse_delete BEFORE DELETE ON saved_games BEGIN SELECT RAISE(ABORT, "
      "'read-only'); END"));
  testing::runSavedGamesSql(QStringLiteral(
      "CREATE TRIGGER refuse_insert BEFORE INSERT ON saved_games BEGIN SELECT RAISE(ABORT, "
      "'read-only'); END"));
  open();
  // Baseline count of savedGamesDb records. The import failure at the end must add at least one.
  const int logged = testing::recordsOf(AppErrorCode::savedGamesDb);

  // A failed rename raises its alert, and after dismissal the card shows the stored name "Kept",
  // not "New".
  ASSERT_TRUE(harness.click("saved-game-rename-lib_1"));
  harness.find<QLineEdit>("saved-game-name-field")->setText(QStringLiteral("New"));
  ASSERT_TRUE(harness.click("rename-ok"));
  ASSERT_TRUE(pumpUntil([&] { return harness.alertMessage() == english().savedGameRenameFailed(); }));
  ASSERT_TRUE(harness.pressAlertAction(0));
  EXPECT_TRUE(pumpUntil([&] { return textOf("lib_1", "saved-game-title") == "Kept"; }));

  // Alert action 0 confirms the delete. The failure then raises a second alert, and the row is
  // still listed.
  ASSERT_TRUE(harness.click("saved-game-delete-lib_1"));
  ASSERT_TRUE(harness.pressAlertAction(0));
  ASSERT_TRUE(pumpUntil([&] { return harness.alertMessage() == english().savedGameDeleteFailed(); }));
  ASSERT_TRUE(harness.pressAlertAction(0));
  EXPECT_TRUE(pumpUntil([&] { return cardOrder() == QStringList{"lib_1"}; }));

  // The clipboard held a game: the message is about the store, not the clipboard.
  QGuiApplication::clipboard()->setText(QStringLiteral("1. e4 e5"));
  ASSERT_TRUE(harness.click("import-from-clipboard"));
  ASSERT_TRUE(harness.click("import-save"));
  ASSERT_TRUE(pumpUntil([&] { return harness.alertMessage() == english().importGameSaveFailed(); }));
  ASSERT_TRUE(harness.pressAlertAction(0));
  EXPECT_GT(testing::recordsOf(AppErrorCode::savedGamesDb), logged);
}

// Clicking a card selects it without opening. Clicking another card moves the selection, and only
// one card is selected at a time.
TEST_F(SavedGamesViewTest, FirstTapSelectsSecondOpensAndTheReturnClearsTheSelection) {
  insertSavedGame("lib_1", false, kBase, QStringLiteral("Evening"), gameState({"e2e4"}, 2));
  insertSavedGame("lib_2", false, kBase - kDay, std::nullopt, gameState({"d2d4"}, 1));
  open();

  ASSERT_TRUE(harness.click("saved-game-card-lib_1"));
  EXPECT_EQ(view->selectedId(), QStringLiteral("lib_1"));
  EXPECT_TRUE(card("lib_1")->isSelected());
  EXPECT_FALSE(gameScreen());
  ASSERT_TRUE(harness.click("saved-game-card-lib_2"));
  EXPECT_EQ(view->selectedId(), QStringLiteral("lib_2"));
  EXPECT_FALSE(card("lib_1")->isSelected());

  // A tap on empty space clears the selection.
  harness.tapAt(view, QPoint(view->width() / 2, view->height() - 5));
  EXPECT_EQ(view->selectedId(), std::nullopt);

  ASSERT_TRUE(harness.click("saved-game-card-lib_1"));
  ASSERT_TRUE(harness.click("saved-game-card-lib_1"));
  ChessView* game = gameScreen();
  ASSERT_TRUE(game);
  // A library game is handed over as its state plus __librarySaveId and __librarySaveName, with
  // neither the resume nor the keep-session flag set.
  const StateMap handed = *game->args().savedState;
  EXPECT_EQ(handed.at("__librarySaveId"), "lib_1");
  EXPECT_EQ(handed.at("__librarySaveName"), "Evening");
  EXPECT_EQ(handed.at("moves"), gameState({"e2e4"}, 2).at("moves"));
  EXPECT_FALSE(game->args().resumeSavedGame);
  EXPECT_FALSE(game->args().keepSession);

  // Returning from the game reloads the list and leaves no card selected.
  harness.shell().navigator()->pop();
  reloaded();
  EXPECT_EQ(view->selectedId(), std::nullopt);
}

// The autosave opens differently from a library row: it is resumed, and no state is handed to the
// game screen.
TEST_F(SavedGamesViewTest, TheAutosaveOpensAsTheResumedGame) {
  insertSavedGame("__autosave__", true, kBase, std::nullopt, gameState({"e2e4"}, 2));
  open();
  ASSERT_TRUE(harness.click("saved-game-card-__autosave__"));
  ASSERT_TRUE(harness.click("saved-game-card-__autosave__"));
  ChessView* game = gameScreen();
  ASSERT_TRUE(game);
  EXPECT_TRUE(game->args().resumeSavedGame);
  EXPECT_FALSE(game->args().savedState);
}

// A damaged autosave was told and the list came back, but unlike a library row it left no record
// in the error journal: only a row that decoded and then failed to replay was recorded.
TEST_F(SavedGamesViewTest, AnAutosaveThatCannotBeRestoredIsRecordedAndTheListComesBack) {
  // Three damaged autosaves: text that is not JSON, JSON that is not an object, and a state that
  // decodes but has a player side of -5. Each must add a savedGameRestore record.
  StateMap badSide = gameState({"e2e4"}, 2);
  badSide["playerSide"] = -5;
  struct Case {
    const char* name;
    QString json;
  };
  const Case cases[] = {
      {"not JSON", QStringLiteral("{\"moves\": [")},
      {"not an object", QStringLiteral("[1, 2, 3]")},
      {"cannot be replayed", QString::fromStdString(badSide.dump())},
  };
  const QString failed = english().savedGameOpenFailed();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::clearSavedGames();
    insertSavedRow("__autosave__", true, kBase, std::nullopt, c.json);
    open();
    // Taken after open() so that only the failed open is counted.
    const int logged = testing::recordsOf(AppErrorCode::savedGameRestore);
    ASSERT_TRUE(harness.click("saved-game-card-__autosave__"));
    ASSERT_TRUE(harness.click("saved-game-card-__autosave__"));
    ASSERT_TRUE(pumpUntil([&] { return harness.alertMessage() == failed; }));
    ASSERT_TRUE(harness.pressAlertAction(0));
    ASSERT_TRUE(pumpUntil([&] { return harness.shell().navigator()->currentPage() == view; }));
    EXPECT_GT(testing::recordsOf(AppErrorCode::savedGameRestore), logged);
    // Pops the list so the next case opens a fresh view on a store holding only that case's row.
    harness.shell().navigator()->pop();
    pumpEvents(20);
  }
}

// In a phone-sized window the header is the narrow one, without the docs and settings actions,
// and its whole title fits; widened again, the desktop header comes back.
TEST_F(SavedGamesViewTest, APhoneSizedWindowTakesTheNarrowHeader) {
  // Looked up again on every call rather than kept, so each check reads whichever header is
  // current.
  const auto header = [&] {
    return harness.find<ScreenHeader>(QStringLiteral("saved-games-header"));
  };
  // The window is made phone-sized before the screen opens. A narrow header has no actions.
  harness.shell().resize(390, 800);
  open();
  ASSERT_TRUE(pumpUntil([&] { return header() && !header()->actions(); }));
  // The title is measured in the header's 20-point bold font and must fit in its slot.
  const QFontMetricsF metrics(UiContext::of(header())->font(20, QFont::Bold));
  EXPECT_LE(metrics.horizontalAdvance(header()->title()), header()->titleSlot().width());
  harness.shell().resize(1200, 800);
  EXPECT_TRUE(pumpUntil([&] { return header() && header()->actions(); }));
}

TEST_F(SavedGamesViewTest, RenamesTrimmedAndFallsBackToTheDateWhenBlank) {
  insertSavedGame("lib_1", false, kBase, std::nullopt, gameState({"e2e4"}, 2));
  open();

  // The action selects the card before it asks; the field starts with the date.
  ASSERT_TRUE(harness.click("saved-game-rename-lib_1"));
  EXPECT_EQ(view->selectedId(), QStringLiteral("lib_1"));
  auto* field = harness.find<QLineEdit>("saved-game-name-field");
  ASSERT_TRUE(field);
  EXPECT_EQ(field->text(), dateOnly(kBase));
  harness.screenshot("saved_games_rename");
  // Surrounding spaces are trimmed, so both the title and the stored name read "Final round".
  field->setText(QStringLiteral("  Final round  "));
  ASSERT_TRUE(harness.click("rename-ok"));
  reloaded();
  EXPECT_EQ(textOf("lib_1", "saved-game-title"), "Final round");
  EXPECT_EQ(view->entries()->front().customName, QStringLiteral("Final round"));

  // Cancel keeps the name; a blank name clears it.
  ASSERT_TRUE(harness.click("saved-game-rename-lib_1"));
  harness.find<QLineEdit>("saved-game-name-field")->setText(QStringLiteral("Other"));
  // Cancel changes nothing and shows no new list, so the test only pumps events here rather than
  // waiting for a reload.
  ASSERT_TRUE(harness.click("rename-cancel"));
  pumpEvents(50);
  EXPECT_EQ(textOf("lib_1", "saved-game-title"), "Final round");

  ASSERT_TRUE(harness.click("saved-game-rename-lib_1"));
  field = harness.find<QLineEdit>("saved-game-name-field");
  // A name of only spaces submitted with Return clears the stored name, and the title falls back
  // to the date.
  field->setText(QStringLiteral("   "));
  QTest::keyClick(field, Qt::Key_Return);
  pumpEvents(20);
  reloaded();
  EXPECT_EQ(textOf("lib_1", "saved-game-title"), dateOnly(kBase));
  EXPECT_EQ(view->entries()->front().customName, std::nullopt);
}

TEST_F(SavedGamesViewTest, DeletesOnlyAfterConfirmation) {
  insertSavedGame("__autosave__", true, kBase + kDay, std::nullopt, gameState({"e2e4"}, 1));
  insertSavedGame("lib_1", false, kBase, std::nullopt, gameState({"e2e4"}, 2));
  insertSavedGame("lib_2", false, kBase - kDay, std::nullopt, gameState({"d2d4"}, 2));
  open();

  // Pressing delete on an unselected card selects it while asking; cancel keeps everything.
  ASSERT_TRUE(harness.click("saved-game-delete-lib_1"));
  EXPECT_EQ(view->selectedId(), QStringLiteral("lib_1"));
  EXPECT_EQ(harness.alertMessage(), "This cannot be undone.");
  harness.screenshot("saved_games_delete_confirmation");
  ASSERT_TRUE(harness.pressAlertAction(1));
  pumpEvents(50);
  EXPECT_EQ(view->selectedId(), QStringLiteral("lib_1"));
  EXPECT_EQ(cardOrder().size(), 3);

  ASSERT_TRUE(harness.click("saved-game-delete-lib_1"));
  // Action 0 confirms. After the reload lib_1 is gone and nothing is selected.
  ASSERT_TRUE(harness.pressAlertAction(0));
  reloaded();
  EXPECT_EQ(cardOrder(), QStringList({"__autosave__", "lib_2"}));
  EXPECT_EQ(view->selectedId(), std::nullopt);

  // Deleting the autosave clears the stored autosave and leaves the library alone.
  ASSERT_TRUE(harness.click("saved-game-delete-__autosave__"));
  ASSERT_TRUE(harness.pressAlertAction(0));
  reloaded();
  EXPECT_EQ(cardOrder(), QStringList({"lib_2"}));
  EXPECT_FALSE(awaitValue(GameStateStorage::loadGameState()).has_value());
}

TEST_F(SavedGamesViewTest, SharesTheSnapshotOrSaysItCannot) {
  insertSavedGame("lib_1", false, kBase, std::nullopt, gameState({"e2e4", "e7e5"}, 2));
  StateMap broken = gameState({}, 2);
  // A move text that is not a move, and a row whose JSON is an array rather than an object.
  // Neither can be shared.
  broken["moves"] = {"not a move"};
  insertSavedGame("lib_2", false, kBase - kDay, std::nullopt, broken);
  insertSavedRow("lib_3", false, kBase - 2 * kDay, std::nullopt, QStringLiteral("[]"));
  open();

  // A share selects the card, copies an analysis snapshot with its moves, and shows a toast.
  ASSERT_TRUE(harness.click("saved-game-share-lib_1"));
  EXPECT_EQ(view->selectedId(), QStringLiteral("lib_1"));
  const QString copied = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(copied.contains("Zorvathan Analysis Snapshot")) << copied.toStdString();
  EXPECT_TRUE(copied.contains("e4")) << copied.toStdString();
  auto* toast = harness.shell().findChild<StatusToast*>();
  ASSERT_TRUE(toast);
  EXPECT_EQ(toast->message(), "Analysis snapshot copied");

  for (const char* id : {"saved-game-share-lib_2", "saved-game-share-lib_3"}) {
    SCOPED_TRACE(id);
    // The clipboard holds a marker first, so the check below proves that a failed share leaves it
    // untouched.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    ASSERT_TRUE(harness.click(QString::fromLatin1(id)));
    EXPECT_EQ(harness.alertMessage(), "This saved game could not be read.");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
    ASSERT_TRUE(harness.pressAlertAction(0));
  }
}

TEST_F(SavedGamesViewTest, RefusesClipboardTextThatIsNoGame) {
  struct Case {
    const char* clipboard;
    const char* message;
  };
  // Blank text, plain words, and a move list whose second white move is illegal, named by its move
  // number, not its ply.
  const Case cases[] = {
      {"   \n ", "Could not read a Zorvathan game from the clipboard."},
      {"hello there", "Could not read a Zorvathan game from the clipboard."},
      {"1. e4 e5 2. Ke3",
       "Move 2, \"Ke3\", is not legal in the position it was reached in. The "
       "move list may be incomplete or from a different game."},
  };
  insertSavedGame("lib_1", false, kBase, std::nullopt, gameState({}, 2));
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clipboard);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
    ASSERT_TRUE(harness.click("import-from-clipboard"));
    EXPECT_EQ(harness.alertMessage(), QString::fromUtf8(c.message));
    ASSERT_TRUE(harness.pressAlertAction(0));
    // Each alert closes fully, and since nothing is stored, shown stays at seen afterwards.
    EXPECT_EQ(harness.openDialogs(), 0);
  }
  pumpEvents(100);
  EXPECT_EQ(shown, seen);
  EXPECT_EQ(cardOrder(), QStringList({"lib_1"}));
}

TEST_F(SavedGamesViewTest, RefusesAPasteTooLongToOpen) {
  QString moves = QStringLiteral("Zorvathan Analysis Snapshot\nMoves:\n");
  // Each loop adds four knight plies that return to the start, so every ply is legal. floor(K/4)+1
  // loops give more than K plies: with a limit K of 10, 3 loops give 12 plies.
  for (int move = 1; move <= int(kMaxImportedPlies) / 4 + 1; ++move) {
    moves += QStringLiteral("%1. Nf3 Nf6 %2. Ng1 Ng8 ").arg(2 * move - 1).arg(2 * move);
  }
  open();
  for (const QString& pasted :
       {moves, moves + QString(kMaxPastedTextLength, QLatin1Char(' ')) + QStringLiteral("1.")}) {
    QGuiApplication::clipboard()->setText(pasted);
    ASSERT_TRUE(harness.click("import-from-clipboard"));
    EXPECT_EQ(harness.alertMessage(), english().importTextTooLong());
    ASSERT_TRUE(harness.pressAlertAction(0));
  }
  EXPECT_TRUE(cardOrder().isEmpty()) << "nothing was stored";
}

TEST_F(SavedGamesViewTest, ImportsFromTheClipboardToTheListOrOpensIt) {
  insertSavedGame("lib_old", false, kBase, std::nullopt, gameState({}, 2));
  open();

  // Save to list: the new game comes first in the library, unnamed, and the screen stays.
  QGuiApplication::clipboard()->setText(QStringLiteral("1. e4 e5 2. Nf3 Nc6"));
  ASSERT_TRUE(harness.click("import-from-clipboard"));
  auto* preview = harness.find<TextBlock>("import-preview-line");
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->text(), "Chess · 4 moves · In progress");
  harness.screenshot("saved_games_import_preview");
  // Save to list stores the game unnamed, marked __importedGame, and first in the library. The
  // screen stays on the list.
  ASSERT_TRUE(harness.click("import-save"));
  reloaded();
  ASSERT_EQ(cardOrder().size(), 2);
  EXPECT_EQ(cardOrder().back(), "lib_old");
  const SavedGameDescriptor imported = view->entries()->front();
  EXPECT_FALSE(imported.isAutosave);
  EXPECT_EQ(imported.customName, std::nullopt);
  EXPECT_EQ(imported.moveCount(), 4);
  EXPECT_EQ(imported.state->value("__importedGame", false), true);
  EXPECT_FALSE(gameScreen());

  // Cancel stores nothing.
  ASSERT_TRUE(harness.click("import-from-clipboard"));
  ASSERT_TRUE(harness.click("import-cancel"));
  pumpEvents(100);
  EXPECT_EQ(shown, seen);
  EXPECT_EQ(cardOrder().size(), 2);

  // A snapshot of a finished game without moves can be saved: its position is the start.
  QGuiApplication::clipboard()->setText(buildSavedGameSnapshot(gameState({}, 2, true)));
  ASSERT_TRUE(harness.click("import-from-clipboard"));
  preview = harness.find<TextBlock>("import-preview-line");
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->text(), "Two Player · 0 moves · New Expanded Game · Finished");
  ASSERT_TRUE(harness.click("import-save"));
  reloaded();
  ASSERT_EQ(cardOrder().size(), 3);
  EXPECT_EQ(view->entries()->front().moveCount(), 0);
  EXPECT_TRUE(view->entries()->front().isFinished());

  // Save and open hands the stored game over as a library game.
  QGuiApplication::clipboard()->setText(QStringLiteral("1. d4 d5 2. c4"));
  ASSERT_TRUE(harness.click("import-from-clipboard"));
  // Save and open stores the three-ply game and hands it over with a library id and without the
  // imported marker.
  ASSERT_TRUE(harness.click("import-open"));
  ASSERT_TRUE(pumpUntil([&] { return gameScreen() != nullptr; }));
  const StateMap handed = *gameScreen()->args().savedState;
  EXPECT_TRUE(handed.contains("__librarySaveId"));
  EXPECT_FALSE(handed.contains("__importedGame"));
  EXPECT_EQ(handed.at("moves").size(), 3u);
  pumpEvents(100);
  // Back on the list after the game, the fourth row is first, and its id is the one handed to the
  // game screen.
  harness.shell().navigator()->pop();
  pumpEvents(20);
  EXPECT_TRUE(pumpUntil([&] { return !view->isLoading(); }));
  EXPECT_EQ(cardOrder().size(), 4);
  EXPECT_EQ(QString::fromStdString(handed.at("__librarySaveId").get<std::string>()),
            cardOrder().front());
}

}  // namespace
}  // namespace zorvathan
