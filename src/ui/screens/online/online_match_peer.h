#pragma once

#include <QPointer>
#include <QString>

#include "core/game/network_match_peer.h"
#include "core/online/online_pvp_controller.h"

namespace zorvathan {



// The game server's side of one online session, as AppModel's match reaches it: each call goes
// to the controller for this session. Once the controller is gone nothing is sent.
class OnlineMatchPeer : public NetworkMatchPeer {
 public:
  OnlineMatchPeer(OnlinePvpController& controller, QString sessionId);

  QCoro::Task<> sendMove(NetworkMatchMove move) override;
  QCoro::Task<> sendPauseState(bool paused) override;
  QCoro::Task<> resign() override;
  QCoro::Task<> offerDraw() override;
  QCoro::Task<> answerDrawOffer(bool accepted) override;

 private:
  QPointer<OnlinePvpController> _controller;
  QString _sessionId;
};

}  // namespace zorvathan
