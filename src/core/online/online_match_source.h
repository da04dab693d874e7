#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <optional>
#include <vector>

#include "core/online/backend_records.h"

namespace zorvathan {

// The online match as the match's sync and the game screen follow it: the signed-in user, the
// current session, the events received so far and the connection state. Emits changed() after
// every change of any of them. OnlinePvpController is the one the application uses; tests put a
// stand-in in its place. The sync asks for catch-ups and leaves a finished session; the screen
// reads it and leaves on the user's word.
class OnlineMatchSource : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  virtual std::optional<QString> currentUserId() const = 0;
  virtual const std::optional<BackendGameSession>& session() const = 0;
  // A copy, ordered by sequence number.
  virtual std::vector<BackendGameSessionEvent> sessionEvents() const = 0;
  // Since when requests or heartbeats get no answer; none while connected. A server that
  // refuses a request has answered: its refusal is the caller's to tell.
  virtual const std::optional<QDateTime>& connectionLostSince() const = 0;
  virtual bool isEventsCatchUpInFlight() const = 0;

  // Fetches the events after the last known one when a session is current and no catch-up
  // runs; raises the in-flight flag at once.
  virtual void requestEventsCatchUp() = 0;
  // Stops following the session and clears the controller's state.
  virtual QCoro::Task<> leaveGame() = 0;

 signals:
  void changed();
};

}  // namespace zorvathan
