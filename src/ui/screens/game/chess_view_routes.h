#pragma once

class QWidget;

namespace zorvathan {

// The exit dialog and the history actions, opened from a component of the game screen without
// waiting for them.
void openExitDialog(QWidget* screen);
void openMoveHistoryActions(QWidget* screen);

// The platform's wish for fewer animations; off unless set (tests, accessibility settings).
bool reduceMotion();
void setReduceMotion(bool on);

}  // namespace zorvathan
