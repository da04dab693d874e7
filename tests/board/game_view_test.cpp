/*
 * Drives GameView's frame loop with a stub game that records every call it receives. CountingGame
 * counts down busyFrames on each update and pauses the engine when the count runs out, while a tap
 * resumes it. Together these show when the loop stops and restarts, how long the first frame after
 * a pause is, how taps are turned back into view coordinates, and that replacing a game runs the
 * old one's removal callback.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <numbers>
#include <vector>

#include "board/game_view.h"
#include "support/widget_test_support.h"

namespace zorvathan {
namespace {

// Moves for a given number of frames, then pauses the loop.
class CountingGame : public Game {
 public:
  explicit CountingGame(int busyFrames, bool* removed = nullptr)
      : busyFrames(busyFrames), removed(removed) {}

  void update(double dt) override {
    updates.push_back(dt);
    // Pre-decrement: a count of 3 gives exactly 3 updates, and a count of 1 gives one.
    if (--busyFrames <= 0) pauseEngine();
  }
  void render(QPainter&) override { ++renders; }
  void onTapDown(QPointF position) override {
    taps.push_back(position);
    // Resuming here is what lets a tap restart a paused loop.
    resumeEngine();
  }
  void onGameResize(QSizeF size) override { sizes.push_back(size); }
  void onRemove() override {
    if (removed) *removed = true;
  }

  int busyFrames;
  // An optional flag the test owns; when null, removal is not reported.
  bool* removed;
  std::vector<double> updates;
  int renders = 0;
  std::vector<QPointF> taps;
  std::vector<QSizeF> sizes;
};

TEST(GameViewTest, LoopStopsWhenTheGamePausesAndATapStartsItAgain) {
  GameView view;
  view.resize(200, 200);
  auto owned = std::make_unique<CountingGame>(3);
  // Keep a raw pointer before handing ownership to the view, which keeps the game from then on.
  CountingGame* game = owned.get();
  view.setGame(std::move(owned));
  EXPECT_TRUE(view.loopRunning());
  ASSERT_TRUE(testing::pumpUntil([&] { return !view.loopRunning(); }));
  EXPECT_EQ(game->updates.size(), 3u);
  QElapsedTimer paused;
  paused.start();
  testing::pumpEvents(500);
  EXPECT_EQ(view.framesRun(), 3);  // nothing ran while paused

  // Set before the tap so the resumed run lasts one frame, making the total 3 + 1 = 4.
  game->busyFrames = 1;
  const double pauseSeconds = paused.elapsed() / 1000.0;
  QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(30, 170));
  EXPECT_TRUE(view.loopRunning());
  ASSERT_TRUE(testing::pumpUntil([&] { return !view.loopRunning(); }));
  EXPECT_EQ(view.framesRun(), 4);
  // The first frame after a pause measures from the resume, not from the last frame, which
  // lies the whole pause back.
  EXPECT_LT(game->updates.back(), pauseSeconds / 2);
}

TEST(GameViewTest, TapsArriveInUnturnedViewCoordinates) {
  GameView view;
  view.resize(200, 200);
  auto owned = std::make_unique<CountingGame>(1);
  CountingGame* game = owned.get();
  view.setGame(std::move(owned));

  QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(30, 170));
  // Half a turn mirrors both axes of the 200 x 200 view, so (30, 170) maps to (200 − 30, 200 −
  // 170) = (170, 30).
  view.setTurn(std::numbers::pi);
  QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(30, 170));
  ASSERT_EQ(game->taps.size(), 2u);
  EXPECT_EQ(game->taps[0], QPointF(30, 170));
  // Half a turn: the point seen at the bottom left is the view's top right.
  EXPECT_NEAR(game->taps[1].x(), 170, 1e-9);
  EXPECT_NEAR(game->taps[1].y(), 30, 1e-9);
}

TEST(GameViewTest, ResizeIsReportedAndRemovalRunsTheCallback) {
  bool removed = false;
  auto view = std::make_unique<GameView>();
  view->resize(120, 120);
  auto owned = std::make_unique<CountingGame>(1, &removed);
  CountingGame* game = owned.get();
  view->setGame(std::move(owned));
  view->show();
  // Resizing after show must reach the game through onGameResize with the new size.
  view->resize(300, 300);
  testing::pumpEvents();
  ASSERT_FALSE(game->sizes.empty());
  EXPECT_EQ(game->sizes.back(), QSizeF(300, 300));

  // Installing another game has to run the old one's onRemove before it is dropped.
  view->setGame(std::make_unique<CountingGame>(1));
  EXPECT_TRUE(removed);
}

}  // namespace
}  // namespace zorvathan
