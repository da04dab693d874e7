/*
 * Tests the settings screen end to end through the ScreensTest fixture. Each test pushes a
 * SettingsView onto the navigator and drives it with clicks, wheel turns, key presses and window
 * resizes. It then checks both the widgets on screen and the preferences the AppModel holds. Many
 * tests call restart() so that a choice is proven to come back from storage and not only from
 * memory. Widgets are looked up by object name, so renaming an objectName breaks these lookups.
 * One plain test checks the language-list fitting arithmetic against worked numbers.
 */
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "core/platform/app_log.h"
#include "core/platform/preferences_store.h"
#include "core/settings/app_themes.h"
#include "core/settings/board_themes.h"
#include "l10n/localization_lookup.h"
#include "screens_fixture.h"
#include "support/root_fixture.h"
#include "support/test_support.h"
#include "ui/kit/custom_dialog.h"
#include "ui/kit/game_segmented_control.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/screen_header.h"
#include "ui/kit/text_block.h"
#include "ui/screens/settings/language_picker.h"
#include "ui/screens/settings/settings_panes.h"
#include "ui/screens/settings/settings_view.h"
#include "ui/screens/settings/theme_pickers.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/dialog_layer.h"
#include "ui/shell/navigator.h"
#include "ui/shell/ui_context.h"

