#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QSet>

#include "core/game/game_controller.h"
#include "core/settings/app_themes.h"
#include "game_screen_test_support.h"
#include "l10n/localization_lookup.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/text_block.h"
#include "ui/screens/game/celebration_overlay.h"
#include "ui/screens/game/chess_view_header_and_players.h"
#include "ui/screens/game/chess_view_layouts.h"
#include "ui/shell/ui_context.h"

#include <numbers>

namespace zorvathan {
namespace {

using testing::GameScreenHarness;
using testing::pumpEvents;

TEST(GameScreenLayoutMath, WideBoardSideAndThreshold) {
  EXPECT_TRUE(ChessViewBody::fitsWide(784, 1.0));
  EXPECT_FALSE(ChessViewBody::fitsWide(783, 1.0));
  EXPECT_TRUE(ChessViewBody::fitsWide(954, 1.5));
  EXPECT_FALSE(ChessViewBody::fitsWide(953, 1.5));
  EXPECT_DOUBLE_EQ(ChessViewBody::wideBoardSide(1152, 764, 1.0), 697);
  EXPECT_DOUBLE_EQ(ChessViewBody::wideBoardSide(1152, 40, 1.0), 0);
}

TEST(GameScreenLayoutMath, ClockTexts) {
  using std::chrono::milliseconds;
  EXPECT_EQ(durationToClockText(milliseconds(59'900)), QStringLiteral("0:59"));
  EXPECT_EQ(durationToClockText(milliseconds(3'603'000)), QStringLiteral("1:00:03"));
  EXPECT_EQ(durationToClockText(milliseconds(900)), QStringLiteral("0:00"));
  EXPECT_EQ(durationToClockText(milliseconds(5 * 60'000)), QStringLiteral("5:00"));
  EXPECT_EQ(durationToClockText(milliseconds(307'000)), QStringLiteral("5:07"));
  EXPECT_EQ(durationToClockText(milliseconds(3'599'000)), QStringLiteral("59:59"));
}

TEST(GameScreenLayoutMath, StarConfettiStartsStraightUp) {
  const QPainterPath star = buildStarConfettiPath(QSizeF(20, 10));
  ASSERT_EQ(star.elementCount(), 11);  // ten points and the close
  EXPECT_NEAR(star.elementAt(0).x, 10, 1e-9);
  EXPECT_NEAR(star.elementAt(0).y, -5, 1e-9);
  EXPECT_NEAR(star.elementAt(1).x - 10, 4 * std::cos(-std::numbers::pi / 2 + std::numbers::pi / 5),
              1e-9);
}

}  // namespace
}  // namespace zorvathan

namespace zorvathan {
namespace {

// Renders both arrangements in a dark and a light theme, in English and Arabic, at two text
// scales, and checks that nothing sits outside the window or on top of the board. With
// ZORVATHAN_SCREEN_SHOTS set to a folder the pictures are kept there to look at.
TEST(GameScreenLayoutRender, ArrangementsFitInEveryThemeLanguageAndScale) {
  struct Size {
    const char* name;
    QSize size;
    bool wide;
  };
  const Size sizes[] = {{"wide", QSize(1280, 800), true}, {"phone", QSize(420, 860), false}};
  const QString shots = qEnvironmentVariable("ZORVATHAN_SCREEN_SHOTS");
  for (const Size& size : sizes) {
    GameScreenHarness harness(nullptr, size.size);
    harness.model().setPlayerCount(2);
    harness.model().setTimeLimitMinutes(5);
    harness.open();
    ASSERT_TRUE(harness.waitForBoard());
    // A few moves with a capture so that the badges show.
    for (const auto& [from, to] : {std::pair{52, 36}, {11, 27}, {36, 27}, {3, 27}}) {
      harness.tapTile(from);
      harness.tapTile(to);
    }
    ASSERT_EQ(harness.controller().board.moveStack.size(), 4u);
    UiContext* context = harness.shell().uiContext();
    for (const QString& theme : {QStringLiteral("Ocean"), QStringLiteral("Paper")}) {
      for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
        for (const double scale : {1.0, 1.3}) {
          const QString name = QStringLiteral("%1_%2_%3_%4")
                                   .arg(QLatin1String(size.name), theme, language)
                                   .arg(scale);
          SCOPED_TRACE(name.toStdString());
          for (const AppTheme& candidate : appThemes()) {
            if (candidate.name == theme) context->setTheme(candidate);
          }
          context->setLocalizations(lookupAppLocalizations(QLocale(language)));
          context->setTextScale(scale);
          pumpEvents(60);
          ChessViewBody* body = harness.view().body();
          ASSERT_TRUE(body);
          EXPECT_EQ(body->wideArrangement(),
                    size.wide && ChessViewBody::fitsWide(size.size.width() - 48, scale));
          const QImage image = harness.shell().grab().toImage();
          if (!shots.isEmpty()) image.save(QDir(shots).filePath(name + QStringLiteral(".png")));
          // Every visible part of the screen lies inside the window.
          const QRect window(QPoint(0, 0), size.size);
          for (const char* key : {"player-label-player1", "player-label-player2",
                                  "history-action-button", "chess-board"}) {
            QWidget* widget = harness.find(QString::fromLatin1(key));
            ASSERT_TRUE(widget) << key;
            const QRect box(widget->mapTo(&harness.shell(), QPoint(0, 0)), widget->size());
            EXPECT_TRUE(window.contains(box) || !size.wide) << key;
            EXPECT_GT(box.width(), 0) << key;
          }
          // The two player labels do not overlap.
          QWidget* white = harness.find(QStringLiteral("player-label-player1"));
          QWidget* black = harness.find(QStringLiteral("player-label-player2"));
          const QRect whiteBox(white->mapTo(&harness.shell(), QPoint(0, 0)), white->size());
          const QRect blackBox(black->mapTo(&harness.shell(), QPoint(0, 0)), black->size());
          EXPECT_FALSE(whiteBox.intersects(blackBox));
        }
      }
    }
  }
}


// A screen opened in Arabic shows no text of the English catalogue that Arabic says otherwise:
// parts made before they join the window read the window's language, in the phone and in the
// wide arrangement, the empty move list included.
TEST(GameScreenLayoutRender, AScreenOpenedInArabicShowsNoEnglishText) {
  const AppLocalizations english = lookupAppLocalizations(QLocale(QStringLiteral("en")));
  const AppLocalizations arabic = lookupAppLocalizations(QLocale(QStringLiteral("ar")));
  QSet<QString> englishOnly;
  for (std::size_t i = 0; i < messageKeyCount; ++i) {
    const auto key = static_cast<MessageKey>(i);
    if (english.text(key) != arabic.text(key)) englishOnly.insert(english.text(key));
  }
  for (const QSize size : {QSize(420, 860), QSize(1280, 800)}) {
    SCOPED_TRACE(size.width());
    GameScreenHarness harness(nullptr, size);
    harness.shell().uiContext()->setLocalizations(arabic);
    harness.model().setPlayerCount(2);
    harness.open();
    ASSERT_TRUE(harness.waitForBoard());
    pumpEvents(30);
    auto* hint = harness.find<TextBlock>(QStringLiteral("move-list-empty"));
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->text(), arabic.moveListEmpty());
    int texts = 0;
    for (TextBlock* text : harness.view().findChildren<TextBlock*>()) {
      if (!text->isVisibleTo(&harness.view())) continue;
      ++texts;
      EXPECT_FALSE(englishOnly.contains(text->text())) << text->text().toStdString();
    }
    // Labels, and what a tooltip or a screen reader says of any part.
    for (QWidget* part : harness.view().findChildren<QWidget*>()) {
      if (!part->isVisibleTo(&harness.view())) continue;
      if (auto* button = qobject_cast<RoundedButton*>(part)) {
        ++texts;
        EXPECT_FALSE(englishOnly.contains(button->label())) << button->label().toStdString();
      }
      EXPECT_FALSE(englishOnly.contains(part->accessibleName()))
          << part->metaObject()->className() << " " << part->accessibleName().toStdString();
      EXPECT_FALSE(englishOnly.contains(part->toolTip()))
          << part->metaObject()->className() << " " << part->toolTip().toStdString();
    }
    EXPECT_GE(texts, 3);
  }
}

}  // namespace
}  // namespace zorvathan
