#include "ui/shell/leave_network_matches.h"

#include <QPointer>
#include <functional>
#include <utility>

#include "core/game/app_model.h"

namespace zorvathan {

QCoro::Task<> leaveNetworkMatches(AppModel& model) {
  QPointer<AppModel> self(&model);
  // Taken out first, so that a reset that notifies cannot run it twice.
  std::function<void()> resetSession = std::exchange(model.lanState.resetSession, {});
  if (resetSession) resetSession();
  if (!self) co_return;
  self->clearOnlineMatch(false);
  self->clearLanMatch(false);
}

}  // namespace zorvathan
