/*
 * Tests the main menu's layout rule, its statistics cards, where its entries lead, and when the
 * what's-new dialog or the tutorial appears. The first two tests call the pure functions
 * `mainMenuMetrics` and `mainMenuWinRate` directly. The fixture tests build a whole window with
 * `RootFixture`, reach the main menu, and pump the event loop until the expected widget or dialog
 * state shows up. Every test shares the `PreferencesStore` singleton, so tests that change the
 * game counters set them back to zero before they end.
 */
#include <gtest/gtest.h>

#include "core/platform/preferences_store.h"
#include "l10n/localization_lookup.h"
#include "menus_test_support.h"
#include "ui/screens/main_menu/main_menu_stats.h"
#include "ui/screens/main_menu/main_menu_view.h"
#include "ui/screens/play_menu/play_menu_view.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;

// The table pins each boundary. Width 600 gives two columns and 599.9 does not. Height 360 keeps
// the 128 logo and 359 drops it to 84. A compact single column gets 104, while compact two columns
// get 84 when short and 128 when tall.
TEST(MainMenuMetricsTest, ColumnsAndLogoFollowTheRoom) {
  struct Case {
    double width;
    double height;
    bool compact;
    bool twoColumns;
    double logo;
  };
  for (const Case& c : {
           Case{600, 700, false, true, 128},  // exactly 600 is wide enough
           Case{599.9, 700, false, false, 128},
           Case{800, 360, false, true, 128},  // exactly 360 high keeps the big logo
           Case{800, 359, false, true, 84},
           Case{700, 300, true, true, 84},  // compact but two columns: never the 104 logo
           Case{700, 600, true, true, 128},
           Case{340, 600, true, false, 104},
           Case{340, 900, false, false, 128},
       }) {
    // Every table case passes true as the first argument. The check after the loop shows that
    // false keeps a single column even at 1200x800.
    const MainMenuMetrics metrics = mainMenuMetrics(true, c.width, c.height, c.compact);
    EXPECT_EQ(metrics.twoColumns, c.twoColumns) << c.width << "x" << c.height;
    EXPECT_EQ(metrics.logoHeight, c.logo) << c.width << "x" << c.height;
  }
  EXPECT_FALSE(mainMenuMetrics(false, 1200, 800, false).twoColumns);
}

// The pair is games played, then games won, as the counters set in the fixture tests confirm (3
// played and 2 won show 67%). 2/3 is 66.67, which gives 67. 1/8 is exactly 12.5 and rounds up to
// 13. Zero games give 0 rather than dividing by zero.
TEST(MainMenuStatsTest, WinRateRoundsHalvesAway) {
  EXPECT_EQ(mainMenuWinRate({0, 0}), 0);
  EXPECT_EQ(mainMenuWinRate({3, 2}), 67);
  EXPECT_EQ(mainMenuWinRate({8, 1}), 13);  // exactly 12.5
  EXPECT_EQ(mainMenuWinRate({4, 4}), 100);
}

class MainMenuTest : public ::testing::Test {
 protected:
  // Marks onboarding as seen and the news as read, so reaching the main menu opens neither the
  // tutorial nor the what's-new dialog. The version string is the one the what's-new test expects
  // to find stored after the dialog is shown.
  void SetUp() override {
    PreferencesStore& store = PreferencesStore::instance();
    store.setBool(QStringLiteral("hasSeenOnboarding"), true);
    store.setString(QStringLiteral("lastSeenWhatsNewVersion"), QStringLiteral("1.3.1"));
  }
};

