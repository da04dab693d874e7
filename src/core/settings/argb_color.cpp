/*
 * Converts packed ARGB colours to and from HSL, measures relative luminance and contrast ratio
 * from the sRGB channels, and blends colours channel by channel. The with* methods return adjusted
 * copies that stay within the documented ranges.
 */
#include "core/settings/argb_color.h"

#include <algorithm>
#include <cmath>

namespace zorvathan {

namespace {

double clamp01(double v) {
  return std::clamp(v, 0.0, 1.0);
}

int toChannel(double v) {
  return std::clamp(int(std::lround(v * 255.0)), 0, 255);
}

double linearized(int channel) {
  const double c = channel / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

HslColor HslColor::fromColor(ArgbColor color) {
  const double r = color.red() / 255.0;
  const double g = color.green() / 255.0;
  const double b = color.blue() / 255.0;
  const double maxC = std::max({r, g, b});
  const double minC = std::min({r, g, b});
  const double delta = maxC - minC;

  double hue = 0.0;
  if (delta > 0.0) {
    if (maxC == r) {
      // fmod keeps the sign, so a negative angle is possible; the check below lifts it into range.
      // For example, r = b = 1 and g = 0 takes this branch because red is tested first, which
      // gives -60 and then 300.
      hue = 60.0 * std::fmod((g - b) / delta, 6.0);
    } else if (maxC == g) {
      hue = 60.0 * ((b - r) / delta + 2.0);
    } else {
      hue = 60.0 * ((r - g) / delta + 4.0);
    }
    if (hue < 0.0) hue += 360.0;
  }
  const double lightness = (maxC + minC) / 2.0;
  // White (lightness 1) would divide by zero, so its saturation is forced to 0. Black gives 0 / 0,
  // a NaN that clamp passes through, and the NaN test below turns it into 0.
  const double saturation =
      lightness == 1.0 ? 0.0 : clamp01(delta / (1.0 - std::abs(2.0 * lightness - 1.0)));
  return HslColor{color.alpha() / 255.0, hue, std::isnan(saturation) ? 0.0 : saturation, lightness};
}

ArgbColor HslColor::toColor() const {
  const double chroma = (1.0 - std::abs(2.0 * lightness - 1.0)) * saturation;
  const double h = hue / 60.0;
  const double secondary = chroma * (1.0 - std::abs(std::fmod(h, 2.0) - 1.0));
  const double match = lightness - chroma / 2.0;

  double r = 0, g = 0, b = 0;
  if (h < 1.0) {
    r = chroma, g = secondary;
  } else if (h < 2.0) {
    r = secondary, g = chroma;
  } else if (h < 3.0) {
    g = chroma, b = secondary;
  } else if (h < 4.0) {
    g = secondary, b = chroma;
  } else if (h < 5.0) {
    r = secondary, b = chroma;
  } else {
    r = chroma, b = secondary;
  }
  return ArgbColor::fromArgb(toChannel(alpha), toChannel(r + match), toChannel(g + match),
                             toChannel(b + match));
}

HslColor HslColor::withHue(double h) const {
  HslColor c = *this;
  // The double fmod maps any angle into [0, 360): -30 gives 330 and 390 gives 30.
  c.hue = std::fmod(std::fmod(h, 360.0) + 360.0, 360.0);
  return c;
}

HslColor HslColor::withSaturation(double s) const {
  HslColor c = *this;
  c.saturation = clamp01(s);
  return c;
}

HslColor HslColor::withLightness(double l) const {
  HslColor c = *this;
  c.lightness = clamp01(l);
  return c;
}

HslColor HslColor::withAlpha(double a) const {
  HslColor c = *this;
  c.alpha = clamp01(a);
  return c;
}

double relativeLuminance(ArgbColor color) {
  return 0.2126 * linearized(color.red()) + 0.7152 * linearized(color.green()) +
         0.0722 * linearized(color.blue());
}

double contrastRatio(ArgbColor a, ArgbColor b) {
  const double la = relativeLuminance(a);
  const double lb = relativeLuminance(b);
  // The order of the arguments does not matter. The result runs from 1 for equal luminance to 21
  // for white against black: (1 + 0.05) / (0 + 0.05).
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

ArgbColor lerpColor(ArgbColor a, ArgbColor b, double t) {
  // t is not clamped; rounding and the 0..255 clamp keep each channel valid. With t = 0 the result
  // is a, and with t = 1 it is b.
  auto lerp = [t](int x, int y) { return std::clamp(int(std::lround(x + (y - x) * t)), 0, 255); };
  return ArgbColor::fromArgb(lerp(a.alpha(), b.alpha()), lerp(a.red(), b.red()),
                             lerp(a.green(), b.green()), lerp(a.blue(), b.blue()));
}

}  // namespace zorvathan
