/*
 * Exercises the widget kit as a user meets it. Widgets are built on a page of a real AppShell,
 * driven by QTest clicks and keys, and checked by geometry, by colours read back from their
 * styles, or by pixels grabbed from renders. Languages and themes are switched through UiContext,
 * which every widget reads, so language and theme cases loop over the catalogue within one test.
 * The KitTest fixture turns navigator and dialog transitions off, shortens notices to 150 ms so
 * toasts expire quickly, and pushes one empty page to parent the widgets.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "core/settings/app_themes.h"
#include "l10n/app_language.h"
#include "l10n/localization_lookup.h"
#include "support/widget_test_support.h"
#include "ui/kit/countdown_body_text.h"
#include "ui/kit/custom_dialog.h"
#include "ui/kit/game_segmented_control.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/notification_banner.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/status_overlay.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/dialog_layer.h"
#include "ui/shell/navigator.h"
#include "ui/shell/overlay_layer.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {
namespace {

using testing::pumpEvents;
using testing::pumpUntil;
using testing::start;

// Every letter of the non-Latin languages finds a face with a glyph for it; a missing one is
// drawn as an empty box (glyph 0).
TEST(KitFontTest, EveryScriptOfTheCataloguesHasGlyphs) {
  const struct {
    const char* language;
    QString text;
  } cases[] = {
      {"ur", QStringLiteral("نہیں ہوئی گیم ختم")},
      {"ar", QStringLiteral("الأبيض يفوز بكش مات")},
      {"hi", QStringLiteral("सफ़ेद की चाल")},
      {"bn", QStringLiteral("সাদার চাল")},
  };
  for (const auto& c : cases) {
    UiContext context;
    // The font is taken only after the localizations are set, so it follows that language's
    // catalogue.
    context.setLocalizations(lookupAppLocalizations(QLocale(QString::fromLatin1(c.language))));
    QTextLayout layout(c.text, context.font(16));
    // One line laid out without a width is enough to shape the text and produce its glyph runs,
    // one run per font used.
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    ASSERT_FALSE(runs.isEmpty()) << c.language;
    for (const QGlyphRun& run : runs) {
      for (quint32 glyph : run.glyphIndexes()) {
        // The failure message names the face that fell back to the missing-glyph box.
        EXPECT_NE(glyph, 0u) << c.language << " in " << run.rawFont().familyName().toStdString();
      }
    }
  }
}

TEST(ViewportTest, PhoneAndCompactAreIndependent) {
  struct Case {
    QSizeF size;
    bool phone;
    bool compact;
  };
  // In these cases, phone follows the width: 599 is a phone and 600 is not at the same height.
  // Compact holds at a height of 640 (2000 × 640) and at a width of 360 (360 × 2000), while 361 ×
  // 641 is not compact.
  const Case cases[] = {{{599, 1000}, true, false}, {{600, 1000}, false, false},
                        {{360, 2000}, true, true},  {{2000, 640}, false, true},
                        {{361, 641}, true, false},  {{1200, 600}, false, true},
                        {{500, 900}, true, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(isPhoneViewport(c.size), c.phone) << c.size.width() << "x" << c.size.height();
    EXPECT_EQ(isCompactViewport(c.size), c.compact) << c.size.width() << "x" << c.size.height();
  }
}

TEST(ShiftLightnessTest, ClampsAndKeepsAlpha) {
  // 0.98 + 0.04 passes 1 and clamps to white, and −2 clamps to black. The half alpha survives both
  // shifts.
  const QColor nearWhite = QColor::fromHslF(0.5f, 0.5f, 0.98f, 0.5f);
  EXPECT_EQ(shiftLightness(nearWhite, 0.04).rgba(),
            QColor(255, 255, 255, nearWhite.alpha()).rgba());
  EXPECT_EQ(shiftLightness(nearWhite, -2).rgba(), QColor(0, 0, 0, nearWhite.alpha()).rgba());
}

class KitTest : public ::testing::Test {
 protected:
  KitTest() {
    shell.resize(1280, 800);
    shell.navigator()->setTransitionDuration(0);
    shell.dialogLayer()->setTransitionDuration(0);
    shell.overlayLayer()->setNoticeDurationMs(150);
    shell.show();
    // The pushed empty page is what page() returns, and it parents the kit widgets below.
    start(shell.navigator()->push(std::make_unique<QWidget>()));
  }

  QWidget* page() { return shell.navigator()->currentPage(); }

  AppShell shell;
};

TEST_F(KitTest, SegmentedControlReportsTheTappedValueAndFollowsTheCaller) {
  QVariant reported;
  // Values 1..3 sit at indexes 0..2. The callback reports the tapped value, but the selection
  // changes only through setSelected.
  GameSegmentedControl control(
      {{1, "One"}, {2, "Two"}, {3, "Three"}}, 1, [&](const QVariant& v) { reported = v; }, {},
      page());
  control.setAnimated(false);
  control.setGeometry(0, 0, 203, 40);
  control.show();
  QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(2).center().toPoint());
  EXPECT_EQ(reported.toInt(), 3);
  EXPECT_EQ(control.selectedIndex(), 0);  // the caller decides
  control.setSelected(2);
  // setSelected takes a value, not an index: 2 selects index 1.
  EXPECT_EQ(control.selectedIndex(), 1);
  // Across 203 pixels the middle segment is 67 wide, while the thumb on it starts at 67 and is 69
  // wide.
  EXPECT_DOUBLE_EQ(control.segmentRect(1).width(), 67.0);
  EXPECT_DOUBLE_EQ(control.thumbRect().left(), 67.0);
  EXPECT_DOUBLE_EQ(control.thumbRect().width(), 69.0);
  // Separator i lies between segments i − 1 and i and hides when it touches the thumb. With index
  // 1 selected both separators hide; with index 0 selected only separator 1 hides.
  EXPECT_FALSE(control.separatorVisible(1));
  EXPECT_FALSE(control.separatorVisible(2));

  control.setSelected(1);
  EXPECT_FALSE(control.separatorVisible(1));
  EXPECT_TRUE(control.separatorVisible(2));
  // A value that is not in the list clears the selection: index −1, no thumb, and every separator
  // shown.
  control.setSelected(99);
  EXPECT_EQ(control.selectedIndex(), -1);
  EXPECT_TRUE(control.thumbRect().isEmpty());
  EXPECT_TRUE(control.separatorVisible(1));
  EXPECT_TRUE(control.separatorVisible(2));
  EXPECT_EQ(control.heightForWidth(203), 28);
}

// Every label of the game-mode control fits the height the control takes, in every language
// and at every width: a label measured wider than it is drawn wrapped to more lines than
// measured and lost its last one ("AI vs AI" in Arabic).
TEST_F(KitTest, SegmentedControlLabelsFitAtEveryWidthInEveryLanguage) {
  for (const AppLanguage& language : appLanguages()) {
    const AppLocalizations texts = lookupAppLocalizations(QLocale(language.code));
    SCOPED_TRACE(texts.languageCode().toStdString());
    shell.uiContext()->setLocalizations(texts);
    GameSegmentedControl control(
        {{1, texts.onePlayer()}, {2, texts.twoPlayer()}, {3, texts.engineVsEngineShort()}}, 1, {},
        QMargins(4, 4, 4, 4), page());
    // Widths run from 180 to 520 in steps of 7. Each height comes from heightForWidth, as a layout
    // would give it.
    for (int width = 180; width <= 520; width += 7) {
      control.setGeometry(0, 0, width, control.heightForWidth(width));
      for (int i = 0; i < 3; ++i) {
        const QRectF box = control.labelRect(i);
        const QFontMetricsF metrics(control.labelFont(true));
        const QString label = i == 0   ? texts.onePlayer()
                              : i == 1 ? texts.twoPlayer()
                                       : texts.engineVsEngineShort();
        // A word-wrapped boundingRect measures the height the label needs inside its box, with
        // half a pixel allowed for rounding.
        const QRectF needed = metrics.boundingRect(box, Qt::AlignCenter | Qt::TextWordWrap, label);
        EXPECT_LE(needed.height(), box.height() + 0.5) << width << " " << label.toStdString();
      }
    }
  }
}

TEST_F(KitTest, AlertGivesThePressedChoiceAndNothingWhenDismissed) {
  using Action = CustomAlertDialogAction<bool>;
  // The result carries the pressed action's value, and the destructive action is index 0, keyed
  // custom-alert-action-0.
  auto answered = start(showCustomAlertDialog<bool>(
      page(), "Delete?", "This cannot be undone.",
      {Action{"Delete", true, QColor::fromRgba(kDestructiveColor)}, Action{"Cancel", false, {}}}));
  auto* remove = shell.findChild<RoundedButton*>("custom-alert-action-0");
  ASSERT_NE(remove, nullptr);
  EXPECT_TRUE(remove->isDestructive());
  EXPECT_EQ(remove->faceStyle().faceColor.rgba(), 0xFFA85A4E);  // dark theme: no hover yet
  QTest::mouseClick(remove, Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return answered->done(); }));
  EXPECT_EQ(*answered->value, std::optional<bool>(true));

  auto dismissed =
      start(showCustomAlertDialog<bool>(page(), "Delete?", "", {Action{"Delete", true, {}}}));
  ASSERT_EQ(shell.dialogLayer()->routes().size(), 1);
  // (5, 5) lies outside the panel on the barrier, so this click dismisses the alert with no value.
  QTest::mouseClick(shell.dialogLayer()->routes().front(), Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(pumpUntil([&] { return dismissed->done(); }));
  EXPECT_FALSE(dismissed->value->has_value());
}

// A dialog's field that asks for the keyboard as the dialog opens (the name dialogs do) still
// has it once the opening transition is over.
TEST_F(KitTest, AFieldThatAsksForTheKeyboardWhileTheDialogOpensKeepsIt) {
  // A nonzero transition makes the focus request arrive while the dialog is still opening.
  shell.dialogLayer()->setTransitionDuration(60);
  auto content = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(content.get());
  auto* field = new QLineEdit;
  column->addWidget(field);
  column->addWidget(new QLineEdit);
  // The zero-time single shot runs on the first event pump, after the dialog has started to open.
  QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
  auto shown = start(showCustomGeneralDialog(page(), std::move(content)));
  ASSERT_TRUE(pumpUntil([&] { return field->isVisible(); }));
  // The extra pumps let the transition finish, and focus must still be on the field afterwards.
  pumpEvents(30);
  EXPECT_TRUE(field->hasFocus());
  // Keys go to whatever widget QApplication reports as focused, so the text lands in the field
  // only if focus really stayed there.
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Twin horses"));
  EXPECT_EQ(field->text(), QStringLiteral("Twin horses"));
  DialogLayer::close(field, QVariant(field->text()));
  ASSERT_TRUE(pumpUntil([&] { return shown->done(); }));
}

// A banner as narrow as a phone gives every wrapped line of its body room below the title.
TEST_F(KitTest, ABannerKeepsEachLineOfAWrappedBodyInsideItself) {
  auto* body = new TextBlock(QStringLiteral(
      "Waiting for the other player to lock in their setup, which may take a little while."));
  body->setTextFont(UiContext::of(page())->font(13));
  NotificationBanner banner(new NotificationBannerIcon(false), QStringLiteral("Locked"), body,
                            {}, false, page());
  for (int width : {360, 390, 720}) {
    SCOPED_TRACE(width);
    // Each width gets the height the banner asks for, and activate() lays the children out now
    // rather than on a later event.
    banner.setGeometry(0, 0, width, banner.heightForWidth(width));
    banner.show();
    banner.layout()->activate();
    TextBlock* title = nullptr;
    // Any TextBlock other than the body is taken as the title.
    for (TextBlock* text : banner.findChildren<TextBlock*>()) {
      if (text != body) title = text;
    }
    ASSERT_NE(title, nullptr);
    EXPECT_GE(body->y(), title->geometry().bottom());
    // The body gets at least the height it needs at its width, so no wrapped line is cut off.
    EXPECT_GE(body->height(), body->heightForWidth(body->width()));
    EXPECT_LE(body->geometry().bottom(), banner.height());
  }
  // Half the width needs more height than a width of 1000, which shows the body really wraps.
  EXPECT_GT(body->heightForWidth(body->width() / 2), body->heightForWidth(1000)) << "it wraps";
}

// A right-to-left block draws its lines in its own direction. A line of Arabic letters only
// looks the same either way; one that starts with a number ("3 min + 2 s per move") has the
// number at its right end only when drawn right to left, where it once stood on the left.
TEST(KitTextTest, ARightToLeftBlockDrawsALineThatStartsWithANumberInItsDirection) {
  UiContext context;
  context.setLocalizations(lookupAppLocalizations(QLocale(QStringLiteral("ar"))));
  // Each picture is a fresh centred 240 × 40 block in the Arabic context's font. Grabbing it to an
  // image lets the two directions be compared pixel by pixel.
  const auto picture = [&](const QString& text, Qt::LayoutDirection direction) {
    TextBlock block(text);
    block.setTextFont(context.font(16));
    block.setAlignment(Qt::AlignHCenter);
    block.setLayoutDirection(direction);
    block.resize(240, 40);
    return block.grab().toImage();
  };
  const QString letters = QStringLiteral("بلا ساعة");
  EXPECT_EQ(picture(letters, Qt::RightToLeft), picture(letters, Qt::LeftToRight));
  const QString timeControl = QStringLiteral("3 د + 2 ث لكل نقلة");
  EXPECT_NE(picture(timeControl, Qt::RightToLeft), picture(timeControl, Qt::LeftToRight));
}

TEST_F(KitTest, AlertButtonsShareTheStandardHeightInListOrder) {
  using Action = CustomAlertDialogAction<QString>;
  auto choice = start(showCustomAlertDialog<QString>(
      page(), "Share", "How?",
      {Action{"Copy", "copy", {}}, Action{"Mail", "mail", {}}, Action{"Cancel", {}, {}}}));
  pumpEvents();
  QList<RoundedButton*> buttons;
  for (int i = 0; i < 3; ++i) {
    buttons.append(
        shell.findChild<RoundedButton*>(QStringLiteral("custom-alert-action-%1").arg(i)));
    ASSERT_NE(buttons.last(), nullptr);
  }
  for (RoundedButton* button : buttons) EXPECT_EQ(button->height(), 46);
  // The next button starts 46 + 15 below the first, so adjacent buttons are 15 apart.
  EXPECT_EQ(buttons[1]->y() - buttons[0]->y(), 46 + 15);
  auto* panel = shell.findChild<QWidget*>("custom-dialog-panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_LE(panel->width(), 465);
  // Cancel is built with an empty value, and pressing it is expected to end the dialog with no
  // value.
  QTest::mouseClick(buttons[2], Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return choice->done(); }));
  EXPECT_FALSE(choice->value->has_value());
}

TEST_F(KitTest, StatusNoticesStayTheirTimeEachAndSitAboveTheCaller) {
  RoundedButton button(
      "Copy", [] {}, {}, page());
  button.setGeometry(100, 20, 200, 46);
  button.show();
  showStatusOverlay(&button, "Copied");
  // Both toasts for the same button exist at once.
  showStatusOverlay(&button, "Copied again");
  QList<StatusToast*> toasts = shell.overlayLayer()->findChildren<StatusToast*>();
  ASSERT_EQ(toasts.size(), 2);
  // Near the top of a desktop window the notice keeps 15 from the edge.
  EXPECT_EQ(toasts[0]->y(), 15);
  // The toast takes the button's x and width, 100 and 200.
  EXPECT_EQ(toasts[0]->x(), 100);
  EXPECT_EQ(toasts[0]->width(), 200);
  ASSERT_TRUE(
      pumpUntil([&] { return shell.overlayLayer()->findChildren<StatusToast*>().isEmpty(); }));

  RoundedButton hidden("Copy", [] {}, {});
  // This button has no parent and was never shown, and the call adds no toast.
  showStatusOverlay(&hidden, "Never shown");
  EXPECT_TRUE(shell.overlayLayer()->findChildren<StatusToast*>().isEmpty());

  showAppStatusOverlay(shell.overlayLayer(), "Autosave failed");
  toasts = shell.overlayLayer()->findChildren<StatusToast*>();
  ASSERT_EQ(toasts.size(), 1);
  // The app-wide notice spans the whole 1280-wide shell from x 0, still 15 from the top.
  EXPECT_EQ(toasts[0]->geometry().topLeft(), QPoint(0, 15));
  EXPECT_EQ(toasts[0]->width(), 1280);
}

TEST_F(KitTest, ButtonStatesFollowTheRules) {
  RoundedButtonOptions options;
  options.height = 36;
  RoundedButton button(
      "Go", [] {}, options, page());
  button.setGeometry(10, 300, 120, 36);
  button.show();
  // At rest, a 36-tall button has depth 2 and a single shadow.
  EXPECT_EQ(button.depth(), 2.0);
  EXPECT_EQ(button.faceStyle().shadows.size(), 1);
  // Pressing sinks the face by 1 and drops the shadow, and releasing restores the offset.
  QTest::mousePress(&button, Qt::LeftButton);
  EXPECT_EQ(button.faceStyle().pressOffset, 1.0);
  EXPECT_TRUE(button.faceStyle().shadows.isEmpty());
  QTest::mouseRelease(&button, Qt::LeftButton);
  EXPECT_EQ(button.faceStyle().pressOffset, 0.0);

  const QColor face = toQColor(UiContext::of(&button)->palette().face);
  // Clearing the callback disables the button: the face darkens by 0.08 lightness and the label
  // falls to half alpha.
  button.setOnPressed({});
  EXPECT_FALSE(button.isEnabled());
  EXPECT_EQ(button.faceStyle().faceColor, shiftLightness(face, -0.08));
  EXPECT_NEAR(button.labelColor().alphaF(), 0.5, 0.01);

  RoundedButtonOptions dim;
  // An alpha of 128 gives the label about 0.5 alpha, even though the button stays enabled.
  dim.color = QColor(255, 255, 255, 128);
  RoundedButton dimmed(
      "Dim", [] {}, dim, page());
  EXPECT_TRUE(dimmed.isEnabled());
  EXPECT_NEAR(dimmed.labelColor().alphaF(), 0.5, 0.01);

  RoundedButtonOptions gold;
  gold.faceColor = QColor::fromRgba(0xFFC29A45);
  RoundedButton golden(
      "Gold", [] {}, gold, page());
  EXPECT_EQ(golden.faceStyle().outlineColor.rgba(), 0xFF3B2A0C);
}

TEST_F(KitTest, ThemeChangesReachWidgetsThroughTheContext) {
  RoundedButton button(
      "Go", [] {}, {}, page());
  const QColor darkFace = button.faceStyle().faceColor;
  int changes = 0;
  QObject::connect(shell.uiContext(), &UiContext::changed, [&] { ++changes; });
  // One setTheme call emits changed once and restyles the existing button right away.
  shell.uiContext()->setTheme(appThemes().at(7));  // Cream, a light theme
  EXPECT_EQ(changes, 1);
  EXPECT_NE(button.faceStyle().faceColor, darkFace);
  // Setting the same theme again emits nothing.
  shell.uiContext()->setTheme(appThemes().at(7));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(appThemeOf(&button).name, "Cream");
  QWidget lone;
  // A widget outside any shell falls back to the Ocean theme.
  EXPECT_EQ(appThemeOf(&lone).name, "Ocean");
}

// A text field's scroll bar is the kit's in a dark and a light theme: slim, its thumb in the
// theme's icon colour, and below the thumb nothing (no grey groove, no arrow) over the page.
TEST_F(KitTest, ScrollBarsAreDrawnFromTheTheme) {
  for (const int themeIndex : {0, 7}) {
    const AppTheme& theme = appThemes().at(themeIndex);
    SCOPED_TRACE(theme.name.toStdString());
    shell.uiContext()->setTheme(theme);
    QPlainTextEdit field(page());
    // 200 lines in a 200-tall field are enough to make the vertical bar show.
    field.setPlainText(QStringLiteral("line\n").repeated(200));
    field.setGeometry(0, 0, 300, 200);
    field.show();
    pumpEvents();
    QScrollBar* bar = field.verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->width(), KitStyle::kScrollBarExtent);

    QImage image(bar->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Only the bar is rendered onto a transparent image, so every pixel it leaves unpainted keeps
    // zero alpha.
    bar->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // With the text scrolled to the top the thumb starts at the bar's top, so half its minimum
    // length is inside the thumb.
    const QColor thumb = image.pixelColor(bar->width() / 2, KitStyle::kThumbMinimum / 2);
    const QColor expected = withAlpha(iconColor(theme), 0.28);
    EXPECT_NEAR(thumb.alpha(), expected.alpha(), 2);
    EXPECT_NEAR(thumb.red(), expected.red(), 3);
    EXPECT_NEAR(thumb.green(), expected.green(), 3);
    EXPECT_NEAR(thumb.blue(), expected.blue(), 3);
    // The middle and the bottom of the bar lie below the thumb and must stay fully transparent.
    for (const int y : {bar->height() / 2, bar->height() - 3}) {
      EXPECT_EQ(image.pixelColor(bar->width() / 2, y).alpha(), 0) << y;
    }
  }
}

TEST_F(KitTest, CountdownAppendsTheSecondsWhileTheCallbackGivesThem) {
  std::optional<int> seconds = 12;
  // The callback is asked for the seconds, and while it returns a number the text appends the
  // countdown phrase.
  CountdownBodyText text(
      "Paused", [&] { return seconds; }, page());
  EXPECT_EQ(text.text(), "Paused Resumes automatically in 12s");
  EXPECT_TRUE(text.isTicking());
  seconds = std::nullopt;
  // After the callback returns nullopt, the suffix disappears within 2.5 s.
  ASSERT_TRUE(pumpUntil([&] { return text.text() == "Paused"; }, 2500));
  // Clearing the seconds stops the ticking.
  text.setSecondsRemaining({});
  EXPECT_FALSE(text.isTicking());
}

}  // namespace
}  // namespace zorvathan
