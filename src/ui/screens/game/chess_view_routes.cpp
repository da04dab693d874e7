#include "ui/screens/game/chess_view_routes.h"

#include <QPointer>
#include <QWidget>

#include "ui/screens/game/chess_view_dialogs.h"
#include "ui/screens/game/history_actions.h"

namespace zorvathan {

namespace {
bool gReduceMotion = false;
}  // namespace

namespace {

// Runs a dialog to its end; the screen does not wait for it.
void detach(std::function<QCoro::Task<>()> open) {
  [](std::function<QCoro::Task<>()> open) -> QCoro::Task<> {
    QCoro::Task<> task = open();
    co_await std::move(task);
  }(std::move(open));
}

}  // namespace

void openExitDialog(QWidget* screen) {
  QPointer<QWidget> context(screen);
  detach([context]() -> QCoro::Task<> {
    if (!context) return []() -> QCoro::Task<> { co_return; }();
    return showExitDialog(context);
  });
}

void openMoveHistoryActions(QWidget* screen) {
  QPointer<QWidget> context(screen);
  detach([context]() -> QCoro::Task<> {
    if (!context) return []() -> QCoro::Task<> { co_return; }();
    return MoveHistoryActions::showDialog(context);
  });
}

bool reduceMotion() {
  return gReduceMotion;
}

void setReduceMotion(bool on) {
  gReduceMotion = on;
}

}  // namespace zorvathan
