/*
 * Forwards a networked match's moves, pause changes, resignations and draw offers and answers to
 * the online controller, each tagged with the session id given at construction. Every call first
 * copies the guarded controller pointer and returns without sending if the controller has been
 * destroyed. Otherwise it awaits the controller's task and discards the returned session.
 */
#include "ui/screens/online/online_match_peer.h"

#include "core/online/online_pvp_controller.h"

namespace zorvathan {

OnlineMatchPeer::OnlineMatchPeer(OnlinePvpController& controller, QString sessionId)
    : _controller(&controller), _sessionId(std::move(sessionId)) {}

QCoro::Task<> OnlineMatchPeer::sendMove(NetworkMatchMove move) {
  // Copied into a local before use. The BackendGameSession from the awaited task is not used, and
  // any exception it throws propagates to whoever awaits this task.
  QPointer<OnlinePvpController> controller = _controller;
  if (!controller) co_return;
  QCoro::Task<BackendGameSession> sending =
      controller->submitMove(move.text, move.fenAfter, _sessionId);
  co_await std::move(sending);
}

QCoro::Task<> OnlineMatchPeer::sendPauseState(bool paused) {
  QPointer<OnlinePvpController> controller = _controller;
  if (!controller) co_return;
  QCoro::Task<BackendGameSession> sending = controller->pauseSession(paused, _sessionId);
  co_await std::move(sending);
}

QCoro::Task<> OnlineMatchPeer::resign() {
  QPointer<OnlinePvpController> controller = _controller;
  if (!controller) co_return;
  QCoro::Task<BackendGameSession> sending = controller->resignSession(_sessionId);
  co_await std::move(sending);
}

QCoro::Task<> OnlineMatchPeer::offerDraw() {
  QPointer<OnlinePvpController> controller = _controller;
  if (!controller) co_return;
  QCoro::Task<BackendGameSession> sending = controller->offerDraw(_sessionId);
  co_await std::move(sending);
}

QCoro::Task<> OnlineMatchPeer::answerDrawOffer(bool accepted) {
  QPointer<OnlinePvpController> controller = _controller;
  if (!controller) co_return;
  QCoro::Task<BackendGameSession> sending = controller->respondToDrawOffer(accepted, _sessionId);
  co_await std::move(sending);
}

}  // namespace zorvathan
