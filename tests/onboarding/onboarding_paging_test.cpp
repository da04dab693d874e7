// The tutorial's paging: first run against replay, what Skip and Finish store and where they
// lead.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>

#include "core/platform/preferences_store.h"
#include "l10n/app_localizations.h"
#include "support/root_fixture.h"
#include "support/screenshot_support.h"
#include "support/test_support.h"
#include "support/widget_test_support.h"
#include "ui/kit/screen_header.h"
#include "ui/screens/onboarding/onboarding_view.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/dialog_layer.h"
#include "ui/shell/ui_context.h"

namespace zorvathan::testing {
namespace {

const QString kSeen = QStringLiteral("hasSeenOnboarding");
const QString kWhatsNew = QStringLiteral("lastSeenWhatsNewVersion");

// Each test starts in its own home, where the tutorial has never been finished.
class OnboardingPagingTest : public ::testing::Test {
 protected:
  static void storeFinished() {
    PreferencesStore& store = PreferencesStore::instance();
    store.setString(kWhatsNew, QStringLiteral("1.3.1"));
    store.setBool(kSeen, true);
  }

  static OnboardingView* tutorialOn(RootFixture& fixture) {
    pumpUntil([&] { return qobject_cast<OnboardingView*>(fixture.current()) != nullptr; });
    return qobject_cast<OnboardingView*>(fixture.current());
  }

  // The header on screen (a page change builds a new one and lets the old one go).
  static ScreenHeader* header(OnboardingView* view) {
    pumpEvents(1);
    for (auto* found : view->findChildren<ScreenHeader*>(QStringLiteral("onboarding-header"))) {
      if (found->isVisibleTo(view)) return found;
    }
    return nullptr;
  }
  // What the header shows: the back chevron and the Skip button.
  static bool chevronShown(OnboardingView* view) {
    ScreenHeader* shown = header(view);
    return shown && shown->backButton()->isVisibleTo(view);
  }
  static bool skipShown(OnboardingView* view) {
    pumpEvents(1);
    for (auto* button : view->findChildren<QAbstractButton*>(QStringLiteral("skipOnboarding"))) {
      if (button->isVisibleTo(view)) return true;
    }
    return false;
  }
  static void pressSideNav(RootFixture& fixture, int index) {
    ASSERT_TRUE(fixture.press(QStringLiteral("onboarding-side-nav-") + QString::number(index)));
  }
};

TEST_F(OnboardingPagingTest, FirstRunSwapsSkipForTheChevronOnTheLastUnvisitedPage) {
  RootFixture fixture;
  OnboardingView* view = tutorialOn(fixture);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isFirstRun());
  EXPECT_EQ(view->currentIndex(), 0);
  EXPECT_TRUE(skipShown(view));
  EXPECT_FALSE(chevronShown(view));
  // Seven distinct pages in any order, some twice, through the side navigation.
  for (int index : {5, 2, 2, 0, 6, 3, 1, 4, 5}) {
    pressSideNav(fixture, index);
    EXPECT_EQ(view->currentIndex(), index);
    EXPECT_TRUE(skipShown(view)) << "after page " << index;
    EXPECT_FALSE(chevronShown(view)) << "after page " << index;
  }
  EXPECT_EQ(view->visitedPages().size(), 7u);
  pressSideNav(fixture, 7);
  EXPECT_TRUE(view->canFinish());
  EXPECT_FALSE(skipShown(view));
  EXPECT_TRUE(chevronShown(view));
}

TEST_F(OnboardingPagingTest, SkipOpensTheMenuAndStoresNothing) {
  {
    RootFixture fixture;
    OnboardingView* view = tutorialOn(fixture);
    ASSERT_NE(view, nullptr);
    pressSideNav(fixture, 3);
    ASSERT_TRUE(fixture.press(QStringLiteral("skipOnboarding")));
    ASSERT_TRUE(pumpUntil([&] {
      return fixture.current() && fixture.current()->objectName() == QStringLiteral("mainMenuView");
    }));
    EXPECT_EQ(fixture.navigator().depth(), 1);
    EXPECT_FALSE(PreferencesStore::instance().contains(kSeen));
    EXPECT_FALSE(PreferencesStore::instance().contains(kWhatsNew));
  }
  // The next start shows the tutorial again, on its first page with only that page visited.
  RootFixture again;
  OnboardingView* view = tutorialOn(again);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->currentIndex(), 0);
  EXPECT_EQ(view->visitedPages(), std::set<int>{0});
}

