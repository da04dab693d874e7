// Renders every kit component offscreen into images for a person to look at:
// ZORVATHAN_GALLERY_DIR names the folder (a temporary one otherwise).
#include <gtest/gtest.h>

#include <QDir>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>

#include "core/settings/app_themes.h"
#include "core/settings/board_themes.h"
#include "l10n/localization_lookup.h"
#include "support/widget_test_support.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/backgrounds.h"
#include "ui/kit/board_frame.h"
#include "ui/kit/countdown_body_text.h"
#include "ui/kit/custom_dialog.h"
#include "ui/kit/game_face.h"
#include "ui/kit/game_segmented_control.h"
#include "ui/kit/layout_helpers.h"
#include "ui/kit/notification_banner.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/screen_header.h"
#include "ui/kit/selectable_card.h"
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

// Each call gives the same folder. The static QTemporaryDir is made once and removed when the
// program ends, so its images last only for the run. A non-empty ZORVATHAN_GALLERY_DIR takes
// precedence and is created with its parents if missing.
QString galleryDir() {
  static QTemporaryDir temporary;
  const QString chosen = qEnvironmentVariable("ZORVATHAN_GALLERY_DIR");
  const QString dir = chosen.isEmpty() ? temporary.path() : chosen;
  QDir().mkpath(dir);
  return dir;
}

// One page of the gallery: the backdrop, then buttons in their states, a segmented control in
// a well, banners, a section caption and a countdown.
std::unique_ptr<QWidget> galleryPage(const AppLocalizations& text) {
  // The page owns everything. The backdrop is a direct child placed at a fixed 1280 by 800,
  // outside any layout, and is made before the grid's widgets so later children stack above it.
  // Widgets added to the layouts are reparented to the page through the grid installed on it.
  auto page = std::make_unique<QWidget>();
  auto* backdrop = new BackgroundGlows(true, page.get());
  backdrop->setGeometry(0, 0, 1280, 800);
  auto* grid = new QGridLayout(page.get());
  grid->setContentsMargins(24, 24, 24, 24);
  grid->setHorizontalSpacing(24);
  grid->setVerticalSpacing(16);

  auto* column = new QVBoxLayout;
  column->setSpacing(14);
  column->addWidget(new SectionLabel(text.settings()));
  // The hovered and pressed buttons get object names so the first test can find them and put them
  // into those states, while the first button keeps its resting look.
  auto* normal = new RoundedButton(text.returnToPlayMenu(), [] {});
  normal->setObjectName("gallery-normal");
  column->addWidget(normal);
  auto* hovered = new RoundedButton(text.settings(), [] {});
  hovered->setObjectName("gallery-hovered");
  column->addWidget(hovered);
  auto* pressed = new RoundedButton(text.docs(), [] {});
  pressed->setObjectName("gallery-pressed");
  column->addWidget(pressed);
  column->addWidget(new RoundedButton(text.cancel(), {}));  // disabled
  // The next three buttons each change one option from the defaults: a destructive colour, a face
  // colour, and a compact height of 36 with one line, given the long no-moves message so a long
  // text meets the one-line limit.
  RoundedButtonOptions red;
  red.color = QColor::fromRgba(kDestructiveColor);
  column->addWidget(new RoundedButton(
      text.delete_(), [] {}, red));
  RoundedButtonOptions gold;
  gold.faceColor = QColor::fromRgba(0xFFC29A45);
  column->addWidget(new RoundedButton(
      text.leaveGameTitle(), [] {}, gold));
  RoundedButtonOptions small;
  small.height = 36;
  small.maxLines = 1;
  column->addWidget(new RoundedButton(
      text.playFromFenErrorNoMoves(), [] {}, small));
  // The stretch keeps the buttons packed at the top of the column instead of spreading them over
  // the page height.
  column->addStretch(1);
  grid->addLayout(column, 0, 0);

  auto* right = new QVBoxLayout;
  right->setSpacing(14);
  // The segmented control sits inside a GameWell, its options keyed by the integers 0, 1 and 2,
  // with a callback that ignores changes.
  auto* well = new GameWell(12);
  well->setChild(new GameSegmentedControl(
      {{0, text.boardSection()}, {1, text.piecesSection()}, {2, text.settings()}}, 1,
      [](const QVariant&) {}, QMargins(3, 3, 3, 3)));
  right->addWidget(well);
  auto* body = new TextBlock(text.playFromFenErrorNoMoves());
  body->setTextFont(UiContext::of(page.get())->font(12, QFont::Medium));
  // Three banner forms follow: a spinner with title, body text and two actions; an icon banner
  // with only a title and the trailing flag set; and an icon banner whose body is a countdown
  // whose callback always reports 12.
  right->addWidget(new NotificationBanner(new NotificationBannerSpinner, text.settings(), body,
                                          {new NotificationBannerAction(text.cancel(), [] {}),
                                           new NotificationBannerAction(text.docs(), [] {})}));
  right->addWidget(
      new NotificationBanner(new NotificationBannerIcon(true), text.delete_(), nullptr, {}, true));
  right->addWidget(new NotificationBanner(
      new NotificationBannerIcon(false), text.docs(),
      new CountdownBodyText(text.settings(), [] { return std::optional<int>(12); })));
  right->addStretch(1);
  grid->addLayout(right, 0, 1);
  // Equal stretches split the spare width evenly between the two columns.
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  return page;
}

