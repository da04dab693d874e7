/*
 * Derives a GamePalette from a theme's accent and brightness, and picks readable label colours.
 * Both results are memoised in maps that are never cleared. of and labelOn look up their key first
 * and build only on a miss. std::map keeps element references valid across later inserts, so the
 * references that of returns stay good.
 */
#include "core/settings/game_palette.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace zorvathan {

namespace {

constexpr double kMinContrast = 4.5;
constexpr ArgbColor kWhite{0xFFFFFFFF};
constexpr ArgbColor kBlack{0xFF000000};

GamePalette buildPalette(const AppTheme& theme) {
  const bool light = theme.isLight();
  const HslColor accent = HslColor::fromColor(theme.accent);
  const double goldHue = HslColor::fromColor(ArgbColor{0xFFC29A45}).hue;
  // Light themes whose accent hue lies within 25 degrees of the reference hue get their hue moved
  // 13 degrees lower, a saturation fixed at 0.26 and a face lightness of 0.44. Other accents keep
  // their hue, with saturation clamped to 0.16..0.34 and a face lightness of 0.5 on light themes
  // or 0.32 on dark ones.
  const bool gold = light && std::abs(accent.hue - goldHue) < 25.0;

  const HslColor work = gold ? accent.withHue(goldHue - 13.0) : accent;
  const double s = gold ? 0.26 : std::clamp(accent.saturation, 0.16, 0.34);
  const double f = gold ? 0.44 : (light ? 0.5 : 0.32);
  auto tone = [&](double saturation, double lightness) {
    return work.withSaturation(saturation).withLightness(lightness);
  };

  GamePalette p;
  p.face = tone(s, f).toColor();
  p.lip = tone(s, f - 0.1).toColor();
  p.outline = light ? tone(0.7 * s, f - 0.16).toColor() : tone(0.8 * s, 0.1).toColor();
  p.labelOutline = tone(0.8 * s, light ? 0.24 : 0.1).toColor();
  p.well = tone(s, light ? 0.36 : 0.18).toColor();
  p.panel = tone(s, light ? 0.86 : 0.21).withAlpha(0.94).toColor();

  const HslColor base = HslColor::fromColor(p.face);
  const double l = base.lightness;
  ArgbColor tab = base.withLightness(l + 0.1).toColor();
  // On dark themes, white text must reach 4.5 on the tab. Starting at face lightness + 0.1, each
  // failing candidate is replaced by one 0.02 darker. The first passing candidate wins, and the
  // final + 0.0 step is taken without a check.
  if (!light) {
    for (double step : {0.08, 0.06, 0.04, 0.02, 0.0}) {
      if (contrastRatio(kWhite, tab) >= kMinContrast) break;
      tab = base.withLightness(l + step).toColor();
    }
  }
  p.tab = tab;
  return p;
}

ArgbColor computeLabel(ArgbColor background, ArgbColor light) {
  // Forcing alpha to 255 makes the HSL candidates below opaque too. The cache key still uses the
  // colour as given, so colours that differ only in alpha are cached separately.
  const ArgbColor opaque = background.withAlpha(0xFF);
  for (ArgbColor candidate : {light, kWhite}) {
    if (contrastRatio(candidate, opaque) >= kMinContrast) return candidate;
  }
  const HslColor hsl = HslColor::fromColor(opaque);
  const HslColor muted = hsl.withSaturation(std::clamp(hsl.saturation, 0.0, 0.45));
  // Keeps the background's hue with saturation capped at 0.45, and tries lightness from 0.22 down
  // to 0.01 in steps of 0.01. The first candidate reaching 4.5 is returned, and black is the
  // result if none does.
  for (int hundredths = 22; hundredths > 0; --hundredths) {
    const ArgbColor candidate = muted.withLightness(hundredths / 100.0).toColor();
    if (contrastRatio(candidate, opaque) >= kMinContrast) return candidate;
  }
  return kBlack;
}

// A palette depends only on the accent and the brightness, so those are the cache key; a copy
// of a theme shares the palette of its original and a destroyed theme leaves nothing stale.
std::map<std::pair<std::uint32_t, bool>, GamePalette>& paletteCache() {
  static std::map<std::pair<std::uint32_t, bool>, GamePalette> cache;
  return cache;
}

std::map<std::pair<std::uint32_t, std::uint32_t>, ArgbColor>& labelCache() {
  static std::map<std::pair<std::uint32_t, std::uint32_t>, ArgbColor> cache;
  return cache;
}

}  // namespace

const GamePalette& GamePalette::of(const AppTheme& theme) {
  auto& cache = paletteCache();
  const auto key = std::make_pair(theme.accent.argb, theme.isLight());
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, buildPalette(theme)).first;
  return it->second;
}

ArgbColor GamePalette::labelOn(ArgbColor color, ArgbColor light) {
  auto& cache = labelCache();
  const auto key = std::make_pair(color.argb, light.argb);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, computeLabel(color, light)).first;
  return it->second;
}

// Light themes keep the hue, saturation and alpha of the colour but set its lightness to 0.36.
ArgbColor GamePalette::edgeOf(ArgbColor color, const AppTheme& theme) {
  if (!theme.isLight()) return color;
  return HslColor::fromColor(color).withLightness(0.36).toColor();
}

int GamePalette::labelCacheSize() {
  return int(labelCache().size());
}

}  // namespace zorvathan