TEST_F(OnboardingPagingTest, FinishStoresTheNewsVersionThenTheFlagAndShowsTheMenuWithoutNews) {
  RootFixture fixture;
  OnboardingView* view = tutorialOn(fixture);
  ASSERT_NE(view, nullptr);
  for (int index = 1; index < 8; ++index) pressSideNav(fixture, index);
  ASSERT_TRUE(chevronShown(view));
  header(view)->backButton()->click();
  ASSERT_TRUE(pumpUntil([&] {
    return fixture.current() && fixture.current()->objectName() == QStringLiteral("mainMenuView");
  }));
  EXPECT_TRUE(fixture.model().preferences().hasSeenOnboarding());
  // The store writes keys in the order they are first set.
  QFile file(PreferencesStore::instance().filePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray stored = file.readAll();
  const auto whatsNewAt = stored.indexOf(kWhatsNew.toUtf8());
  const auto seenAt = stored.indexOf(kSeen.toUtf8());
  ASSERT_GE(whatsNewAt, 0);
  ASSERT_GE(seenAt, 0);
  EXPECT_LT(whatsNewAt, seenAt);
  EXPECT_EQ(QJsonDocument::fromJson(stored).object().value(kSeen).toBool(), true);
  pumpEvents(300);
  EXPECT_EQ(fixture.openDialogs(), 0) << "the news of this version count as seen";
}

// A full disk: finishing the tutorial still opens the menu (the tutorial counts as seen for this
// run), and the user is told that the settings were not saved, so the tutorial that comes back at
// the next start does not come back silently.
TEST_F(OnboardingPagingTest, FinishOnAFullDiskOpensTheMenuAndSaysTheSettingsWereNotSaved) {
  RootFixture fixture;
  OnboardingView* view = tutorialOn(fixture);
  ASSERT_NE(view, nullptr);
  for (int index = 1; index < 8; ++index) pressSideNav(fixture, index);
  ASSERT_TRUE(chevronShown(view));
  const QString notSaved = fixture.root().shell().uiContext()->localizations().settingsNotSaved();
  {
    FileSizeLimit fullDisk(16);
    header(view)->backButton()->click();
    ASSERT_TRUE(pumpUntil([&] {
      return fixture.current() && fixture.current()->objectName() == QStringLiteral("mainMenuView");
    }));
    EXPECT_TRUE(pumpUntil([&] { return fixture.dialogTexts().contains(notSaved); }))
        << fixture.dialogTexts().join(" | ").toStdString();
  }
  EXPECT_EQ(fixture.openDialogs(), 1) << "told once, for both markers";
  EXPECT_FALSE(QFile::exists(PreferencesStore::instance().filePath()));
}

TEST_F(OnboardingPagingTest, ReplayFromDocsShowsTheChevronAtOnceAndReturnsWithoutWriting) {
  storeFinished();
  RootFixture fixture;
  fixture.reachMainMenu();
  const QByteArray before = [] {
    QFile file(PreferencesStore::instance().filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  ASSERT_TRUE(fixture.press(QStringLiteral("desktop-top-docs-action")));
  OnboardingView* view = tutorialOn(fixture);
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->isFirstRun());
  EXPECT_TRUE(chevronShown(view));
  EXPECT_FALSE(skipShown(view));
  // Selecting the page shown changes nothing; system back leaves a replay.
  view->goToPage(0);
  EXPECT_EQ(view->visitedPages(), std::set<int>{0});
  fixture.navigator().maybePop();
  ASSERT_TRUE(pumpUntil([&] {
    return fixture.current() && fixture.current()->objectName() == QStringLiteral("mainMenuView");
  }));
  // Finish through the chevron returns too.
  ASSERT_TRUE(fixture.press(QStringLiteral("desktop-top-docs-action")));
  view = tutorialOn(fixture);
  ASSERT_NE(view, nullptr);
  header(view)->backButton()->click();
  ASSERT_TRUE(pumpUntil([&] {
    return fixture.current() && fixture.current()->objectName() == QStringLiteral("mainMenuView");
  }));
  QFile file(PreferencesStore::instance().filePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
}

TEST_F(OnboardingPagingTest, OpenedFromDocsBeforeTheFirstFinishItIsAFirstRun) {
  RootFixture fixture;
  fixture.reachMainMenu();  // through Skip: nothing stored
  QWidget* opener = fixture.current();
  ASSERT_TRUE(fixture.press(QStringLiteral("desktop-top-docs-action")));
  OnboardingView* view = tutorialOn(fixture);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isFirstRun());
  EXPECT_TRUE(skipShown(view));
  EXPECT_FALSE(chevronShown(view));
  // System back is refused.
  fixture.navigator().maybePop();
  pumpEvents(20);
  EXPECT_EQ(fixture.current(), view);
  // Skip puts the menu in the tutorial's place only: the screen it was opened from stays under.
  QPointer<QWidget> openerAlive(opener);
  ASSERT_TRUE(fixture.press(QStringLiteral("skipOnboarding")));
  ASSERT_TRUE(pumpUntil([&] {
    return fixture.current() && fixture.current()->objectName() == QStringLiteral("mainMenuView");
  }));
  EXPECT_EQ(fixture.navigator().depth(), 2);
  EXPECT_NE(fixture.current(), opener);
  ASSERT_TRUE(openerAlive);
  ASSERT_TRUE(fixture.navigator().pop());
  EXPECT_EQ(fixture.current(), opener);
}

// A window too narrow for the side navigation and a readable page folds the sections into
// lines of buttons above the page, all of them in the window; a wide one keeps the side column.
TEST_F(OnboardingPagingTest, ANarrowWindowFoldsTheSectionsAboveThePage) {
  for (const int width : {360, 420, 1024}) {
    SCOPED_TRACE(width);
    RootFixture fixture(nullptr, {}, QSize(width, 800));
    OnboardingView* view = tutorialOn(fixture);
    ASSERT_NE(view, nullptr);
    const bool folded = width < OnboardingView::kFoldedNavWidth;
    ASSERT_TRUE(pumpUntil([&] {
      auto* lines = view->findChild<QWidget*>(QStringLiteral("onboarding-folded-nav"));
      return (lines && lines->isVisibleTo(view)) == folded;
    }));
    pumpEvents(50);
    const QRect window(QPoint(0, 0), fixture.root().size());
    for (int i = 0; i < 8; ++i) {
      auto* button =
          view->findChild<QWidget*>(QStringLiteral("onboarding-side-nav-") + QString::number(i));
      ASSERT_NE(button, nullptr) << i;
      const QRect box(button->mapTo(&fixture.root(), QPoint(0, 0)), button->size());
      EXPECT_TRUE(window.contains(box)) << i;
    }
    QScrollArea* page = nullptr;
    for (auto* area : view->findChildren<QScrollArea*>(QStringLiteral("onboarding-page-scroll"))) {
      if (area->isVisibleTo(view)) page = area;
    }
    ASSERT_NE(page, nullptr);
    // The page keeps the window's width but for its margins and padding.
    EXPECT_GE(page->viewport()->width(), std::min(width, 720) - 100);
  }
}

// The walkthroughs' Next builds the next step in place: the page stays where the reader
// scrolled it and the row of buttons stays in view.
TEST_F(OnboardingPagingTest, NextInAWalkthroughKeepsThePageWhereItWas) {
  for (const int page : {5, 6}) {
    SCOPED_TRACE(page);
    RootFixture fixture(nullptr, {}, QSize(1024, 768));
    OnboardingView* view = tutorialOn(fixture);
    ASSERT_NE(view, nullptr);
    view->goToPage(page);
    pumpEvents(100);
    QScrollArea* scroll = nullptr;
    for (auto* area : view->findChildren<QScrollArea*>(QStringLiteral("onboarding-page-scroll"))) {
      if (area->isVisibleTo(view)) scroll = area;
    }
    ASSERT_NE(scroll, nullptr);
    const auto next = [&]() -> QAbstractButton* {
      for (auto* button :
           scroll->findChildren<QAbstractButton*>(QStringLiteral("onboarding-next"))) {
        if (button->isVisibleTo(scroll)) return button;
      }
      return nullptr;
    };
    ASSERT_NE(next(), nullptr);
    scroll->ensureWidgetVisible(next(), 0, 0);
    pumpEvents(20);
    const int scrolled = scroll->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    QTest::mouseClick(next(), Qt::LeftButton);
    pumpEvents(100);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled);
    ASSERT_NE(next(), nullptr);
    const QRect shown(next()->mapTo(scroll->viewport(), QPoint(0, 0)), next()->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown));
  }
}

}  // namespace
}  // namespace zorvathan::testing
