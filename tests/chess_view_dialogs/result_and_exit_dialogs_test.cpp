/*
 * Tests the end-of-game result dialog, the save dialog and the exit dialog, plus the saved-games
 * screen when its database cannot be used. Dialogs run as coroutines started with start(). The
 * tests pump the event loop, press buttons by object name, and check the game controller, the
 * navigator's stack and the saved-games library, which libraryEntry reads through
 * GameStateStorage. For its lifetime, UnusableSavedGames puts a folder where the database file
 * belongs, and closeSavedGames drops the open connection around that change, so the save and
 * listing paths meet a database they cannot open. The result text is checked on its own as a
 * function of the session state, using English localizations.
 */
#include "ui/screens/game/chess_view_dialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <functional>

#include "core/game/game_controller.h"
#include "core/persistence/game_state_storage.h"
#include "core/persistence/saved_games_database.h"
#include "core/platform/app_log.h"
#include "dialog_harness.h"
#include "support/game_test_support.h"
#include "l10n/localization_lookup.h"
#include "support/widget_test_support.h"
#include "ui/kit/text_block.h"
#include "ui/screens/game/review_summary_line.h"
#include "ui/screens/library/saved_games_view.h"
#include "ui/screens/main_menu/main_menu_view.h"

namespace zorvathan {
namespace {

using testing::DialogHarness;
using testing::pumpEvents;
using testing::pumpUntil;
using testing::start;

// Runs a dialog routine in the background; done() tells when it finished.
const std::initializer_list<std::string_view> kFoolsMate{"f2f3", "e7e5", "g2g4", "d8h4"};

// Lists every saved game and returns the first one that match accepts. It returns nothing if none
// matches, or if the listing did not finish within pumpUntil's limit; that second case is also
// marked as a failure of the calling test by the EXPECT.
std::optional<SavedGameDescriptor> libraryEntry(
    std::function<bool(const SavedGameDescriptor&)> match) {
  auto listed = start(GameStateStorage::listSavedGameDescriptors());
  EXPECT_TRUE(pumpUntil([&] { return listed->done(); }));
  // Reading value before the task is done would have no listing to read, so the function returns
  // early.
  if (!listed->done()) return std::nullopt;
  for (const SavedGameDescriptor& entry : *listed->value) {
    if (match(entry)) return entry;
  }
  return std::nullopt;
}

// One ending: playerCount and the session fields set the state, while title and message are the
// English text gameResultDialogText must produce.
struct ResultTextCase {
  const char* name;
  int playerCount;
  GameEndReason reason;
  bool stalemate;
  std::optional<Player> winner;
  bool userWon;
  const char* title;  // none: not checked
  const char* message;
};

class ResultTextTest : public ::testing::TestWithParam<ResultTextCase> {};

TEST_P(ResultTextTest, TitleAndMessageFollowTheWayTheGameEnded) {
  const ResultTextCase& c = GetParam();
  DialogHarness harness;
  AppModel& model = harness.model();
  model.setPlayerCount(c.playerCount);
  model.newGame();
  GameSessionController& session = model.gameSession();
  // The ending is set directly on the session rather than played. This lets any combination be
  // reached, including a reason of none with only the stalemate flag set.
  session.setGameOver(true);
  session.setEndReason(c.reason);
  session.setStalemate(c.stalemate);
  session.setResultWinner(c.winner);
  session.setUserWon(c.userWon);
  const GameResultDialogText text =
      gameResultDialogText(lookupAppLocalizations(QLocale(QStringLiteral("en"))), model);
  if (c.title) {
    EXPECT_EQ(text.title, QString::fromUtf8(c.title));
  }
  EXPECT_EQ(text.message, QString::fromUtf8(c.message));
}

// Example: two players, checkmate, player1 winning gives "White wins by checkmate". With one
// player and no reason, the text follows userWon rather than naming a colour.
INSTANTIATE_TEST_SUITE_P(
    Endings, ResultTextTest,
    ::testing::Values(ResultTextCase{"noReasonStalemateFlag", 1, GameEndReason::none, true,
                                     std::nullopt, false, "Draw", "The game ended in a draw."},
                      ResultTextCase{"aborted", 1, GameEndReason::aborted, false, std::nullopt,
                                     false, "Game aborted",
                                     "Game aborted — the first move was never made."},
                      ResultTextCase{"sharedDeviceMate", 2, GameEndReason::checkmate, false,
                                     Player::player1, true, nullptr, "White wins by checkmate"},
                      ResultTextCase{"sharedDeviceNoReason", 2, GameEndReason::none, false,
                                     Player::player2, false, nullptr, "Black wins!"},
                      ResultTextCase{"engineGameNoReasonWon", 1, GameEndReason::none, false,
                                     Player::player1, true, nullptr, "You won the game."},
                      ResultTextCase{"engineGameNoReasonLost", 1, GameEndReason::none, false,
                                     Player::player2, false, "Game Over",
                                     "Unfortunately, you lost."},
                      ResultTextCase{"agreement", 2, GameEndReason::drawAgreement, true,
                                     std::nullopt, false, "Draw", "Draw by agreement"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResultDialog, SavesIntoTheLibraryUnderTheTypedNameAndLeavesForThePlayMenu) {
  DialogHarness harness;
  AppModel& model = harness.model();
  // f3, e5, g4, Qh4 is the fool's mate, so black has checkmated and the game is over with four
  // moves to save.
  harness.startTwoPlayerGame(kFoolsMate);
  ASSERT_TRUE(model.gameSession().gameOver());
  int closedCalls = 0;
  // The callback counts how often the dialog reports it has closed; Save must trigger it exactly
  // once.
  auto dialog = start(showGameResultDialog(harness.screen(), model, [&] { ++closedCalls; }));
  pumpEvents();
  // The buttons are compared in the order they are shown.
  EXPECT_EQ(harness.shownButtons(),
            QStringList({"game-result-main-menu", "game-result-save", "game-result-review"}));
  EXPECT_EQ(harness.find<QWidget>("game-result-review")->accessibleName(), "Analyse Game");
  ASSERT_TRUE(harness.press("game-result-save"));
  EXPECT_TRUE(dialog->done());
  EXPECT_EQ(closedCalls, 1);

  auto* field = harness.find<QLineEdit>(QStringLiteral("saved-game-name-field"));
  ASSERT_NE(field, nullptr);
  // The save dialog that follows takes keyboard focus at once and fades in rather than using
  // another transition.
  EXPECT_TRUE(field->hasFocus());
  EXPECT_EQ(harness.dialogs().routes().back()->transition(), DialogTransition::fade);
  // The typed name has spaces at both ends, but the entry is found below under "Fool's mate"
  // without them, so the stored name is trimmed.
  QTest::keyClicks(field, QStringLiteral("  Fool's mate  "));
  QTest::keyClick(field, Qt::Key_Return);  // Enter is OK
  // Saving ends the game: the controller becomes null, and only then does the navigator show the
  // play menu.
  ASSERT_TRUE(pumpUntil([&] { return model.gameController() == nullptr; }));
  pumpEvents();
  EXPECT_EQ(harness.navigator().currentPage()->objectName(), "play-menu");
  const auto saved = libraryEntry(
      [](const SavedGameDescriptor& e) { return e.customName == QStringLiteral("Fool's mate"); });
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->moveCount(), 4);
  EXPECT_TRUE(saved->isFinished());
}

// Drops the connection; the next operation opens the file again.
void closeSavedGames() {
  // A failing close throws; the exception is caught and dropped so that closing a broken or
  // never-opened connection does not abort the test.
  auto closing = start([]() -> QCoro::Task<bool> {
    try {
      QCoro::Task<> close = SavedGamesDatabase::instance().closeConnection();
      co_await std::move(close);
    } catch (const std::exception&) {
    }
    co_return true;
  }());
  // Waits up to pumpUntil's limit for the close; whether it finished is not checked.
  pumpUntil([&] { return closing->done(); });
}

// A database that cannot be used (a folder where the file belongs) while it lives.
class UnusableSavedGames {
 public:
  // The game just started may still open the database in the background and create the file
  // again between the removal and mkpath; go round until the folder really stands there.
  UnusableSavedGames() : _path(SavedGamesDatabase::defaultFilePath()) {
    // At most ten rounds, so ready() can still be false afterwards; every test using this class
    // asserts it before going on.
    for (int attempt = 0; attempt < 10 && !ready(); ++attempt) {
      closeSavedGames();
      QFile::remove(_path);
      // mkpath creates the folder at the database path along with a child inside it, so the path
      // is a non-empty directory.
      QDir().mkpath(_path + QStringLiteral("/x"));
      // Closes again in case something reopened the database while the folder was being made.
      closeSavedGames();
    }
  }
  ~UnusableSavedGames() {
    // removeRecursively takes the child folder with it, and the closing that follows makes the
    // next test's first operation open a fresh file at the default path.
    QDir(_path).removeRecursively();
    closeSavedGames();
  }

  bool ready() const { return QFileInfo(_path).isDir(); }

 private:
  QString _path;
};

// Opens the saved-games screen and waits until it shows what it could read.
SavedGamesView* openSavedGames(DialogHarness& harness) {
  // Pushes the view through the navigator as a coroutine. It then waits until the view is the
  // current page and has stopped loading, and returns null if either wait runs out.
  auto pushed = start(harness.navigator().push(std::make_unique<SavedGamesView>(harness.model())));
  SavedGamesView* view = nullptr;
  const bool shown = pumpUntil([&] {
    view = qobject_cast<SavedGamesView*>(harness.navigator().currentPage());
    return view != nullptr;
  });
  if (!shown || !pumpUntil([&] { return !view->isLoading(); })) return nullptr;
  pumpEvents();
  return view;
}

TEST(SaveDialog, AFailedSaveIsToldAndTheGameStaysOpen) {
  DialogHarness harness;
  AppModel& model = harness.model();
  harness.startTwoPlayerGame(kFoolsMate);
  // Created after the game has started, so the constructor's retries cover the game's own
  // background use of the database.
  UnusableSavedGames unusable;
  ASSERT_TRUE(unusable.ready());
  auto dialog = start(showSaveGameDialog(harness.screen(), model));
  pumpEvents();
  auto* field = harness.find<QLineEdit>(QStringLiteral("saved-game-name-field"));
  ASSERT_NE(field, nullptr);
  QTest::keyClicks(field, QStringLiteral("kept"));
  // Enter confirms the name, and the save then meets the folder in place of the database.
  QTest::keyClick(field, Qt::Key_Return);
  const QString failed = lookupAppLocalizations(QLocale(QLocale::English)).gameSaveFailed();
  // Waits for the custom alert whose message is the localized save-failure text.
  ASSERT_TRUE(pumpUntil([&] {
    auto* message = harness.find<TextBlock>(QStringLiteral("custom-alert-message"));
    return message && message->text() == failed;
  }));
  // The alert's first action dismisses it, after which the save dialog's coroutine can finish.
  ASSERT_TRUE(harness.press(QStringLiteral("custom-alert-action-0")));
  ASSERT_TRUE(pumpUntil([&] { return dialog->done(); }));
  EXPECT_NE(model.gameController(), nullptr) << "the game is still there to save again";
  EXPECT_NE(harness.navigator().currentPage()->objectName(), "play-menu");
  // The failure is also written to the app log, where the code E1005 must appear.
  EXPECT_TRUE(AppLog::dump().contains(QStringLiteral("E1005")));
}

// The saved-games screen over the same unusable database says so instead of "No saved games yet."
TEST(SaveDialog, TheLibraryOfAnUnusableDatabaseSaysItCouldNotBeRead) {
  DialogHarness harness;
  UnusableSavedGames unusable;
  ASSERT_TRUE(unusable.ready());
  SavedGamesView* view = openSavedGames(harness);
  ASSERT_NE(view, nullptr);
  // With nothing to list, the empty-state title widget carries the unreadable message.
  auto* title = view->findChild<TextBlock*>(QStringLiteral("saved-games-empty-title"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(),
            lookupAppLocalizations(QLocale(QLocale::English)).savedGamesUnreadable());
}

// The running game's autosave, kept beside the unusable database, is still offered there.
TEST(SaveDialog, TheLibraryOfAnUnusableDatabaseStillOffersTheKeptAutosave) {
  DialogHarness harness;
  UnusableSavedGames unusable;
  ASSERT_TRUE(unusable.ready());
  harness.startTwoPlayerGame({"e2e4"});
  auto saving = start([](AppModel& model) -> QCoro::Task<bool> {
    // Writes the autosave of the game just started; saveFailed staying false shows this path still
    // works while the database cannot be opened.
    QCoro::Task<> save = model.saveGameState(true);
    co_await std::move(save);
    co_return true;
  }(harness.model()));
  ASSERT_TRUE(pumpUntil([&] { return saving->done(); }));
  EXPECT_FALSE(harness.model().saveFailed());
  SavedGamesView* view = openSavedGames(harness);
  ASSERT_NE(view, nullptr);
  // With an entry to show, the unreadable message moves into a separate note above the list, and
  // the empty-state title is absent.
  auto* note = view->findChild<TextBlock*>(QStringLiteral("saved-games-unreadable-note"));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->text(), lookupAppLocalizations(QLocale(QLocale::English)).savedGamesUnreadable());
  // The autosave card's object name carries the "__autosave__" id.
  EXPECT_NE(view->findChild<QWidget*>(QStringLiteral("saved-game-card-__autosave__")), nullptr);
  EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("saved-games-empty-title")), nullptr);
}

TEST(ResultDialog, SaveButtonFollowsWhetherTheGameCanBeSaved) {
  DialogHarness harness;
  AppModel& model = harness.model();
  harness.startTwoPlayerGame(kFoolsMate);
  auto dialog = start(showGameResultDialog(harness.screen(), model, {}));
  pumpEvents();
  // Clearing the flag and notifying listeners makes the open dialog rebuild its buttons without
  // Save; setting it again brings the button back.
  model.setHasUnsavedMoves(false);
  model.notifyListeners();
  pumpEvents();
  EXPECT_EQ(harness.shownButtons(), QStringList({"game-result-main-menu", "game-result-review"}));
  model.setHasUnsavedMoves(true);
  model.notifyListeners();
  pumpEvents();
  EXPECT_TRUE(harness.canPress("game-result-save"));
  ASSERT_TRUE(harness.press("game-result-review"));  // stays on the finished game
  EXPECT_TRUE(dialog->done());
  EXPECT_NE(model.gameController(), nullptr);
  // The game screen is still the top page, so the board stays open for review.
  EXPECT_EQ(harness.navigator().currentPage(), harness.screen());
}

// userSide is set as the user's side before the game starts; lanMatch configures a LAN match with
// no peer before the dialog opens.
struct SummaryCase {
  const char* name;
  int playerCount;
  Player userSide;
  bool lanMatch;
  std::vector<Player> sides;  // empty: no summary at all
};

class ResultSummaryTest : public ::testing::TestWithParam<SummaryCase> {};

// The review summary covers the sides that can be reviewed; while it has nothing to show it
// leaves the usual 15 between the message and the first button.
TEST_P(ResultSummaryTest, SumsUpTheReviewableSides) {
  const SummaryCase& c = GetParam();
  DialogHarness harness;
  AppModel& model = harness.model();
  model.setPlayerCount(c.playerCount);
  model.setPlayerSide(c.userSide);
  model.newGame();
  model.gameSession().setGameOver(true);
  // Only a finished game is needed, so resignation is set directly rather than played.
  model.gameSession().setEndReason(GameEndReason::resignation);
  if (c.lanMatch)
    model.configureNetworkMatch(NetworkMatchSetup::lan(false, std::nullopt, nullptr), false);
  auto dialog = start(showGameResultDialog(harness.screen(), model, {}));
  pumpEvents();
  auto* summary = harness.find<ReviewSummaryLine>(QStringLiteral("review-summary"));
  if (c.sides.empty()) {
    EXPECT_EQ(summary, nullptr);
  } else {
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->sides(), c.sides);
  }
  // A LAN match labels the review button "Review Game"; every other game uses "Analyse Game".
  EXPECT_EQ(harness.find<QWidget>("game-result-review")->accessibleName(),
            c.lanMatch ? "Review Game" : "Analyse Game");
  auto* message = harness.find<TextBlock>(QStringLiteral("game-result-message"));
  auto* mainMenu = harness.find<QWidget>(QStringLiteral("game-result-main-menu"));
  // Both positions are mapped into the shell's coordinates so the gap is measured in one frame; in
  // every row it must be 15.
  const int messageBottom = message->mapTo(&harness.shell(), QPoint(0, message->height())).y();
  EXPECT_EQ(mainMenu->mapTo(&harness.shell(), QPoint()).y() - messageBottom, 15);
  model.clearNetworkMatch(false);
}