// The icon set: every plain icon in the theme's icon colour, then every badge.
std::unique_ptr<QWidget> iconPage(const QColor& color) {
  auto page = std::make_unique<QWidget>();
  auto* backdrop = new BackgroundGlows(false, page.get());
  backdrop->setGeometry(0, 0, 1280, 800);
  auto* grid = new QGridLayout(page.get());
  grid->setContentsMargins(24, 24, 24, 24);
  grid->setSpacing(18);
  // Icons are built by value from the theme colour. Some calls also pass a size, a stroke width or
  // extra colours derived from it, and the rest use their defaults. Docs appears at both 24 and 48
  // so the sizes can be compared.
  const IconSvg icons[] = {
      AppIcons::network(color, 32),
      AppIcons::zorvathan(color, 32),
      AppIcons::classic(color, 32),
      AppIcons::search(color),
      AppIcons::lock(color),
      AppIcons::check(color),
      AppIcons::wait(color),
      AppIcons::phone(color, 32),
      AppIcons::monitor(color, 32),
      AppIcons::savedGames(color),
      AppIcons::savedGameDelete(),
      AppIcons::savedGameEdit(),
      AppIcons::shareGame(color, color, 20, 1.35),
      AppIcons::contributors(color),
      AppIcons::notices(color),
      AppIcons::privacy(color),
      AppIcons::rate(color),
      AppIcons::website(color),
      AppIcons::exit(color, alphaTimes(color, 0.2), alphaTimes(color, 0.5), 20, 1.35),
      AppIcons::navFirst(color, 18),
      AppIcons::navPrevious(color, 18),
      AppIcons::navNext(color, 18),
      AppIcons::navLast(color, 18),
      AppIcons::hint(color),
      AppIcons::threat(color),
      AppIcons::pause(color),
      AppIcons::play(color),
      AppIcons::lockIn(color),
      AppIcons::about(color),
      AppIcons::games(color),
      AppIcons::winRate(color),
      AppIcons::clear(color, 20, 1.35),
      AppIcons::reset(color, 20, 1.35),
      AppIcons::setupPresetAdd(color, alphaTimes(color, 0.5), 32),
      AppIcons::openFolder(alphaTimes(color, 0.15), color, alphaTimes(color, 0.5), 32),
      AppIcons::settings(color, 24),
      AppIcons::docs(color, 24),
      AppIcons::docs(color, 48),
  };
  // Thirteen per row: index / 13 is the row and index % 13 the column, so the 38 icons fill rows 0
  // to 2, the last one at row 2, column 11.
  int index = 0;
  for (const IconSvg& icon : icons) {
    grid->addWidget(new IconView(icon), index / 13, index % 13, Qt::AlignCenter);
    ++index;
  }
  StyledIconBadge* badges[] = {
      AppIcons::styledOnline(20, 36),
      AppIcons::styledNetwork(20, 36),
      AppIcons::styledZorvathan(20, 36),
      AppIcons::styledClassic(20, 36),
      AppIcons::styledSavedGames(),
      AppIcons::styledPaste(),
      AppIcons::styledMistakes(),
      AppIcons::styledGuest(),
      AppIcons::styledHost(),
      AppIcons::styledCopy(),
      AppIcons::styledSavedGameDelete(),
      AppIcons::styledSavedGameEdit(),
      AppIcons::styledShareGame(20, 36),
      AppIcons::styledContributors(),
      AppIcons::styledNotices(),
      AppIcons::styledPrivacy(),
      AppIcons::styledRate(),
      AppIcons::styledWebsite(),
      AppIcons::styledExit(20, 36),
      AppIcons::styledLockIn(),
      AppIcons::styledAbout(),
      AppIcons::styledGames(),
      AppIcons::styledWinRate(),
      AppIcons::styledClear(18, 34),
      AppIcons::styledReset(18, 34),
      AppIcons::styledEditorContinue(22, 40),
      AppIcons::styledEditorStart(22, 40),
      AppIcons::styledEditorErase(22, 40),
      AppIcons::styledSetupPresetAdd(22, 40),
      AppIcons::styledOpenFolder(22, 40),
      AppIcons::styledSettings(),
      AppIcons::styledDocs(),
  };
  // Badges start at row 4, leaving row 3 empty as a gap. The 32 badges end at index 31, which is
  // row 4 + 2 = 6, column 5, and addWidget reparents each badge pointer into the page.
  index = 0;
  for (StyledIconBadge* badge : badges) {
    grid->addWidget(badge, 4 + index / 13, index % 13, Qt::AlignCenter);
    ++index;
  }
  // Row 7 is the first unused row; giving it all the spare height keeps rows 0 to 6 at their
  // natural size at the top.
  grid->setRowStretch(7, 1);
  return page;
}

