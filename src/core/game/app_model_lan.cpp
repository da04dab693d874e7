/*
 * Runs the LAN side of a network match on AppModel: timed and persistent notices, pausing and
 * resuming, moving between background and foreground, losing and regaining the peer, and applying
 * a state snapshot read from a map. A local pause or resume changes the model first and then sends
 * the new state to the peer without waiting. Incoming pause states arrive through
 * _receiveLanPauseState. The pause time lives in two places kept in step by setLanPausedAt:
 * _match.lan.pausedAt and _lanPauseClock. lanPauseSecondsRemaining reads both, and
 * maybeAutoResumeLanPause resumes the match once less than a second is left. A lost peer sets
 * connectionIssue and pausedForDisconnect, and _recoverLanPeerConnection undoes only the pause
 * that the loss itself made.
 */
#include <QTimer>
#include <functional>
#include <utility>

#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/persistence/game_state_storage.h"
#include "core/persistence/state_map_codecs.h"
#include "core/platform/app_log.h"
#include "core/platform/recorded_task.h"

namespace zorvathan {

// Shows a notice for the given duration. Any earlier notice timer is replaced by a fresh
// single-shot timer, so only the newest duration counts.
void AppModel::_showLanNotice(LanMatchNoticeType notice, std::chrono::milliseconds duration) {
  _match.lan.notice = notice;
  if (_lanNoticeTimer) _lanNoticeTimer->deleteLater();
  _lanNoticeTimer = new QTimer(this);
  _lanNoticeTimer->setSingleShot(true);
  QTimer* timer = _lanNoticeTimer;
  // The timeout clears _lanNoticeTimer only while it still points at this timer, so a newer timer
  // installed in the meantime is kept.
  connect(timer, &QTimer::timeout, this, [this, timer] {
    if (_lanNoticeTimer == timer) _lanNoticeTimer = nullptr;
    timer->deleteLater();
    _match.lan.notice.reset();
    _notifyNetworkMatch();
  });
  // The duration's count is passed as milliseconds; for example, std::chrono::seconds(2) converts
  // to 2000.
  _lanNoticeTimer->start(int(duration.count()));
  _notifyNetworkMatch();
}

namespace {

// The pause state goes to the other side, if there is one, without waiting; the copy of the
// peer keeps it alive until the call completes.
void sendPauseState(const std::shared_ptr<NetworkMatchPeer>& peer, bool paused) {
  if (!peer) return;
  runRecorded([peer, paused] { return peer->sendPauseState(paused); });
}

}  // namespace

// The running timer is stopped before it is dropped, so its timeout cannot clear the new notice. A
// persistent notice stays until another notice replaces it or the match is cleared. Any other
// notice clears itself after 2000 ms.
void AppModel::showLanMatchNotice(LanMatchNoticeType notice, bool persistent) {
  if (_lanNoticeTimer) {
    _lanNoticeTimer->stop();
    _lanNoticeTimer->deleteLater();
    _lanNoticeTimer = nullptr;
  }
  _match.lan.notice = notice;
  if (!persistent) {
    _lanNoticeTimer = new QTimer(this);
    _lanNoticeTimer->setSingleShot(true);
    QTimer* timer = _lanNoticeTimer;
    connect(timer, &QTimer::timeout, this, [this, timer] {
      if (_lanNoticeTimer == timer) _lanNoticeTimer = nullptr;
      timer->deleteLater();
      _match.lan.notice.reset();
      _notifyNetworkMatch();
    });
    timer->start(2000);
  }
  _notifyNetworkMatch();
}

// Pausing records the local player as the one who paused and shows a persistent notice. Resuming
// is refused when the other side made the pause.
void AppModel::_toggleLanMatchPause() {
  if (!_match.isLan() || isGameFinished()) return;
  if (!isPaused()) {
    pauseMatch();
    _startLanPause(_match.localPlayer);
    showLanMatchNotice(LanMatchNoticeType::pausedLocal, true);
    sendPauseState(_peer, true);
    return;
  }
  // After a disconnect, pausedBy is empty, so either side may resume at this point.
  if (!canLocalPlayerResumeNetworkMatch()) return;
  resumeMatch();
  _clearLanPause();
  showLanMatchNotice(LanMatchNoticeType::resumedLocal);
  sendPauseState(_peer, false);
}

// Pauses only a running, connected, unpaused match. pausedInBackground marks this pause as the
// background's own, so returning to the foreground resumes only this pause and never one the
// player chose.
void AppModel::handleLanBackground() {
  if (!_match.isLan() || isGameFinished() || _match.lan.connectionIssue || isPaused() ||
      _match.lan.pausedInBackground) {
    return;
  }
  // No pauser or pause time is recorded, so this pause shows no countdown and cannot auto-resume.
  _match.lan.pausedInBackground = true;
  pauseMatch();
  sendPauseState(_peer, true);
  _notifyNetworkMatch();
}

// When the app returns to the foreground with the peer lost, a guest starts reconnecting without
// waiting for the result. The host does not reconnect and only refreshes listeners. In both cases
// the background flag is dropped, so only recovery ends a pause that the disconnect made.
void AppModel::handleLanForeground() {
  if (!_match.isLan() || isGameFinished()) {
    _match.lan.pausedInBackground = false;
    return;
  }
  if (_match.lan.connectionIssue) {
    _match.lan.pausedInBackground = false;
    if (!_match.lan.isHost) {
      if (_peer) {
        runRecorded([peer = _peer] { return peer->reconnect(); });
      }
    } else {
      _notifyNetworkMatch();
    }
    return;
  }
  if (!_match.lan.pausedInBackground) return;
  _match.lan.pausedInBackground = false;
  resumeMatch();
  sendPauseState(_peer, false);
  _notifyNetworkMatch();
}

// Reconnects only as a guest of an unfinished LAN match whose connection is lost. The peer is
// copied first so it stays alive for the whole await.
QCoro::Task<> AppModel::reconnectLanMatch() {
  std::shared_ptr<NetworkMatchPeer> peer = _peer;
  if (!peer || !_match.isLan() || _match.lan.isHost || !_match.lan.connectionIssue ||
      isGameFinished()) {
    co_return;
  }
  QCoro::Task<> reconnecting = peer->reconnect();
  co_await std::move(reconnecting);
}

// The date is kept for display and persistence, while the remaining pause time is measured with
// the monotonic _lanPauseClock. Setting a date restarts that clock, and clearing the date
// invalidates it.
void AppModel::setLanPausedAt(std::optional<QDateTime> at) {
  _match.lan.pausedAt = at;
  if (at) {
    _lanPauseClock.start();
  } else {
    _lanPauseClock.invalidate();
  }
}

void AppModel::_startLanPause(std::optional<Player> by) {
  _match.pausedBy = by;
  setLanPausedAt(QDateTime::currentDateTime());
}

void AppModel::_clearLanPause() {
  _match.pausedBy.reset();
  setLanPausedAt(std::nullopt);
}

// An incoming pause is credited to the player opposite the local one; with no local player, the
// pauser stays unknown. Nothing is sent back to the peer.
void AppModel::_receiveLanPauseState(bool paused) {
  if (paused) {
    std::optional<Player> peer;
    if (_match.localPlayer) peer = oppositePlayer(*_match.localPlayer);
    _startLanPause(peer);
    pauseMatch();
    showLanMatchNotice(LanMatchNoticeType::pausedByPeer, true);
    return;
  }
  resumeMatch();
  _clearLanPause();
  showLanMatchNotice(LanMatchNoticeType::resumedByPeer);
}

// Returns nullopt when no countable pause is running, including a pause caused by a disconnect.
// For example, with a limit whose count is 60000 and 58999 ms elapsed, 1001 ms remain, which gives
// 1 second. With 59400 ms elapsed, 600 ms remain, which truncates to 0. Past the limit, the result
// is clamped to 0.
std::optional<int> AppModel::lanPauseSecondsRemaining() const {
  if (!_match.isLan() || !isPaused() || !_match.lan.pausedAt || !_lanPauseClock.isValid() ||
      _match.lan.pausedForDisconnect) {
    return std::nullopt;
  }
  const qint64 remaining = _timings.lanPauseLimit.count() - _lanPauseClock.elapsed();
  if (remaining < 0) return 0;
  return int(remaining / 1000);
}

void AppModel::maybeAutoResumeLanPause() {
  const std::optional<int> remaining = lanPauseSecondsRemaining();
  // Resumes once fewer than one whole second remains, that is, when the result is 0. No countable
  // pause means nothing happens.
  if (!remaining || *remaining >= 1) return;
  resumeMatch();
  _clearLanPause();
  showLanMatchNotice(LanMatchNoticeType::resumedLocal);
  sendPauseState(_peer, false);
}

// The pending move submission and both draw offers are dropped, so nothing keeps waiting on the
// lost peer.
void AppModel::markLanPeerDisconnected(LanDisconnectReasonType reason) {
  if (!_match.isLan() || isGameFinished()) return;
  _match.lan.connectionIssue = true;
  _match.moveSubmissionPending = false;
  _match.localDrawOfferPending = false;
  _match.peerDrawOfferPending = false;
  _match.lan.disconnectReason = reason;
  const bool wasPaused = isPaused();
  // pausedForDisconnect is set at most once per loss, and it is true only when this loss stopped a
  // running match. A second loss before recovery keeps the earlier value.
  if (!_match.lan.pausedForDisconnect) _match.lan.pausedForDisconnect = !wasPaused;
  // A pause running before the loss goes on, but either side may end it now.
  _match.pausedBy.reset();
  // Both pause flags are set directly, without pauseMatch. The engine cancel and the clock pause
  // below run even when the match was already paused.
  if (!wasPaused) {
    _gamePaused = true;
    _engineState.paused = true;
  }
  if (_gameController) _gameController->cancelAIMove();
  _timers->pause();
  _notifyNetworkMatch();
}

// Resumes only a pause that the disconnect made, and only if the game is still running. A pause
// from before the loss stays in place. The engine is asked to move after listeners are notified,
// and only when it should run by itself.
void AppModel::_recoverLanPeerConnection() {
  const bool shouldResume = _match.lan.pausedForDisconnect && !isGameFinished();
  _match.lan.connectionIssue = false;
  _match.lan.disconnectReason.reset();
  _match.lan.pausedForDisconnect = false;
  if (shouldResume) {
    _gamePaused = false;
    _engineState.paused = false;
    _timers->resume();
  }
  _notifyNetworkMatch();
  if (shouldResume && shouldAutoRunEngine() && _gameController) _gameController->aiMove();
}

// Returns true when the snapshot replaces the whole game, and false when the same game is updated
// in place. Draw offers are saved first because restoring overwrites them, and they are put back
// only if the game is still running.
bool AppModel::applyLanStateSyncFromMap(const StateMap& state) {
  const bool localOffer = _match.localDrawOfferPending;
  const bool peerOffer = _match.peerDrawOfferPending;
  const std::int64_t offerCount = _match.peerDrawOfferCount;
  const auto restoreDrawOffers = [&] {
    if (isGameFinished()) return;
    _match.localDrawOfferPending = localOffer;
    _match.peerDrawOfferPending = peerOffer;
    _match.peerDrawOfferCount = offerCount;
  };
  const bool wasOver = isGameFinished();

  StoredGameState stored = readStoredGameState(state);
  bool sameGame = false;
  bool peerPlayedOn = false;
  // Without a controller, sameGame stays false and the whole state is restored.
  if (_gameController) {
    const ChessBoard& board = _gameController->board;
    bool sameMoves = board.moveStack.size() == stored.moves.size();
    for (std::size_t i = 0; sameMoves && i < stored.moves.size(); ++i) {
      const MoveStackObject& played = board.moveStack[i];
      // A promoting move with no recorded type compares as a queen. A non-promoting move compares
      // as ChessPieceType::promotion, so the stored move must carry that value to match.
      const ChessPieceType playedPromotion =
          played.promotion ? played.promotionType.value_or(ChessPieceType::queen)
                           : ChessPieceType::promotion;
      sameMoves = played.move.from == stored.moves[i].from &&
                  played.move.to == stored.moves[i].to &&
                  playedPromotion == stored.moves[i].promotionType;
    }
    const bool sameSetup =
        (!_customSetup && !stored.customSetup) ||
        (_customSetup && stored.customSetup &&
         GameStateStorage::serializeCustomSetup(*_customSetup) ==
             GameStateStorage::serializeCustomSetup(*stored.customSetup));
    sameGame = sameMoves && sameSetup && board.redoStack.empty();
    // For example, 3 local moves against 4 stored moves with the same setup gives sameGame false
    // and peerPlayedOn true: the game is fully restored and the move sound plays. A non-empty redo
    // stack also counts as a different game.
    peerPlayedOn = sameSetup && stored.moves.size() > board.moveStack.size();
  }

  if (!sameGame) {
    restoreGameStateFromMap(state);
    // Keeps the local player's own side whatever the snapshot records.
    if (_match.localPlayer) _playerSide = _selectedSide = *_match.localPlayer;
    _match.moveSubmissionPending = false;
    if (peerPlayedOn) playMovedSound();
    _finalizeSyncedLanGameIfNeeded(wasOver);
    restoreDrawOffers();
    _notifyNetworkMatch();
    return true;
  }

  // Same game: settings, result, clocks, turn and pauser are copied from the snapshot, but the
  // board is not rebuilt.
  GameSessionController& session = *_gameSession;
  _playerCount = stored.playerCount;
  _engineState.aiDifficulty = stored.aiDifficulty;
  _engineState.engineWhiteDifficulty = stored.engineWhiteDifficulty;
  _engineState.engineBlackDifficulty = stored.engineBlackDifficulty;
  if (_match.localPlayer) {
    _playerSide = _selectedSide = *_match.localPlayer;
  } else {
    _playerSide = stored.playerSide;
    _selectedSide = stored.selectedSide;
  }
  session.setGameOver(stored.gameOver);
  _finishedGameLocked = stored.finishedGameLocked;
  session.setStalemate(stored.stalemate);
  session.setEndReason(stored.endReason);
  session.setResultWinner(stored.resultWinner);
  _gamePaused = stored.gamePaused;
  // The clocks are reconfigured only when the time limit differs, and then both remaining times
  // are set from the snapshot.
  if (_timers->timeLimit() != stored.timeLimit) _timers->configure(stored.timeLimit);
  _timers->syncRemaining(std::chrono::milliseconds(stored.player1TimeLeftMs),
                         std::chrono::milliseconds(stored.player2TimeLeftMs));
  // The snapshot's turn is used unless it is missing or random. Failing that, the custom setup's
  // side to move is used. Otherwise the turn stays as it is.
  if (stored.turn && *stored.turn != Player::random) {
    session.setTurn(*stored.turn);
  } else if (_customSetup && _customSetup->sideToMove != Player::random) {
    session.setTurn(_customSetup->sideToMove);
  }
  _match.pausedBy = stored.lanPausedByPlayer;
  _match.moveSubmissionPending = false;
  if (isGameFinished()) {
    _match.localDrawOfferPending = false;
    _match.peerDrawOfferPending = false;
  } else {
    restoreDrawOffers();
  }
  // Derived state is rebuilt only after every session field above is set.
  _gameController->restoreDerivedState();
  refreshDrawState(false);
  _finalizeSyncedLanGameIfNeeded(wasOver);
  _notifyNetworkMatch();
  return false;
}

// Acts only on the change from running to finished that this sync caused, so an already finished
// game is not finalized or counted twice. A win for the user requires a known winner equal to the
// perspective player, and it is never true when _playerCount is 3.
void AppModel::_finalizeSyncedLanGameIfNeeded(bool wasOver) {
  if (!_match.isLan() || wasOver || !isGameFinished()) return;
  // The host ended the game: the result dialog shows here too.
  _restoredFinishedGame = false;
  GameSessionController& session = *_gameSession;
  const std::optional<Player> winner = _resolveWinnerAtGameEnd();
  const Player perspective = _effectivePerspectivePlayer();
  const bool userWon = _playerCount != 3 && winner && *winner == perspective;
  session.setUserWon(userWon);
  session.setCelebrateResult(userWon);
  // The guest's game ends here, by the host's snapshot: it counts as the host's does.
  _countFinishedGame(winner, userWon);
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  _audio->playGameEndSound(true, duration_cast<milliseconds>(_timers->player1Remaining()),
                           duration_cast<milliseconds>(_timers->player2Remaining()), perspective,
                           _playerCount == 1, session.stalemate(), session.turn(), winner, false);
}

}  // namespace zorvathan
