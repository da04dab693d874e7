/*
 * Forwards each of the game screen's dialog requests to its dialog function. The exit and
 * move-history dialogs are started in the background by `detach`, while the other dialog entries
 * return their dialog's task to the caller. The hint, evaluation and move-list entries give fixed
 * results or empty widgets named by object name. The reduce-motion setting is a single
 * process-wide flag behind a getter and a setter.
 */
#include "views/components/chess_view/chess_view_dialog_seams.h"

#include <QPointer>
#include <QWidget>

#include "model/app_model.h"
#include "views/components/chess_view/chess_view_dialogs.h"
#include "views/components/chess_view/history_actions.h"
#include "views/components/chess_view/promotion_dialog.h"

namespace zorvathan {

namespace {
// One flag for the whole process, shared by every screen.
bool gReduceMotion = false;
}  // namespace

namespace {

// Runs a dialog to its end; the screen does not wait for it.
void detach(std::function<QCoro::Task<>()> open) {
  // An immediately invoked coroutine lambda: `open` is taken by value so the function lives in the
  // coroutine frame. The returned task is discarded, so the caller does not wait.
  [](std::function<QCoro::Task<>()> open) -> QCoro::Task<> {
    QCoro::Task<> task = open();
    co_await std::move(task);
  }(std::move(open));
}

}  // namespace

void openExitDialog(QWidget* screen) {
  QPointer<QWidget> context(screen);
  detach([context]() -> QCoro::Task<> {
    // When the screen is gone, an already finished task is returned, so both branches give the
    // same task type and no dialog opens.
    if (!context) return []() -> QCoro::Task<> { co_return; }();
    return showExitDialog(context);
  });
}

// The dialog's task is returned as is; the caller decides whether to await it.
QCoro::Task<> openGameResultDialog(QWidget* screen, AppModel& model,
                                   std::function<void()> onClosed) {
  return showGameResultDialog(screen, model, std::move(onClosed));
}

QCoro::Task<> openLanDrawOfferDialog(QWidget* screen, AppModel& model,
                                     std::function<void()> onClosed) {
  return showLanDrawOfferDialog(screen, model, std::move(onClosed));
}

QCoro::Task<> openOnlineDrawOfferDialog(QWidget* screen, AppModel& model,
                                        std::function<void()> onClosed) {
  return showOnlineDrawOfferDialog(screen, model, std::move(onClosed));
}

QCoro::Task<> openPromotionDialog(QWidget* screen, AppModel& model) {
  return showPromotionDialog(screen, model);
}

void openMoveHistoryActions(QWidget* screen) {
  QPointer<QWidget> context(screen);
  detach([context]() -> QCoro::Task<> {
    if (!context) return []() -> QCoro::Task<> { co_return; }();
    return MoveHistoryActions::showDialog(context);
  });
}

bool hintsAvailable(const AppModel& model) {
  // Hints need exactly one human player and no LAN or online session; for example, a two-player
  // game or an active LAN match gives false.
  return model.playerCount == 1 && !model.lanState.active && !model.onlineState.active;
}

bool canRequestHintOfKind(const GameController&, GameController::HintKind) {
  return false;
}

void requestHintOfKind(GameController&, GameController::HintKind) {}

QWidget* createMoveList(AppModel&, QWidget* parent) {
  // An empty widget carrying the object name "move-list", so lookups by that name find it.
  auto* list = new QWidget(parent);
  list->setObjectName(QStringLiteral("move-list"));
  return list;
}

QWidget* createMoveHistoryPanel(AppModel&, QWidget* parent) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(QStringLiteral("move-history-panel"));
  return panel;
}

// Needs a controller that offers an evaluation. It is then shown during play only if the
// preference allows it, and always once the game is finished.
bool evaluationShownFor(const AppModel& model) {
  const GameController* controller = model.gameController();
  return controller && controller->evaluationAvailable() &&
         (model.preferences.evaluationDuringGame() || model.isGameFinished());
}

std::optional<PositionEvaluation> currentEvaluation(const GameController&) {
  return std::nullopt;
}

bool reduceMotion() {
  return gReduceMotion;
}

void setReduceMotion(bool on) {
  gReduceMotion = on;
}

}  // namespace zorvathan
