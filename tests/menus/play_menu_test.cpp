/*
 * Drives the play menu through a full application fixture whose model uses the native engine
 * gateway with no reply delay and a 5 ms think cap, so engine games advance within a test. Each
 * test starts on the play menu pushed over the main menu. It chooses picker segments, then checks
 * what the model holds, which game screen opens and how many plies get played. Other tests check
 * that the menu clears the time limit, follows the stored mistake puzzles, and leaves a network or
 * online match before a local game begins. TearDown waits for the engine to stop before the next
 * test builds its model.
 */
#include <gtest/gtest.h>

#include "core/analysis/mistake_puzzles.h"
#include "core/engine_binding/native_engine_gateway.h"
#include "core/engine_binding/zorvathan_engine.h"
#include "core/game/game_controller.h"
#include "core/online/online_pvp_controller.h"
#include "core/persistence/game_state_storage.h"
#include "core/platform/preferences_store.h"
#include "menus_test_support.h"
#include "support/fake_online_controller.h"
#include "support/game_test_support.h"
#include "support/recording_network_match_peer.h"
#include "ui/kit/game_segmented_control.h"
#include "ui/screens/game/chess_view.h"
#include "ui/screens/play_menu/game_options.h"
#include "ui/screens/play_menu/play_menu_view.h"
#include "ui/shell/app_shell.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;

// The play menu on top of the main menu, in a window with the real engine thinking briefly.
class PlayMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These preferences are written before the fixture exists, so the model built next already
    // reads them when start-up runs.
    PreferencesStore::instance().setBool(QStringLiteral("hasSeenOnboarding"), true);
    PreferencesStore::instance().setString(QStringLiteral("lastSeenWhatsNewVersion"),
                                           QStringLiteral("1.3.1"));
    app = std::make_unique<testing::RootFixture>(
        AppModelServices{.engine = std::make_unique<NativeEngineGateway>(),
                         .timings = {.personReplyDelay = 0ms, .thinkTimeCapMs = 5}});
    app->reachMainMenu();
    AppModel& model = app->model();
    // A zero move delay lets engine replies land as soon as they are found, so the ply counts
    // below change within the waits.
    model.setEngineMoveDelay(0ms);
    // The wait needs both the view's object name and its mode picker, since a pushed screen may
    // build its content a frame after it is shown.
    ASSERT_TRUE(app->press(QStringLiteral("main-menu-play")));
    ASSERT_TRUE(testing::pumpUntil([&] {
      return app->current() && app->current()->objectName() == QStringLiteral("playMenuView") &&
             app->find<QWidget>(QStringLiteral("gameModePicker"));
    }));
    testing::pumpEvents(20);
  }
  void TearDown() override {
    app.reset();
    // The next test's model starts the engine again only once this one has shut it down.
    ASSERT_TRUE(testing::pumpUntil([] { return !ZorvathanEngine::initialized(); }, 10000));
  }
  QWidget* menu() { return app->current(); }
  AppModel& model() { return app->model(); }
  // Presses the classic start button and returns the chess view once it is current, or null if it
  // never shows within the wait; the press is only an EXPECT, so callers assert on the pointer.
  ChessView* startClassic() {
    EXPECT_TRUE(app->press(QStringLiteral("play-menu-classic")));
    testing::pumpUntil([&] { return qobject_cast<ChessView*>(app->current()) != nullptr; });
    return qobject_cast<ChessView*>(app->current());
  }
  // Reads the controller's move stack, and gives 0 while no controller exists yet, so waits can
  // poll it before the game starts.
  std::size_t plies() {
    return model().gameController() ? model().gameController()->board.moveStack.size() : 0;
  }

  std::unique_ptr<testing::RootFixture> app;
};