TEST_F(MainMenuTest, StatisticsAndTheAboutEntryInBothLayouts) {
  // The counters are written before the fixture is built, so the first view reads 3 and 2 and
  // shows "3" and "67%".
  PreferencesStore::instance().setInt(QStringLiteral("mainMenuGamesPlayed"), 3);
  PreferencesStore::instance().setInt(QStringLiteral("mainMenuGamesWon"), 2);
  // 1280 wide gives the two-column layout and 390 wide the single column. Both sizes stay clear of
  // the 600 boundary, so width > 600 matches the metrics rule.
  for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
    SCOPED_TRACE(size.width());
    testing::RootFixture app(nullptr, {}, size);
    app.reachMainMenu();
    auto* view = qobject_cast<MainMenuView*>(app.current());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->metrics().twoColumns, size.width() > 600);
    auto* games = app.find<MainMenuStatCard>(QStringLiteral("mainMenuGamesCard"));
    auto* rate = app.find<MainMenuStatCard>(QStringLiteral("mainMenuWinRateCard"));
    ASSERT_TRUE(games && rate);
    // The card values can arrive after the view appears, so the test pumps events until the count
    // is shown.
    ASSERT_TRUE(testing::pumpUntil([&] { return games->value() == QStringLiteral("3"); }));
    EXPECT_EQ(rate->value(), QStringLiteral("67%"));
    // The about entry exactly once: under the statistics, or as the last list button.
    EXPECT_EQ(view->findChildren<QWidget*>(QStringLiteral("main-menu-about")).size(), 1);
    QWidget* buttons = view->findChild<QWidget*>(QStringLiteral("mainMenuButtons"));
    ASSERT_NE(buttons, nullptr);
    // In the single-column layout the about entry lives inside the button list. In the two-column
    // layout it sits outside it, under the statistics.
    EXPECT_EQ(buttons->findChild<QWidget*>(QStringLiteral("main-menu-about")) != nullptr,
              size.width() <= 600);
  }
  // The store outlives this test, so the counters go back to zero for the tests that expect empty
  // statistics.
  PreferencesStore::instance().setInt(QStringLiteral("mainMenuGamesPlayed"), 0);
  PreferencesStore::instance().setInt(QStringLiteral("mainMenuGamesWon"), 0);
}

TEST_F(MainMenuTest, StatisticsFollowACountedGame) {
  testing::RootFixture app;
  app.reachMainMenu();
  auto* games = app.find<MainMenuStatCard>(QStringLiteral("mainMenuGamesCard"));
  ASSERT_NE(games, nullptr);
  // Relies on earlier tests having reset the counters to zero.
  ASSERT_TRUE(testing::pumpUntil([&] { return games->value() == QStringLiteral("0"); }));
  EXPECT_EQ(app.find<MainMenuStatCard>(QStringLiteral("mainMenuWinRateCard"))->value(),
            QStringLiteral("0%"));
  PreferencesStore::instance().setInt(QStringLiteral("mainMenuGamesPlayed"), 8);
  PreferencesStore::instance().setInt(QStringLiteral("mainMenuGamesWon"), 1);
  // The stored counters change first, and then the model's announcement makes the existing view
  // refresh without being rebuilt. 8 played with 1 won is the same 12.5 case as above, so the rate
  // shows "13%".
  app.model().announceMainMenuStatsChanged();
  EXPECT_TRUE(testing::pumpUntil([&] { return games->value() == QStringLiteral("8"); }));
  EXPECT_EQ(app.find<MainMenuStatCard>(QStringLiteral("mainMenuWinRateCard"))->value(),
            QStringLiteral("13%"));
  PreferencesStore::instance().setInt(QStringLiteral("mainMenuGamesPlayed"), 0);
  PreferencesStore::instance().setInt(QStringLiteral("mainMenuGamesWon"), 0);
}

