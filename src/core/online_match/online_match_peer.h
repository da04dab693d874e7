#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>

#include "core/game/network_match_peer.h"
#include "core/online_match/online_match_sync.h"

namespace zorvathan {

class AppModel;
class OnlinePvpController;

// The game server's side of one online session as AppModel's match reaches it: each call goes
// to the controller for this session, and what the server reports comes back as this peer's
// signals, sent by the match's sync, which lives as long as this peer. Once the controller is
// gone nothing is sent.
class OnlineMatchPeer : public NetworkMatchPeer {
 public:
  // `appliedMoveEvents`: the session's move events already on the board (a resumed session's).
  OnlineMatchPeer(AppModel& model, OnlinePvpController& controller, QString sessionId,
                  std::int64_t appliedMoveEvents = 0);
  ~OnlineMatchPeer() override;

  QCoro::Task<> sendMove(NetworkMatchMove move) override;
  QCoro::Task<> sendPauseState(bool paused) override;
  QCoro::Task<> resign() override;
  QCoro::Task<> offerDraw() override;
  QCoro::Task<> answerDrawOffer(bool accepted) override;

 private:
  QPointer<OnlinePvpController> _controller;
  QString _sessionId;
  std::unique_ptr<OnlineMatchSync> _sync;
};

}  // namespace zorvathan