TEST_F(PlayMenuTest, ClassicGameAgainstTheEngineWithTheChosenLevelAndSide) {
  // Segment indices are zero-based: mode 0 is the game against the engine, and difficulty segment
  // 3 gives level 4, as checked below.
  ASSERT_TRUE(testing::chooseSegment(menu(), QStringLiteral("gameModePicker"), 0));
  testing::pumpEvents(10);
  ASSERT_TRUE(testing::chooseSegment(menu(), QStringLiteral("aiDifficultyPicker"), 3));  // 4
  testing::pumpEvents(10);
  ASSERT_TRUE(testing::chooseSegment(menu(), QStringLiteral("sidePicker"), 1));  // Black
  testing::pumpEvents(10);
  EXPECT_EQ(model().engineState().aiDifficulty, 4);
  EXPECT_EQ(model().selectedSide(), Player::player2);

  ChessView* game = startClassic();
  ASSERT_NE(game, nullptr);
  // Empty args mean the view gets no saved state to restore.
  EXPECT_EQ(game->args(), ChessViewArgs{});
  EXPECT_TRUE(app->navigator().hasRoute(Navigator::kPlayRoute));
  ASSERT_TRUE(testing::pumpUntil([&] { return model().gameController() != nullptr; }));
  EXPECT_EQ(model().playerCount(), 1);
  EXPECT_EQ(model().playerSide(), Player::player2);
  EXPECT_EQ(model().timeLimit(), 0);
  // The engine plays White and opens; then it is the user's turn with Black.
  ASSERT_TRUE(testing::pumpUntil([&] { return plies() == 1; }, 10000));
  EXPECT_EQ(model().gameSession().turn(), Player::player2);
  EXPECT_EQ(model().currentEngineDifficulty(), 4);
  // If the first tap sequence is refused the second is tried, so the test does not rest on a
  // single engine opening.
  ASSERT_TRUE(testing::playTaps(model(), "e7e5") || testing::playTaps(model(), "d7d5"));
  EXPECT_TRUE(testing::pumpUntil([&] { return plies() == 3; }, 10000)) << "the engine replies";
}

TEST_F(PlayMenuTest, EngineAgainstEngine) {
  ASSERT_TRUE(testing::chooseSegment(menu(), QStringLiteral("gameModePicker"), 2));
  ASSERT_TRUE(testing::pumpUntil(
      [&] { return app->find<QWidget>(QStringLiteral("engineWhiteDifficultyPicker")); }));
  testing::pumpEvents(10);
  // Engine against engine has no user side, so the side picker is gone.
  EXPECT_EQ(menu()->findChild<QWidget*>(QStringLiteral("sidePicker")), nullptr);
  // Segment 1 gives White level 2 and segment 4 gives Black level 5, the same index-plus-one
  // mapping as the single difficulty picker.
  ASSERT_TRUE(testing::chooseSegment(menu(), QStringLiteral("engineWhiteDifficultyPicker"), 1));
  testing::pumpEvents(10);
  ASSERT_TRUE(testing::chooseSegment(menu(), QStringLiteral("engineBlackDifficultyPicker"), 4));
  testing::pumpEvents(10);
  EXPECT_EQ(model().engineState().engineWhiteDifficulty, 2);
  EXPECT_EQ(model().engineState().engineBlackDifficulty, 5);

  ASSERT_NE(startClassic(), nullptr);
  // The modes map to player counts 1 (against the engine), 2 (two players) and 3 (engine against
  // engine).
  EXPECT_EQ(model().playerCount(), 3);
  // Four plies show both engines moving in turn; the count is printed if the 20-second wait runs
  // out.
  ASSERT_TRUE(testing::pumpUntil([&] { return plies() >= 4; }, 20000)) << plies();
}

TEST_F(PlayMenuTest, TwoPlayersAtOneMachine) {
  ASSERT_TRUE(testing::chooseSegment(menu(), QStringLiteral("gameModePicker"), 1));
  ASSERT_TRUE(testing::pumpUntil(
      [&] { return !menu()->findChild<QWidget*>(QStringLiteral("aiDifficultyPicker")); }));
  EXPECT_NE(menu()->findChild<QWidget*>(QStringLiteral("sidePicker")), nullptr);
  ASSERT_NE(startClassic(), nullptr);
  ASSERT_TRUE(testing::pumpUntil([&] { return model().gameController() != nullptr; }));
  EXPECT_EQ(model().playerCount(), 2);
  ASSERT_TRUE(testing::playTaps(model(), "e2e4"));
  ASSERT_TRUE(testing::playTaps(model(), "e7e5"));
  // 100 event rounds would give an attached engine time to move; the count must stay at the two
  // taps with White to move.
  testing::pumpEvents(100);
  EXPECT_EQ(plies(), 2u) << "no engine joins in";
  EXPECT_EQ(model().gameSession().turn(), Player::player1);
}

