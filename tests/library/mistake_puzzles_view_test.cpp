/*
 * Tests MistakePuzzlesView, the practice screen that shows stored puzzles and judges moves tapped
 * on its board. It covers board orientation, repeating the game's move, the no-engine path,
 * revealing the answer, promotion and an engine verdict. Tiles are named mistake-puzzle-tile-N
 * with 0 for a8 and 63 for h1, so N = 8 × rows from the top + file; for example d1 is 7 × 8 + 3 =
 * 59. open() stores the puzzles and pushes the view with the same list, so solving or revealing
 * can be seen in MistakePuzzles::count(). Only the last test gives the AppModel an engine, wrapped
 * in HeldEngine.
 */
#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>
#include <QImage>
#include <chrono>
#include <memory>

#include "core/analysis/mistake_puzzles.h"
#include "core/engine_binding/native_engine_gateway.h"
#include "core/game/mistake_puzzle_session.h"
#include "core/platform/preferences_store.h"
#include "library_test_support.h"
#include "ui/kit/mistake_puzzle_board.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/text_block.h"
#include "ui/screens/library/mistake_puzzles_view.h"

namespace zorvathan {
namespace {

using testing::awaitDone;
using testing::pumpEvents;
using testing::pumpUntil;
using testing::ScreenHarness;

// The real engine with its analyses held back until the test lets them go: a fast machine
// answers before the test can see the check under way.
class HeldEngine : public EngineGateway {
 public:
  // The flag is shared with the test, which sets it to let held analyses return.
  explicit HeldEngine(std::shared_ptr<bool> released) : _released(std::move(released)) {
    // Status changes of the wrapped engine are passed on as this gateway's own.
    _inner.addStatusListener([this] { notifyStatusChanged(); });
  }

  // Every call except analyzeFen goes straight to the wrapped engine.
  NativeEngineStatus status() const override { return _inner.status(); }
  QCoro::Task<bool> initialize(bool silent) override { return _inner.initialize(silent); }
  void markUnavailable() override { _inner.markUnavailable(); }
  bool initialized() const override { return _inner.initialized(); }
  QCoro::Task<bool> setPositionFen(std::string fen, ZorvathanRulesProfile profile) override {
    return _inner.setPositionFen(std::move(fen), profile);
  }
  QCoro::Task<bool> setDifficultyLevel(int level) override {
    return _inner.setDifficultyLevel(level);
  }
  QCoro::Task<std::optional<std::string>> getBestMoveTime(int ms, int threads) override {
    return _inner.getBestMoveTime(ms, threads);
  }
  QCoro::Task<std::optional<ZorvathanAnalysis>> analyzeFen(std::string fen, int ms,
                                                           ZorvathanRulesProfile profile) override {
    // The coroutine keeps its own copy of the pointer, so the flag lives as long as it waits.
    const std::shared_ptr<bool> released = _released;
    std::optional<ZorvathanAnalysis> result =
        co_await _inner.analyzeFen(std::move(fen), ms, profile);
    while (!*released) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    co_return result;
  }
  QCoro::Task<bool> shutdown() override { return _inner.shutdown(); }

 private:
  NativeEngineGateway _inner;
  std::shared_ptr<bool> _released;
};

// White mates at once with Qd8; the game went Qh5 instead. Tiles: d1 59, d8 3, d5 27, h5 31.
MistakePuzzle backRankPuzzle() {
  MistakePuzzle p;
  p.fen = "6k1/5ppp/8/8/8/8/5PPP/R2Q2K1 w - - 0 1";
  p.played = "Qh5";
  p.best = Move{59, 3};
  p.bestNotation = "Qd8#";
  p.bestShare = 1.0;
  p.mark = MoveMark::blunder;
  p.savedAt = QDateTime::currentDateTime();
  return p;
}

// Black to move; the game's move was ...Kf8, the better one ...Kh8.
MistakePuzzle blackPuzzle() {
  MistakePuzzle p;
  p.fen = "6k1/5ppp/8/8/8/8/5PPP/R2Q2K1 b - - 0 1";
  p.played = "Kf8";
  // Tile 6 to tile 7 is g8 to h8.
  p.best = Move{6, 7};
  p.bestNotation = "Kh8";
  p.bestShare = 0.02;
  p.mark = MoveMark::mistake;
  p.savedAt = QDateTime::currentDateTime();
  return p;
}

class MistakePuzzlesViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PreferencesStore::instance().remove(QStringLiteral("mistakePuzzles"));
    PreferencesStore::instance().remove(QStringLiteral("mistakePuzzlesSolved"));
  }
  MistakePuzzlesView* open(ScreenHarness& harness, std::vector<MistakePuzzle> puzzles) {
    for (const MistakePuzzle& p : puzzles) awaitDone(MistakePuzzles::add(p));
    // The view gets the list directly; the store is what count() reads after a solve or reveal.
    auto* view = harness.push(std::make_unique<MistakePuzzlesView>(harness.model(), puzzles));
    pumpEvents(30);
    return view;
  }
  static bool tap(ScreenHarness& harness, int tile) {
    // False when the tile is missing or hidden.
    return harness.click(QStringLiteral("mistake-puzzle-tile-%1").arg(tile));
  }
  static QString status(ScreenHarness& harness) {
    auto* line = harness.find<TextBlock>("mistake-puzzle-status");
    return line ? line->text() : QString();
  }
  static QRgb cornerOf(ScreenHarness& harness, int tile) {
    QWidget* square = harness.find(QStringLiteral("mistake-puzzle-tile-%1").arg(tile));
    // Reads pixel (1,1) of a grab of the tile; a missing tile gives 0, which matches no expected
    // colour.
    return square ? square->grab().toImage().pixel(1, 1) : 0;
  }
};

