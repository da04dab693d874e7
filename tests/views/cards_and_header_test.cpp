/*
 * Drives the selectable card and the screen header inside a real AppShell. Pages are pushed
 * through the navigator with transitions off, clicks go through QTest, and slot sizes are read
 * back after layout. The header's docs and settings actions build pages from static factories on
 * DesktopTopActions, so the fixture clears both when each test ends. Pure helpers for card text
 * colour, border width and action width are checked without a window.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "core/settings/app_themes.h"
#include "support/widget_test_support.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/screen_header.h"
#include "ui/kit/selectable_card.h"
#include "ui/kit/style_helpers.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/navigator.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {
namespace {

using testing::pumpEvents;
using testing::start;

class ShellTest : public ::testing::Test {
 protected:
  ShellTest() {
    shell.resize(1200, 800);
    // A zero duration lets a push finish within the pumped events instead of waiting for an
    // animation.
    shell.navigator()->setTransitionDuration(0);
    shell.show();
  }
  ~ShellTest() override {
    // The page factories are static, so one set by a test would stay active in later tests.
    DesktopTopActions::setTutorialPage({});
    DesktopTopActions::setSettingsPage({});
  }

  // Shows `content` at the top of a new page.
  template <class W>
  W* showOnPage(W* content) {
    auto page = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(page.get());
    // With no margins and a stretch below it, the content sits at the page's top at its own
    // height, so the sizes read back are its own.
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content);
    column->addStretch(1);
    // The events pumped after the push give the new page its layout and size before anything is
    // measured.
    start(shell.navigator()->push(std::move(page)));
    pumpEvents(20);
    return content;
  }

  AppShell shell;
};

TEST_F(ShellTest, CardSelectsOnFirstTapAndOpensOnSecond) {
  int opened = 0;
  int acted = 0;
  SelectableCard* card = nullptr;
  // card is assigned only after construction, and the lambda runs only on a click. The first tap
  // selects the card, and any later tap counts as opening it.
  auto onTap = [&] {
    if (card->isSelected())
      ++opened;
    else
      card->setSelected(true);
  };
  auto* action = new CardActionButton([&] { ++acted; }, AppIcons::styledSavedGameDelete());
  action->setObjectName("card-delete");
  card = showOnPage(new SelectableCard(false, onTap, {action}, new QLabel("Game 1"), "card-1"));
  auto* area = shell.findChild<QWidget*>("card-1");
  ASSERT_TRUE(area);

  QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(card->isSelected());
  EXPECT_EQ(opened, 0);
  QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(opened, 1);

  // The action button acts without counting as a tap on the card.
  QTest::mouseClick(shell.findChild<QWidget*>("card-delete"), Qt::LeftButton);
  EXPECT_EQ(acted, 1);
  EXPECT_EQ(opened, 1);
  // The action button is at least 36 wide whatever its icon's size.
  EXPECT_GE(action->width(), 36);
}

TEST(SelectableCardTest, SelectedTextsTurnGold) {
  const AppTheme& dark = appThemes().at(0);
  const QColor text = QColor::fromRgba(0xFF102030);
  // An unselected card returns the caller's colour unchanged and ignores the passed alpha.
  EXPECT_EQ(SelectableCard::textColor(dark, false, text, 0.4), text);
  EXPECT_EQ(SelectableCard::textColor(dark, true, text).rgba(), 0xFFFFDC82);
  const AppTheme& light = appThemes().at(7);
  ASSERT_TRUE(light.isLight());
  // On a light theme the selected colour is a darker gold, and it takes the passed alpha of 0.5
  // rather than the text's alpha.
  EXPECT_EQ(SelectableCard::textColor(light, true, text, 0.5).rgb(), QColor(0x7A5A12).rgb());
  EXPECT_NEAR(SelectableCard::textColor(light, true, text, 0.5).alphaF(), 0.5, 0.01);
  EXPECT_EQ(SelectableCard::borderWidth(0), 1.0);
  EXPECT_EQ(SelectableCard::borderWidth(1), 1.5);
}

TEST_F(ShellTest, WideHeaderGivesTheActionsTheirRoom) {
  ScreenHeaderOptions options;
  options.showBack = true;
  options.showDocs = true;
  options.showSettings = true;
  auto* header = showOnPage(new ScreenHeader(
      "Saved games", [] {}, nullptr, options));
  // With back, docs and settings shown, the wide header is 52 tall. Its 410-wide right slot gives
  // each of the two actions a 200 × 44 container.
  EXPECT_EQ(header->height(), 52);
  EXPECT_EQ(header->backSlot().width(), 48);
  EXPECT_EQ(header->rightSlot().width(), 410);
  for (const char* key : {"desktop-top-docs-container", "desktop-top-settings-container"}) {
    auto* box = shell.findChild<QWidget*>(key);
    ASSERT_TRUE(box) << key;
    EXPECT_EQ(box->width(), 200) << key;
    EXPECT_EQ(box->height(), 44) << key;
  }
}

TEST_F(ShellTest, WideHeaderWithoutSidesCentresTheTitle) {
  auto* header = showOnPage(new ScreenHeader("About", [] {}));
  EXPECT_EQ(header->backSlot().width(), 0);
  EXPECT_EQ(header->rightSlot().width(), 0);
  EXPECT_EQ(header->titleSlot().width(), header->width());
}

TEST_F(ShellTest, EmptyTitleLeavesItsRoomToTheActions) {
  ScreenHeaderOptions options;
  options.showBack = true;
  options.showSettings = true;
  shell.resize(300, 800);
  auto* header = showOnPage(new ScreenHeader(
      "  ", [] {}, nullptr, options));
  // min(300 - 48 - 0, 200) rather than min(300 - 48 - 80, 200).
  EXPECT_EQ(header->rightSlot().width(), 200);
  auto* titled = showOnPage(new ScreenHeader(
      "Title", [] {}, nullptr, options));
  // With a real title, 80 stays reserved for it: 300 − 48 − 80 = 172.
  EXPECT_EQ(titled->rightSlot().width(), 300 - 48 - 80);
}

TEST_F(ShellTest, HeaderScalesWithTheTextScale) {
  shell.uiContext()->setTextScale(1.5);
  ScreenHeaderOptions options;
  options.showBack = true;
  auto* header = showOnPage(new ScreenHeader(
      "Settings", [] {}, nullptr, options));
  // Both sizes scale with the text scale: 52 × 1.5 = 78 and 48 × 1.5 = 72.
  EXPECT_EQ(header->height(), 78);
  EXPECT_EQ(header->backSlot().width(), 72);
}

TEST_F(ShellTest, HeaderControlsFire) {
  int backs = 0;
  DesktopTopActions::setTutorialPage([] {
    auto page = std::make_unique<QWidget>();
    page->setObjectName("tutorial-page");
    return page;
  });
  DesktopTopActions::setSettingsPage([] {
    auto page = std::make_unique<QWidget>();
    page->setObjectName("settings-page");
    return page;
  });
  ScreenHeaderOptions options;
  options.showBack = true;
  options.showDocs = true;
  options.showSettings = true;
  auto* header = showOnPage(new ScreenHeader(
      "Library", [&] { ++backs; }, nullptr, options));
  QTest::mouseClick(header->backButton(), Qt::LeftButton);
  EXPECT_EQ(backs, 1);

  // The docs action pushes exactly one page, built by the tutorial factory, on top of the current
  // depth.
  const int depth = shell.navigator()->depth();
  QTest::mouseClick(shell.findChild<QWidget*>("desktop-top-docs-action"), Qt::LeftButton);
  pumpEvents(20);
  ASSERT_EQ(shell.navigator()->depth(), depth + 1);
  EXPECT_EQ(shell.navigator()->currentPage()->objectName(), "tutorial-page");
  // Popping first brings the header page back, so the settings action is clicked on it again.
  shell.navigator()->pop();
  pumpEvents(20);
  QTest::mouseClick(shell.findChild<QWidget*>("desktop-top-settings-action"), Qt::LeftButton);
  pumpEvents(20);
  EXPECT_EQ(shell.navigator()->currentPage()->objectName(), "settings-page");
}

TEST_F(ShellTest, NarrowHeaderSlots) {
  ScreenHeaderOptions options;
  options.wideLayout = false;
  options.showBack = true;
  auto* header = showOnPage(new ScreenHeader(
      "Puzzles", [] {}, nullptr, options));
  EXPECT_EQ(header->height(), 41);
  EXPECT_EQ(header->backSlot().width(), 34);
  // A narrow header keeps a 34-wide right slot, the same width as the back slot, even though no
  // right-hand action is shown.
  EXPECT_EQ(header->rightSlot().width(), 34);
  // At 1200 × 600 the viewport is compact (see ViewportTest). That shrinks the header from 41 to
  // 36 and the back slot from 34 to 31.
  shell.resize(1200, 600);  // compact
  pumpEvents(20);
  auto* compact = showOnPage(new ScreenHeader(
      "Puzzles", [] {}, nullptr, options));
  EXPECT_EQ(compact->height(), 36);
  EXPECT_EQ(compact->backSlot().width(), 31);
}

TEST(DesktopTopActionsTest, ActionWidths) {
  // Two actions in 410 get 200 each, the width the wide header gives its containers. A room of 60
  // is raised to 44, and a single action takes all 150. A negative room gives 270 at scale 1.5,
  // and the last flag caps two actions at 180.
  EXPECT_EQ(DesktopTopActions::actionWidth(410, 2, 1, false), 200);
  EXPECT_EQ(DesktopTopActions::actionWidth(60, 2, 1, false), 44);
  EXPECT_EQ(DesktopTopActions::actionWidth(150, 1, 1, false), 150);
  EXPECT_EQ(DesktopTopActions::actionWidth(-1, 2, 1.5, false), 270);
  EXPECT_EQ(DesktopTopActions::actionWidth(410, 2, 1, true), 180);
}

}  // namespace
}  // namespace zorvathan