// Headers, cards and the board frame.
std::unique_ptr<QWidget> cardsPage(const AppLocalizations& text, const AppTheme& theme) {
  auto page = std::make_unique<QWidget>();
  auto* backdrop = new BackgroundGlows(true, page.get());
  backdrop->setGeometry(0, 0, 1280, 800);
  auto* column = new QVBoxLayout(page.get());
  column->setContentsMargins(24, 12, 24, 24);
  column->setSpacing(15);
  // A wide header with back, docs and settings comes first, then a narrow one with only back and
  // the long no-moves message as title, so both layouts are captured.
  ScreenHeaderOptions wide;
  wide.showBack = true;
  wide.showDocs = true;
  wide.showSettings = true;
  column->addWidget(new ScreenHeader(
      text.settings(), [] {}, nullptr, wide));
  ScreenHeaderOptions narrow;
  narrow.wideLayout = false;
  narrow.showBack = true;
  column->addWidget(new ScreenHeader(
      text.playFromFenErrorNoMoves(), [] {}, nullptr, narrow));

  auto* row = new QHBoxLayout;
  row->setSpacing(24);
  auto* cards = new QVBoxLayout;
  cards->setSpacing(14);
  // One unselected and one selected card. Each label takes its colour from
  // SelectableCard::textColor for the theme and selection state. Its font comes from the fallback
  // context because the label has no parent yet when the font is set.
  for (bool selected : {false, true}) {
    auto* content = new QLabel(selected ? text.docs() : text.returnToPlayMenu());
    content->setFont(UiContext::fallback().font(15, QFont::Bold));
    QPalette colours = content->palette();
    colours.setColor(QPalette::WindowText,
                     SelectableCard::textColor(theme, selected, primaryTextColor(theme)));
    content->setPalette(colours);
    cards->addWidget(new SelectableCard(
        selected, [] {},
        {new CardActionButton([] {}, AppIcons::styledShareGame(18, 34)),
         new CardActionButton([] {}, AppIcons::styledSavedGameEdit()),
         new CardActionButton([] {}, AppIcons::styledSavedGameDelete())},
        content, selected ? "gallery-card-selected" : "gallery-card"));
  }
  cards->addStretch(1);
  row->addLayout(cards, 1);

  auto* board = new QWidget;
  board->setFixedSize(300, 300);
  // The first board theme with an image path supplies both the tiles and the frame colour.
  const BoardTheme& wood = *std::find_if(boardThemes().begin(), boardThemes().end(),
                                         [](const BoardTheme& t) { return t.imagePath; });
  // With a 300 pixel board the frame is 300 / 25 + 2 = 14 and each tile is (300 - 28) / 8 = 34.
  // Tile 9, at row 1 and column 1, therefore spans 48 to 82 on both axes, and toAlignedRect turns
  // the real rectangle into whole pixels.
  const double frame = 300.0 / 25 + 2;
  const double tile = (300 - 2 * frame) / 8;
  for (int index = 0; index < 64; ++index) {
    auto* square = new BoardTileImage(wood, index, board);
    square->setGeometry(
        QRectF(frame + (index % 8) * tile, frame + (index / 8) * tile, tile, tile).toAlignedRect());
  }
  auto* relief = new BoardFrameRelief(300, frame, board);
  // The 14 pixel border around the tiles is the board's own filled Window background, painted in
  // the theme's frame colour.
  board->setAutoFillBackground(true);
  QPalette framePalette = board->palette();
  framePalette.setColor(QPalette::Window, QColor::fromRgba(wood.frame.argb));
  board->setPalette(framePalette);
  relief->raise();  // above the tiles
  row->addWidget(board, 0, Qt::AlignTop);
  column->addLayout(row, 1);
  return page;
}

