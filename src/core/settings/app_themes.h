#pragma once

#include <QString>
#include <array>
#include <vector>

#include "core/settings/argb_color.h"

namespace zorvathan {

enum class ThemeBrightness { dark, light };

// Four colours from the top-left to the bottom-right corner, clamped outside the stops.
struct BackgroundGradient {
  std::array<ArgbColor, 4> colors;
  std::array<double, 4> stops{0.0, 0.34, 0.72, 1.0};

  friend bool operator==(const BackgroundGradient&, const BackgroundGradient&) = default;
};

struct AppTheme {
  QString name;
  BackgroundGradient backgroundGradient;
  ArgbColor panelFill;
  ArgbColor panelSoft;
  ArgbColor accent;
  ArgbColor panelStrong;
  ArgbColor glow;
  ArgbColor border;
  ThemeBrightness brightness = ThemeBrightness::dark;
  ArgbColor textPrimary;
  ArgbColor textSecondary;
  ArgbColor textStrong;
  ArgbColor tone1;
  ArgbColor tone2;
  ArgbColor tone3;
  ArgbColor tone4;
  ArgbColor tone5;
  ArgbColor tone6;

  bool isLight() const { return brightness == ThemeBrightness::light; }
  // Darkens a colour on light themes so that it stays readable there.
  ArgbColor legible(ArgbColor color) const;
  ArgbColor panelEdge() const;
  ArgbColor selectedGold() const;

  friend bool operator==(const AppTheme&, const AppTheme&) = default;
};

// Position 0 ("Ocean") is the fallback for unknown names.
const std::vector<AppTheme>& appThemes();

}  // namespace zorvathan
