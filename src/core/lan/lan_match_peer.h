#pragma once

#include <QPointer>

#include "core/game/network_match_peer.h"

namespace zorvathan {

class LanSessionController;

// The LAN session as AppModel's other side of the match. The session belongs to the LAN
// screen; once it is gone, whatever the match still sends goes nowhere.
class LanMatchPeer : public NetworkMatchPeer {
 public:
  explicit LanMatchPeer(LanSessionController& session);

  QCoro::Task<> sendMove(NetworkMatchMove move) override;
  QCoro::Task<> sendPauseState(bool paused) override;
  QCoro::Task<> resign() override;
  QCoro::Task<> offerDraw() override;
  QCoro::Task<> answerDrawOffer(bool accepted) override;
  QCoro::Task<> leave() override;
  QCoro::Task<> reconnect() override;

 private:
  QPointer<LanSessionController> _session;
};

}  // namespace zorvathan
