#include "core/lan/lan_match_peer.h"

#include "core/lan/lan_session_controller.h"
#include "core/platform/network_match_refusal.h"

namespace zorvathan {

namespace {

// Awaits one request of the match; whatever the session throws comes out as the match's
// refusal. The host answers a move only later, by a message, so a failure here is always one of
// delivery.
QCoro::Task<> refusing(QCoro::Task<> request) {
  std::exception_ptr failure;
  try {
    co_await std::move(request);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) throw NetworkMatchRefusal(NetworkMatchRefusal::Reason::notDelivered, failure);
}

}  // namespace

LanMatchPeer::LanMatchPeer(LanSessionController& session) : _session(&session) {}

QCoro::Task<> LanMatchPeer::sendMove(NetworkMatchMove move) {
  if (!_session) co_return;
  QCoro::Task<> sending = refusing(_session->submitLocalMove(move.move));
  co_await std::move(sending);
}

QCoro::Task<> LanMatchPeer::sendPauseState(bool paused) {
  if (!_session) co_return;
  QCoro::Task<> sending = refusing(_session->submitPauseState(paused));
  co_await std::move(sending);
}

QCoro::Task<> LanMatchPeer::resign() {
  if (!_session) co_return;
  QCoro::Task<> sending = refusing(_session->submitResign());
  co_await std::move(sending);
}

QCoro::Task<> LanMatchPeer::offerDraw() {
  if (!_session) co_return;
  QCoro::Task<> sending = refusing(_session->submitDrawOffer());
  co_await std::move(sending);
}

QCoro::Task<> LanMatchPeer::answerDrawOffer(bool accepted) {
  if (!_session) co_return;
  QCoro::Task<> sending = refusing(_session->submitDrawOfferResponse(accepted));
  co_await std::move(sending);
}

QCoro::Task<> LanMatchPeer::leave() {
  if (!_session) co_return;
  QCoro::Task<> resetting = _session->reset();
  co_await std::move(resetting);
}

QCoro::Task<> LanMatchPeer::reconnect() {
  if (!_session) co_return;
  QCoro::Task<> reconnecting = refusing(_session->manualReconnect());
  co_await std::move(reconnecting);
}

}  // namespace zorvathan
