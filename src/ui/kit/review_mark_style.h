#pragma once

#include <QColor>
#include <QString>

#include "core/analysis/game_review.h"
#include "core/settings/app_themes.h"

namespace zorvathan {

// "?!", "?" and "??".
QString moveMarkSymbol(MoveMark mark);
// The mark's severity colour, darkened on light themes so it stays readable.
QColor moveMarkColor(MoveMark mark, const AppTheme& theme);

// The box behind the current move of the move list and the move tape.
QColor currentMoveBoxFill();
QColor currentMoveBoxBorder();
inline constexpr double kCurrentMoveBoxRadius = 4.0;
inline constexpr double kCurrentMoveBoxInset = 5.0;

}  // namespace zorvathan
