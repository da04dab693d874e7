#include <QTimer>
#include <functional>
#include <utility>

#include "core/game/app_model.h"
#include "core/persistence/game_state_storage.h"
#include "core/persistence/state_map_codecs.h"
#include "core/platform/app_log.h"
#include "core/platform/recorded_task.h"

namespace zorvathan {

void AppModel::configureLanMatch(bool isHost, std::optional<Player> localPlayer,
                                 std::shared_ptr<NetworkMatchPeer> peer, bool notify,
                                 bool preserveDrawOfferState) {
  const bool localOffer = _lanState.localDrawOfferPending;
  const bool peerOffer = _lanState.peerDrawOfferPending;
  _lanState.active = true;
  _lanState.isHost = isHost;
  _lanState.connectionIssue = false;
  _lanState.moveSubmissionPending = false;
  _lanState.localDrawOfferPending = preserveDrawOfferState && localOffer;
  _lanState.peerDrawOfferPending = preserveDrawOfferState && peerOffer;
  _lanState.pendingPromotionMove.reset();
  _lanState.queuedPromotionType.reset();
  _lanState.pausedBy.reset();
  _lanState.localPlayer = localPlayer;
  _lanState.reportPlayer = localPlayer;
  _lanPeer = std::move(peer);
  _lanState.notice.reset();
  if (_lanNoticeTimer) {
    _lanNoticeTimer->stop();
    _lanNoticeTimer->deleteLater();
    _lanNoticeTimer = nullptr;
  }
  _playerCount = 2;
  if (localPlayer) _playerSide = _selectedSide = *localPlayer;
  if (notify) _notifyNetworkMatch();
}

void AppModel::_notifyNetworkMatch() {
  if (_disposed) return;
  emit networkMatchChanged();
  notifyListeners();
}

bool AppModel::beginLanMoveSubmission() {
  if (!_lanState.active || _lanState.isHost) return true;
  if (_lanState.moveSubmissionPending) return false;
  _lanState.moveSubmissionPending = true;
  _notifyNetworkMatch();
  return true;
}

QCoro::Task<> AppModel::submitLanMove(Move move) {
  // Held here: leaving the match drops the model's reference while the send may still run.
  std::shared_ptr<NetworkMatchPeer> peer = _lanPeer;
  if (!peer) co_return;
  QPointer<AppModel> self(this);
  NetworkMatchMove sent{move, QString::fromStdString(GameStateStorage::moveToNotationString(move)),
                        {}};
  try {
    QCoro::Task<> sending = peer->sendMove(std::move(sent));
    co_await std::move(sending);
  } catch (...) {
    // A failed send answers the submission too; a promotion chosen meanwhile still goes out.
    if (self) completeLanMoveSubmission();
    throw;
  }
}

void AppModel::completeLanMoveSubmission() {
  if (!_lanState.moveSubmissionPending) return;
  _lanState.moveSubmissionPending = false;
  if (_lanState.pendingPromotionMove && _lanState.queuedPromotionType) {
    const ChessPieceType chosen = *_lanState.queuedPromotionType;
    _lanState.queuedPromotionType.reset();
    promote(chosen);  // notifies
    return;
  }
  _notifyNetworkMatch();
}

void AppModel::_sendLanMove(Move move) {
  // Nobody waits for the submission; its failure is recorded like any other uncaught error.
  runRecorded([this, move] { return submitLanMove(move); });
}

void AppModel::_showLanNotice(LanMatchNoticeType notice, std::chrono::milliseconds duration) {
  _lanState.notice = notice;
  if (_lanNoticeTimer) _lanNoticeTimer->deleteLater();
  _lanNoticeTimer = new QTimer(this);
  _lanNoticeTimer->setSingleShot(true);
  QTimer* timer = _lanNoticeTimer;
  connect(timer, &QTimer::timeout, this, [this, timer] {
    if (_lanNoticeTimer == timer) _lanNoticeTimer = nullptr;
    timer->deleteLater();
    _lanState.notice.reset();
    _notifyNetworkMatch();
  });
  _lanNoticeTimer->start(int(duration.count()));
  _notifyNetworkMatch();
}

QCoro::Task<> AppModel::closeLanSession() {
  // Taken out first, so that a reset that notifies cannot leave twice.
  std::shared_ptr<NetworkMatchPeer> peer = std::move(_lanPeer);
  if (!peer) co_return;
  QCoro::Task<> leaving = peer->leave();
  co_await std::move(leaving);
}

QCoro::Task<> AppModel::submitLanResignation() {
  std::shared_ptr<NetworkMatchPeer> peer = _lanPeer;
  if (!peer || !_lanState.active || isGameFinished()) co_return;
  QCoro::Task<> resigning = peer->resign();
  co_await std::move(resigning);
}

QCoro::Task<> AppModel::submitLanDrawOffer() {
  std::shared_ptr<NetworkMatchPeer> peer = _lanPeer;
  if (!peer || !_lanState.active || isGameFinished()) co_return;
  if (_lanState.localDrawOfferPending || _lanState.peerDrawOfferPending) co_return;
  _lanState.localDrawOfferPending = true;
  _notifyNetworkMatch();
  QPointer<AppModel> self(this);
  try {
    QCoro::Task<> offering = peer->offerDraw();
    co_await std::move(offering);
  } catch (...) {
    if (self) {
      _lanState.localDrawOfferPending = false;
      _notifyNetworkMatch();
    }
    throw;
  }
  if (!self) co_return;
  _showLanNotice(LanMatchNoticeType::drawOfferedLocal, std::chrono::seconds(2));
}

QCoro::Task<> AppModel::respondToLanDrawOffer(bool accepted) {
  std::shared_ptr<NetworkMatchPeer> peer = _lanPeer;
  if (!peer || !_lanState.peerDrawOfferPending) co_return;
  _lanState.peerDrawOfferPending = false;
  _notifyNetworkMatch();
  QCoro::Task<> responding = peer->answerDrawOffer(accepted);
  co_await std::move(responding);
}

void AppModel::receiveLanDrawOffer() {
  _lanState.localDrawOfferPending = false;
  _lanState.peerDrawOfferPending = true;
  ++_lanState.peerDrawOfferCount;
}

void AppModel::clearLanMatch(bool notify, bool preserveLocalPlayer) {
  _lanState.active = false;
  _lanState.isHost = false;
  _lanState.connectionIssue = false;
  _lanState.pausedForDisconnect = false;
  _lanState.pausedInBackground = false;
  _lanState.moveSubmissionPending = false;
  _lanState.localDrawOfferPending = false;
  _lanState.peerDrawOfferPending = false;
  _lanState.pendingPromotionMove.reset();
  _lanState.queuedPromotionType.reset();
  _lanState.pausedBy.reset();
  _lanPeer.reset();
  _lanState.disconnectReason.reset();
  _lanState.notice.reset();
  if (!preserveLocalPlayer) _lanState.localPlayer.reset();
  if (_lanNoticeTimer) {
    _lanNoticeTimer->stop();
    _lanNoticeTimer->deleteLater();
    _lanNoticeTimer = nullptr;
  }
  if (notify) _notifyNetworkMatch();
}

namespace {

// The pause state goes to the other side, if there is one, without waiting; the copy of the
// peer keeps it alive until the call completes.
void sendPauseState(const std::shared_ptr<NetworkMatchPeer>& peer, bool paused) {
  if (!peer) return;
  runRecorded([peer, paused] { return peer->sendPauseState(paused); });
}

}  // namespace

void AppModel::showLanMatchNotice(LanMatchNoticeType notice, bool persistent) {
  if (_lanNoticeTimer) {
    _lanNoticeTimer->stop();
    _lanNoticeTimer->deleteLater();
    _lanNoticeTimer = nullptr;
  }
  _lanState.notice = notice;
  if (!persistent) {
    _lanNoticeTimer = new QTimer(this);
    _lanNoticeTimer->setSingleShot(true);
    QTimer* timer = _lanNoticeTimer;
    connect(timer, &QTimer::timeout, this, [this, timer] {
      if (_lanNoticeTimer == timer) _lanNoticeTimer = nullptr;
      timer->deleteLater();
      _lanState.notice.reset();
      _notifyNetworkMatch();
    });
    timer->start(2000);
  }
  _notifyNetworkMatch();
}

void AppModel::toggleLanMatchPause() {
  if (!_lanState.active || isGameFinished()) return;
  if (!isPaused()) {
    pauseMatch();
    _startLanPause(_lanState.localPlayer);
    showLanMatchNotice(LanMatchNoticeType::pausedLocal, true);
    sendPauseState(_lanPeer, true);
    return;
  }
  if (!canLocalPlayerResumeLanMatch()) return;
  resumeMatch();
  _clearLanPause();
  showLanMatchNotice(LanMatchNoticeType::resumedLocal);
  sendPauseState(_lanPeer, false);
}

void AppModel::handleLanBackground() {
  if (!_lanState.active || isGameFinished() || _lanState.connectionIssue || isPaused() ||
      _lanState.pausedInBackground) {
    return;
  }
  _lanState.pausedInBackground = true;
  pauseMatch();
  sendPauseState(_lanPeer, true);
  _notifyNetworkMatch();
}

void AppModel::handleLanForeground() {
  if (!_lanState.active || isGameFinished()) {
    _lanState.pausedInBackground = false;
    return;
  }
  if (_lanState.connectionIssue) {
    _lanState.pausedInBackground = false;
    if (!_lanState.isHost) {
      if (_lanPeer) {
        runRecorded([peer = _lanPeer] { return peer->reconnect(); });
      }
    } else {
      _notifyNetworkMatch();
    }
    return;
  }
  if (!_lanState.pausedInBackground) return;
  _lanState.pausedInBackground = false;
  resumeMatch();
  sendPauseState(_lanPeer, false);
  _notifyNetworkMatch();
}

QCoro::Task<> AppModel::reconnectLanMatch() {
  std::shared_ptr<NetworkMatchPeer> peer = _lanPeer;
  if (!peer || !_lanState.active || _lanState.isHost || !_lanState.connectionIssue ||
      isGameFinished()) {
    co_return;
  }
  QCoro::Task<> reconnecting = peer->reconnect();
  co_await std::move(reconnecting);
}

void AppModel::setLanPausedAt(std::optional<QDateTime> at) {
  _lanState.pausedAt = at;
  if (at) {
    _lanPauseClock.start();
  } else {
    _lanPauseClock.invalidate();
  }
}

void AppModel::_startLanPause(std::optional<Player> by) {
  _lanState.pausedBy = by;
  setLanPausedAt(QDateTime::currentDateTime());
}

void AppModel::_clearLanPause() {
  _lanState.pausedBy.reset();
  setLanPausedAt(std::nullopt);
}

void AppModel::receiveLanPauseState(bool paused) {
  if (paused) {
    std::optional<Player> peer;
    if (_lanState.localPlayer) peer = oppositePlayer(*_lanState.localPlayer);
    _startLanPause(peer);
    pauseMatch();
    showLanMatchNotice(LanMatchNoticeType::pausedByPeer, true);
    return;
  }
  resumeMatch();
  _clearLanPause();
  showLanMatchNotice(LanMatchNoticeType::resumedByPeer);
}

std::optional<int> AppModel::lanPauseSecondsRemaining() const {
  if (!_lanState.active || !isPaused() || !_lanState.pausedAt || !_lanPauseClock.isValid() ||
      _lanState.pausedForDisconnect) {
    return std::nullopt;
  }
  const qint64 remaining = _timings.lanPauseLimit.count() - _lanPauseClock.elapsed();
  if (remaining < 0) return 0;
  return int(remaining / 1000);
}

void AppModel::maybeAutoResumeLanPause() {
  const std::optional<int> remaining = lanPauseSecondsRemaining();
  if (!remaining || *remaining >= 1) return;
  resumeMatch();
  _clearLanPause();
  showLanMatchNotice(LanMatchNoticeType::resumedLocal);
  sendPauseState(_lanPeer, false);
}

void AppModel::markLanPeerDisconnected(LanDisconnectReasonType reason) {
  if (!_lanState.active || isGameFinished()) return;
  _lanState.connectionIssue = true;
  _lanState.moveSubmissionPending = false;
  _lanState.localDrawOfferPending = false;
  _lanState.peerDrawOfferPending = false;
  _lanState.disconnectReason = reason;
  const bool wasPaused = isPaused();
  if (!_lanState.pausedForDisconnect) _lanState.pausedForDisconnect = !wasPaused;
  // A pause running before the loss goes on, but either side may end it now.
  _lanState.pausedBy.reset();
  if (!wasPaused) {
    _gamePaused = true;
    _engineState.paused = true;
  }
  if (_gameController) _gameController->cancelAIMove();
  _timers->pause();
  _notifyNetworkMatch();
}

void AppModel::recoverLanPeerConnection(bool notify) {
  const bool shouldResume = _lanState.pausedForDisconnect && !isGameFinished();
  _lanState.connectionIssue = false;
  _lanState.disconnectReason.reset();
  _lanState.pausedForDisconnect = false;
  if (shouldResume) {
    _gamePaused = false;
    _engineState.paused = false;
    _timers->resume();
  }
  if (notify) _notifyNetworkMatch();
  if (shouldResume && shouldAutoRunEngine() && _gameController) _gameController->aiMove();
}

bool AppModel::applyLanStateSyncFromMap(const StateMap& state) {
  const bool localOffer = _lanState.localDrawOfferPending;
  const bool peerOffer = _lanState.peerDrawOfferPending;
  const std::int64_t offerCount = _lanState.peerDrawOfferCount;
  const auto restoreDrawOffers = [&] {
    if (isGameFinished()) return;
    _lanState.localDrawOfferPending = localOffer;
    _lanState.peerDrawOfferPending = peerOffer;
    _lanState.peerDrawOfferCount = offerCount;
  };
  const bool wasOver = isGameFinished();

  StoredGameState stored = readStoredGameState(state);
  bool sameGame = false;
  bool peerPlayedOn = false;
  if (_gameController) {
    const ChessBoard& board = _gameController->board;
    bool sameMoves = board.moveStack.size() == stored.moves.size();
    for (std::size_t i = 0; sameMoves && i < stored.moves.size(); ++i) {
      const MoveStackObject& played = board.moveStack[i];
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
    peerPlayedOn = sameSetup && stored.moves.size() > board.moveStack.size();
  }

  if (!sameGame) {
    restoreGameStateFromMap(state);
    if (_lanState.localPlayer) _playerSide = _selectedSide = *_lanState.localPlayer;
    _lanState.moveSubmissionPending = false;
    if (peerPlayedOn) playMovedSound();
    _finalizeSyncedLanGameIfNeeded(wasOver);
    restoreDrawOffers();
    _notifyNetworkMatch();
    return true;
  }

  GameSessionController& session = *_gameSession;
  _playerCount = stored.playerCount;
  _engineState.aiDifficulty = stored.aiDifficulty;
  _engineState.engineWhiteDifficulty = stored.engineWhiteDifficulty;
  _engineState.engineBlackDifficulty = stored.engineBlackDifficulty;
  if (_lanState.localPlayer) {
    _playerSide = _selectedSide = *_lanState.localPlayer;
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
  if (_timers->timeLimit() != stored.timeLimit) _timers->configure(stored.timeLimit);
  _timers->syncRemaining(std::chrono::milliseconds(stored.player1TimeLeftMs),
                         std::chrono::milliseconds(stored.player2TimeLeftMs));
  if (stored.turn && *stored.turn != Player::random) {
    session.setTurn(*stored.turn);
  } else if (_customSetup && _customSetup->sideToMove != Player::random) {
    session.setTurn(_customSetup->sideToMove);
  }
  _lanState.pausedBy = stored.lanPausedByPlayer;
  _lanState.moveSubmissionPending = false;
  if (isGameFinished()) {
    _lanState.localDrawOfferPending = false;
    _lanState.peerDrawOfferPending = false;
  } else {
    restoreDrawOffers();
  }
  _gameController->restoreDerivedState();
  refreshDrawState(false);
  _finalizeSyncedLanGameIfNeeded(wasOver);
  _notifyNetworkMatch();
  return false;
}

void AppModel::_finalizeSyncedLanGameIfNeeded(bool wasOver) {
  if (!_lanState.active || wasOver || !isGameFinished()) return;
  // The host ended the game: the result dialog shows here too.
  _restoredFinishedGame = false;
  GameSessionController& session = *_gameSession;
  const std::optional<Player> winner = resolveWinnerAtGameEnd();
  const Player perspective = effectivePerspectivePlayer();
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
