/*
 * Turns each action of the local side of an online match into a request that the controller sends
 * for this peer's session, and makes a failed request surface as the match's refusal. Each send
 * first copies the controller pointer and returns quietly once the controller is gone. The sync
 * built in the constructor follows the server and reports back through this peer's signals.
 */
#include "core/online_match/online_match_peer.h"

#include "core/online/online_match_refusal.h"
#include "core/online/online_pvp_controller.h"

namespace zorvathan {

namespace {

// Awaits one request of the match; the server's failures come out as the match's refusal.
QCoro::Task<> refusing(QCoro::Task<BackendGameSession> request) {
  // The converted failure is held here and rethrown only after the catch block has been left.
  std::exception_ptr failure;
  try {
    co_await std::move(request);
  } catch (...) {
    // onlineMatchFailure maps whatever the server call threw to the exception the match treats as
    // a refusal.
    failure = onlineMatchFailure(std::current_exception());
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

OnlineMatchPeer::OnlineMatchPeer(AppModel& model, OnlinePvpController& controller,
                                 QString sessionId, std::int64_t appliedMoveEvents)
    : _controller(&controller),
      _sessionId(std::move(sessionId)),
      _sync(std::make_unique<OnlineMatchSync>(model, controller, *this, appliedMoveEvents)) {}

OnlineMatchPeer::~OnlineMatchPeer() = default;

QCoro::Task<> OnlineMatchPeer::sendMove(NetworkMatchMove move) {
  // A local copy is taken so that the rest of the coroutine reads nothing through `this` once the
  // request has started; the peer may be gone by the time it resumes.
  QPointer<OnlinePvpController> controller = _controller;
  if (!controller) co_return;
  // The request is started here with this peer's session id, and awaiting it passes any refusal up
  // to the caller.
  QCoro::Task<> sending = refusing(controller->submitMove(move.text, move.fenAfter, _sessionId));
  co_await std::move(sending);
}

QCoro::Task<> OnlineMatchPeer::sendPauseState(bool paused) {
  QPointer<OnlinePvpController> controller = _controller;
  if (!controller) co_return;
  QCoro::Task<> sending = refusing(controller->pauseSession(paused, _sessionId));
  co_await std::move(sending);
}

QCoro::Task<> OnlineMatchPeer::resign() {
  QPointer<OnlinePvpController> controller = _controller;
  if (!controller) co_return;
  QCoro::Task<> sending = refusing(controller->resignSession(_sessionId));
  co_await std::move(sending);
}

QCoro::Task<> OnlineMatchPeer::offerDraw() {
  QPointer<OnlinePvpController> controller = _controller;
  if (!controller) co_return;
  QCoro::Task<> sending = refusing(controller->offerDraw(_sessionId));
  co_await std::move(sending);
}

QCoro::Task<> OnlineMatchPeer::answerDrawOffer(bool accepted) {
  QPointer<OnlinePvpController> controller = _controller;
  if (!controller) co_return;
  QCoro::Task<> sending = refusing(controller->respondToDrawOffer(accepted, _sessionId));
  co_await std::move(sending);
}

}  // namespace zorvathan
