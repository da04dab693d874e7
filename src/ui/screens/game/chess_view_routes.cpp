#include "ui/screens/game/chess_view_routes.h"

#include <QPointer>
#include <QWidget>

#include "core/platform/recorded_task.h"
#include "ui/screens/game/chess_view_dialogs.h"
#include "ui/screens/game/history_actions.h"

namespace zorvathan {

namespace {
bool gReduceMotion = false;
}  // namespace

// The dialogs run to their end; the screen does not wait for them.
void openExitDialog(QWidget* screen) {
  if (screen) runRecorded([screen] { return showExitDialog(screen); });
}

void openMoveHistoryActions(QWidget* screen) {
  if (screen) runRecorded([screen] { return MoveHistoryActions::showDialog(screen); });
}

bool reduceMotion() {
  return gReduceMotion;
}

void setReduceMotion(bool on) {
  gReduceMotion = on;
}

}  // namespace zorvathan
