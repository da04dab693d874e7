#pragma once

#include <functional>
#include <vector>

#include "core/game/network_match_peer.h"

namespace zorvathan::testing {

// The other side of a network match, played by a test: it records what the model sent it. A test
// that wants the other side to act (play the move, end the game) or to fail sets the matching
// reaction; it runs after the call was recorded, and what it throws reaches the model.
class RecordingNetworkMatchPeer : public NetworkMatchPeer {
 public:
  std::vector<NetworkMatchMove> moves;
  std::vector<bool> pauseStates;
  int resignations = 0;
  int drawOffers = 0;
  std::vector<bool> drawAnswers;
  int leaves = 0;
  int reconnects = 0;

  std::function<void(const NetworkMatchMove&)> onMove;
  std::function<void()> onResign;
  std::function<void()> onDrawOffer;

  QCoro::Task<> sendMove(NetworkMatchMove move) override {
    moves.push_back(move);
    if (onMove) onMove(move);
    co_return;
  }
  QCoro::Task<> sendPauseState(bool paused) override {
    pauseStates.push_back(paused);
    co_return;
  }
  QCoro::Task<> resign() override {
    ++resignations;
    if (onResign) onResign();
    co_return;
  }
  QCoro::Task<> offerDraw() override {
    ++drawOffers;
    if (onDrawOffer) onDrawOffer();
    co_return;
  }
  QCoro::Task<> answerDrawOffer(bool accepted) override {
    drawAnswers.push_back(accepted);
    co_return;
  }
  QCoro::Task<> leave() override {
    ++leaves;
    co_return;
  }
  QCoro::Task<> reconnect() override {
    ++reconnects;
    co_return;
  }
};

}  // namespace zorvathan::testing
