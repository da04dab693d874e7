#pragma once

namespace zorvathan {

// Border widths that stay crisp on high-density displays. The logic layer has no widgets, so
// the screen passes its device pixel ratio.
class AppConstants {
 public:
  static double adaptivePanelBorderWidth(double devicePixelRatio) {
    return devicePixelRatio >= 2.0 ? 0.8 : 1.0;
  }
  static double adaptiveHairlineBorderWidth(double devicePixelRatio) {
    return devicePixelRatio >= 2.0 ? 0.5 : 1.0;
  }
};

}  // namespace zorvathan
