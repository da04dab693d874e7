/*
 * Drives MistakeGamesView, the list that groups stored mistake puzzles by game, through
 * ScreenHarness. It covers grouping and card texts, selecting and opening practice, deleting with
 * confirmation, and the empty state. Each test clears both preference keys, stores puzzles through
 * MistakePuzzles::add, opens the view and waits for games() to load. The fixture counts gamesShown
 * signals, so reloaded() waits for the next load after returning from practice or after a deletion
 * rather than pumping a fixed time.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTextDocument>

#include "core/analysis/mistake_puzzles.h"
#include "core/game/mistake_puzzle_session.h"
#include "core/platform/preferences_store.h"
#include "library_test_support.h"
#include "rules/chess_board.h"
#include "ui/kit/locale_date_format.h"
#include "ui/kit/selectable_card.h"
#include "ui/kit/text_block.h"
#include "ui/screens/library/mistake_games_view.h"
#include "ui/screens/library/mistake_puzzles_view.h"

namespace zorvathan {
namespace {

using testing::awaitDone;
using testing::pumpEvents;
using testing::pumpUntil;
using testing::ScreenHarness;

// The start position with White to move, used as every game's starting FEN.
const std::string kStart = ChessBoard().toFen(Player::player1);

// A stored puzzle of a game (or of none); each puzzle has a position of its own.
MistakePuzzle puzzle(int number, const char* played, MoveMark mark, std::optional<int> ply,
                     std::optional<std::vector<std::string>> gameMoves, qint64 savedAtMs) {
  MistakePuzzle p;
  // Replaces the FEN's last space-separated field with number; if kStart ends in "0 1", number 3
  // gives "0 3". The board is the same but each puzzle's FEN differs.
  p.fen = kStart.substr(0, kStart.rfind(' ') + 1) + std::to_string(number);
  p.played = played;
  // Tile 52 to 36 is e2 to e4, matching bestNotation.
  p.best = Move{52, 36};
  p.bestNotation = "e4";
  p.bestShare = 0.55;
  p.mark = mark;
  p.savedAt = QDateTime::fromMSecsSinceEpoch(savedAtMs);
  // Without gameMoves, gameStart and ply stay unset, so the puzzle belongs to no game and lands in
  // the "Earlier games" card.
  if (gameMoves) {
    p.gameStart = kStart;
    p.gameMoves = gameMoves;
    p.ply = ply;
  }
  return p;
}

class MistakeGamesViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PreferencesStore::instance().remove(QStringLiteral("mistakePuzzles"));
    PreferencesStore::instance().remove(QStringLiteral("mistakePuzzlesSolved"));
  }
  void store(const std::vector<MistakePuzzle>& puzzles) {
    // Added oldest first, so that the store lists them newest first.
    for (auto it = puzzles.rbegin(); it != puzzles.rend(); ++it)
      awaitDone(MistakePuzzles::add(*it));
  }
  MistakeGamesView* open() {
    view = harness.push(std::make_unique<MistakeGamesView>(harness.model()));
    // Connected after the push, so open() then sets seen to shown: emissions from the first load
    // never count as a reload.
    QObject::connect(view, &MistakeGamesView::gamesShown, view, [this] { ++shown; });
    EXPECT_TRUE(pumpUntil([&] { return view->games().has_value(); }));
    pumpEvents(20);
    seen = shown;
    return view;
  }
  void reloaded() {
    // Fails the test if no gamesShown arrives after the one recorded in seen.
    EXPECT_TRUE(pumpUntil([&] { return shown > seen; }));
    seen = shown;
    pumpEvents(20);
  }
  QString titleOf(int index) const {
    auto* area = harness.find(MistakeGamesView::cardKey(index));
    auto* title =
        area ? area->findChild<TextBlock*>(QStringLiteral("mistake-game-title")) : nullptr;
    return title ? title->text() : QStringLiteral("<none>");
  }
  QString movesOf(int index) const {
    auto* area = harness.find(MistakeGamesView::cardKey(index));
    auto* line = area ? area->findChild<QLabel*>(QStringLiteral("mistake-game-moves")) : nullptr;
    if (!line) return QStringLiteral("<none>");
    QTextDocument document;
    document.setHtml(line->text());
    return document.toPlainText();
  }

  ScreenHarness harness;
  MistakeGamesView* view = nullptr;
  // shown counts gamesShown emissions; seen is the count already accounted for.
  int shown = 0;
  int seen = 0;
};

const std::vector<std::string> kGameA{"f3", "e5", "g4", "Qh4#"};
const std::vector<std::string> kGameB{"e4", "e5", "Qh5", "Nc6", "Bc4", "Nf6"};

TEST_F(MistakeGamesViewTest, GroupsByGameWithThePuzzlesWithoutGameLast) {
  const qint64 t = QDateTime(QDate(2026, 4, 1), QTime(20, 15)).toMSecsSinceEpoch();
  // Puzzles 1 and 4 share kGameA, 2 is kGameB, and 3 has no game. Save times run from t+3000 down
  // to t+1000.
  store({
      puzzle(1, "g4", MoveMark::blunder, 2, kGameA, t + 3000),
      puzzle(2, "Nf6", MoveMark::mistake, 5, kGameB, t + 2000),
      puzzle(3, "Kd7", MoveMark::mistake, std::nullopt, std::nullopt, t + 1500),
      puzzle(4, "f3", MoveMark::mistake, 0, kGameA, t + 1000),
  });
  open();
  // Three cards: game A, game B and the earlier-games card.
  ASSERT_EQ(view->games()->size(), 3u);
  // The same game's puzzles share one card in the order they were played.
  EXPECT_EQ(
      titleOf(0),
      LocaleDateFormat(QStringLiteral("en")).dateTime(QDateTime::fromMSecsSinceEpoch(t + 3000)));
  EXPECT_EQ(movesOf(0), QString::fromUtf8("f3?  g4??"));
  EXPECT_EQ(movesOf(1), QString::fromUtf8("Nf6?"));
  EXPECT_EQ(titleOf(2), "Earlier games");
  EXPECT_EQ(movesOf(2), QString::fromUtf8("Kd7?"));
  // The earlier-games card has a delete button like the others.
  EXPECT_TRUE(harness.find(MistakeGamesView::deleteKey(2)));
  harness.screenshot("mistake_games_list");
}

TEST_F(MistakeGamesViewTest, FirstTapSelectsSecondPractisesAndTheReturnReloads) {
  store({puzzle(1, "g4", MoveMark::blunder, 2, kGameA, 3000),
         puzzle(2, "Nf6", MoveMark::mistake, 5, kGameB, 2000)});
  open();
  // The first click on a card only selects it.
  ASSERT_TRUE(harness.click(MistakeGamesView::cardKey(1)));
  EXPECT_EQ(view->selectedIndex(), 1);
  EXPECT_TRUE(harness.find<SelectableCard>("mistake-game-1")->isSelected());
  // A tap at the view's bottom edge lands on whatever lies there and clears the selection.
  harness.tapAt(view, QPoint(view->width() / 2, view->height() - 5));
  EXPECT_EQ(view->selectedIndex(), std::nullopt);

  ASSERT_TRUE(harness.click(MistakeGamesView::cardKey(1)));
  // A click on the already selected card opens practice for that game.
  ASSERT_TRUE(harness.click(MistakeGamesView::cardKey(1)));
  auto* practice = qobject_cast<MistakePuzzlesView*>(harness.shell().navigator()->currentPage());
  ASSERT_TRUE(practice);
  ASSERT_TRUE(practice->session());
  // Practice holds only game B's puzzle.
  ASSERT_EQ(practice->session()->puzzles().size(), 1u);
  EXPECT_EQ(practice->session()->puzzle().played, "Nf6");

  // Popping back reloads the list with no card selected; both games remain since nothing was
  // solved.
  harness.shell().navigator()->pop();
  reloaded();
  EXPECT_EQ(view->selectedIndex(), std::nullopt);
  EXPECT_EQ(view->games()->size(), 2u);
}

TEST_F(MistakeGamesViewTest, DeletesAGameAfterConfirmationAndLeavesWhenNoneRemain) {
  store({puzzle(1, "g4", MoveMark::blunder, 2, kGameA, 3000),
         puzzle(2, "f3", MoveMark::mistake, 0, kGameA, 2500),
         puzzle(3, "Nf6", MoveMark::mistake, 5, kGameB, 2000)});
  open();
  ASSERT_EQ(view->games()->size(), 2u);

  // The delete button selects its card while it asks; cancel changes nothing.
  ASSERT_TRUE(harness.click(MistakeGamesView::deleteKey(0)));
  EXPECT_EQ(view->selectedIndex(), 0);
  EXPECT_EQ(harness.alertMessage(), "This cannot be undone.");
  // Action 1 cancels: the list and all three stored puzzles stay.
  ASSERT_TRUE(harness.pressAlertAction(1));
  pumpEvents(50);
  EXPECT_EQ(view->games()->size(), 2u);
  EXPECT_EQ(MistakePuzzles::count().value(), 3);

  // Deleting one of two reloads with no card selected; the positions keys follow.
  ASSERT_TRUE(harness.click(MistakeGamesView::deleteKey(0)));
  // Action 0 confirms: both game A puzzles are removed, leaving one.
  ASSERT_TRUE(harness.pressAlertAction(0));
  reloaded();
  ASSERT_EQ(view->games()->size(), 1u);
  EXPECT_EQ(view->selectedIndex(), std::nullopt);
  EXPECT_EQ(movesOf(0), "Nf6?");
  EXPECT_EQ(MistakePuzzles::count().value(), 1);
  EXPECT_FALSE(harness.find(MistakeGamesView::cardKey(1)));

  // Deleting the last game closes the screen.
  QPointer<MistakeGamesView> watched(view);
  ASSERT_TRUE(harness.click(MistakeGamesView::deleteKey(0)));
  ASSERT_TRUE(harness.pressAlertAction(0));
  EXPECT_TRUE(pumpUntil([&] { return !watched; }));
  EXPECT_EQ(MistakePuzzles::count().value(), 0);
}

TEST_F(MistakeGamesViewTest, NothingStoredShowsThatAllMistakesAreFixed) {
  // With nothing stored, games() loads as an empty list and the all-fixed text appears.
  open();
  EXPECT_TRUE(view->games()->empty());
  auto* fixed = harness.find<TextBlock>("mistake-games-all-fixed");
  ASSERT_TRUE(fixed);
  EXPECT_EQ(fixed->text(), "All mistakes are fixed. Good result!");
}

}  // namespace
}  // namespace zorvathan
