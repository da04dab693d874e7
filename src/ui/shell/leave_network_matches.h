#pragma once

#include <qcoro/qcorotask.h>

namespace zorvathan {

class AppModel;

// Ends any LAN or online match still held before a local game starts: the LAN session's
// resetter runs once, then both match records are cleared without notifying. The online
// controller is not part of this build yet, so there is no server presence to withdraw.
QCoro::Task<> leaveNetworkMatches(AppModel& model);

}  // namespace zorvathan
