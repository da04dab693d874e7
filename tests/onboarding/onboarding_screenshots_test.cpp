// Renders every tutorial page in each window size, theme and reading direction for a person to
// look at (ZORVATHAN_SCREENSHOT_DIR names the folder, a temporary one otherwise), and checks
// what a picture would show wrong: text cut short by its box, the overview's chips out of line.
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>
#include <QScrollArea>
#include <QVariantAnimation>

#include "support/root_fixture.h"
#include "support/screenshot_support.h"
#include "support/widget_test_support.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/screens/onboarding/castling_diagram.h"
#include "ui/screens/onboarding/onboarding_kit.h"
#include "ui/screens/onboarding/onboarding_pages.h"
#include "ui/screens/onboarding/onboarding_view.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;

// The page on screen, whole (the scroll area shows only its top).
QWidget* shownPage(OnboardingView* view) {
  for (auto* scroll : view->findChildren<QScrollArea*>(QStringLiteral("onboarding-page-scroll"))) {
    if (scroll->isVisibleTo(view)) return scroll->widget();
  }
  return nullptr;
}

// The first text shorter than its lines need at its width, or view shorter than its width asks
// for (boards, the castling strip, the poster); empty when all fit.
std::string firstCutShort(QWidget* scope) {
  for (QWidget* widget : scope->findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(scope) || widget->width() <= 0 || widget->layout() ||
        !widget->hasHeightForWidth()) {
      continue;
    }
    if (widget->height() + 1 >= widget->heightForWidth(widget->width())) continue;
    const auto* text = qobject_cast<TextBlock*>(widget);
    return std::string(widget->metaObject()->className()) + " \"" +
           (text ? text->text() : widget->objectName()).toStdString() + "\" at width " +
           std::to_string(widget->width());
  }
  return {};
}

// Labels on one line stay on one line: the header's Skip in every language.
bool wrapsOneWord(QWidget* scope) {
  for (TextBlock* text : scope->findChildren<TextBlock*>()) {
    if (!text->isVisibleTo(scope) || text->text().contains(QLatin1Char(' '))) continue;
    if (text->heightForWidth(text->width()) > text->heightForWidth(100000)) return true;
  }
  return false;
}

struct Form {
  const char* name;
  QSize size;
};

TEST(OnboardingScreenshotsTest, EveryPageInEveryForm) {
  // Wide is the window as it opens; narrow and phone are what a user can resize it to.
  for (const Form form : {Form{"wide", QSize(1280, 800)}, Form{"narrow", QSize(720, 800)},
                          Form{"phone", QSize(420, 820)}}) {
    for (const int theme : {0, testing::firstLightTheme()}) {
      for (const char* language : {"en", "ar"}) {
        const QString stem = QStringLiteral("%1_%2_%3")
                                 .arg(QString::fromLatin1(form.name),
                                      theme == 0 ? QStringLiteral("dark") : QStringLiteral("light"),
                                      QString::fromLatin1(language));
        SCOPED_TRACE(stem.toStdString());
        testing::RootFixture app(nullptr, {}, form.size);
        ASSERT_TRUE(testing::pumpUntil([&] { return app.model().initialized(); }));
        QCoro::waitFor(app.model().setTheme(theme));
        QCoro::waitFor(app.model().setLanguageCode(QString::fromLatin1(language)));
        testing::pumpEvents(150);
        for (int index = 0; index < kOnboardingPageCount; ++index) {
          SCOPED_TRACE(index);
          auto* view = qobject_cast<OnboardingView*>(app.current());
          ASSERT_NE(view, nullptr);
          view->goToPage(index);
          testing::pumpEvents(150);
          QWidget* page = shownPage(view);
          ASSERT_NE(page, nullptr);
          // A page that was just built may take a frame or two to settle.
          testing::pumpUntil([&] { return firstCutShort(view).empty(); });
          EXPECT_EQ(firstCutShort(view), "");
          EXPECT_FALSE(wrapsOneWord(view));
          const QString name = QStringLiteral("/tutorial_%1_%2").arg(stem).arg(index + 1);
          EXPECT_TRUE(app.root().grab().toImage().save(testing::screenshotsDir() + name + ".png"));
          EXPECT_TRUE(page->grab().toImage().save(testing::screenshotsDir() + name + "_whole.png"));
          if (index != 0) continue;
          // The chips stand in one line where there is room, and one under another on phones.
          const QList<FeatureChip*> chips = page->findChildren<FeatureChip*>();
          ASSERT_EQ(chips.size(), 3);
          if (isPhoneViewport(form.size)) {
            // Lined up at the leading side: the right edge when reading right to left.
            const auto leading = [](const QWidget* chip) {
              return chip->layoutDirection() == Qt::RightToLeft ? chip->geometry().right()
                                                                : chip->x();
            };
            EXPECT_EQ(leading(chips[0]), leading(chips[1]));
            EXPECT_LT(chips[0]->y(), chips[1]->y());
          } else if (form.size.width() >= 1000) {
            EXPECT_EQ(chips[0]->y(), chips[2]->y());
          }
        }
      }
    }
  }
}

TEST(OnboardingScreenshotsTest, CastlingAtItsKeyMoments) {
  for (const int theme : {0, testing::firstLightTheme()}) {
    for (const char* language : {"en", "ar"}) {
      const QString stem =
          QStringLiteral("%1_%2").arg(theme == 0 ? QStringLiteral("dark") : QStringLiteral("light"),
                                      QString::fromLatin1(language));
      SCOPED_TRACE(stem.toStdString());
      testing::RootFixture app;
      ASSERT_TRUE(testing::pumpUntil([&] { return app.model().initialized(); }));
      QCoro::waitFor(app.model().setTheme(theme));
      QCoro::waitFor(app.model().setLanguageCode(QString::fromLatin1(language)));
      testing::pumpEvents(150);
      auto* view = qobject_cast<OnboardingView*>(app.current());
      ASSERT_NE(view, nullptr);
      view->goToPage(2);
      testing::pumpEvents(150);
      auto* castling = app.find<CastlingDiagram>(QStringLiteral("castling-diagram"));
      ASSERT_NE(castling, nullptr);
      for (const CastlingSide side : {CastlingSide::kingSide, CastlingSide::queenSide}) {
        castling->setSide(side);
        testing::pumpEvents(50);
        // Start, target lit, dot gone, pieces setting off, half way, arrived, end.
        for (const int ms : {0, 1144, 1300, 1508, 1950, 2392, 2599}) {
          castling->animation()->setCurrentTime(ms);
          testing::pumpEvents(10);
          EXPECT_NEAR(castling->progress(), ms / 2600.0, 1e-3);
          const QString name = QStringLiteral("/castling_%1_%2_%3ms")
                                   .arg(stem,
                                        side == CastlingSide::kingSide ? QStringLiteral("kingside")
                                                                       : QStringLiteral("queenside"))
                                   .arg(ms, 4, 10, QLatin1Char('0'));
          EXPECT_TRUE(castling->grab().toImage().save(testing::screenshotsDir() + name + ".png"));
        }
      }
    }
  }
}

}  // namespace
}  // namespace zorvathan