TEST_F(MistakePuzzlesViewTest, BlackToMoveIsSeenFromBlacksSide) {
  ScreenHarness harness;
  open(harness, {blackPuzzle()});
  QWidget* h1 = harness.find("mistake-puzzle-tile-63");
  QWidget* a8 = harness.find("mistake-puzzle-tile-0");
  ASSERT_TRUE(h1 && a8);
  // h1 takes the top-left square, a8 the bottom-right one.
  for (int tile = 0; tile < 64; ++tile) {
    QWidget* square = harness.find(QStringLiteral("mistake-puzzle-tile-%1").arg(tile));
    ASSERT_TRUE(square);
    EXPECT_GE(square->x(), h1->x());
    EXPECT_GE(square->y(), h1->y());
    EXPECT_LE(square->x(), a8->x());
    EXPECT_LE(square->y(), a8->y());
  }
  EXPECT_EQ(status(harness), "In your game: Kf8. Find a better move.");
  harness.screenshot("mistake_puzzle_black");
}

TEST_F(MistakePuzzlesViewTest, RepeatingTheGamesMoveIsWrongAndMarkedRedOnTheResetBoard) {
  ScreenHarness harness;
  auto* view = open(harness, {backRankPuzzle()});
  // The first tap on d1 selects the queen.
  ASSERT_TRUE(tap(harness, 59));
  EXPECT_EQ(view->session()->selectedTile(), 59);
  // h5 repeats the game's move Qh5, so the session judges it wrong at once with no engine.
  ASSERT_TRUE(tap(harness, 31));
  EXPECT_EQ(view->session()->status(), MistakePuzzleStatus::wrong);
  EXPECT_EQ(status(harness), "Qh5 is not better. Try again.");
  // The queen is back on d1; both squares of the try are red.
  ASSERT_TRUE(view->session()->board().tiles[59]);
  EXPECT_FALSE(view->session()->board().tiles[31]);
  EXPECT_EQ(cornerOf(harness, 59), 0xFFC97070u);
  EXPECT_EQ(cornerOf(harness, 31), 0xFFC97070u);
  harness.screenshot("mistake_puzzle_wrong");

  // Another try is accepted.
  ASSERT_TRUE(tap(harness, 59));
  EXPECT_EQ(view->session()->selectedTile(), 59);
}

TEST_F(MistakePuzzlesViewTest, WithoutAnEngineTheTryCannotBeCheckedAndIsNotMarked) {
  ScreenHarness harness;
  auto* view = open(harness, {backRankPuzzle()});
  // d5's look is recorded first, to show below that the failed try leaves it unmarked.
  const QRgb d5Before = cornerOf(harness, 27);
  ASSERT_TRUE(tap(harness, 59));
  // Qd5 is neither the played nor the best move, so only an engine could judge it, and the default
  // harness model has none.
  ASSERT_TRUE(tap(harness, 27));
  ASSERT_TRUE(
      pumpUntil([&] { return view->session()->status() == MistakePuzzleStatus::noEngine; }, 10000));
  pumpEvents(20);
  EXPECT_EQ(status(harness), "The engine is not running, so Qd5 cannot be checked.");
  EXPECT_EQ(cornerOf(harness, 27), d5Before);
  // The queen is back on d1 after the unchecked try.
  ASSERT_TRUE(view->session()->board().tiles[59]);
  // The user may reveal the answer instead.
  ASSERT_TRUE(harness.click("mistake-puzzle-show-answer"));
  EXPECT_EQ(view->session()->status(), MistakePuzzleStatus::revealed);
  EXPECT_EQ(status(harness), "The better move: Qd8#.");
}

TEST_F(MistakePuzzlesViewTest, RevealingTheOnlyPuzzleKeepsItAndTheNextButtonLeaves) {
  ScreenHarness harness;
  QPointer<MistakePuzzlesView> view = open(harness, {backRankPuzzle()});
  auto* next = harness.find<RoundedButton>("mistake-puzzle-next");
  ASSERT_TRUE(next);
  EXPECT_EQ(next->label(), "Next");
  ASSERT_TRUE(harness.click("mistake-puzzle-show-answer"));
  // Revealing disables the show-answer button.
  EXPECT_FALSE(harness.find<RoundedButton>("mistake-puzzle-show-answer")->isEnabled());
  next = harness.find<RoundedButton>("mistake-puzzle-next");
  EXPECT_EQ(next->label(), "Your mistakes");
  // A revealed puzzle stays stored; count is still 1.
  EXPECT_EQ(MistakePuzzles::count().value(), 1);
  ASSERT_TRUE(harness.click("mistake-puzzle-next"));
  // Next after the only puzzle closes the view, which nulls the QPointer.
  EXPECT_TRUE(pumpUntil([&] { return !view; }));
}

