/*
 * Exercises Navigator as a page stack whose push returns an awaitable result: start runs it, and
 * tests check completion and value after pumping events. The fixture gives every test a 400 by 300
 * navigator with zero transition time and a home page already pushed, so depth starts at 1. The
 * tests cover pop with and without a value, popUntil, replaceAll, back guards, pages sliding out
 * and destruction, and they finish with the after-frame helpers.
 */
#include "ui/shell/navigator.h"

#include <gtest/gtest.h>

#include <QPointer>

#include "support/widget_test_support.h"
#include "ui/shell/after_frame.h"

namespace zorvathan {
namespace {

using testing::pumpEvents;
using testing::start;

// The object name is how tests tell which page is current.
std::unique_ptr<QWidget> page(const QString& key) {
  auto widget = std::make_unique<QWidget>();
  widget->setObjectName(key);
  return widget;
}

class NavigatorTest : public ::testing::Test {
 protected:
  NavigatorTest() {
    navigator.resize(400, 300);
    navigator.setTransitionDuration(0);
    navigator.show();
    // root is kept so a test can check that the home page's pusher also ends when every page is
    // replaced.
    root = start(navigator.push(page("home")));
  }

  Navigator navigator;
  std::shared_ptr<testing::Awaited<std::optional<QVariant>>> root;
};

TEST_F(NavigatorTest, PoppedPageGivesItsResultToThePusher) {
  auto pushed = start(navigator.push(page("settings")));
  EXPECT_EQ(navigator.currentPage()->objectName(), "settings");
  EXPECT_FALSE(pushed->done());

  // pop reports true when a page came off, and the value 42 is checked on the pusher after events
  // are pumped.
  EXPECT_TRUE(navigator.pop(QVariant(42)));
  pumpEvents();
  ASSERT_TRUE(pushed->done());
  ASSERT_TRUE(pushed->value->has_value());
  EXPECT_EQ((*pushed->value)->toInt(), 42);
  EXPECT_EQ(navigator.currentPage()->objectName(), "home");
}

TEST_F(NavigatorTest, PopWithoutValueGivesNothingAndTheLastPageStays) {
  auto pushed = start(navigator.pushFor<QString>(page("about")));
  EXPECT_TRUE(navigator.pop());
  pumpEvents();
  ASSERT_TRUE(pushed->done());
  EXPECT_FALSE(pushed->value->has_value());

  // At depth 1 pop refuses and leaves home in place.
  EXPECT_FALSE(navigator.pop());
  EXPECT_EQ(navigator.depth(), 1);
}

TEST_F(NavigatorTest, PopUntilStopsAtTheNamedPageAndEndsTheOthers) {
  auto play = start(navigator.push(page("play"), Navigator::kPlayRoute));
  auto options = start(navigator.push(page("options")));
  auto game = start(navigator.push(page("game")));

  // Home plus play remain, a depth of 2. The pages above play end, while play's own pusher stays
  // waiting.
  EXPECT_TRUE(navigator.popUntil(Navigator::kPlayRoute));
  pumpEvents();
  EXPECT_EQ(navigator.depth(), 2);
  EXPECT_EQ(navigator.currentPage()->objectName(), "play");
  EXPECT_TRUE(options->done());
  EXPECT_TRUE(game->done());
  EXPECT_FALSE(play->done());
}

TEST_F(NavigatorTest, PopUntilAMissingRouteChangesNothing) {
  start(navigator.push(page("game")));
  EXPECT_FALSE(navigator.popUntil(Navigator::kPlayRoute));
  EXPECT_EQ(navigator.depth(), 2);
  EXPECT_EQ(navigator.currentPage()->objectName(), "game");
}

TEST_F(NavigatorTest, ReplaceAllEndsEveryPageAndShowsTheNewOne) {
  auto game = start(navigator.push(page("game")));
  QPointer<QWidget> gamePage = navigator.currentPage();
  navigator.replaceAll(page("menu"));
  pumpEvents();
  EXPECT_EQ(navigator.depth(), 1);
  EXPECT_EQ(navigator.currentPage()->objectName(), "menu");
  EXPECT_TRUE(game->done());
  EXPECT_TRUE(root->done());
  EXPECT_TRUE(gamePage.isNull());
}

TEST_F(NavigatorTest, BackGuardDecidesInsteadOfPopping) {
  start(navigator.push(page("game")));
  QWidget* game = navigator.currentPage();
  int asked = 0;
  // While a guard is set, maybePop calls it and returns false without popping; setting an empty
  // guard restores normal popping.
  navigator.setBackGuard(game, [&] { ++asked; });
  EXPECT_FALSE(navigator.maybePop());
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(navigator.isCurrent(game));

  navigator.setBackGuard(game, {});
  EXPECT_TRUE(navigator.maybePop());
  EXPECT_EQ(navigator.currentPage()->objectName(), "home");
}

TEST_F(NavigatorTest, APageTakenOffIsNoLongerShownEvenDuringItsSlide) {
  navigator.setTransitionDuration(200);
  start(navigator.push(page("game")));
  QPointer<QWidget> game = navigator.currentPage();
  auto* child = new QWidget(game);
  EXPECT_TRUE(stillShown(child));
  EXPECT_TRUE(navigator.isCurrent(game));
  // With a 200 ms slide the page still exists after pop, yet it already counts as neither shown
  // nor current.
  navigator.pop();
  ASSERT_FALSE(game.isNull());  // still sliding out
  EXPECT_FALSE(stillShown(child));
  EXPECT_FALSE(navigator.isCurrent(game));
  EXPECT_TRUE(testing::pumpUntil([&] { return game.isNull(); }));
}

TEST_F(NavigatorTest, DestroyingTheNavigatorEndsEveryWaitingPusher) {
  auto navigatorOnHeap = std::make_unique<Navigator>();
  auto first = start(navigatorOnHeap->push(page("a")));
  auto second = start(navigatorOnHeap->push(page("b")));
  navigatorOnHeap.reset();
  pumpEvents();
  EXPECT_TRUE(first->done());
  EXPECT_TRUE(second->done());
  EXPECT_FALSE(second->value->has_value());
}

// Two schedules made before a frame run once. A callback whose owner is destroyed before the loop
// runs is dropped.
TEST(AfterFrameTest, RunsOnceLaterAndIsDroppedWithItsOwner) {
  auto owner = std::make_unique<QObject>();
  int runs = 0;
  AfterFrameOnce once;
  once.schedule(owner.get(), [&] { ++runs; });
  once.schedule(owner.get(), [&] { ++runs; });
  EXPECT_EQ(runs, 0);
  pumpEvents();
  EXPECT_EQ(runs, 1);

  runAfterFrame(owner.get(), [&] { ++runs; });
  owner.reset();
  pumpEvents();
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace zorvathan
