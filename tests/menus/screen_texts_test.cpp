// Every screen opened in Arabic (right to left) and in Russian shows only texts of that
// language: a Latin word on screen that no text of the language's catalogue has is English left
// behind, hard-coded or read from the wrong catalogue.
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>
#include <QAbstractButton>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "l10n/localization_lookup.h"
#include "l10n/message_keys.h"
#include "menus_test_support.h"
#include "support/shown_texts.h"
#include "ui/kit/rounded_button.h"
#include "ui/screens/info/about_view.h"
#include "ui/screens/info/diagnostics_report_view.h"
#include "ui/screens/lan/lan_spike_view.h"
#include "ui/screens/library/mistake_games_view.h"
#include "ui/screens/library/saved_games_view.h"
#include "ui/screens/onboarding/game_mode_card.h"
#include "ui/screens/onboarding/onboarding_pages.h"
#include "ui/screens/onboarding/onboarding_view.h"
#include "ui/screens/online/online_lobby_view.h"
#include "ui/screens/play_menu/play_menu_view.h"
#include "ui/screens/position_editor/position_editor_view.h"
#include "ui/screens/settings/settings_view.h"

namespace zorvathan {
namespace {

const QRegularExpression& latinWord() {
  // Two Latin letters or more standing alone: move notation ("Nf3", "exd5") is not a word.
  static const QRegularExpression word(QStringLiteral("(?<!\\w)[A-Za-z]{2,}(?!\\w)"),
                                       QRegularExpression::UseUnicodePropertiesOption);
  return word;
}

QStringList latinWordsIn(const QString& text) {
  QStringList words;
  for (auto match = latinWord().globalMatch(text); match.hasNext();)
    words << match.next().captured();
  return words;
}

// The Latin words the language's own texts use: the product's name and the terms a translation
// keeps (LAN, FEN), also where a letter of the language joins them ("وPrivate Relay").
QSet<QString> latinWordsOf(const AppLocalizations& catalogue) {
  static const QRegularExpression letters(QStringLiteral("[A-Za-z]{2,}"));
  QSet<QString> words;
  const auto add = [&](const QString& text) {
    for (auto match = letters.globalMatch(text); match.hasNext();) words << match.next().captured();
  };
  for (std::size_t i = 0; i < messageKeyCount; ++i) add(catalogue.text(static_cast<MessageKey>(i)));
  for (std::size_t i = 0; i < operationKeyCount; ++i) {
    QStringList arguments;
    for (std::size_t a = 0; a < operationSignatures[i].arguments.size(); ++a) arguments << u"1"_qs;
    add(catalogue.operation(static_cast<OperationKey>(i), arguments));
  }
  // The piece lesson names its three pieces as the game's rules do, in every language.
  words << u"Archbishop"_qs << u"Chancellor"_qs;
  return words;
}

// A word of the catalogue, or the start of one where a text too long for its box was cut.
bool isOwn(const QString& word, const QSet<QString>& own) {
  if (own.contains(word)) return true;
  return std::any_of(own.begin(), own.end(),
                     [&](const QString& whole) { return whole.startsWith(word); });
}

// The texts shown in `scope` with a Latin word the catalogue does not have, each with the word.
QStringList foreignTexts(QWidget* scope, const QSet<QString>& own) {
  QStringList found;
  for (const QString& text : testing::shownTexts(scope)) {
    for (const QString& word : latinWordsIn(text)) {
      if (!isOwn(word, own)) {
        found << word + u" in \""_qs + text + u"\""_qs;
        break;
      }
    }
  }
  found.removeDuplicates();
  return found;
}

struct Screen {
  const char* name;
  std::function<std::unique_ptr<QWidget>(AppModel&, const AppLocalizations&)> make;
  // A part that shows the same text in every language.
  const char* sameInEveryLanguage = nullptr;
};

const std::vector<Screen>& screens() {
  static const std::vector<Screen> all = {
      {"play menu",
       [](AppModel& m, const AppLocalizations&) { return std::make_unique<PlayMenuView>(m); }},
      {"settings",
       [](AppModel& m, const AppLocalizations&) { return std::make_unique<SettingsView>(m); }},
      {"about",
       [](AppModel& m, const AppLocalizations&) { return std::make_unique<AboutView>(m); }},
      // The licence notices are not here: they show each licence in its own words.
      {"diagnostics",
       [](AppModel&, const AppLocalizations&) { return std::make_unique<DiagnosticsReportView>(); },
       "diagnostics-report-lines"},
      {"saved games",
       [](AppModel& m, const AppLocalizations&) { return std::make_unique<SavedGamesView>(m); }},
      {"mistake games",
       [](AppModel& m, const AppLocalizations&) { return std::make_unique<MistakeGamesView>(m); }},
      {"local network",
       [](AppModel& m, const AppLocalizations&) { return std::make_unique<LanSpikeView>(m); }},
      {"online lobby",
       [](AppModel& m, const AppLocalizations&) { return std::make_unique<OnlineLobbyView>(m); }},
      {"army setup",
       [](AppModel& m, const AppLocalizations& t) {
         return std::make_unique<PositionEditorView>(m, t.customSetup());
       }},
      {"free placement",
       [](AppModel& m, const AppLocalizations& t) {
         return std::make_unique<PositionEditorView>(m, t.customSetup(), true);
       }},
  };
  return all;
}

// Presses every forward button of the tutorial's lessons on the page until none is left,
// gathering what each step shows; the mode cards open one by one.
QStringList foreignTextsOfTutorialPage(OnboardingView* view, const QSet<QString>& own) {
  QStringList found = foreignTexts(view, own);
  for (int step = 0; step < 8; ++step) {
    QAbstractButton* next = nullptr;
    for (auto* button : view->findChildren<QAbstractButton*>(QStringLiteral("onboarding-next"))) {
      if (button->isVisibleTo(view)) next = button;
    }
    if (!next) break;
    QTest::mouseClick(next, Qt::LeftButton);
    testing::pumpEvents(30);
    found << foreignTexts(view, own);
  }
  for (int i = 0; i < 4; ++i) {
    auto* card =
        view->findChild<GameModeCard*>(QStringLiteral("game-mode-card-") + QString::number(i));
    if (!card) break;
    QTest::mouseClick(card, Qt::LeftButton);
    testing::pumpEvents(30);
    found << foreignTexts(view, own);
  }
  found.removeDuplicates();
  return found;
}

TEST(ScreenTexts, EveryScreenInArabicAndRussianShowsOnlyItsLanguage) {
  for (const char* code : {"ar", "ru"}) {
    for (const QSize size : {QSize(1024, 768), QSize(420, 800)}) {
      SCOPED_TRACE(std::string(code) + " " + std::to_string(size.width()));
      const AppLocalizations language = lookupAppLocalizations(QLocale(QString::fromLatin1(code)));
      const QSet<QString> own = latinWordsOf(language);
      testing::RootFixture app(nullptr, {}, size);
      ASSERT_TRUE(testing::pumpUntil([&] { return app.model().initialized(); }));
      QCoro::waitFor(app.model().setLanguageCode(QString::fromLatin1(code)));
      testing::pumpEvents(150);

      auto* tutorial = qobject_cast<OnboardingView*>(app.current());
      ASSERT_NE(tutorial, nullptr);
      for (int page = 0; page < kOnboardingPageCount; ++page) {
        tutorial->goToPage(page);
        const QString built = QStringLiteral("onboarding-page-") + QString::number(page);
        ASSERT_TRUE(testing::pumpUntil([&] {
          auto* body = tutorial->findChild<QWidget*>(built);
          return body && body->isVisibleTo(tutorial);
        }));
        testing::pumpEvents(50);
        EXPECT_EQ(foreignTextsOfTutorialPage(tutorial, own).join(u'\n').toStdString(), "")
            << "tutorial page " << page + 1;
      }

      app.reachMainMenu();
      EXPECT_TRUE(
          testing::pumpUntil([&] { return testing::shownTexts(app.current()).size() >= 5; }));
      testing::pumpEvents(50);
      EXPECT_EQ(foreignTexts(app.current(), own).join(u'\n').toStdString(), "") << "main menu";

      for (const Screen& screen : screens()) {
        QCoro::Task<std::optional<QVariant>> shown =
            app.navigator().push(screen.make(app.model(), language));
        QWidget* page = app.current();
        ASSERT_NE(page, nullptr) << screen.name;
        // Screens build their content after a frame, some after reading their data.
        EXPECT_TRUE(testing::pumpUntil([&] { return testing::shownTexts(page).size() >= 2; }))
            << screen.name;
        testing::pumpEvents(100);
        if (screen.sameInEveryLanguage) {
          auto* part = page->findChild<QWidget*>(QString::fromLatin1(screen.sameInEveryLanguage));
          ASSERT_NE(part, nullptr) << screen.name;
          part->hide();
        }
        EXPECT_EQ(foreignTexts(page, own).join(u'\n').toStdString(), "") << screen.name;
        app.navigator().pop();
        testing::pumpEvents(50);
      }
    }
  }
}

}  // namespace
}  // namespace zorvathan