// One player gives a summary of the user's side only, here player2. One machine and three players
// both give both sides, and a LAN match gives none.
INSTANTIATE_TEST_SUITE_P(
    Games, ResultSummaryTest,
    ::testing::Values(
        SummaryCase{"againstTheEngine", 1, Player::player2, false, {Player::player2}},
        SummaryCase{"atOneMachine", 2, Player::player1, false, {Player::player1, Player::player2}},
        SummaryCase{
            "engineAgainstEngine", 3, Player::player1, false, {Player::player1, Player::player2}},
        SummaryCase{"lanMatch", 2, Player::player1, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SaveDialog, CancelSavesNothingAndStays) {
  DialogHarness harness;
  AppModel& model = harness.model();
  harness.startTwoPlayerGame({"e2e4"});
  auto dialog = start(showSaveGameDialog(harness.screen(), model));
  pumpEvents();
  QTest::keyClicks(harness.find<QLineEdit>(QStringLiteral("saved-game-name-field")),
                   QStringLiteral("never stored"));
  ASSERT_TRUE(harness.press("save-game-cancel"));
  EXPECT_TRUE(pumpUntil([&] { return dialog->done(); }));
  EXPECT_NE(model.gameController(), nullptr);
  EXPECT_EQ(harness.navigator().currentPage(), harness.screen());
  // The typed name must not show up anywhere in the library after Cancel.
  EXPECT_FALSE(libraryEntry([](const SavedGameDescriptor& e) {
                 return e.customName == QStringLiteral("never stored");
               }).has_value());
}

// Every exit ends the game in AppModel before the navigation stack changes.
struct ExitCase {
  const char* name;
  // withPlayMenu builds the harness with a play menu under the game screen; button is the object
  // name pressed in the exit dialog.
  bool withPlayMenu;
  const char* button;
  const char* topAfter;  // objectName of the page on top afterwards
  // The navigator's depth once the dialog has finished.
  int depthAfter;
};

class ExitDialogTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitDialogTest, EndsTheGameThenChangesTheStack) {
  const ExitCase& c = GetParam();
  DialogHarness harness(c.withPlayMenu);
  AppModel& model = harness.model();
  harness.startTwoPlayerGame({"e2e4", "e7e5"});
  std::optional<bool> gameEndedFirst;
  // Records, on the first change of the current page only, whether the controller was already
  // gone; later changes leave the value untouched.
  QObject::connect(&harness.navigator(), &Navigator::currentChanged, [&] {
    if (!gameEndedFirst) gameEndedFirst = model.gameController() == nullptr;
  });
  auto dialog = start(showExitDialog(harness.screen()));
  pumpEvents();
  EXPECT_EQ(harness.shownButtons(), QStringList({"exit-dialog-exit", "exit-dialog-save",
                                                 "exit-dialog-main-menu", "exit-dialog-return"}));
  ASSERT_TRUE(harness.press(c.button));
  ASSERT_TRUE(pumpUntil([&] { return dialog->done(); }));
  pumpEvents();
  EXPECT_EQ(model.gameController(), nullptr);
  // true means the game ended before the stack first changed; an empty optional would mean the
  // stack never changed at all.
  EXPECT_EQ(gameEndedFirst, std::optional<bool>(true));
  EXPECT_EQ(harness.navigator().currentPage()->objectName(), c.topAfter);
  EXPECT_EQ(harness.navigator().depth(), c.depthAfter);
}

// With a play menu, Exit pops back to it at depth 2 and Main Menu clears to the main menu at depth
// 1. Without a play menu, Exit lands on the main menu too.
INSTANTIATE_TEST_SUITE_P(Choices, ExitDialogTest,
                         ::testing::Values(ExitCase{"exitToOpener", true, "exit-dialog-exit",
                                                    "play-menu", 2},
                                           ExitCase{"mainMenuClearsTheStack", true,
                                                    "exit-dialog-main-menu", "mainMenuView", 1},
                                           ExitCase{"exitWithoutPlayMenu", false,
                                                    "exit-dialog-exit", "mainMenuView", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExitDialog, ReturnToGameAndABarrierTapLeaveEverythingAsItWas) {
  DialogHarness harness;
  AppModel& model = harness.model();
  harness.startTwoPlayerGame({"e2e4"});
  // Runs twice on the same game: first with the Return button, then with a click at (3, 3) on the
  // dialog route's barrier.
  for (bool useBarrier : {false, true}) {
    auto dialog = start(showExitDialog(harness.screen()));
    pumpEvents();
    if (useBarrier) {
      QTest::mouseClick(harness.dialogs().routes().back(), Qt::LeftButton, {}, QPoint(3, 3));
      pumpEvents();
    } else {
      ASSERT_TRUE(harness.press("exit-dialog-return"));
    }
    EXPECT_TRUE(pumpUntil([&] { return dialog->done(); }));
    EXPECT_EQ(harness.openDialogs(), 0);
    EXPECT_NE(model.gameController(), nullptr);
    EXPECT_EQ(harness.navigator().currentPage(), harness.screen());
  }
}

TEST(ExitDialog, SaveOfAGameAlreadyInTheLibraryWritesItsEntryAgainWithoutAsking) {
  DialogHarness harness;
  AppModel& model = harness.model();
  harness.startTwoPlayerGame({"d2d4"});
  // The first save gives the game a library id under "Kept"; the two moves played afterwards make
  // it savable again.
  auto first = start(GameStateStorage::saveLibrarySavedGame(model, QStringLiteral("Kept")));
  ASSERT_TRUE(pumpUntil([&] { return first->done(); }));
  const std::optional<QString> id = *first->value;
  ASSERT_TRUE(id.has_value());
  harness.play({"d7d5", "c2c4"});
  ASSERT_TRUE(model.canSaveCurrentSession());

  auto dialog = start(showExitDialog(harness.screen()));
  pumpEvents();
  ASSERT_TRUE(harness.press("exit-dialog-save"));
  // No name field appears, because the game already has a library entry to write.
  EXPECT_EQ(harness.find<QLineEdit>(QStringLiteral("saved-game-name-field")), nullptr);
  ASSERT_TRUE(pumpUntil([&] { return model.gameController() == nullptr; }));
  pumpEvents();
  EXPECT_EQ(harness.navigator().currentPage()->objectName(), "play-menu");
  const auto entry = libraryEntry([&](const SavedGameDescriptor& e) { return e.id == *id; });
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->customName, QStringLiteral("Kept"));
  // Three moves: d2d4 from before the first save plus the two played after it, all in the same
  // entry under its first name.
  EXPECT_EQ(entry->moveCount(), 3);
}

TEST(ExitDialog, AFinishedGameThatCannotBeSavedLeavesAtOnce) {
  DialogHarness harness;
  AppModel& model = harness.model();
  harness.startTwoPlayerGame(kFoolsMate);
  // A finished game with nothing unsaved: the exit dialog opens nothing and leaves straight for
  // the play menu.
  model.setHasUnsavedMoves(false);
  auto dialog = start(showExitDialog(harness.screen()));
  pumpEvents();
  EXPECT_EQ(harness.openDialogs(), 0);
  EXPECT_TRUE(pumpUntil([&] { return dialog->done(); }));
  EXPECT_EQ(model.gameController(), nullptr);
  EXPECT_EQ(harness.navigator().currentPage()->objectName(), "play-menu");
}

TEST(ExitDialog, AFinishedGameThatCanBeSavedAsksFirst) {
  DialogHarness harness;
  AppModel& model = harness.model();
  harness.startTwoPlayerGame(kFoolsMate);
  auto dialog = start(showExitDialog(harness.screen()));
  pumpEvents();
  // The game is finished but still savable, so the save-before-exit prompt takes the place of the
  // usual exit buttons.
  EXPECT_EQ(harness.shownButtons(), QStringList({"save-before-exit-save", "save-before-exit-exit",
                                                 "save-before-exit-stay"}));
  // The third stays on the game under review, and says so rather than "Analyse Game".
  EXPECT_EQ(harness.find<QWidget>("save-before-exit-stay")->accessibleName(), "Cancel");
  ASSERT_TRUE(harness.press("save-before-exit-stay"));
  ASSERT_TRUE(pumpUntil([&] { return dialog->done(); }));
  EXPECT_EQ(harness.openDialogs(), 0);
  EXPECT_NE(model.gameController(), nullptr);

  // A second dialog on the same game, this time taking the exit without saving.
  dialog = start(showExitDialog(harness.screen()));
  pumpEvents();
  ASSERT_TRUE(harness.press("save-before-exit-exit"));
  ASSERT_TRUE(pumpUntil([&] { return dialog->done(); }));
  EXPECT_EQ(model.gameController(), nullptr);
  EXPECT_EQ(harness.navigator().currentPage()->objectName(), "play-menu");
}

}  // namespace
}  // namespace zorvathan
