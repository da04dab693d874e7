// Renders the main menu and the play menu offscreen for a person to look at:
// ZORVATHAN_SCREENSHOT_DIR names the folder (a temporary one otherwise).
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include "core/platform/preferences_store.h"
#include "menus_test_support.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;

// Saves 16 images: two window sizes, two themes and two languages give 8 stems such as
// "phone_light_ar", each used for one main-menu and one play-menu image.
TEST(MenuScreenshotsTest, MainMenuAndPlayMenuInEveryForm) {
  PreferencesStore::instance().setBool(QStringLiteral("hasSeenOnboarding"), true);
  PreferencesStore::instance().setString(QStringLiteral("lastSeenWhatsNewVersion"),
                                         QStringLiteral("1.3.1"));
  struct Form {
    const char* name;
    QSize size;
  };
  for (const Form form : {Form{"wide", QSize(1280, 800)}, Form{"phone", QSize(390, 844)}}) {
    // Theme 0 is named dark in the file name, and the other one is the first light theme the
    // support code reports.
    for (const int theme : {0, testing::firstLightTheme()}) {
      for (const char* language : {"en", "ar"}) {
        const QString stem = QStringLiteral("%1_%2_%3")
                                 .arg(QString::fromLatin1(form.name),
                                      theme == 0 ? QStringLiteral("dark") : QStringLiteral("light"),
                                      QString::fromLatin1(language));
        SCOPED_TRACE(stem.toStdString());
        testing::RootFixture app(nullptr, {}, form.size);
        app.reachMainMenu();
        // `waitFor` blocks until each coroutine has finished, so the theme and language are
        // applied before the 150 rounds of events let the layout settle and the grab is taken.
        QCoro::waitFor(app.model().setTheme(theme));
        QCoro::waitFor(app.model().setLanguageCode(QString::fromLatin1(language)));
        testing::pumpEvents(150);
        const QImage menu = app.root().grab().toImage();
        ASSERT_FALSE(menu.isNull());
        // The grab covers the whole root widget, so its size must equal the window size of the
        // form.
        EXPECT_EQ(menu.size(), form.size);
        EXPECT_TRUE(menu.save(testing::screenshotsDir() + "/main_menu_" + stem + ".png"));

        ASSERT_TRUE(app.press(QStringLiteral("main-menu-play")));
        ASSERT_TRUE(testing::pumpUntil([&] { return app.navigator().depth() == 2; }));
        testing::pumpEvents(150);
        const QImage play = app.root().grab().toImage();
        EXPECT_TRUE(play.save(testing::screenshotsDir() + "/play_menu_" + stem + ".png"));
      }
    }
  }
  QCoro::waitFor([]() -> QCoro::Task<> { co_return; }());
  // Clears the language and resets the theme name in the shared store, so later tests in the
  // binary do not start in the last language and theme used here.
  PreferencesStore::instance().setString(QStringLiteral("languageCode"), {});
  PreferencesStore::instance().setString(QStringLiteral("themeName"), QStringLiteral("Ocean"));
}

}  // namespace
}  // namespace zorvathan