TEST_F(PlayMenuTest, PickersShowWhatTheModelHolds) {
  // 7 is none of the three counts the modes use, yet the mode picker is expected to fall back to
  // its first segment.
  model().setPlayerCount(7);
  model().setPlayerSide(Player::random);
  model().setAIDifficulty(2);
  ASSERT_TRUE(testing::pumpUntil([&] {
    auto* mode = menu()->findChild<QWidget*>(QStringLiteral("gameModePicker"));
    return mode && mode->findChild<GameSegmentedControl*>()->selectedIndex() == 0;
  }));
  auto* side = menu()->findChild<QWidget*>(QStringLiteral("sidePicker"));
  ASSERT_NE(side, nullptr);
  // Random has no segment of its own, so the picker shows the first while the model keeps random;
  // only a tap makes the side concrete in both selectedSide and playerSide.
  EXPECT_EQ(side->findChild<GameSegmentedControl*>()->selectedIndex(), 0) << "random shows White";
  EXPECT_EQ(model().selectedSide(), Player::random) << "and stays random until a tap";
  ASSERT_TRUE(testing::chooseSegment(menu(), QStringLiteral("sidePicker"), 0));
  EXPECT_EQ(model().selectedSide(), Player::player1);
  EXPECT_EQ(model().playerSide(), Player::player1);
}

TEST_F(PlayMenuTest, GamesFromThePlayMenuAreUntimed) {
  // The limit of 10 takes effect at once; the menu then resets it to 0 within a frame, and player
  // 1's remaining time with it.
  model().setTimeLimitMinutes(10);
  EXPECT_EQ(model().timeLimit(), 10);
  ASSERT_TRUE(testing::pumpUntil([&] { return model().timeLimit() == 0; }));
  EXPECT_EQ(model().timers().player1Remaining(), TimerService::Duration::zero());
  // A mode that remembers a limit brings it back; one frame later it is gone again.
  model().setPreferredTimeLimit(2, 5);
  model().setPlayerCount(2);
  ASSERT_TRUE(testing::pumpUntil([&] { return model().timeLimit() == 0; }));
}

TEST_F(PlayMenuTest, AGameOnTopKeepsItsClockAndTheMenuResetsItOnReturn) {
  ASSERT_NE(startClassic(), nullptr);
  ASSERT_TRUE(testing::pumpUntil([&] { return model().gameController() != nullptr; }));
  // A timed game taken over while the play menu lies below, as a restore or import does.
  model().setTimeLimitMinutes(5);
  // notifyListeners makes the menu below react as on any model update; the limit of 5 must survive
  // while a game lies on top.
  model().notifyListeners();
  testing::pumpEvents(100);
  EXPECT_EQ(model().timeLimit(), 5) << "the menu below must not take the clock away";
  // Popping the game makes the play menu current again, and only then does it reset the limit to
  // 0.
  app->navigator().pop();
  EXPECT_TRUE(testing::pumpUntil([&] { return model().timeLimit() == 0; }));
}

TEST_F(PlayMenuTest, MistakesButtonFollowsTheStoredPuzzles) {
  testing::pumpEvents(50);
  auto* button = menu()->findChild<QWidget*>(QStringLiteral("play-menu-mistakes"));
  ASSERT_NE(button, nullptr);
  // The store is empty in a fresh home; a count that changes shows or hides the button at once.
  MistakePuzzles::count().set(0);
  EXPECT_FALSE(button->isVisibleTo(menu()));
  MistakePuzzles::count().set(3);
  EXPECT_TRUE(button->isVisibleTo(menu()));
  MistakePuzzles::count().set(0);
  EXPECT_FALSE(button->isVisibleTo(menu()));
  // With nothing stored, the route pushes nothing.
  QCoro::waitFor(PlayMenuRoutes::openMistakePuzzles(menu(), model()));
  // Depth 2 is the main menu and the play menu.
  EXPECT_EQ(app->navigator().depth(), 2);
}

