#pragma once

#include "core/settings/app_themes.h"
#include "core/settings/argb_color.h"

namespace zorvathan {

// Tones of the game-like buttons and panels, derived from a theme's accent. Built once per
// theme and cached, since screens ask on every rebuild. UI thread only.
struct GamePalette {
  ArgbColor face;
  ArgbColor lip;
  ArgbColor outline;
  ArgbColor labelOutline;
  ArgbColor well;
  ArgbColor tab;
  ArgbColor panel;

  static const GamePalette& of(const AppTheme& theme);
  // A label colour with a contrast of at least 4.5 against the (opaque) background.
  static ArgbColor labelOn(ArgbColor color, ArgbColor light = ArgbColor{0xFFD7DEE6});
  static ArgbColor edgeOf(ArgbColor color, const AppTheme& theme);
  // How many label colours have been computed so far; each pair is computed only once.
  static int labelCacheSize();

  friend bool operator==(const GamePalette&, const GamePalette&) = default;
};

}  // namespace zorvathan
