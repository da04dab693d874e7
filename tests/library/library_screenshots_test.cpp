/*
 * Renders the library's saved-games list, mistake-games list and mistake-practice screen in every
 * entry of kLooks and checks their layout. For each screen it checks that the main widgets stay
 * inside the window sideways. For the practice screen it also checks that the board is square and
 * clear of its panel. Each look builds a fresh ScreenHarness, sets theme and language, then pushes
 * the screen, so nothing carries over between looks. Store contents are written once before the
 * loop and read by every look. The saved-games test then empties the store to picture the empty
 * list.
 */
#include <gtest/gtest.h>

#include <QScrollArea>

#include "core/analysis/mistake_puzzles.h"
#include "core/game/mistake_puzzle_session.h"
#include "core/platform/preferences_store.h"
#include "library_test_support.h"
#include "rules/chess_board.h"
#include "ui/kit/saved_game_card.h"
#include "ui/kit/selectable_card.h"
#include "ui/screens/library/mistake_games_view.h"
#include "ui/screens/library/mistake_puzzles_view.h"
#include "ui/screens/library/saved_games_view.h"

namespace zorvathan {
namespace {

using testing::gameState;
using testing::insertSavedGame;
using testing::pumpEvents;
using testing::pumpUntil;
using testing::ScreenHarness;

// Every look the screens are checked in: wide and phone windows, a dark and a light theme,
// English and a right-to-left language. With ZORVATHAN_SCREENSHOT_DIR set, each is written out
// to be looked at.
struct Look {
  // Also the suffix of each screenshot file name, so two looks with one name would write over each
  // other's pictures.
  const char* name;
  QSize size;
  const char* theme;
  const char* language;
};
const Look kLooks[] = {
    {"wide_dark_en", {1280, 800}, "Ocean", "en"},
    {"wide_light_ar", {1280, 800}, "Cream", "ar"},
    {"phone_light_en", {390, 844}, "Cream", "en"},
    {"phone_dark_ar", {390, 844}, "Ocean", "ar"},
};

// Nothing the screen shows may stick out of the window sideways.
void expectInsideWindow(QWidget* root, const QList<QWidget*>& widgets) {
  // Boxes are taken in the top-level window's coordinates, so widgets nested at any depth are
  // compared in one frame.
  const QRect window = root->window()->rect();
  for (QWidget* widget : widgets) {
    // A hidden widget draws nothing, so it cannot stick out and is skipped.
    if (!widget->isVisible()) continue;
    const QRect box(widget->mapTo(root->window(), QPoint(0, 0)), widget->size());
    // Only the left and right edges are checked; a widget taller than the window passes.
    // QRect::right() is left + width - 1, so a widget exactly as wide as the window passes too.
    EXPECT_GE(box.left(), window.left()) << widget->objectName().toStdString();
    EXPECT_LE(box.right(), window.right()) << widget->objectName().toStdString();
  }
}

TEST(LibraryScreenshots, SavedGames) {
  testing::clearSavedGames();
  // The autosave is 9,000,000 ms (2.5 hours) after this and lib_2 is 86,400,000 ms (one day)
  // before it, so the three rows have distinct save times.
  const qint64 base = QDateTime(QDate(2026, 3, 2), QTime(18, 45)).toMSecsSinceEpoch();
  insertSavedGame("__autosave__", true, base + 9000000, std::nullopt, gameState({"e2e4"}, 1));
  // A long custom name on a finished game, to show wrapping at the 390-pixel phone width.
  insertSavedGame("lib_1", false, base, QStringLiteral("Sunday match with a long name that wraps"),
                  gameState({"e2e4", "e7e5", "g1f3"}, 2, true));
  insertSavedGame("lib_2", false, base - 86400000, std::nullopt, gameState({"d2d4"}, 3));
  for (const Look& look : kLooks) {
    SCOPED_TRACE(look.name);
    // A new harness per look, so each screen is built after its theme and language are set.
    ScreenHarness harness(nullptr, look.size);
    harness.setTheme(QString::fromLatin1(look.theme));
    harness.setLanguage(QString::fromLatin1(look.language));
    auto* view = harness.push(std::make_unique<SavedGamesView>(harness.model()));
    // The view reads the store asynchronously; the look fails if loading never ends.
    ASSERT_TRUE(pumpUntil([&] { return !view->isLoading(); }));
    // Extra event rounds let queued rebuilds and layout settle before the click.
    pumpEvents(30);
    // Selects lib_1 by its card's object name, so the picture shows a selected card.
    ASSERT_TRUE(harness.click("saved-game-card-lib_1"));
    const auto cards = view->findChildren<SavedGameCard*>();
    // All three rows get a card, the autosave included.
    EXPECT_EQ(cards.size(), 3);
    QList<QWidget*> parts(cards.begin(), cards.end());
    parts.append(harness.find("import-from-clipboard"));
    expectInsideWindow(view, parts);
    harness.screenshot(QStringLiteral("saved_games_%1").arg(QString::fromLatin1(look.name)));
  }
  // With the store emptied, the list must show its empty-state widget; one wide window suffices
  // for it.
  testing::clearSavedGames();
  ScreenHarness harness(nullptr, {1280, 800});
  auto* view = harness.push(std::make_unique<SavedGamesView>(harness.model()));
  ASSERT_TRUE(pumpUntil([&] { return !view->isLoading(); }));
  EXPECT_TRUE(harness.find("saved-games-empty"));
  harness.screenshot(QStringLiteral("saved_games_empty"));
}

// The best move is tile 59 to tile 3, Qd8#. Every puzzle made here shares gameStart and gameMoves,
// so they all fall under one game card.
MistakePuzzle storedPuzzle(const char* fen, const char* played, MoveMark mark, int ply) {
  MistakePuzzle p;
  p.fen = fen;
  p.played = played;
  p.best = Move{59, 3};
  p.bestNotation = "Qd8#";
  p.bestShare = 1.0;
  p.mark = mark;
  p.savedAt = QDateTime(QDate(2026, 3, 2), QTime(18, 45));
  p.gameStart = ChessBoard().toFen(Player::player1);
  p.gameMoves = std::vector<std::string>{"e4", "e5", "Qh5", "Nc6", "Bc4", "Nf6", "Qxf7#"};
  p.ply = ply;
  return p;
}

TEST(LibraryScreenshots, MistakeScreens) {
  // Clears both preference keys, so puzzles left by other tests add no cards.
  PreferencesStore::instance().remove(QStringLiteral("mistakePuzzles"));
  PreferencesStore::instance().remove(QStringLiteral("mistakePuzzlesSolved"));
  // Two puzzles of the same game at plies 2 and 5, which is why exactly one card is expected
  // below.
  const std::vector<MistakePuzzle> puzzles{
      storedPuzzle("6k1/5ppp/8/8/8/8/5PPP/R2Q2K1 w - - 0 1", "Qh5", MoveMark::blunder, 2),
      storedPuzzle("6k1/5ppp/8/8/8/8/5PPP/R2Q2K1 w - - 0 2", "Nf6", MoveMark::mistake, 5),
  };
  // Each add is awaited, so the store holds both puzzles before any screen reads it.
  for (const MistakePuzzle& p : puzzles) testing::awaitDone(MistakePuzzles::add(p));
  for (const Look& look : kLooks) {
    SCOPED_TRACE(look.name);
    ScreenHarness harness(nullptr, look.size);
    harness.setTheme(QString::fromLatin1(look.theme));
    harness.setLanguage(QString::fromLatin1(look.language));
    auto* games = harness.push(std::make_unique<MistakeGamesView>(harness.model()));
    // games() stays an empty optional until the list has loaded.
    ASSERT_TRUE(pumpUntil([&] { return games->games().has_value(); }));
    pumpEvents(30);
    ASSERT_TRUE(harness.click(MistakeGamesView::cardKey(0)));
    const auto cards = games->findChildren<SelectableCard*>();
    EXPECT_EQ(cards.size(), 1);
    expectInsideWindow(games, QList<QWidget*>(cards.begin(), cards.end()));
    harness.screenshot(QStringLiteral("mistake_games_%1").arg(QString::fromLatin1(look.name)));

    // Practice is pushed over the games list with the same puzzles in memory.
    auto* practice = harness.push(std::make_unique<MistakePuzzlesView>(harness.model(), puzzles));
    pumpEvents(30);
    // Tiles 59 then 31 play d1 to h5, the game's move Qh5, so the session marks it wrong with no
    // engine; the picture shows that state.
    ASSERT_TRUE(harness.click(QStringLiteral("mistake-puzzle-tile-59")));
    ASSERT_TRUE(harness.click(QStringLiteral("mistake-puzzle-tile-31")));
    ASSERT_EQ(practice->session()->status(), MistakePuzzleStatus::wrong);
    QWidget* board = harness.find("mistake-puzzle-board");
    QWidget* panel = harness.find("mistake-puzzle-panel");
    ASSERT_TRUE(board && panel);
    expectInsideWindow(practice, {board, panel, harness.find("mistake-puzzle-next")});
    // The board is square and the panel never lies over it.
    EXPECT_EQ(board->width(), board->height());
    // Both boxes are mapped into practice's coordinates, so intersects compares them in one frame.
    const QRect boardBox(board->mapTo(practice, QPoint(0, 0)), board->size());
    const QRect panelBox(panel->mapTo(practice, QPoint(0, 0)), panel->size());
    EXPECT_FALSE(boardBox.intersects(panelBox));
    harness.screenshot(QStringLiteral("mistake_puzzles_%1").arg(QString::fromLatin1(look.name)));
  }
}

}  // namespace
}  // namespace zorvathan