TEST_F(PlayMenuTest, StartingAGameLeavesANetworkMatchOpeningSavedGamesDoesNot) {
  auto peer = std::make_shared<testing::RecordingNetworkMatchPeer>();
  // The reference stays valid because the shared pointer keeps the peer alive, so later reads see
  // each leave it records.
  const int& resets = peer->leaves;
  model().configureNetworkMatch(NetworkMatchSetup::lan(true, Player::player1, peer), false);
  ASSERT_TRUE(app->press(QStringLiteral("play-menu-saved-games")));
  // Depth 3 is the main menu, the play menu and the saved-games view.
  ASSERT_TRUE(testing::pumpUntil([&] { return app->navigator().depth() == 3; }));
  EXPECT_EQ(app->current()->objectName(), QStringLiteral("saved-games-view"));
  EXPECT_EQ(resets, 0);
  EXPECT_TRUE(model().networkMatch().isLan());
  app->navigator().pop();
  testing::pumpEvents(10);
  ASSERT_NE(startClassic(), nullptr);
  // Exactly one leave, recorded when the classic game starts.
  EXPECT_EQ(resets, 1);
  EXPECT_FALSE(model().networkMatch().isLan());
}

// Every way to a local game over a running online match leaves it on the server before the
// model forgets it, so the opponent is told instead of waiting on a game nobody plays.
TEST_F(PlayMenuTest, EveryWayToALocalGameLeavesTheOnlineMatchOnTheServerFirst) {
  testing::FakeOnlineController online;
  // The fake's leaves counter and whileLeaving hook let the test see each leave on the server.
  app->root().shell().setOnlineMatchSource(&online);
  std::vector<bool> onlineWhileLeaving;
  // The hook records whether the model still held the online match when the leave happened; each
  // entry must be true.
  online.whileLeaving = [&] { onlineWhileLeaving.push_back(model().networkMatch().isOnline()); };
  using Route = std::function<QCoro::Task<>(QWidget*, AppModel&)>;
  // A library route built by the test: it pushes a chess view holding an imported state built from
  // empty input and awaits the push's task.
  const Route openSavedGame = [](QWidget* context, AppModel& model) -> QCoro::Task<> {
    ChessViewArgs args;
    args.savedState = GameStateStorage::buildImportedGameState({});
    QCoro::Task<std::optional<QVariant>> shown =
        Navigator::of(context)->push(std::make_unique<ChessView>(model, std::move(args)));
    co_await std::move(shown);
  };
  const std::vector<std::pair<const char*, Route>> routes = {
      {"classic game", PlayMenuRoutes::openClassicGame},
      {"army setup", PlayMenuRoutes::openCustomSetup},
      {"saved game from the library", openSavedGame},
  };
  // Each route gets a fresh online match with its own peer, so the leave count and hook entry
  // checked below belong to that route alone.
  for (const auto& [name, route] : routes) {
    SCOPED_TRACE(name);
    auto peer = std::make_shared<testing::RecordingNetworkMatchPeer>();
    model().configureNetworkMatch(
        NetworkMatchSetup::online(180, Player::player2, QStringLiteral("public-me"),
                                  QStringLiteral("session-1"), peer),
        false);
    ASSERT_TRUE(model().networkMatch().isOnline());
    const int leavesBefore = online.leaves;
    [[maybe_unused]] QCoro::Task<> opening = route(menu(), model());
    // The wait needs both the game on top (depth 3) and the online match gone from the model.
    ASSERT_TRUE(testing::pumpUntil(
        [&] { return app->navigator().depth() == 3 && !model().networkMatch().isOnline(); }));
    // Exactly one more leave per route: a route that leaves twice or never fails here.
    EXPECT_EQ(online.leaves, leavesBefore + 1);
    EXPECT_EQ(onlineWhileLeaving.back(), true);
    EXPECT_FALSE(model().networkMatch().isOnline());
    // The local player is cleared along with the online flag.
    EXPECT_EQ(model().networkMatch().localPlayer, std::nullopt);
    app->navigator().pop();
    ASSERT_TRUE(testing::pumpUntil([&] { return app->navigator().depth() == 2; }));
  }
  // Points the shell back at its own controller before the fake, a local of this test, goes out of
  // scope.
  app->root().shell().setOnlineMatchSource(app->root().shell().onlinePvpController());
}

TEST(PlayMenuLayoutTest, PaddingAndGapOfTheWideBody) {
  // Width 1179 gives padding 14 and gap 20, while 1180 gives 16 and 30, so the wider values start
  // at exactly 1180.
  EXPECT_EQ(PlayMenuView::desktopPaddingAndGap(1179), (std::pair{14, 20}));
  EXPECT_EQ(PlayMenuView::desktopPaddingAndGap(1180), (std::pair{16, 30}));
}

}  // namespace
}  // namespace zorvathan
