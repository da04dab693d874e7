/*
 * Ends network matches in order: it closes the model's match session, leaves the online game when
 * a controller exists, and then clears the network match. Each await is followed by a check that
 * the model still exists.
 */
#include "ui/shell/leave_network_matches.h"

#include <QPointer>
#include <utility>

#include "core/game/app_model.h"
#include "core/online/online_match_source.h"
#include "ui/shell/app_shell.h"

namespace zorvathan {

QCoro::Task<> leaveNetworkMatches(AppModel& model, OnlineMatchSource* controller) {
  QPointer<AppModel> self(&model);
  QPointer<OnlineMatchSource> online(controller);
  QCoro::Task<> closing = model.closeMatchSession();
  co_await std::move(closing);
  // The model may have been deleted while the close was awaited; nothing further runs then.
  if (!self) co_return;
  if (online) {
    QCoro::Task<> leaving = online->leaveGame();
    co_await std::move(leaving);
    if (!self) co_return;
  }
  self->clearNetworkMatch(false);
}

QCoro::Task<> leaveNetworkMatches(QWidget* context, AppModel& model) {
  AppShell* shell = context ? AppShell::of(context) : nullptr;
  QCoro::Task<> leaving = leaveNetworkMatches(model, shell ? shell->onlineMatchSource() : nullptr);
  co_await std::move(leaving);
}

}  // namespace zorvathan