namespace zorvathan::testing {
namespace {

// The order must match storedToggles(), so index i names the same preference in both.
// LastSwitchHasNoDivider also treats the last entry as the last row on screen.
const char* const kToggleNames[] = {"boardRotation2P",
                                    "showHints",
                                    "evaluationDuringGame",
                                    "multiThreadedEngine",
                                    "keepScreenAwakeDuringGames",
                                    "sound"};

class SettingsViewTest : public ScreensTest {
 protected:
  // Each call builds a new screen bound to the fixture's model, so anything kept only in the old
  // widget does not carry over.
  SettingsView* openSettings() {
    return static_cast<SettingsView*>(push(std::make_unique<SettingsView>(model())));
  }
  // Rows are found by the object name "settings-toggle-<name>". The tests assert non-null before
  // using the row.
  ToggleRow* toggle(const char* name) {
    return find<ToggleRow>(QStringLiteral("settings-toggle-") + QLatin1String(name));
  }
  // Reads the flags in kToggleNames order. The stored names differ from the row names:
  // boardRotation2P reads enableRotation and sound reads soundEnabled.
  std::array<bool, 6> storedToggles() {
    const UserPreferences& p = model().preferences();
    return {p.enableRotation(),
            p.showHints(),
            p.evaluationDuringGame(),
            p.multiThreadedEngine(),
            p.keepScreenAwakeDuringGames(),
            p.soundEnabled()};
  }
  QuickSelectBlock* quickSelect() { return find<QuickSelectBlock>("quick-select"); }
  // Chooses a language the way a user does: the line, then the row in the dialog.
  void chooseLanguage(const QString& code) {
    click(find<LanguagePicker>("language-picker"));
    // An empty code means the system default, whose row is named "language-row-system".
    auto* row = find<RoundedButton>(QStringLiteral("language-row-") +
                                    (code.isEmpty() ? QStringLiteral("system") : code));
    // A fatal assertion in a void helper returns only from the helper, so the calling test keeps
    // running after a failure here.
    ASSERT_NE(row, nullptr);
    click(row);
    // Waits until the stored code matches, then pumps more events so the screen can process the
    // change that was queued.
    pumpUntil([&] { return model().preferences().languageCode() == code; });
    pumpEvents(20);
  }
  void pressReset(bool confirm) {
    click(find<ResetAllSettingsButton>("settings-reset-all"));
    // In the reset alert, action-0 confirms and action-1 cancels.
    auto* answer = find<RoundedButton>(confirm ? "custom-alert-action-0" : "custom-alert-action-1");
    ASSERT_NE(answer, nullptr);
    click(answer);
    pumpEvents(20);
  }
};

// All six flags start true. Each click must flip the stored flag at once, and turning sound off
// must also switch off the audio service.
TEST_F(SettingsViewTest, EverySwitchTakesEffectAtOnceAndSurvivesARestart) {
  openSettings();
  ASSERT_EQ(storedToggles(), (std::array<bool, 6>{true, true, true, true, true, true}));
  for (int i = 0; i < 6; ++i) {
    ToggleRow* row = toggle(kToggleNames[i]);
    ASSERT_NE(row, nullptr) << kToggleNames[i];
    EXPECT_TRUE(row->value());
    click(row->toggle());
    // No save step: the preference changed with the click.
    EXPECT_FALSE(storedToggles()[i]) << kToggleNames[i];
    EXPECT_FALSE(row->value());
  }
  EXPECT_FALSE(model().audio().enabled());

  // restart() rebuilds from storage, so the all-false array proves the clicks were written, not
  // only held in memory.
  restart();
  EXPECT_EQ(storedToggles(), (std::array<bool, 6>{false, false, false, false, false, false}));
  openSettings();
  for (const char* name : kToggleNames) EXPECT_FALSE(toggle(name)->value()) << name;
  // And back on, one of them.
  click(toggle("showHints")->toggle());
  restart();
  EXPECT_TRUE(model().preferences().showHints());
}

// A full disk: a switch whose write fails turns back to what the file holds, the user is told
// once until a write succeeds again, and every failure is journaled.
TEST_F(SettingsViewTest, AFailedWriteTurnsTheSwitchBackAndIsToldOnce) {
  // The write limit is scoped: writes fail only inside the braced blocks.
  openSettings();
  const AppLocalizations text = lookupAppLocalizations(QLocale(QLocale::English));
  const auto told = [&] { return dialogTexts(root().shell()).contains(text.settingsNotSaved()); };
  const auto dismiss = [&] {
    click(find<RoundedButton>("custom-alert-action-0"));
    pumpUntil([&] { return DialogLayer::of(&root().shell())->routes().isEmpty(); });
  };
  // Takes the E1014 count as a baseline so later checks measure the increase, not the absolute
  // count.
  const qsizetype journaled = AppLog::dump().count(QStringLiteral("E1014"));
  {
    // With a 16-byte file limit the sound write fails. The switch, the preference and the audio
    // service all stay on, and the user is told.
    FileSizeLimit fullDisk(16);
    click(toggle("sound")->toggle());
    ASSERT_TRUE(pumpUntil(told));
    EXPECT_TRUE(toggle("sound")->value());
    EXPECT_TRUE(model().preferences().soundEnabled());
    EXPECT_TRUE(model().audio().enabled());
    EXPECT_EQ(AppLog::dump().count(QStringLiteral("E1014")), journaled + 1);
    dismiss();

    // A second failure shows no new dialog. The log folds the repeat into one line marked "(x2,
    // last".
    click(toggle("showHints")->toggle());
    pumpEvents(20);
    EXPECT_TRUE(toggle("showHints")->value());
    EXPECT_FALSE(told()) << "told once";
    EXPECT_TRUE(AppLog::dump().contains(QRegularExpression("E1014 .* \\(x2, last ")));
  }
  // This write succeeds outside the limit, which re-arms the notice for the next failure.
  click(toggle("showHints")->toggle());
  pumpEvents(20);
  EXPECT_FALSE(toggle("showHints")->value());
  EXPECT_FALSE(told());
  {
    FileSizeLimit fullDisk(16);
    click(toggle("evaluationDuringGame")->toggle());
    EXPECT_TRUE(pumpUntil(told)) << "told again after a write that succeeded";
    EXPECT_TRUE(toggle("evaluationDuringGame")->value());
    dismiss();
  }
  restart();
  // Only showHints (index 1) was written, so it alone is false. The sound and evaluationDuringGame
  // writes failed and were turned back.
  EXPECT_EQ(storedToggles(), (std::array<bool, 6>{true, false, true, true, true, true}));
}

// Rows 0 to 4 show a divider and row 5 does not.
TEST_F(SettingsViewTest, LastSwitchHasNoDivider) {
  openSettings();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(toggle(kToggleNames[i])->showsDivider(), i < 5);
}

TEST_F(SettingsViewTest, WheelsChangeThemesWhileTurningAndTheChoiceSurvivesARestart) {
  openSettings();
  QuickSelectBlock* quick = quickSelect();
  ASSERT_NE(quick, nullptr);
  EXPECT_EQ(quick->segment(), QuickSelectBlock::Segment::ui);
  ThemeWheel* wheel = quick->picker()->wheel();
  int notified = 0;
  QObject::connect(&model(), &AppModel::changed, [&] { ++notified; });
  // Turning from row 0 to row 3 applies rows 1, 2 and 3 in turn, so changed fires three times.
  wheel->turnTo(3);
  // Every row that passed under the band was applied on the way.
  EXPECT_EQ(model().themeIndex(), 3);
  EXPECT_EQ(notified, 3);
  EXPECT_EQ(UiContext::of(quick)->theme().name, appThemes()[3].name);

  // Switching segment swaps in a board picker whose wheel sits on the stored board theme, index 0
  // here.
  quick->select(QuickSelectBlock::Segment::board);
  ASSERT_EQ(quick->picker()->kind(), ThemePicker::Kind::board);
  EXPECT_EQ(quick->picker()->wheel()->row(), 0);
  quick->picker()->wheel()->turnTo(3);
  EXPECT_EQ(model().preferences().boardThemeName(), boardThemes()[3].name);
  EXPECT_EQ(quick->picker()->preview()->shownBoardTheme(), boardThemes()[3].name);

  quick->select(QuickSelectBlock::Segment::pieces);
  quick->picker()->wheel()->turnTo(1);
  EXPECT_EQ(model().preferences().pieceTheme(), QStringLiteral("Classic"));
  EXPECT_EQ(quick->picker()->preview()->shownPieceTheme(), QStringLiteral("Classic"));

  // After restart all three indices are read back: app theme 3, board theme 3, piece theme 1.
  restart();
  EXPECT_EQ(model().themeIndex(), 3);
  EXPECT_EQ(model().boardThemeIndex(), 3);
  EXPECT_EQ(model().pieceThemeIndex(), 1);
  openSettings();
  // A new screen starts on the UI segment, its wheel on the stored theme.
  EXPECT_EQ(quickSelect()->segment(), QuickSelectBlock::Segment::ui);
  EXPECT_EQ(quickSelect()->picker()->wheel()->row(), 3);
}

TEST_F(SettingsViewTest, DraggingTheWheelPicksTheRowUnderTheBand) {
  openSettings();
  ThemeWheel* wheel = quickSelect()->picker()->wheel();
  const QPoint centre = wheel->rect().center();
  QTest::mousePress(wheel, Qt::LeftButton, {}, centre);
  // Two rows' worth upwards on the squeezed cylinder.
  const int distance = int(2 * ThemeWheel::kRowHeight / ThemeWheel::kSqueeze);
  // The move events are built by hand so that the left button is reported as held. Four quarter
  // steps make the wheel see a drag rather than a jump.
  for (int step = 1; step <= 4; ++step) {
    QMouseEvent move(QEvent::MouseMove, QPointF(centre.x(), centre.y() - distance * step / 4.0),
                     wheel->mapToGlobal(QPointF(centre)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(wheel, &move);
  }
  QTest::mouseRelease(wheel, Qt::LeftButton, {}, centre - QPoint(0, distance));
  // Waits until the wheel settles on row 2 and the theme has been applied.
  pumpUntil([&] { return wheel->row() == 2 && model().themeIndex() == 2; });
  EXPECT_EQ(model().themeIndex(), 2);
}

// Maps stored theme names to shown labels: "Wood" shows as "Oak", and names with no translation
// come back unchanged. The match is case-sensitive, so "ocean" passes through as written.
TEST_F(SettingsViewTest, ShownThemeNames) {
  const AppLocalizations en = lookupAppLocalizations(QLocale(QLocale::English));
  const AppLocalizations ar = lookupAppLocalizations(QLocale(QLocale::Arabic));
  struct Case {
    QString (*shown)(const AppLocalizations&, const QString&);
    QString name;
    QString english;
  };
  // Each case pairs a lookup function with a stored name and the English label it should produce.
  const Case cases[] = {
      {localizedBoardThemeName, "Wood", "Oak"},
      {localizedBoardThemeName, "Coral", "Coral"},
      {localizedBoardThemeName, "Classic", "Classic"},
      {localizedAppThemeName, "Lavender", "Lavender"},
      {localizedAppThemeName, "Coral", "Coral"},
      {localizedPieceThemeName, "Classic Gradient", "Classic Gradient"},
      {localizedPieceThemeName, "Classic", "Classic"},
      {localizedAppThemeName, "ocean", "ocean"},  // exact, case-sensitive
  };
  for (const Case& c : cases) EXPECT_EQ(c.shown(en, c.name), c.english) << c.name.toStdString();
  EXPECT_EQ(localizedBoardThemeName(ar, "Wood"), ar.wood());
  EXPECT_EQ(localizedBoardThemeName(ar, "Coral"), QStringLiteral("Coral"));
  EXPECT_EQ(localizedPieceThemeName(ar, "Classic Gradient"), QStringLiteral("Classic Gradient"));
  // The pieceAsset path example uses index 1 with the "Classic Gradient" theme, which resolves
  // inside the classic_gradient folder.
  EXPECT_EQ(BoardPreview::pieceAsset("Classic Gradient", 1),
            QStringLiteral("assets/images/pieces/classic_gradient/amazon_white.svg"));
}

// Both cancelling and dismissing must leave sound off and the app theme at 4.
TEST_F(SettingsViewTest, CancelledOrDismissedResetChangesNothing) {
  openSettings();
  model().setSoundEnabled(false);
  // The setters return tasks, and finish() drives each one to completion before the test goes on.
  finish(model().setTheme(4));
  pressReset(false);
  EXPECT_FALSE(model().preferences().soundEnabled());
  EXPECT_EQ(model().themeIndex(), 4);

  click(find<ResetAllSettingsButton>("settings-reset-all"));
  ASSERT_EQ(DialogLayer::of(&root().shell())->routes().size(), 1);
  // Escape is sent to the single open dialog route, which must close without applying the reset.
  QTest::keyClick(DialogLayer::of(&root().shell())->routes().first(), Qt::Key_Escape);
  pumpEvents(20);
  EXPECT_TRUE(DialogLayer::of(&root().shell())->routes().isEmpty());
  EXPECT_EQ(model().themeIndex(), 4);
}

TEST_F(SettingsViewTest, ConfirmedResetRestoresTheDefaultsAndMovesTheWheels) {
  // The news were seen with the tutorial, so no what's-new dialog opens on the main menu.
  finish(model().setLastSeenWhatsNewVersion());
  finish(model().setHasSeenOnboarding());
  openSettings();
  // Turns every switch off so the reset has something to restore.
  for (const char* name : kToggleNames) click(toggle(name)->toggle());
  quickSelect()->picker()->wheel()->turnTo(5);
  finish(model().setBoardTheme(4));
  finish(model().setPieceTheme(1));
  finish(model().setLanguageCode("fr"));
  ASSERT_EQ(model().themeIndex(), 5);

  pressReset(true);
  // The reset lands asynchronously, so the test waits for app theme 0 before reading the
  // preferences.
  pumpUntil([&] { return model().themeIndex() == 0; });
  const UserPreferences& p = model().preferences();
  EXPECT_EQ(p.themeName(), QStringLiteral("Ocean"));
  EXPECT_EQ(p.boardThemeName(), QStringLiteral("Mahogany"));
  EXPECT_EQ(p.pieceTheme(), QStringLiteral("Classic Gradient"));
  EXPECT_EQ(p.languageCode(), QString());
  EXPECT_EQ(storedToggles(), (std::array<bool, 6>{true, true, true, true, true, true}));
  // A reset keeps the onboarding flag set.
  EXPECT_TRUE(p.hasSeenOnboarding());
  // The wheel follows once the frame is drawn, and the switches show the defaults.
  pumpUntil([&] { return quickSelect()->picker()->wheel()->row() == 0; });
  EXPECT_EQ(quickSelect()->picker()->wheel()->row(), 0);
  for (const char* name : kToggleNames) EXPECT_TRUE(toggle(name)->value()) << name;
  // An empty language code is shown as "System default".
  EXPECT_EQ(find<LanguagePicker>("language-picker")->shownLanguage(),
            QStringLiteral("System default"));

  restart();
  EXPECT_EQ(model().preferences().themeName(), QStringLiteral("Ocean"));
  EXPECT_TRUE(model().preferences().soundEnabled());
}

TEST_F(SettingsViewTest, LanguageSwitchRetextsTheOpenScreenAndTurnsTheLayoutForArabicAndUrdu) {
  SettingsView* view = openSettings();
  const auto header = [&] { return view->header()->title(); };
  EXPECT_EQ(header(), QStringLiteral("Settings"));
  EXPECT_EQ(view->layoutDirection(), Qt::LeftToRight);

  struct Case {
    QString code;
    QLocale locale;
    Qt::LayoutDirection direction;
  };
  // Arabic and Urdu turn the layout right to left. French and English keep it left to right.
  const Case cases[] = {{"ar", QLocale(QLocale::Arabic), Qt::RightToLeft},
                        {"ur", QLocale(QLocale::Urdu), Qt::RightToLeft},
                        {"fr", QLocale(QLocale::French), Qt::LeftToRight},
                        {"en", QLocale(QLocale::English), Qt::LeftToRight}};
  for (const Case& c : cases) {
    chooseLanguage(c.code);
    const AppLocalizations text = lookupAppLocalizations(c.locale);
    EXPECT_EQ(header(), text.settings()) << c.code.toStdString();
    EXPECT_EQ(view->layoutDirection(), c.direction) << c.code.toStdString();
    ToggleRow* sound = toggle("sound");
    // The first TextBlock in the sound row is its label.
    EXPECT_EQ(sound->findChildren<TextBlock*>().first()->text(), text.sound());
    // A language change must not reset the chosen segment, which stays at index 0.
    EXPECT_EQ(quickSelect()->segments()->selected().toInt(), 0);
    auto* reset = find<ResetAllSettingsButton>("settings-reset-all");
    EXPECT_EQ(reset->shownLabel(), text.resetAllSettings());
  }
  // The last choice, "en", is the one that survives restart.
  restart();
  EXPECT_EQ(model().preferences().languageCode(), QStringLiteral("en"));
  EXPECT_EQ(root().shell().uiContext()->localizations().languageCode(), QStringLiteral("en"));
}

TEST_F(SettingsViewTest, LanguageDialogMarksTheCurrentRowKeepsRowsLeftToRightAndCancels) {
  finish(model().setLanguageCode("ar"));
  openSettings();
  click(find<LanguagePicker>("language-picker"));
  auto* dialog = find<LanguageDialog>("language-dialog");
  ASSERT_NE(dialog, nullptr);
  // Waits until the fit has been computed and its offset applied to the scroll bar.
  pumpUntil([&] {
    return dialog->fit() && dialog->list()->verticalScrollBar()->value() == dialog->fit()->offset;
  });
  ASSERT_TRUE(dialog->fit());
  // Row 11 is the Arabic row. Only the current row gets a face colour.
  EXPECT_EQ(dialog->rows()[11]->objectName(), QStringLiteral("language-row-ar"));
  EXPECT_TRUE(dialog->rows()[11]->options().faceColor.has_value());
  EXPECT_FALSE(dialog->rows()[0]->options().faceColor.has_value());
  // The rows stay left to right even while the app layout is right to left.
  EXPECT_EQ(dialog->rows()[0]->parentWidget()->layoutDirection(), Qt::LeftToRight);
  // The current row is in view.
  const QScrollArea* list = dialog->list();
  // Takes the row's top relative to the scrolled viewport, which must hold the whole row.
  const int top = dialog->rows()[11]->y() - list->verticalScrollBar()->value();
  EXPECT_GE(top, 0);
  EXPECT_LE(top + dialog->rows()[11]->height(), list->viewport()->height());
  click(find<RoundedButton>("language-cancel"));
  pumpEvents(20);
  EXPECT_EQ(model().preferences().languageCode(), QStringLiteral("ar"));

  // Choosing the current language again stores nothing new but still notifies.
  int notified = 0;
  QObject::connect(&model(), &AppModel::changed, [&] { ++notified; });
  chooseLanguage("ar");
  // Choosing the current language again notifies exactly once.
  EXPECT_EQ(notified, 1);
  chooseLanguage("");
  EXPECT_EQ(model().preferences().languageCode(), QString());
}

// The rows are 46 high on a 56 pitch, which leaves a 10 gap between them. In every case the fourth
// field equals tops[first], and the third equals bottoms[last] − tops[first] + 6. For example,
// "fr" at 800 gives 280 = 5·56 and 662 − 280 + 6 = 388.
TEST(LanguageListFitTest, WorkedExamples) {
  std::vector<double> tops;
  std::vector<double> bottoms;
  for (int i = 0; i < 12; ++i) {
    tops.push_back(56.0 * i);
    bottoms.push_back(56.0 * i + 46);
  }
  struct Case {
    QString code;
    double screen;
    LanguageListFit expected;
  };
  // "fr" and "ar" land on rows 5 to 11 at 800. An unknown code fits like the system default, rows
  // 0 to 6. At 60 only row 2 fits.
  const Case cases[] =
      {
          {"fr", 800, {5, 11, 388, 280}}, {"", 800, {0, 6, 388, 0}},
          {"ar", 800, {5, 11, 388, 280}}, {"fr", 300, {7, 9, 164, 392}},
          {"xx", 800, {0, 6, 388, 0}},  // not in the table: as the system default
          {"uk", 60, {2, 2, 52, 112}},  // smaller than a row: that row alone
      };
  for (const Case& c : cases) {
    EXPECT_EQ(fitLanguageList(tops, bottoms, languageRowFor(c.code), c.screen), c.expected)
        << c.code.toStdString() << " " << c.screen;
  }
}

TEST_F(SettingsViewTest, PhoneWindowUsesTheNarrowArrangementWithTheShortResetLabel) {
  // At 390×844 the narrow arrangement adds a top bar and a divider and uses the short reset label.
  resize(390, 844);
  SettingsView* view = openSettings();
  EXPECT_FALSE(view->isWide());
  ASSERT_NE(find<QWidget>("settings-mobile-topbar"), nullptr);
  ASSERT_NE(find<QWidget>("settings-mobile-divider"), nullptr);
  EXPECT_EQ(find<ResetAllSettingsButton>("settings-reset-all")->shownLabel(),
            QStringLiteral("Reset"));
  // Keeping the chosen segment when the window grows into the wide arrangement.
  quickSelect()->select(QuickSelectBlock::Segment::board);
  resize(1280, 800);
  EXPECT_TRUE(view->isWide());
  EXPECT_EQ(quickSelect()->segment(), QuickSelectBlock::Segment::board);
  EXPECT_EQ(find<ResetAllSettingsButton>("settings-reset-all")->shownLabel(),
            QStringLiteral("Reset all settings"));
}

TEST_F(SettingsViewTest, BackPopsTheScreen) {
  openSettings();
  const int depth = root().navigator().depth();
  // The header of the settings page itself; the screens below have headers too.
  click(root().navigator().currentPage()->findChild<ScreenHeader*>()->backButton());
  pumpEvents(20);
  EXPECT_EQ(root().navigator().depth(), depth - 1);
}

// Pictures for a person to look at: wide and phone, dark and light, English and Arabic.
TEST_F(SettingsViewTest, Screenshots) {
  // Theme and language are set before the screen opens. Each shot pops its screen afterwards, so
  // the stack depth stays the same between shots.
  struct Shot {
    const char* name;
    QSize size;
    int theme;
    const char* language;
    QuickSelectBlock::Segment segment;
  };
  const Shot shots[] = {
      {"settings_wide_dark_en", {1280, 800}, 0, "en", QuickSelectBlock::Segment::ui},
      {"settings_wide_light_ar", {1280, 800}, 11, "ar", QuickSelectBlock::Segment::board},
      {"settings_phone_dark_ar", {390, 844}, 0, "ar", QuickSelectBlock::Segment::pieces},
      {"settings_phone_light_en", {390, 844}, 7, "en", QuickSelectBlock::Segment::board},
  };
  for (const Shot& shot : shots) {
    resize(shot.size.width(), shot.size.height());
    finish(model().setTheme(shot.theme));
    finish(model().setLanguageCode(shot.language));
    SettingsView* view = openSettings();
    quickSelect()->select(shot.segment);
    screenshot(shot.name);
    expectNothingCutOff(view);
    root().navigator().pop();
    pumpEvents(20);
  }
  openSettings();
  chooseLanguage("en");
  click(find<LanguagePicker>("language-picker"));
  // Gives the dialog time to lay out and scroll before the capture.
  pumpEvents(60);
  screenshot("settings_language_dialog");
  auto* dialog = find<LanguageDialog>("language-dialog");
  ASSERT_NE(dialog, nullptr);
  expectNothingCutOff(dialog);
}

}  // namespace
}  // namespace zorvathan::testing
