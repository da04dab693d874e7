/*
 * Builds the fixed list of application themes once and answers the colour queries that depend on a
 * theme's brightness. buildThemes passes raw ARGB numbers to makeTheme, which copies them into an
 * AppTheme field by field. The dark themes share one Texts set, and each light theme gets its own
 * from lightTexts. appThemes keeps the list in a function-local static, so references into it stay
 * valid until the program exits.
 */
#include "core/settings/app_themes.h"

#include "core/settings/game_palette.h"

namespace zorvathan {

namespace {

// Wraps a raw 0xAARRGGBB number so the theme tables below stay one literal per colour.
constexpr ArgbColor c(std::uint32_t argb) {
  return ArgbColor{argb};
}

// Text colours for one theme: primary, secondary and strong, then six tones that makeTheme copies
// in order into tone1 to tone6.
struct Texts {
  ArgbColor primary, secondary, strong;
  std::array<ArgbColor, 6> tones;
};

// Shared by all six dark themes, so a change here alters each of them.
const Texts darkTexts{
    c(0xFFD7DEE6),
    c(0xFF9FAAB6),
    c(0xFFFFFFFF),
    {c(0x20000000), c(0x42000000), c(0x2E000000), c(0x14000000), c(0x40000000), c(0x80000000)}};

// Every colour parameter is a plain uint32, so swapping two of them still compiles and silently
// moves colours between fields; note that panelStrong comes after accent here. The gradient fills
// backgroundGradient.colors in order and keeps its default stops.
AppTheme makeTheme(const char* name, std::array<std::uint32_t, 4> gradient, std::uint32_t panelFill,
                   std::uint32_t panelSoft, std::uint32_t accent, std::uint32_t panelStrong,
                   std::uint32_t glow, std::uint32_t border, ThemeBrightness brightness,
                   const Texts& texts) {
  AppTheme t;
  t.name = QString::fromUtf8(name);
  t.backgroundGradient.colors = {c(gradient[0]), c(gradient[1]), c(gradient[2]), c(gradient[3])};
  t.panelFill = c(panelFill);
  t.panelSoft = c(panelSoft);
  t.accent = c(accent);
  t.panelStrong = c(panelStrong);
  t.glow = c(glow);
  t.border = c(border);
  t.brightness = brightness;
  t.textPrimary = texts.primary;
  t.textSecondary = texts.secondary;
  t.textStrong = texts.strong;
  t.tone1 = texts.tones[0];
  t.tone2 = texts.tones[1];
  t.tone3 = texts.tones[2];
  t.tone4 = texts.tones[3];
  t.tone5 = texts.tones[4];
  t.tone6 = texts.tones[5];
  return t;
}

// Converts the raw numbers of one light theme's text set into the same layout as darkTexts.
Texts lightTexts(std::uint32_t primary, std::uint32_t secondary, std::uint32_t strong,
                 std::array<std::uint32_t, 6> tones) {
  return Texts{c(primary),
               c(secondary),
               c(strong),
               {c(tones[0]), c(tones[1]), c(tones[2]), c(tones[3]), c(tones[4]), c(tones[5])}};
}

// Order counts because position 0 is the fallback and UserPreferences selects themes by index. The
// first six entries are dark with darkTexts, and the last six are light.
std::vector<AppTheme> buildThemes() {
  using B = ThemeBrightness;
  std::vector<AppTheme> themes;
  themes.push_back(makeTheme("Ocean", {0xFF07263B, 0xFF0E4A6E, 0xFF0A1625, 0xFF040B13}, 0xB01C3A4A,
                             0x66152F3D, 0xFF0F6FA8, 0xCC06131D, 0x2591D4F4, 0xCCDBF4FF, B::dark,
                             darkTexts));
  themes.push_back(makeTheme("Walnut", {0xFF2B1811, 0xFF5A2E1C, 0xFF1C1011, 0xFF0E0808}, 0xB0432C1E,
                             0x66302216, 0xFF8F4629, 0xCC120A08, 0x25DAB593, 0xCCF0DCCD, B::dark,
                             darkTexts));
  themes.push_back(makeTheme("Emerald", {0xFF103126, 0xFF1A5B41, 0xFF12221C, 0xFF070F0C},
                             0xB01D3A2C, 0x66172E24, 0xFF269267, 0xCC08150F, 0x2594D8A9, 0xCCE4F6EA,
                             B::dark, darkTexts));
  themes.push_back(makeTheme("Slate", {0xFF26313C, 0xFF3E5468, 0xFF1C2530, 0xFF0D1218}, 0xB02A3946,
                             0x661F2D38, 0xFF435D74, 0xCC0B1218, 0x25A8C3D8, 0xCCDCEAF7, B::dark,
                             darkTexts));
  themes.push_back(makeTheme("Midnight", {0xFF161A2E, 0xFF2A2F5C, 0xFF14192A, 0xFF080A14},
                             0xB0252F4F, 0x661C2642, 0xFF373F80, 0xCC0A0D18, 0x259DB2F6, 0xCCDDE4FF,
                             B::dark, darkTexts));
  themes.push_back(makeTheme("Contrast", {0xFF293239, 0xFF3A4750, 0xFF1C2228, 0xFF0C1013},
                             0xB03A464E, 0x662F3940, 0xFF3F4F5A, 0xCC10161C, 0x267B96A8, 0xFFC8D1D8,
                             B::dark, darkTexts));
  themes.push_back(makeTheme(
      "Sky", {0xFFE3EFF9, 0xFFF6FAFE, 0xFFCFE2F3, 0xFFB3D1EB}, 0xB06FA9D6, 0x66A3CBEA, 0xFF7DBDEB,
      0xEBFFFFFF, 0x4D5B8DB8, 0xE0355573, B::light,
      lightTexts(0xFF14304A, 0xFF4E6C87, 0xFF14304A,
                 {0xE6FFFFFF, 0x1F3F79A8, 0x143F79A8, 0x143F79A8, 0x223F6F99, 0x403F6F99})));
  themes.push_back(makeTheme(
      "Cream", {0xFFFCFAF7, 0xFFFFFDFA, 0xFFEFE9DF, 0xFFE2D7C5}, 0xB0B48C3C, 0x40B48C3C, 0xFFD9B777,
      0xE6FFFFFF, 0x1F2C241E, 0xE65A4E45, B::light,
      lightTexts(0xFF2C241E, 0xFF6B5F56, 0xFF2C241E,
                 {0xE6FFFFFF, 0x1F8C6A2D, 0x148C6A2D, 0x148C6A2D, 0x1F2C241E, 0x332C241E})));
  themes.push_back(makeTheme(
      "Mint", {0xFFE5F5ED, 0xFFF6FCF8, 0xFFD1ECDF, 0xFFB6DECA}, 0xB05FB38F, 0x669FD8BD, 0xFF7FD1AE,
      0xEBFFFFFF, 0x4D4E9C7C, 0xE0355E4E, B::light,
      lightTexts(0xFF12352A, 0xFF4B6E60, 0xFF12352A,
                 {0xE6FFFFFF, 0x1F3F8F6E, 0x143F8F6E, 0x143F8F6E, 0x223F7F63, 0x403F7F63})));
  themes.push_back(makeTheme(
      "Mist", {0xFFEDF1F5, 0xFFF9FBFC, 0xFFDDE4EB, 0xFFC6D1DC}, 0xB07D93AA, 0x66A9B9C9, 0xFF9DB0C4,
      0xEBFFFFFF, 0x4D6B7D8F, 0xE03E4E60, B::light,
      lightTexts(0xFF1E2A36, 0xFF55657A, 0xFF1E2A36,
                 {0xE6FFFFFF, 0x1F4E6680, 0x144E6680, 0x144E6680, 0x22405366, 0x40405366})));
  themes.push_back(makeTheme(
      "Lavender", {0xFFECEBF8, 0xFFF9F8FE, 0xFFDDDBF2, 0xFFC7C3E8}, 0xB08A84D0, 0x66B5B0E6,
      0xFFA59FE0, 0xEBFFFFFF, 0x4D6E6AB0, 0xE0403E6E, B::light,
      lightTexts(0xFF1F1D45, 0xFF5A5880, 0xFF1F1D45,
                 {0xE6FFFFFF, 0x1F4F4A9A, 0x144F4A9A, 0x144F4A9A, 0x224A4690, 0x404A4690})));
  themes.push_back(makeTheme(
      "Paper", {0xFFFAFAFA, 0xFFFFFFFF, 0xFFF0F1F2, 0xFFE4E6E8}, 0xB04A5A66, 0x668E9AA3, 0xFFC9D0D6,
      0xF2FFFFFF, 0x662A353D, 0xFF323C44, B::light,
      lightTexts(0xFF0F1418, 0xFF3A444C, 0xFF0F1418,
                 {0xF2FFFFFF, 0x1F1C2228, 0x141C2228, 0x141C2228, 0x1F1C2228, 0x401C2228})));
  return themes;
}

}  // namespace

// Light themes blend every channel, alpha included, 38 % of the way to opaque black. A channel of
// 200 becomes 200 + (0 - 200) * 0.38 = 124, and an alpha of 128 becomes 128 + 127 * 0.38 ≈ 176.
// Dark themes get the colour back unchanged.
ArgbColor AppTheme::legible(ArgbColor color) const {
  return isLight() ? lerpColor(color, ArgbColor{0xFF000000}, 0.38) : color;
}

// Light themes get a colour with alpha 0, so no edge shows. Dark themes use the outline of the
// palette derived from this theme's accent, which is built on first use and then cached.
ArgbColor AppTheme::panelEdge() const {
  return isLight() ? ArgbColor{0x00000000} : GamePalette::of(*this).outline;
}

ArgbColor AppTheme::selectedGold() const {
  return isLight() ? ArgbColor{0xFF7A5A12} : ArgbColor{0xFFFFDC82};
}

// Initialised on the first call, and only once even when threads race.
const std::vector<AppTheme>& appThemes() {
  static const std::vector<AppTheme> themes = buildThemes();
  return themes;
}

}  // namespace zorvathan
