#include <gtest/gtest.h>

#include <QScrollArea>

#include "library_test_support.h"
#include "views/components/saved_games/saved_game_card.h"
#include "views/saved_games_view.h"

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
  const QRect window = root->window()->rect();
  for (QWidget* widget : widgets) {
    if (!widget->isVisible()) continue;
    const QRect box(widget->mapTo(root->window(), QPoint(0, 0)), widget->size());
    EXPECT_GE(box.left(), window.left()) << widget->objectName().toStdString();
    EXPECT_LE(box.right(), window.right()) << widget->objectName().toStdString();
  }
}

TEST(LibraryScreenshots, SavedGames) {
  testing::clearSavedGames();
  const qint64 base = QDateTime(QDate(2026, 3, 2), QTime(18, 45)).toMSecsSinceEpoch();
  insertSavedGame("__autosave__", true, base + 9000000, std::nullopt, gameState({"e2e4"}, 1));
  insertSavedGame("lib_1", false, base, QStringLiteral("Sunday match with a long name that wraps"),
                  gameState({"e2e4", "e7e5", "g1f3"}, 2, true));
  insertSavedGame("lib_2", false, base - 86400000, std::nullopt, gameState({"d2d4"}, 3));
  for (const Look& look : kLooks) {
    SCOPED_TRACE(look.name);
    ScreenHarness harness(nullptr, look.size);
    harness.setTheme(QString::fromLatin1(look.theme));
    harness.setLanguage(QString::fromLatin1(look.language));
    auto* view = harness.push(std::make_unique<SavedGamesView>(harness.model()));
    ASSERT_TRUE(pumpUntil([&] { return !view->isLoading(); }));
    pumpEvents(30);
    ASSERT_TRUE(harness.click("saved-game-card-lib_1"));
    const auto cards = view->findChildren<SavedGameCard*>();
    EXPECT_EQ(cards.size(), 3);
    QList<QWidget*> parts(cards.begin(), cards.end());
    parts.append(harness.find("import-from-clipboard"));
    expectInsideWindow(view, parts);
    harness.screenshot(QStringLiteral("saved_games_%1").arg(QString::fromLatin1(look.name)));
  }
  testing::clearSavedGames();
  ScreenHarness harness(nullptr, {1280, 800});
  auto* view = harness.push(std::make_unique<SavedGamesView>(harness.model()));
  ASSERT_TRUE(pumpUntil([&] { return !view->isLoading(); }));
  EXPECT_TRUE(harness.find("saved-games-empty"));
  harness.screenshot(QStringLiteral("saved_games_empty"));
}

}  // namespace
}  // namespace zorvathan
