#include "ui/shell/leave_network_matches.h"

#include <QPointer>
#include <utility>

#include "core/game/app_model.h"

namespace zorvathan {

QCoro::Task<> leaveNetworkMatches(AppModel& model) {
  QPointer<AppModel> self(&model);
  QCoro::Task<> closing = model.closeLanSession();
  co_await std::move(closing);
  if (!self) co_return;
  self->clearOnlineMatch(false);
  self->clearLanMatch(false);
}

}  // namespace zorvathan
