/*
 * Maps a move mark to its symbol and to a colour made legible for the theme. It also gives the
 * fill and border of the current-move box as two opacities of one gold.
 */
#include "ui/kit/review_mark_style.h"

#include "ui/kit/style_helpers.h"

namespace zorvathan {

namespace {
constexpr ArgbColor kCurrentGold{0xFFD8A75C};
}  // namespace

QString moveMarkSymbol(MoveMark mark) {
  switch (mark) {
    case MoveMark::inaccuracy: return QStringLiteral("?!");
    case MoveMark::mistake: return QStringLiteral("?");
    case MoveMark::blunder: return QStringLiteral("??");
  }
  // Any value outside the three handled marks yields an empty string.
  return {};
}

QColor moveMarkColor(MoveMark mark, const AppTheme& theme) {
  // Inaccuracies, and any other mark, keep this default colour.
  ArgbColor color{0xFFE6CF6A};
  if (mark == MoveMark::mistake) color = ArgbColor{0xFFF0A35E};
  if (mark == MoveMark::blunder) color = ArgbColor{0xFFF07070};
  return toQColor(theme.legible(color));
}

QColor currentMoveBoxFill() {
  return withAlpha(toQColor(kCurrentGold), 0.22);
}

QColor currentMoveBoxBorder() {
  return withAlpha(toQColor(kCurrentGold), 0.5);
}

}  // namespace zorvathan