// Each case picks a theme by index into appThemes and a locale name. The name goes into the saved
// file names and, without dashes, into the test name.
struct GalleryCase {
  const char* name;
  int themeIndex;  // 0 Ocean (dark), 7 Cream (light)
  const char* language;
};

class KitGalleryTest : public ::testing::TestWithParam<GalleryCase> {};

// Theme and localizations are set before the page is built, so the strings and colours it reads
// match the case. Zero transition durations make the push and the dialog appear without sliding.
TEST_P(KitGalleryTest, RendersEveryComponent) {
  const GalleryCase& c = GetParam();
  AppShell shell;
  shell.resize(1280, 800);
  shell.uiContext()->setTheme(appThemes().at(c.themeIndex));
  shell.uiContext()->setLocalizations(lookupAppLocalizations(QLocale(c.language)));
  shell.navigator()->setTransitionDuration(0);
  shell.dialogLayer()->setTransitionDuration(0);
  shell.show();
  const AppLocalizations& text = shell.uiContext()->localizations();
  testing::start(shell.navigator()->push(galleryPage(text)));
  testing::pumpEvents(50);

  auto* hovered = shell.findChild<RoundedButton*>("gallery-hovered");
  auto* pressed = shell.findChild<RoundedButton*>("gallery-pressed");
  ASSERT_TRUE(hovered && pressed);
  // Sending the enter event directly marks the button hovered without a real pointer. setDown with
  // an emitted pressed signal gives the pressed look without a click, and a status overlay is then
  // shown over the hovered button.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QCoreApplication::sendEvent(hovered, &enter);
  pressed->setDown(true);
  emit pressed->pressed();
  showStatusOverlay(hovered, text.settings());
  testing::pumpEvents(50);

  const QString dir = galleryDir();
  // The page image is kept for the darkening check below as well as saved; a failed save stops the
  // test.
  const QImage page = shell.grab().toImage();
  ASSERT_TRUE(page.save(dir + QStringLiteral("/kit-%1.png").arg(c.name)));

  using Action = CustomAlertDialogAction<bool>;
  // The alert opens over the current page with two actions returning true and false. start keeps
  // the task running so its completion can be checked after the route is closed.
  auto alert = testing::start(showCustomAlertDialog<bool>(
      shell.navigator()->currentPage(), text.delete_(), text.playFromFenErrorNoMoves(),
      {Action{text.delete_(), true, QColor::fromRgba(kDestructiveColor)},
       Action{text.cancel(), false, {}}}));
  testing::pumpEvents(50);
  const QImage dialog = shell.grab().toImage();
  ASSERT_TRUE(dialog.save(dir + QStringLiteral("/kit-%1-dialog.png").arg(c.name)));
  // The dialog darkens what lies under it.
  EXPECT_LT(qGray(dialog.pixel(5, 5)), qGray(page.pixel(5, 5)));
  // Closing the front dialog route ends the alert, which is checked as done once events have been
  // pumped.
  DialogLayer::close(shell.dialogLayer()->routes().front());
  testing::pumpEvents();
  EXPECT_TRUE(alert->done());
}

