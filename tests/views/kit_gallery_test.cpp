// Renders every kit component offscreen into images for a person to look at:
// ZORVATHAN_GALLERY_DIR names the folder (a temporary one otherwise).
#include <gtest/gtest.h>

#include <QDir>
#include <QEnterEvent>
#include <QGridLayout>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "l10n/localization_lookup.h"
#include "model/app_themes.h"
#include "test_support.h"
#include "views/app_shell.h"
#include "views/components/shared/backgrounds.h"
#include "views/components/shared/countdown_body_text.h"
#include "views/components/shared/custom_dialog.h"
#include "views/components/shared/game_face.h"
#include "views/components/shared/game_segmented_control.h"
#include "views/components/shared/layout_helpers.h"
#include "views/components/shared/notification_banner.h"
#include "views/components/shared/rounded_button.h"
#include "views/components/shared/status_overlay.h"
#include "views/components/shared/text_block.h"
#include "views/dialog_layer.h"
#include "views/navigator.h"
#include "views/overlay_layer.h"
#include "views/ui_context.h"

namespace zorvathan {
namespace {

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
  column->addStretch(1);
  grid->addLayout(column, 0, 0);

  auto* right = new QVBoxLayout;
  right->setSpacing(14);
  auto* well = new GameWell(12);
  well->setChild(new GameSegmentedControl(
      {{0, text.boardSection()}, {1, text.piecesSection()}, {2, text.settings()}}, 1,
      [](const QVariant&) {}, QMargins(3, 3, 3, 3)));
  right->addWidget(well);
  auto* body = new TextBlock(text.playFromFenErrorNoMoves());
  body->setTextFont(UiContext::of(page.get())->font(12, QFont::Medium));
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
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  return page;
}

struct GalleryCase {
  const char* name;
  int themeIndex;  // 0 Ocean (dark), 7 Cream (light)
  const char* language;
};

class KitGalleryTest : public ::testing::TestWithParam<GalleryCase> {};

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
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QCoreApplication::sendEvent(hovered, &enter);
  pressed->setDown(true);
  emit pressed->pressed();
  showStatusOverlay(hovered, text.settings());
  testing::pumpEvents(50);

  const QString dir = galleryDir();
  const QImage page = shell.grab().toImage();
  ASSERT_TRUE(page.save(dir + QStringLiteral("/kit-%1.png").arg(c.name)));

  using Action = CustomAlertDialogAction<bool>;
  auto alert = testing::start(showCustomAlertDialog<bool>(
      shell.navigator()->currentPage(), text.delete_(), text.playFromFenErrorNoMoves(),
      {Action{text.delete_(), true, QColor::fromRgba(kDestructiveColor)},
       Action{text.cancel(), false, {}}}));
  testing::pumpEvents(50);
  const QImage dialog = shell.grab().toImage();
  ASSERT_TRUE(dialog.save(dir + QStringLiteral("/kit-%1-dialog.png").arg(c.name)));
  // The dialog darkens what lies under it.
  EXPECT_LT(qGray(dialog.pixel(5, 5)), qGray(page.pixel(5, 5)));
  DialogLayer::close(shell.dialogLayer()->routes().front());
  testing::pumpEvents();
  EXPECT_TRUE(alert->done());
}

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
