#pragma once

#include <qcoro/qcorotask.h>

class QWidget;

namespace zorvathan {

class AppModel;
class OnlineMatchSource;

// Ends any LAN or online match still held before a local game starts: the LAN session closes,
// the online controller (when there is one) leaves the game on the server, then both match
// records are cleared without notifying. The opponent thereby hears that this player left
// instead of waiting on a game nobody plays any more.
QCoro::Task<> leaveNetworkMatches(AppModel& model, OnlineMatchSource* controller);

// The same, with the online controller of the shell the widget lives in.
QCoro::Task<> leaveNetworkMatches(QWidget* context, AppModel& model);

}  // namespace zorvathan
