/*
 * Sets up and tears down LAN and online matches, and connects AppModel to the current
 * NetworkMatchPeer. Signals from the peer are wired to handlers in _listenTo. User actions go out
 * as coroutines (moves, resignation, draw offers, pause), and each copies _peer first so the peer
 * outlives the await. A move submission is a flag: beginMoveSubmission sets it, and
 * completeMoveSubmission clears it and plays any promotion chosen while waiting. Draw offers use
 * local and peer pending flags, and online offers are deduplicated by event number.
 * _notifyNetworkMatch is the common refresh and stays silent once the model is disposed.
 */
#include <QTimer>
#include <utility>

#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/persistence/game_state_storage.h"
#include "core/platform/recorded_task.h"

namespace zorvathan {

void AppModel::configureNetworkMatch(NetworkMatchSetup setup, bool notify) {
  const bool online = setup.kind == NetworkMatchKind::online;
  _match.kind = setup.kind;
  _match.localPlayer = setup.localPlayer;
  _match.reportPlayer = setup.localPlayer;
  _match.moveSubmissionPending = false;
  // Only a LAN peer plays the local moves as well.
  _match.peerPlaysLocalMoves = setup.kind == NetworkMatchKind::lan;
  _match.pendingPromotionMove.reset();
  _match.lan.queuedPromotionType.reset();
  _match.pausedBy.reset();
  _listenTo(std::move(setup.peer));
  if (online) {
    // The server's session says whether a draw offer is pending; it is read on the next pass.
    _match.online.playerUserId = std::move(setup.playerUserId);
    _match.online.sessionId = std::move(setup.sessionId);
    _match.online.pauseBlocked = false;
    _match.online.positionRefused = false;
    // baseSeconds is turned into whole minutes by truncation: 300 gives 5, 90 gives 1, and a
    // missing value gives 0, an untimed match.
    _timers->configure(setup.baseSeconds ? static_cast<int>(*setup.baseSeconds / 60) : 0);
  } else {
    // LAN only: draw flags, notice and notice timer are reset here. An online match keeps its draw
    // flags for the server's session to decide.
    _match.lan.isHost = setup.isHost;
    _match.lan.connectionIssue = false;
    _match.localDrawOfferPending = false;
    _match.peerDrawOfferPending = false;
    _match.lan.notice.reset();
    if (_lanNoticeTimer) {
      _lanNoticeTimer->stop();
      _lanNoticeTimer->deleteLater();
      _lanNoticeTimer = nullptr;
    }
  }
  // Every network match is two-player.
  _playerCount = 2;
  if (setup.localPlayer) _playerSide = _selectedSide = *setup.localPlayer;
  if (notify) _notifyNetworkMatch();
}

void AppModel::clearNetworkMatch(bool notify, bool preserveLocalPlayer) {
  const bool wasOnline = _match.isOnline();
  // An online match gets back the preferred time limit but keeps each side's remaining time.
  if (wasOnline) {
    const auto player1 = _timers->player1Remaining();
    const auto player2 = _timers->player2Remaining();
    _timers->configure(static_cast<int>(_preferredTimeLimit(_playerCount)));
    _timers->syncRemaining(player1, player2);
  }
  // Pointers to the timer members are used so that each member is set to null, not just a copy of
  // it.
  for (QTimer** timer : {&_lanNoticeTimer, &_onlineNoticeTimer, &_drawDeclinedTimer}) {
    if (!*timer) continue;
    (*timer)->stop();
    (*timer)->deleteLater();
    *timer = nullptr;
  }
  _listenTo(nullptr);
  _match.kind = NetworkMatchKind::none;
  if (!preserveLocalPlayer) _match.localPlayer.reset();
  _match.moveSubmissionPending = false;
  _match.peerPlaysLocalMoves = false;
  _match.localDrawOfferPending = false;
  _match.peerDrawOfferPending = false;
  _match.pausedBy.reset();
  _match.pendingPromotionMove.reset();
  // The ids are moved out before both match states are reset, then put back.
  const std::optional<QString> publicId = std::move(_match.online.playerUserId);
  const std::optional<QString> sessionId = std::move(_match.online.sessionId);
  _match.lan = LanMatchState();
  _match.online = OnlineMatchState();
  // The ids name the finished match in its report until the next game starts.
  _match.online.playerUserId = publicId;
  _match.online.sessionId = sessionId;
  if (wasOnline) _selectedSide = _playerSide = Player::player1;
  if (notify) _notifyNetworkMatch();
}

QCoro::Task<> AppModel::closeMatchSession() {
  // Taken out first, so that a reset that notifies cannot leave twice.
  std::shared_ptr<NetworkMatchPeer> peer = _peer;
  _listenTo(nullptr);
  if (!peer) co_return;
  QCoro::Task<> leaving = peer->leave();
  co_await std::move(leaving);
}

// Every connection from the old peer to this model is cut before the new peer is installed. Each
// peer signal goes to exactly one handler, and matchClosed clears the match with a notification.
void AppModel::_listenTo(std::shared_ptr<NetworkMatchPeer> peer) {
  // A peer no longer the match's may still finish a call; what it says then is not heard.
  if (_peer) disconnect(_peer.get(), nullptr, this, nullptr);
  _peer = std::move(peer);
  if (!_peer) return;
  NetworkMatchPeer* heard = _peer.get();
  connect(heard, &NetworkMatchPeer::moveAnswered, this, &AppModel::completeMoveSubmission);
  connect(heard, &NetworkMatchPeer::drawOffered, this, &AppModel::_receiveDrawOffer);
  connect(heard, &NetworkMatchPeer::localDrawOfferAnswered, this, &AppModel::_clearLocalDrawOffer);
  connect(heard, &NetworkMatchPeer::localDrawOfferDeclined, this,
          &AppModel::_showDrawDeclinedNotice);
  connect(heard, &NetworkMatchPeer::pauseChanged, this, &AppModel::_receiveLanPauseState);
  connect(heard, &NetworkMatchPeer::moveReceived, this, &AppModel::_playPeerMove);
  connect(heard, &NetworkMatchPeer::positionReceived, this, &AppModel::_takePeerPosition);
  connect(heard, &NetworkMatchPeer::matchEnded, this, &AppModel::_endMatchAsPeerSaid);
  connect(heard, &NetworkMatchPeer::matchClosed, this, [this] { clearNetworkMatch(true); });
  connect(heard, &NetworkMatchPeer::snapshotReceived, this, &AppModel::_applyOnlineSnapshot);
  connect(heard, &NetworkMatchPeer::connectionLost, this, &AppModel::markLanPeerDisconnected);
  connect(heard, &NetworkMatchPeer::connectionRestored, this, &AppModel::_recoverLanPeerConnection);
}

// A peer move is applied as an already resolved move; with no controller, it is dropped.
void AppModel::_playPeerMove(const Move& move) {
  if (_gameController) _gameController->applyResolvedEngineMove(move);
}

// Rebuilds the peer's position from its start setup in place without starting the engine, then
// replays the moves in order. Replay stops at the first move that fails to apply.
void AppModel::_takePeerPosition(const NetworkMatchPosition& position) {
  {
    // Replayed moves were heard as they came; the user's sound setting stays as it is.
    std::optional<AudioService::Silence> replaying;
    if (!position.moves.empty()) replaying.emplace(*_audio);
    restartCustomGameInPlace(position.start, false);
    for (const Move& move : position.moves) {
      if (!_gameController || !_gameController->applyResolvedEngineMove(move)) break;
    }
  }
  // The silence ends with the inner scope, so this sound for new moves is heard.
  if (position.newMoves) playMovedSound();
  notifyListeners();
}

void AppModel::_endMatchAsPeerSaid(const NetworkMatchEnd& end) {
  // player1 is the side used only when a reason needs a side and the peer sent none.
  const Player side = end.side.value_or(Player::player1);
  switch (end.reason) {
    // No reason with a side counts as a win for that side; no reason and no side counts as a draw
    // by agreement.
    case GameEndReason::none:
      if (end.side) {
        _endMatchByWin(side);
      } else {
        endMatchByAgreement();
      }
      return;
    case GameEndReason::checkmate: endMatchByCheckmate(side); return;
    case GameEndReason::resignation: endMatchByResignation(side); return;
    case GameEndReason::timeout: endMatchByTimeout(side); return;
    case GameEndReason::timeoutInsufficientMaterial: endMatchByTimeoutDraw(side); return;
    case GameEndReason::drawAgreement: endMatchByAgreement(); return;
    case GameEndReason::aborted: endMatchByAbort(); return;
    case GameEndReason::stalemate:
    case GameEndReason::threefoldRepetition:
    case GameEndReason::fivefoldRepetition:
    case GameEndReason::seventyFiveMoveRule:
    case GameEndReason::insufficientMaterial: _endMatchByAutomaticDraw(end.reason); return;
  }
}

void AppModel::_showDrawDeclinedNotice() {
  if (_match.isLan()) {
    showLanMatchNotice(LanMatchNoticeType::drawDeclinedByPeer);
  } else {
    _showOnlineDrawDeclinedNotice();
  }
}

void AppModel::_notifyNetworkMatch() {
  if (_disposed) return;
  emit networkMatchChanged();
  notifyListeners();
}

// Any promotion type queued earlier is dropped, so only a choice made for this move is used.
void AppModel::holdNetworkPromotion(const Move& move) {
  _match.pendingPromotionMove = move;
  _match.lan.queuedPromotionType.reset();
  requestPromotion();
}

// Returns false while a submission is still pending; the caller must then not send the move.
bool AppModel::beginMoveSubmission() {
  // The LAN host plays its own moves at once; nothing waits for an answer.
  if (_match.isLan() && _match.lan.isHost) return true;
  if (_match.moveSubmissionPending) return false;
  _match.moveSubmissionPending = true;
  _notifyNetworkMatch();
  return true;
}

// self checks whether the model was destroyed during the await before it is touched. The error is
// rethrown for the caller.
QCoro::Task<> AppModel::submitMove(NetworkMatchMove move) {
  // Held here: leaving the match drops the model's reference while the send may still run.
  std::shared_ptr<NetworkMatchPeer> peer = _peer;
  if (!peer) co_return;
  QPointer<AppModel> self(this);
  try {
    QCoro::Task<> sending = peer->sendMove(std::move(move));
    co_await std::move(sending);
  } catch (...) {
    // A failed send answers the submission too; a promotion chosen meanwhile still goes out.
    if (self) completeMoveSubmission();
    throw;
  }
}

void AppModel::completeMoveSubmission() {
  // Acts only on a pending submission, so when a failure and an answer both arrive, only the first
  // one counts.
  if (!_match.moveSubmissionPending) return;
  _match.moveSubmissionPending = false;
  if (_match.pendingPromotionMove && _match.lan.queuedPromotionType) {
    const ChessPieceType chosen = *_match.lan.queuedPromotionType;
    _match.lan.queuedPromotionType.reset();
    promote(chosen);  // notifies
    return;
  }
  _notifyNetworkMatch();
}

// Sends only for an active, unfinished match.
QCoro::Task<> AppModel::submitResignation() {
  std::shared_ptr<NetworkMatchPeer> peer = _peer;
  if (!peer || !_match.active() || isGameFinished()) co_return;
  QCoro::Task<> resigning = peer->resign();
  co_await std::move(resigning);
}

// Refused while either side's offer is pending. The local flag is set before sending, so a second
// offer is refused during the await, and it is rolled back if the send fails. lan is read before
// the await because the match may change meanwhile.
QCoro::Task<> AppModel::submitDrawOffer() {
  std::shared_ptr<NetworkMatchPeer> peer = _peer;
  if (!peer || !_match.active() || isGameFinished()) co_return;
  if (_match.localDrawOfferPending || _match.peerDrawOfferPending) co_return;
  const bool lan = _match.isLan();
  _match.localDrawOfferPending = true;
  _notifyNetworkMatch();
  QPointer<AppModel> self(this);
  try {
    QCoro::Task<> offering = peer->offerDraw();
    co_await std::move(offering);
  } catch (...) {
    if (self) {
      _match.localDrawOfferPending = false;
      _notifyNetworkMatch();
    }
    throw;
  }
  // The LAN overlay confirms the offer; the online status shows it from the server's session.
  if (self && lan) _showLanNotice(LanMatchNoticeType::drawOfferedLocal, std::chrono::seconds(2));
}

// The peer's offer is cleared before the answer is sent, and it is not restored if sending fails.
QCoro::Task<> AppModel::respondToDrawOffer(bool accepted) {
  std::shared_ptr<NetworkMatchPeer> peer = _peer;
  if (!peer || !_match.peerDrawOfferPending) co_return;
  _match.peerDrawOfferPending = false;
  _notifyNetworkMatch();
  QCoro::Task<> responding = peer->answerDrawOffer(accepted);
  co_await std::move(responding);
}

// Online offers carry event numbers, and only a number above the last one seen counts. For
// example, with the last at 5, an offer numbered 5 or 4 is ignored and 6 is taken. Offers without
// a number always count. Each counted offer replaces any local offer and adds one to the count.
void AppModel::_receiveDrawOffer(std::optional<std::int64_t> eventNo) {
  if (eventNo) {
    if (*eventNo <= _match.online.lastDrawOfferEvent) return;
    _match.online.lastDrawOfferEvent = *eventNo;
    _match.online.peerDrawOfferEvent = *eventNo;
  }
  _match.localDrawOfferPending = false;
  _match.peerDrawOfferPending = true;
  ++_match.peerDrawOfferCount;
  _notifyNetworkMatch();
}

void AppModel::_clearLocalDrawOffer() {
  _match.localDrawOfferPending = false;
  _notifyNetworkMatch();
}

// Returns true when no match is active or nothing is paused. Returns false only when both the
// local player and the pauser are known and differ; for example, local player1 with pausedBy
// player2 gives false.
bool AppModel::canLocalPlayerResumeNetworkMatch() const {
  if (!_match.active() || !isPaused()) return true;
  return !(_match.localPlayer && _match.pausedBy && *_match.localPlayer != *_match.pausedBy);
}

// LAN pauses are handled locally at once. An online pause is only a request; it is refused once
// the server has blocked further pauses, and resuming follows the same pauser rule as LAN.
QCoro::Task<> AppModel::toggleNetworkMatchPause() {
  if (_match.isLan()) {
    _toggleLanMatchPause();
    co_return;
  }
  std::shared_ptr<NetworkMatchPeer> peer = _peer;
  if (!_match.isOnline() || isGameFinished() || !peer) co_return;
  const bool wantsPause = !isPaused();
  if (!wantsPause && !canLocalPlayerResumeNetworkMatch()) co_return;
  if (wantsPause && _match.online.pauseBlocked) co_return;
  // The server's answer arrives as session state; nothing changes here.
  QCoro::Task<> asking = peer->sendPauseState(wantsPause);
  co_await std::move(asking);
}

}  // namespace zorvathan