// Each entry pushes one screen above the menu, giving depth 2. Popping and pumping before the next
// case puts the menu back on top, so the next press reaches it.
TEST_F(MainMenuTest, EntriesOpenTheirScreens) {
  testing::RootFixture app;
  app.reachMainMenu();
  struct Case {
    const char* button;
    const char* page;
  };
  for (const Case& c :
       {Case{"main-menu-lan", "lanSpikeView"}, Case{"main-menu-online", "onlineLobbyView"},
        Case{"main-menu-play", "playMenuView"}}) {
    SCOPED_TRACE(c.button);
    ASSERT_TRUE(app.press(QString::fromLatin1(c.button)));
    ASSERT_TRUE(testing::pumpUntil([&] { return app.navigator().depth() == 2; }));
    EXPECT_EQ(app.current()->objectName(), QString::fromLatin1(c.page));
    app.navigator().pop();
    testing::pumpEvents(5);
  }
  // After the loop, play is pressed once more to check that the navigator records the play route.
  ASSERT_TRUE(app.press(QStringLiteral("main-menu-play")));
  ASSERT_TRUE(testing::pumpUntil([&] { return app.navigator().depth() == 2; }));
  EXPECT_TRUE(app.navigator().hasRoute(Navigator::kPlayRoute));
}

TEST_F(MainMenuTest, WhatsNewIsShownOnceToUsersWhoFinishedTheTutorial) {
  // An older stored version makes the news due for a user who has already finished the tutorial.
  PreferencesStore::instance().setString(QStringLiteral("lastSeenWhatsNewVersion"),
                                         QStringLiteral("1.2.0"));
  {
    testing::RootFixture app;
    app.reachMainMenu();
    ASSERT_TRUE(testing::pumpUntil([&] { return app.openDialogs() == 1; }));
    const AppLocalizations text = lookupAppLocalizations(QLocale(QLocale::English));
    EXPECT_TRUE(app.dialogTexts().contains(text.whatsNewTitle()));
    // This is checked while the dialog is still open: the version is stored as seen when the
    // dialog is shown, not when it is dismissed.
    EXPECT_EQ(app.model().preferences().lastSeenWhatsNewVersion(), QStringLiteral("1.3.1"));
    ASSERT_TRUE(app.pressDialogButton(text.ok()));
    EXPECT_TRUE(testing::pumpUntil([&] { return app.openDialogs() == 0; }));
  }
  {
    // A second window reads the same shared store. After 100 rounds of events it must have opened
    // no dialog.
    testing::RootFixture again;
    again.reachMainMenu();
    testing::pumpEvents(100);
    EXPECT_EQ(again.openDialogs(), 0) << "not twice for the same version";
  }
}

TEST_F(MainMenuTest, TheTutorialComesFirstAndMarksTheNewsAsSeen) {
  // With the tutorial not yet seen and older news stored, the first screen must be the onboarding
  // view rather than the main menu or a dialog.
  PreferencesStore::instance().setBool(QStringLiteral("hasSeenOnboarding"), false);
  PreferencesStore::instance().setString(QStringLiteral("lastSeenWhatsNewVersion"),
                                         QStringLiteral("1.2.0"));
  testing::RootFixture app;
  ASSERT_TRUE(testing::pumpUntil([&] { return app.current() != nullptr; }));
  EXPECT_EQ(app.current()->objectName(), QStringLiteral("onboardingView"));
  // Finishing takes a visit to every page; then the back chevron finishes.
  for (int page = 1; page < 8; ++page) {
    // Side navigation buttons 1 to 7 are pressed, and the page shown first needs no press.
    ASSERT_TRUE(app.press(QStringLiteral("onboarding-side-nav-") + QString::number(page)));
  }
  ASSERT_TRUE(app.press(QStringLiteral("onboarding-finish")));
  ASSERT_TRUE(testing::pumpUntil([&] {
    return app.current() && app.current()->objectName() == QStringLiteral("mainMenuView");
  }));
  EXPECT_TRUE(app.model().preferences().hasSeenOnboarding());
  testing::pumpEvents(100);
  // The stored news version is still older here, yet no dialog may open after the tutorial.
  EXPECT_EQ(app.openDialogs(), 0) << "the news were part of the tutorial just finished";
}

}  // namespace
}  // namespace zorvathan
