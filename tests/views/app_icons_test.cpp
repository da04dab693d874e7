/*
 * Checks the icon kit's SVG pipeline from colour text to painted pixels. Builders fill color_
 * tokens with tones derived from the caller's colour, stroke and opacity attributes are scaled by
 * a factor, and translucent colours are rewritten into hex plus opacity before Qt's renderer sees
 * them. Every builder is then rendered through that rewrite and must paint real pixels. Keyed
 * icons must carry their key into an IconView, and badge sizes and rim colours are checked last.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "ui/kit/app_icons.h"

namespace zorvathan {
namespace {

// Builds a colour from an ARGB literal and overrides only its alpha, so a case can pass an opacity
// such as 0.85 that an 8-bit alpha byte cannot hold exactly.
QColor withAlphaF(QRgb rgb, double alpha) {
  QColor color = QColor::fromRgba(rgb);
  color.setAlphaF(float(alpha));
  return color;
}

// How many pixels of the picture Qt's renderer really paints.
int paintedPixels(const QString& svg, int side = 48) {
  // The image starts transparent, so any pixel with nonzero alpha afterwards was painted by the
  // icon. The SVG goes through toRendererColors first, the same rewrite checked in
  // TranslucentColoursBecomeHexAndOpacity.
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QSvgRenderer renderer(AppIcons::toRendererColors(svg).toUtf8());
  QPainter painter(&image);
  renderer.render(&painter, QRectF(0, 0, side, side));
  painter.end();
  int count = 0;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) count += qAlpha(image.pixel(x, y)) > 0;
  return count;
}

TEST(AppIconsTest, ColourTexts) {
  struct Case {
    QColor color;
    QString text;
  };
  // Alpha is written in its shortest decimal form with at least one decimal. 0xCC is 204, and
  // 204/255 = 0.8, while full and zero alpha stay 1.0 and 0.0.
  const Case cases[] = {
      {QColor::fromRgba(0xFF409CFF), "rgba(64, 156, 255, 1.0)"},
      {QColor::fromRgba(0x00409CFF), "rgba(64, 156, 255, 0.0)"},
      {withAlphaF(0xFF64D2A0, 0.85), "rgba(100, 210, 160, 0.85)"},
      {QColor::fromRgba(0xCC000000), "rgba(0, 0, 0, 0.8)"},
  };
  for (const Case& c : cases) EXPECT_EQ(AppIcons::toHtmlColor(c.color), c.text);
}

TEST(AppIconsTest, DerivedTonesFollowThePassedAlpha) {
  // The derived tones multiply the caller's alpha. At 0.8 they are 0.8 × 0.7 = 0.5599999999999999,
  // the unrounded double, and 0.8 × 0.5 = 0.4. At full alpha they are plain 0.7 and 0.5.
  const QString faint = AppIcons::network(withAlphaF(0xFF64D2A0, 0.8), 20).text;
  EXPECT_TRUE(faint.contains("rgba(100, 210, 160, 0.5599999999999999)"));
  EXPECT_TRUE(faint.contains("rgba(100, 210, 160, 0.4)"));
  const QString full = AppIcons::network(QColor::fromRgba(0xFF64D2A0), 20).text;
  EXPECT_TRUE(full.contains("rgba(100, 210, 160, 0.7)"));
  EXPECT_TRUE(full.contains("rgba(100, 210, 160, 0.5)"));
  // The grid keeps its own opacities whatever the caller passes.
  const QString classic = AppIcons::classic(withAlphaF(0xFFC8AF6E, 0.8), 20).text;
  EXPECT_TRUE(classic.contains("rgba(200, 175, 110, 0.7)"));
  EXPECT_TRUE(classic.contains("rgba(200, 175, 110, 0.3)"));
  // No text ending in the caller's 0.8 may remain anywhere in the grid.
  EXPECT_FALSE(classic.contains("0.8)"));
}

TEST(AppIconsTest, LongerTokensKeepTheirOwnColour) {
  // color_play is a prefix of color_play_fill, and color_fill is a prefix of color_fill_soft.
  // Replacing a short token first would turn color_play_fill into A_fill, so the expected output
  // proves each longer token keeps its own value.
  const QString svg =
      R"(<path fill="color_play_fill" stroke="color_play"/><g fill="color_fill_soft" stroke="color_fill"/>)";
  const QString out = AppIcons::fillColors(svg, {{"color_play", "A"},
                                                 {"color_play_fill", "B"},
                                                 {"color_fill", "C"},
                                                 {"color_fill_soft", "D"}});
  EXPECT_EQ(out, R"(<path fill="B" stroke="A"/><g fill="D" stroke="C"/>)");
}

TEST(AppIconsTest, StrokeThickening) {
  const QString svg = R"(<a stroke-width="1.3" stroke-opacity="0.3"/>)";
  // A factor of 1 returns the text untouched, without reformatting 1.3 to two decimals.
  EXPECT_EQ(AppIcons::thickenStrokes(svg, 1), svg);
  struct Case {
    const char* in;
    const char* out;
  };
  // With factor 1.35, widths are multiplied and printed with two decimals: 1.3 → 1.755 → 1.76 and
  // 2 → 2.70. Opacities move halfway toward 1: 0.3 → 1 − 0.7/2 = 0.65, and 0.25 → 0.625 → 0.63,
  // while 1 becomes 1.00.
  const Case cases[] = {
      {R"(stroke-width="1.3")", R"(stroke-width="1.76")"},
      {R"(stroke-width="1.5")", R"(stroke-width="2.03")"},
      {R"(stroke-width="1.7")", R"(stroke-width="2.29")"},
      {R"(stroke-width="2")", R"(stroke-width="2.70")"},
      {R"(stroke-opacity="0.3")", R"(stroke-opacity="0.65")"},
      {R"(fill-opacity="0.85")", R"(fill-opacity="0.93")"},
      {R"(fill-opacity="1")", R"(fill-opacity="1.00")"},
      {R"(fill-opacity="0.25")", R"(fill-opacity="0.63")"},
  };
  for (const Case& c : cases) EXPECT_EQ(AppIcons::thickenStrokes(c.in, 1.35), c.out) << c.in;
}

TEST(AppIconsTest, TranslucentColoursBecomeHexAndOpacity) {
  // An rgba() colour splits into a lowercase hex colour and a matching opacity attribute.
  EXPECT_EQ(AppIcons::toRendererColors(R"svg(<path fill="rgba(64, 156, 255, 0.5)"/>)svg"),
            R"svg(<path fill="#409cff" fill-opacity="0.5"/>)svg");
  // An existing stroke-opacity multiplies with the colour's alpha: 0.5 × 0.5 = 0.25. An
  // eight-digit hex keeps its last byte as alpha: 0x80 = 128, and 128/255 = 0.501961.
  EXPECT_EQ(
      AppIcons::toRendererColors(
          R"svg(<path stroke="rgba(0, 0, 0, 0.5)" stroke-opacity="0.5" fill="#FF000080"/>)svg"),
      R"svg(<path stroke="#000000" stroke-opacity="0.25" fill="#ff0000" fill-opacity="0.501961"/>)svg");
}

TEST(AppIconsTest, EveryIconIsDrawn) {
  const QColor color = withAlphaF(0xFF8AB8FF, 0.9);
  const IconSvg icons[] = {
      AppIcons::network(color, 20),
      AppIcons::classic(color, 20),
      AppIcons::search(color),
      AppIcons::lock(color),
      AppIcons::check(color),
      AppIcons::wait(color),
      AppIcons::phone(color, 20),
      AppIcons::monitor(color, 20),
      AppIcons::savedGames(color),
      AppIcons::savedGameDelete(),
      AppIcons::savedGameEdit(),
      AppIcons::shareGame(color, color, 20, 1.35),
      AppIcons::contributors(color),
      AppIcons::notices(color),
      AppIcons::privacy(color),
      AppIcons::rate(color),
      AppIcons::website(color),
      AppIcons::exit(color, color, color, 20, 1.35),
      AppIcons::navFirst(color),
      AppIcons::navPrevious(color),
      AppIcons::navNext(color),
      AppIcons::navLast(color),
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
      AppIcons::setupPresetAdd(color, color, 20),
      AppIcons::openFolder(color, color, color, 20),
      AppIcons::settings(color, 24, 1.35),
      AppIcons::docs(color, 24, 1.35),
  };
  for (const IconSvg& icon : icons) {
    EXPECT_FALSE(icon.text.contains("color_")) << qPrintable(icon.text);
    // 40 of the 48 × 48 = 2304 pixels is a low floor, but it still fails any icon that renders
    // nothing.
    EXPECT_GT(paintedPixels(icon.text), 40) << qPrintable(icon.text);
  }
}

TEST(AppIconsTest, Keys) {
  const QColor c = Qt::white;
  const std::pair<IconSvg, const char*> cases[] = {
      {AppIcons::exit(c, c, c, 20), "app-icon-exit"},
      {AppIcons::settings(c, 24), "app-icon-settings"},
      {AppIcons::docs(c, 24), "app-icon-docs"},
      {AppIcons::navFirst(c), "app-icon-nav-first"},
      {AppIcons::navPrevious(c), "app-icon-nav-prev"},
      {AppIcons::navNext(c), "app-icon-nav-next"},
      {AppIcons::navLast(c), "app-icon-nav-last"},
      {AppIcons::hint(c), "app-icon-hint"},
      {AppIcons::threat(c), "app-icon-threat"},
      {AppIcons::pause(c), "app-icon-pause"},
      {AppIcons::play(c), "app-icon-play"},
  };
  for (const auto& [icon, key] : cases) {
    EXPECT_EQ(icon.key, key);
    // The key becomes the IconView's objectName, which is how other widget tests find an icon with
    // findChild.
    EXPECT_EQ(IconView(icon).objectName(), key);
  }
  EXPECT_TRUE(AppIcons::search(c).key.isEmpty());
}

TEST(AppIconsTest, Badges) {
  // The inset depends on the badge size: a 30-pixel badge gets 2.0 and a 28-pixel badge gets 1.6.
  EXPECT_EQ(StyledIconBadge::insetFor(30), 2.0);
  EXPECT_EQ(StyledIconBadge::insetFor(28), 1.6);
  // A very dark badge colour gets a black rim on a light theme.
  EXPECT_EQ(StyledIconBadge::rimColor(QColor::fromRgba(0xFF1A1010), true).lightnessF(), 0.0f);
  // On a dark theme, this badge colour's rim comes out with a lightness of about 0.12.
  EXPECT_NEAR(StyledIconBadge::rimColor(QColor::fromRgba(0xFF36757E), false).lightnessF(), 0.12,
              0.01);
  std::unique_ptr<StyledIconBadge> games(AppIcons::styledGames());
  EXPECT_EQ(games->badgeSize(), 30);
  std::unique_ptr<StyledIconBadge> exit(AppIcons::styledExit(18, 34));
  EXPECT_EQ(exit->icon()->objectName(), "app-icon-exit");
}

}  // namespace
}  // namespace zorvathan