TEST_F(MistakePuzzlesViewTest, APendingPromotionOffersTheArmysPiecesAndBlocksTheBoard) {
  MistakePuzzle p;
  // A White army outside the orthodox formation: its pawn may become any of seven pieces.
  p.fen = "8/P5k1/8/8/8/8/6K1/8 w - - 0 1 V -";
  p.played = "Kf3";
  // Tile 8 to tile 0 is a7 to a8, promoting to a queen.
  p.best = Move{8, 0, ChessPieceType::queen};
  p.bestNotation = "a8=Q";
  p.bestShare = 0.99;
  p.mark = MoveMark::mistake;
  p.savedAt = QDateTime::currentDateTime();
  ScreenHarness harness;
  auto* view = open(harness, {p});
  // Selecting the pawn and then its last-rank square leaves the move pending until a piece is
  // chosen.
  ASSERT_TRUE(tap(harness, 8));
  ASSERT_TRUE(tap(harness, 0));
  ASSERT_TRUE(view->session()->pendingPromotion());
  const std::vector<ChessPieceType> choices = view->session()->promotionChoices();
  ASSERT_EQ(choices.size(), 7u);
  // Of the seven choices, amazon is first.
  EXPECT_EQ(choices.front(), ChessPieceType::amazon);
  for (const char* name :
       {"amazon", "queen", "chancellor", "archbishop", "rook", "bishop", "knight"}) {
    EXPECT_TRUE(harness.find(QStringLiteral("mistake-puzzle-promote-%1").arg(name))) << name;
  }
  harness.screenshot("mistake_puzzle_promotion");
  // The board waits for the choice: a tap on the king does nothing.
  ASSERT_TRUE(tap(harness, 54));
  EXPECT_TRUE(view->session()->pendingPromotion());
  // The selection stays on the pawn's tile while the choice is pending.
  EXPECT_EQ(view->session()->selectedTile(), 8);

  // Choosing the queen completes a7 to a8=Q, the stored best move, so it is solved without an
  // engine and the choice buttons go away.
  ASSERT_TRUE(harness.click("mistake-puzzle-promote-queen"));
  EXPECT_EQ(view->session()->status(), MistakePuzzleStatus::solved);
  EXPECT_FALSE(harness.find("mistake-puzzle-promote-queen"));
}

// The real engine judges a move that is not the stored one: Qd5 keeps the mate in hand.
TEST_F(MistakePuzzlesViewTest, TheEngineJudgesAnotherMoveAndTheLastSolvedPuzzleEndsPractice) {
  // Starts false, so every analysis result is held until the test sets it.
  const auto released = std::make_shared<bool>(false);
  ScreenHarness harness(std::make_unique<AppModel>(std::make_unique<HeldEngine>(released)));
  QPointer<MistakePuzzlesView> view = open(harness, {backRankPuzzle()});
  ASSERT_TRUE(tap(harness, 59));
  ASSERT_TRUE(tap(harness, 27));
  // Qd5 matches neither stored move, so the session asks the engine and is checking right after
  // the tap.
  ASSERT_EQ(view->session()->status(), MistakePuzzleStatus::checking);
  EXPECT_EQ(status(harness), QString::fromUtf8("Checking Qd5\u2026"));
  EXPECT_FALSE(harness.find<RoundedButton>("mistake-puzzle-show-answer")->isEnabled());
  // Taps wait for the verdict.
  ASSERT_TRUE(tap(harness, 56));
  EXPECT_EQ(view->session()->selectedTile(), std::nullopt);
  *released = true;

  // Waits up to 30 seconds for the released engine to answer.
  ASSERT_TRUE(
      pumpUntil([&] { return view->session()->status() != MistakePuzzleStatus::checking; }, 30000));
  pumpEvents(30);
  EXPECT_EQ(view->session()->status(), MistakePuzzleStatus::solved);
  EXPECT_EQ(status(harness), QString::fromUtf8("Qd5 \u2014 that's it."));
  // Solving the only puzzle removes it from the store, so the screen shows the all-fixed text and
  // Next leads back to the list.
  EXPECT_EQ(MistakePuzzles::count().value(), 0);
  auto* fixed = harness.find<TextBlock>("mistake-puzzle-all-fixed");
  ASSERT_TRUE(fixed);
  EXPECT_EQ(fixed->text(), "All mistakes are fixed. Good result!");
  EXPECT_EQ(harness.find<RoundedButton>("mistake-puzzle-next")->label(), "Your mistakes");
  harness.screenshot("mistake_puzzle_solved");
  ASSERT_TRUE(harness.click("mistake-puzzle-next"));
  EXPECT_TRUE(pumpUntil([&] { return !view; }));
}

}  // namespace
}  // namespace zorvathan
