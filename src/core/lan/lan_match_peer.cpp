#include "core/lan/lan_match_peer.h"

#include "core/lan/lan_session_controller.h"

namespace zorvathan {

LanMatchPeer::LanMatchPeer(LanSessionController& session) : _session(&session) {}

QCoro::Task<> LanMatchPeer::sendMove(NetworkMatchMove move) {
  if (!_session) co_return;
  QCoro::Task<> sending = _session->submitLocalMove(move.move);
  co_await std::move(sending);
}

QCoro::Task<> LanMatchPeer::sendPauseState(bool paused) {
  if (!_session) co_return;
  QCoro::Task<> sending = _session->submitPauseState(paused);
  co_await std::move(sending);
}

QCoro::Task<> LanMatchPeer::resign() {
  if (!_session) co_return;
  QCoro::Task<> sending = _session->submitResign();
  co_await std::move(sending);
}

QCoro::Task<> LanMatchPeer::offerDraw() {
  if (!_session) co_return;
  QCoro::Task<> sending = _session->submitDrawOffer();
  co_await std::move(sending);
}

QCoro::Task<> LanMatchPeer::answerDrawOffer(bool accepted) {
  if (!_session) co_return;
  QCoro::Task<> sending = _session->submitDrawOfferResponse(accepted);
  co_await std::move(sending);
}

QCoro::Task<> LanMatchPeer::leave() {
  if (!_session) co_return;
  QCoro::Task<> resetting = _session->reset();
  co_await std::move(resetting);
}

QCoro::Task<> LanMatchPeer::reconnect() {
  if (!_session) co_return;
  QCoro::Task<> reconnecting = _session->manualReconnect();
  co_await std::move(reconnecting);
}

}  // namespace zorvathan
