#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

namespace zorvathan {

// The game server's push channel: tells when a watched lobby or session changed, and when the
// connection came back after a drop (groups are then joined again by the caller). Signals are
// delivered on the event loop after the message that caused them.
class OnlineSignalRService : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Connects once; fails when the connection cannot be made. Does nothing when connected.
  virtual QCoro::Task<> connect() = 0;
  virtual bool isConnected() const = 0;
  // Subscribe to one lobby's or session's updates; do nothing unless connected.
  virtual QCoro::Task<> joinLobbyGroup(QString lobbyId) = 0;
  virtual QCoro::Task<> joinSessionGroup(QString sessionId) = 0;
  // Stops the connection for good; no signal follows.
  virtual QCoro::Task<> dispose() = 0;

 signals:
  void lobbyUpdated(const QString& lobbyId);
  void sessionUpdated(const QString& sessionId);
  void reconnected();
};

}  // namespace zorvathan
