/*
 * Checks the fixed lists of app and board themes, a sample of their colours and the helpers that
 * only act on light themes, then the HSL conversion and the colours GamePalette derives from a
 * theme. Theme lookups go through themeNamed, so a test names a theme rather than an index.
 * GamePalette colours are checked in HSL terms with small tolerances, because channels are rounded
 * to whole numbers. The label and palette tests also check that GamePalette::of and labelOn answer
 * repeated calls from a cache.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <stdexcept>

#include "core/settings/app_themes.h"
#include "core/settings/board_themes.h"
#include "core/settings/game_palette.h"

namespace zorvathan {
namespace {

const AppTheme& themeNamed(const QString& name) {
  for (const AppTheme& t : appThemes()) {
    if (t.name == name) return t;
  }
  // An unknown name throws, so a misspelled theme fails the test at once instead of handing back a
  // reference to nothing.
  throw std::invalid_argument(name.toStdString());
}

TEST(AppThemesTest, ListOrderAndSampleColours) {
  QStringList names;
  for (const AppTheme& t : appThemes()) names << t.name;
  // The order is part of what is checked, since other code and tests pick themes by index: 0 is
  // Ocean, 11 is Paper.
  EXPECT_EQ(names, (QStringList{"Ocean", "Walnut", "Emerald", "Slate", "Midnight", "Contrast",
                                "Sky", "Cream", "Mint", "Mist", "Lavender", "Paper"}));

  const AppTheme& ocean = appThemes()[0];
  EXPECT_EQ(ocean.backgroundGradient.colors[1], ArgbColor{0xFF0E4A6E});
  EXPECT_EQ(ocean.accent, ArgbColor{0xFF0F6FA8});
  EXPECT_EQ(ocean.brightness, ThemeBrightness::dark);
  EXPECT_EQ(ocean.tone6, ArgbColor{0x80000000});

  const AppTheme& paper = themeNamed("Paper");
  EXPECT_EQ(paper.brightness, ThemeBrightness::light);
  EXPECT_EQ(paper.border, ArgbColor{0xFF323C44});
  EXPECT_EQ(paper.tone1, ArgbColor{0xF2FFFFFF});
  EXPECT_EQ(paper.textSecondary, ArgbColor{0xFF3A444C});
  EXPECT_EQ(themeNamed("Cream").panelSoft, ArgbColor{0x40B48C3C});
  EXPECT_EQ(themeNamed("Contrast").glow, ArgbColor{0x267B96A8});
}

TEST(AppThemesTest, LightOnlyOperations) {
  const AppTheme& ocean = themeNamed("Ocean");
  const AppTheme& sky = themeNamed("Sky");
  // Ocean is dark, so legible hands the colour back unchanged.
  EXPECT_EQ(ocean.legible(ArgbColor{0xFF6496C8}), ArgbColor{0xFF6496C8});
  // 38% of the way toward opaque black: each channel keeps 62%.
  EXPECT_EQ(sky.legible(ArgbColor{0x80649600}), ArgbColor::fromArgb(128 + 48, 62, 93, 0));
  EXPECT_EQ(sky.selectedGold(), ArgbColor{0xFF7A5A12});
  EXPECT_EQ(ocean.selectedGold(), ArgbColor{0xFFFFDC82});
  // Light themes get a fully transparent panel edge, while dark ones use the palette outline.
  EXPECT_EQ(sky.panelEdge(), ArgbColor{0x00000000});
  EXPECT_EQ(ocean.panelEdge(), GamePalette::of(ocean).outline);
}

TEST(BoardThemesTest, ListAndTextures) {
  QStringList names;
  for (const BoardTheme& t : boardThemes()) {
    names << t.name;
    // Every board shares the same check colour; the streamed name tells which board broke.
    EXPECT_EQ(t.check, ArgbColor{0xFFE53935}) << t.name.toStdString();
  }
  EXPECT_EQ(names, (QStringList{"Mahogany", "Wood", "Rosewood", "Classic", "Ocean", "Emerald",
                                "Walnut", "Slate", "Midnight", "Contrast", "Coral"}));
  const BoardTheme& mahogany = boardThemes()[0];
  EXPECT_EQ(mahogany.boardImagePath(), "boards/mahogany.webp");
  EXPECT_EQ(mahogany.boardAssetPath(), "assets/images/boards/mahogany.webp");
  // Index 10 is Coral and index 9 is Contrast in the list above.
  EXPECT_EQ(boardThemes()[10].moveHint, ArgbColor{0xAAFBEB7C});
  EXPECT_EQ(boardThemes()[9].latestMove, ArgbColor{0xAA97C5FF});

  // Index 3 is Classic, the board without a texture, so both path getters must throw.
  const BoardTheme& classic = boardThemes()[3];
  try {
    classic.boardImagePath();
    FAIL() << "a board without a texture has no image path";
  } catch (const std::logic_error& e) {
    // The message text is matched exactly, including the theme name.
    EXPECT_STREQ(e.what(), "Board theme Classic does not use a board image.");
  }
  EXPECT_THROW(classic.boardAssetPath(), std::logic_error);
}

TEST(HslColorTest, RoundTripKeepsEveryChannel) {
  // The list includes translucent values, so alpha must survive the round trip as well as the
  // colour channels.
  for (std::uint32_t argb : {0xFF000000u, 0xFFFFFFFFu, 0x80FF0000u, 0xFF00FF00u, 0xFF0000FFu,
                             0xFF0F6FA8u, 0xFFD9B777u, 0x33C29A45u, 0xFF7F7F7Fu, 0xFFFF00FFu}) {
    // std::hex prints a failing value in the same form as the list.
    EXPECT_EQ(HslColor::fromColor(ArgbColor{argb}).toColor(), ArgbColor{argb}) << std::hex << argb;
  }
  const HslColor gold = HslColor::fromColor(ArgbColor{0xFFC29A45});
  EXPECT_NEAR(gold.hue, 40.8, 0.05);
  const HslColor oceanAccent = HslColor::fromColor(ArgbColor{0xFF0F6FA8});
  EXPECT_NEAR(oceanAccent.hue, 202.35, 0.01);
  EXPECT_NEAR(oceanAccent.saturation, 0.836, 0.001);
}

// Expected HSL values for one theme's palette: the face hue and shared saturation, then the
// lightness of face, lip and well.
struct PaletteCase {
  const char* theme;
  double hue;  // negative: the accent's own hue
  double saturation;
  double face, lip, well;
};

class GamePaletteTest : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(GamePaletteTest, ToneLightnessAndSaturation) {
  const PaletteCase& c = GetParam();
  const AppTheme& theme = themeNamed(c.theme);
  const GamePalette& p = GamePalette::of(theme);
  // A negative hue in the case means the expected hue is read from the theme's accent here.
  const double hue = c.hue >= 0 ? c.hue : HslColor::fromColor(theme.accent).hue;
  // Channels are rounded to 0..255, so lightness and saturation come back within about 1/255.
  constexpr double tol = 0.011;
  const HslColor face = HslColor::fromColor(p.face);
  EXPECT_NEAR(face.hue, hue, 1.5);
  EXPECT_NEAR(face.saturation, c.saturation, tol);
  EXPECT_NEAR(face.lightness, c.face, tol);
  EXPECT_NEAR(HslColor::fromColor(p.lip).lightness, c.lip, tol);
  // Lip and well get a looser saturation tolerance (0.02) than the face.
  EXPECT_NEAR(HslColor::fromColor(p.lip).saturation, c.saturation, 0.02);
  EXPECT_NEAR(HslColor::fromColor(p.well).lightness, c.well, tol);
  EXPECT_NEAR(HslColor::fromColor(p.well).saturation, c.saturation, 0.02);
  // The panel is always drawn at alpha 240, whatever the theme.
  EXPECT_EQ(p.panel.alpha(), 240);
  // Comparing addresses proves that a second of() call returns the same object rather than
  // building a new palette.
  EXPECT_EQ(&GamePalette::of(theme), &p) << "built once, then cached";
}

INSTANTIATE_TEST_SUITE_P(Themes, GamePaletteTest,
                         ::testing::Values(PaletteCase{"Cream", 27.8, 0.26, 0.44, 0.34, 0.36},
                                           PaletteCase{"Ocean", -1, 0.34, 0.32, 0.22, 0.18},
                                           PaletteCase{"Paper", -1, 0.16, 0.5, 0.4, 0.36},
                                           PaletteCase{"Sky", -1, 0.34, 0.5, 0.4, 0.36}),
                         [](const auto& info) { return std::string(info.param.theme); });

// Cream is the one theme whose face hue is fixed at 27.8; every other face follows its accent's
// hue within 2 degrees.
TEST(GamePaletteTest, OnlyCreamIsInTheGoldCase) {
  for (const AppTheme& theme : appThemes()) {
    const double accentHue = HslColor::fromColor(theme.accent).hue;
    const double faceHue = HslColor::fromColor(GamePalette::of(theme).face).hue;
    if (theme.name == "Cream") {
      EXPECT_NEAR(faceHue, 27.8, 1.5);
    } else {
      EXPECT_NEAR(faceHue, accentHue, 2.0) << theme.name.toStdString();
    }
  }
}

// On light themes the tab is the face lifted by 0.1 lightness. On dark themes the tab must either
// reach a contrast of 4.5 against white or keep the face lightness, and it may never be lighter
// than the light-theme rule would make it.
TEST(GamePaletteTest, DarkTabsReachWhiteContrastOrFallBackToTheFace) {
  for (const AppTheme& theme : appThemes()) {
    const GamePalette& p = GamePalette::of(theme);
    const double faceL = HslColor::fromColor(p.face).lightness;
    const double tabL = HslColor::fromColor(p.tab).lightness;
    if (theme.isLight()) {
      EXPECT_NEAR(tabL, faceL + 0.1, 0.011) << theme.name.toStdString();
    } else {
      const bool readable = contrastRatio(ArgbColor{0xFFFFFFFF}, p.tab) >= 4.5;
      EXPECT_TRUE(readable || std::abs(tabL - faceL) < 0.011) << theme.name.toStdString();
      EXPECT_LE(tabL, faceL + 0.1 + 0.011);
    }
  }
}

TEST(GamePaletteTest, LabelOnWorkedValuesAndCache) {
  // The cache is shared across tests, so growth is measured from the current size rather than from
  // zero.
  const int before = GamePalette::labelCacheSize();
  EXPECT_EQ(GamePalette::labelOn(ArgbColor{0xFFFAFAFA}), ArgbColor{0xFF383838});
  EXPECT_EQ(GamePalette::labelCacheSize(), before + 1);
  EXPECT_EQ(GamePalette::labelOn(ArgbColor{0xFFFAFAFA}), ArgbColor{0xFF383838});
  EXPECT_EQ(GamePalette::labelCacheSize(), before + 1) << "the second call is answered from cache";

  // A near-black background gets a light label.
  EXPECT_EQ(GamePalette::labelOn(ArgbColor{0xFF040B13}), ArgbColor{0xFFD7DEE6});
  // Neither the preferred colour nor white is readable on a pale yellow, but white is on a
  // mid blue where the preferred light grey is not.
  EXPECT_EQ(GamePalette::labelOn(ArgbColor{0xFF3366CC}, ArgbColor{0xFFB0B0B0}),
            ArgbColor{0xFFFFFFFF});
  // Translucent backgrounds are judged as if opaque.
  EXPECT_EQ(GamePalette::labelOn(ArgbColor{0x10040B13}), ArgbColor{0xFFD7DEE6});
}

TEST(GamePaletteTest, LabelOnIsAlwaysReadable) {
  // Stepping by 0x0F0B07 from 0 up to 0xFFFFFF samples 18 backgrounds, spread over dark to light,
  // each made opaque on the next line.
  for (std::uint32_t rgb = 0; rgb <= 0xFFFFFF; rgb += 0x0F0B07) {
    const ArgbColor background{0xFF000000u | rgb};
    const ArgbColor label = GamePalette::labelOn(background);
    // Black is allowed as the one fallback when no candidate reaches a contrast of 4.5.
    EXPECT_TRUE(contrastRatio(label, background) >= 4.5 || label == ArgbColor{0xFF000000})
        << std::hex << rgb;
  }
}

// On the dark Ocean theme edgeOf returns the accent unchanged; on the light Sky theme it drops the
// lightness to about 0.36 and keeps the hue within a degree.
TEST(GamePaletteTest, EdgeOfDarkensOnlyOnLightThemes) {
  const ArgbColor accent{0xFF0F6FA8};
  EXPECT_EQ(GamePalette::edgeOf(accent, themeNamed("Ocean")), accent);
  const ArgbColor onSky = GamePalette::edgeOf(accent, themeNamed("Sky"));
  EXPECT_NEAR(HslColor::fromColor(onSky).lightness, 0.36, 0.003);
  EXPECT_NEAR(HslColor::fromColor(onSky).hue, HslColor::fromColor(accent).hue, 1.0);
}

}  // namespace
}  // namespace zorvathan
