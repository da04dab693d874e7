#pragma once

#include <cstdint>

namespace zorvathan {

// A colour as one 32-bit ARGB value (0xAARRGGBB). The logic layer has no QtGui; screens
// convert with QColor::fromRgba(color.argb).
struct ArgbColor {
  std::uint32_t argb = 0;

  constexpr int alpha() const { return int((argb >> 24) & 0xFF); }
  constexpr int red() const { return int((argb >> 16) & 0xFF); }
  constexpr int green() const { return int((argb >> 8) & 0xFF); }
  constexpr int blue() const { return int(argb & 0xFF); }
  constexpr ArgbColor withAlpha(int a) const {
    return ArgbColor{(std::uint32_t(a & 0xFF) << 24) | (argb & 0x00FFFFFF)};
  }
  static constexpr ArgbColor fromArgb(int a, int r, int g, int b) {
    return ArgbColor{(std::uint32_t(a & 0xFF) << 24) | (std::uint32_t(r & 0xFF) << 16) |
                     (std::uint32_t(g & 0xFF) << 8) | std::uint32_t(b & 0xFF)};
  }

  friend constexpr bool operator==(ArgbColor, ArgbColor) = default;
};

// Hue in degrees [0, 360), saturation, lightness and alpha in [0, 1].
struct HslColor {
  double alpha = 1.0;
  double hue = 0.0;
  double saturation = 0.0;
  double lightness = 0.0;

  static HslColor fromColor(ArgbColor color);
  // Rounds each channel to the nearest of 0..255.
  ArgbColor toColor() const;
  HslColor withHue(double h) const;
  HslColor withSaturation(double s) const;
  HslColor withLightness(double l) const;
  HslColor withAlpha(double a) const;

  friend bool operator==(const HslColor&, const HslColor&) = default;
};

// Relative luminance and contrast ratio as the Web Content Accessibility Guidelines define them.
double relativeLuminance(ArgbColor color);
double contrastRatio(ArgbColor a, ArgbColor b);

// Channel-wise linear interpolation, alpha included.
ArgbColor lerpColor(ArgbColor a, ArgbColor b, double t);

}  // namespace zorvathan