TEST_P(KitGalleryTest, RendersTheIconSet) {
  const GalleryCase& c = GetParam();
  AppShell shell;
  shell.resize(1280, 800);
  shell.uiContext()->setTheme(appThemes().at(c.themeIndex));
  shell.uiContext()->setLocalizations(lookupAppLocalizations(QLocale(c.language)));
  shell.navigator()->setTransitionDuration(0);
  shell.show();
  // The icon colour is read from the shell's context after setTheme, so each theme gets its own
  // tint. No dialog is shown here, so only the navigator's transition is turned off.
  testing::start(shell.navigator()->push(iconPage(iconColor(shell.uiContext()->theme()))));
  testing::pumpEvents(50);
  const QImage page = shell.grab().toImage();
  ASSERT_TRUE(page.save(galleryDir() + QStringLiteral("/icons-%1.png").arg(c.name)));
}

TEST_P(KitGalleryTest, RendersHeadersCardsAndBoardFrame) {
  const GalleryCase& c = GetParam();
  AppShell shell;
  shell.resize(1280, 800);
  shell.uiContext()->setTheme(appThemes().at(c.themeIndex));
  shell.uiContext()->setLocalizations(lookupAppLocalizations(QLocale(c.language)));
  shell.navigator()->setTransitionDuration(0);
  shell.show();
  testing::start(shell.navigator()->push(
      cardsPage(shell.uiContext()->localizations(), shell.uiContext()->theme())));
  testing::pumpEvents(50);
  // These buttons are looked up by object name anywhere in the shell. One is hovered and the other
  // pressed the same way as in the first test, and events are pumped with 300 before the grab.
  auto* docs = shell.findChild<RoundedButton*>("desktop-top-docs-action");
  auto* settings = shell.findChild<RoundedButton*>("desktop-top-settings-action");
  ASSERT_TRUE(docs && settings);
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QCoreApplication::sendEvent(docs, &enter);
  settings->setDown(true);
  emit settings->pressed();
  testing::pumpEvents(300);
  const QImage page = shell.grab().toImage();
  ASSERT_TRUE(page.save(galleryDir() + QStringLiteral("/cards-%1.png").arg(c.name)));
}

// Four cases cross the dark and light themes with English and Arabic. The name generator removes
// dashes because test parameter names may hold only letters, digits and underscores, so dark-en
// becomes darken, while the image files keep the dash.
INSTANTIATE_TEST_SUITE_P(Themes, KitGalleryTest,
                         ::testing::Values(GalleryCase{"dark-en", 0, "en"},
                                           GalleryCase{"light-en", 7, "en"},
                                           GalleryCase{"dark-ar", 0, "ar"},
                                           GalleryCase{"light-ar", 7, "ar"}),
                         [](const auto& info) {
                           QString name = QString::fromLatin1(info.param.name);
                           return name.remove(QLatin1Char('-')).toStdString();
                         });

}  // namespace
}  // namespace zorvathan
