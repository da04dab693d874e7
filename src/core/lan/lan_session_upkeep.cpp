// The upkeep of a running LAN match: heartbeat, the host's snapshots, the watchdog over a silent
// peer, the host's and the guest's recovery, the guest's reconnection and the close of a
// finished match.
#include <QCoro/QCoroTimer>
#include <QDateTime>

#include "core/game/app_model.h"
#include "core/lan/lan_client_service.h"
#include "core/lan/lan_host_service.h"
#include "core/lan/lan_match_peer.h"
#include "core/lan/lan_resume_seat.h"
#include "core/lan/lan_session_controller.h"
#include "core/persistence/game_state_storage.h"
#include "core/platform/app_log.h"

namespace zorvathan {

// Sends one ping through whichever side's service is live: the host service when hosting, the
// client service otherwise. It returns quietly when that service is absent. The log line is
// written only if the controller still exists after the send, which the QPointer checks once the
// await resumes.
QCoro::Task<> LanSessionController::sendPing() {
  QPointer<LanSessionController> self(this);
  if (_state.isHost ? !_hostService : !_clientService) co_return;
  QCoro::Task<> sending = _send(LanProtocol::ping(QDateTime::currentMSecsSinceEpoch()));
  co_await std::move(sending);
  if (self) _appendLog(QStringLiteral("Ping sent."));
}

// QTimer::start restarts a running timer, so calling this again during a match only resets the
// heartbeat's phase.
void LanSessionController::_startMatchHeartbeat() {
  _heartbeatTimer.start();
}

void LanSessionController::_stopMatchHeartbeat() {
  _heartbeatTimer.stop();
}

void LanSessionController::_startHostSnapshotSync() {
  _hostSnapshotTimer.start();
}

void LanSessionController::_stopHostSnapshotSync() {
  _hostSnapshotTimer.stop();
}

// Pushes the host's full game state to the guest. It is skipped unless this side hosts, is
// connected, has a model with a game controller, has a match running and has a host service.
QCoro::Task<> LanSessionController::_broadcastHostSnapshot() {
  if (!_state.isHost || _state.status != LanSessionStatus::connected || !_model ||
      !_model->gameController() || !_matchActive() || !_hostService) {
    co_return;
  }
  LanMessage message = LanProtocol::stateSync(GameStateStorage::buildStateSnapshot(*_model));
  // The match token is attached under the reconnect-token field only when one exists; an empty
  // token leaves the field out.
  if (!_matchToken.isEmpty()) message[LanProtocol::reconnectTokenField] = _matchToken.toStdString();
  QCoro::Task<> sending = _hostService->sendMessage(std::move(message));
  co_await std::move(sending);
}

// Each call pushes the expiry a full period out, so the watchdog fires only after that long
// without a rearm. With no argument the configured watchdog timing is used.
void LanSessionController::_armMatchConnectionWatchdog(
    std::optional<std::chrono::milliseconds> timeout) {
  _watchdogTimer.start(timeout.value_or(_timings.watchdog));
}

void LanSessionController::_stopMatchConnectionWatchdog() {
  _watchdogTimer.stop();
}

// Only the three upkeep timers stop here. Reconnect timers and the reconnect window are left as
// they are.
void LanSessionController::_stopUpkeepTimers() {
  _stopHostSnapshotSync();
  _stopMatchHeartbeat();
  _stopMatchConnectionWatchdog();
}

// Any inbound traffic during a match clears the host's miss count and rearms the watchdog. Outside
// a match it does nothing, so the model is touched only while a match runs.
void LanSessionController::_recordInboundActivity() {
  if (!_matchActive()) return;
  _missedPeerUpdates = 0;
  if (_model->networkMatch().lan.connectionIssue) {
    // The peer answered: this outage is over, and the next one gets a window of its own.
    _stopAutoReconnectWindow();
    // While this flag is set, both _beginReconnectWindow and _shouldAutoReconnect refuse. Clearing
    // it here is what lets a later outage recover automatically again.
    _automaticRecoveryEnded = false;
    if (_matchPeer) emit _matchPeer->connectionRestored();
  }
  _armMatchConnectionWatchdog();
}

// The host always gets the reason back unchanged; only a guest whose automatic recovery has ended
// has it replaced.
LanDisconnectReasonType LanSessionController::_peerLostReason(LanDisconnectReasonType reason) const {
  // Once the guest's automatic recovery has given up, a further loss (a host that takes the
  // connection and then says nothing) keeps the way to a manual reconnect on screen.
  if (!_state.isHost && _automaticRecoveryEnded) return LanDisconnectReasonType::recoveryFailed;
  return reason;
}

// The host tolerates a run of silent periods, while a guest starts recovery on the first. With
// hostMissedUpdateLimit 3, the first two expiries log "1/3" and "2/3", report recovering and
// rearm. The third reaches the limit, resets the count and restarts the host service.
QCoro::Task<> LanSessionController::_onWatchdogExpired() {
  if (!_matchActive()) co_return;
  if (_state.isHost) {
    ++_missedPeerUpdates;
    if (_missedPeerUpdates < _timings.hostMissedUpdateLimit) {
      _appendLog(QStringLiteral("Host watchdog missed peer update (%1/%2).")
                     .arg(_missedPeerUpdates)
                     .arg(_timings.hostMissedUpdateLimit));
      if (_matchPeer) emit _matchPeer->connectionLost(LanDisconnectReasonType::recovering);
      _armMatchConnectionWatchdog();
      co_return;
    }
    _appendLog(QStringLiteral("Host watchdog threshold reached after %1 missed peer updates.")
                   .arg(_missedPeerUpdates));
    // The count restarts at zero so the next outage is measured on its own.
    _missedPeerUpdates = 0;
  }
  if (_matchPeer) {
    emit _matchPeer->connectionLost(_peerLostReason(LanDisconnectReasonType::recovering));
  }
  QCoro::Task<> recovering =
      _state.isHost ? _recoverHostFromStaleClientConnection() : _recoverGuestFromStaleHostConnection();
  co_await std::move(recovering);
}

// Drops the silent guest's socket, then replaces the host service with a fresh one on the port
// last used. It does nothing unless a host service exists and the session is connected.
QCoro::Task<> LanSessionController::_recoverHostFromStaleClientConnection() {
  QPointer<LanSessionController> self(this);
  if (!_hostService || _state.status != LanSessionStatus::connected) co_return;
  _appendLog(QStringLiteral("No guest traffic detected. Closing stale LAN client socket."));
  QCoro::Task<> dropping = _hostService->disconnectClient();
  co_await std::move(dropping);
  // The host name and the host flag are read only after the await, because the session may have
  // been reset or left while the client was being dropped.
  if (!self) co_return;
  const QString hostName = _state.hostName.value_or(QString());
  if (hostName.isEmpty() || !_state.isHost) co_return;
  // The port is chosen in this order: the last bound port, then the state's local port, then 0.
  const int port = _lastBoundPort.value_or(_state.localPort.value_or(0));
  _appendLog(QStringLiteral("Restarting LAN host service for recovery."));
  // std::exchange empties the member before the stop is awaited. Other methods that test
  // _hostService therefore see no service while the old one shuts down.
  if (LanHostService* old = std::exchange(_hostService, nullptr)) {
    QCoro::Task<> stopping = old->stop();
    co_await std::move(stopping);
    // deleteLater removes the old service only once control returns to the event loop, after its
    // stop has completed.
    old->deleteLater();
    if (!self) co_return;
  }
  _hostService = new LanHostService(_mdns, _timings, this);
  QCoro::Task<> starting = _startHostService(hostName, port);
  co_await std::move(starting);
}

// True when the guest's socket is open but the session has not moved past connecting, meaning the
// host has not answered yet.
bool LanSessionController::_awaitingHostAnswer() const {
  return _state.status == LanSessionStatus::connecting && _clientService &&
         _clientService->isConnected();
}

// Runs only for a guest that is either connected or holding an open socket that the host has not
// answered.
QCoro::Task<> LanSessionController::_recoverGuestFromStaleHostConnection() {
  // A connection the host never answered is as stale as one that fell silent: a host whose
  // program hangs still takes connections.
  if (_state.isHost || (_state.status != LanSessionStatus::connected && !_awaitingHostAnswer())) {
    co_return;
  }
  _appendLog(QStringLiteral("No host traffic detected. Closing stale LAN host socket."));
  QCoro::Task<> leaving = _leaveHostConnection();
  co_await std::move(leaving);
}

// Disconnects the client socket first, so nothing more arrives on it. The loss is then handled
// like any other, keeping the connected phase and giving recovering as the reason.
QCoro::Task<> LanSessionController::_leaveHostConnection() {
  QPointer<LanSessionController> self(this);
  if (_clientService) {
    QCoro::Task<> leaving = _clientService->disconnect();
    co_await std::move(leaving);
    if (!self) co_return;
  }
  _handleGuestDisconnected(true, LanDisconnectReasonType::recovering);
}

void LanSessionController::_handleGuestDisconnected(bool preservePhase,
                                                    LanDisconnectReasonType reason) {
  // The stored host fault is taken and cleared in one step, so each fault is reported at most
  // once.
  const std::optional<QString> fault = std::exchange(_hostFault, std::nullopt);
  _helloDeadlineTimer.stop();
  _stopUpkeepTimers();
  // The window opens before the status changes, because it depends only on the match still being
  // active and this side being the guest.
  _beginReconnectWindow();
  if (_matchPeer) emit _matchPeer->connectionLost(_peerLostReason(reason));
  LanSessionState next = _state;
  next.status = LanSessionStatus::idle;
  // Keeping the phase leaves the player on the connected screens during a match outage. Otherwise
  // they return to the start phase.
  next.phase = preservePhase ? _connectedPhase() : LanSessionPhase::start;
  next.sessionId.reset();
  next.guestName.reset();
  // The controller's remembered reconnect details are copied into the state, which is what
  // canReconnect reads.
  next.reconnectHost = _reconnectHost;
  next.reconnectPort = _reconnectPort;
  next.reconnectPlayerName = _reconnectPlayerName;
  _updateState(std::move(next));
  // Scheduled after the update, because _mayReconnect refuses while the status is still connected
  // or connecting. The idle status set above lets it pass.
  _scheduleAutoReconnect();
  // Outside a match the player is back at the start: say why when the host sent garbage.
  if (fault && !_matchActive()) {
    _setError(QStringLiteral("The connection to the host was closed after it sent something "
                             "this game cannot read (%1).")
                  .arg(*fault));
  }
}

void LanSessionController::_beginReconnectWindow() {
  // One window per outage: a host that takes the connection but never answers must not open a
  // new one with every attempt, or the guest would be recovering for ever.
  if (_state.isHost || !_matchActive() || _automaticRecoveryEnded || _reconnectDeadline) return;
  // The deadline is what _shouldAutoReconnect tests. The timer of the same length ends the window
  // even if no attempt is running when it runs out.
  _reconnectDeadline = QDeadlineTimer(_timings.reconnectWindow);
  _reconnectWindowTimer.start(_timings.reconnectWindow);
}

// Cancels any pending attempt and clears the window in every case. Only if the model still reports
// a connection issue is recovery marked ended and recoveryFailed reported; otherwise the window
// just lapses.
void LanSessionController::_onReconnectWindowExpired() {
  _stopAutoReconnect();
  _stopAutoReconnectWindow();
  if (_hasMatchConnectionIssue()) {
    _automaticRecoveryEnded = true;
    if (_matchPeer) emit _matchPeer->connectionLost(LanDisconnectReasonType::recoveryFailed);
    _appendLog(QStringLiteral("Automatic reconnect window expired. Closing recovery attempts."));
  }
}

// Applies to a guest only. It needs full reconnect details, an active match, a controller not yet
// disposed, and a status that is neither connected nor connecting.
bool LanSessionController::_mayReconnect() const {
  return !_disposed && !_state.isHost && _state.canReconnect() && _matchActive() &&
         _state.status != LanSessionStatus::connected &&
         _state.status != LanSessionStatus::connecting;
}

// A window that was never opened counts as open. Only an existing, expired deadline or an ended
// recovery stops automatic attempts.
bool LanSessionController::_shouldAutoReconnect() const {
  return _mayReconnect() && !_automaticRecoveryEnded &&
         (!_reconnectDeadline || !_reconnectDeadline->hasExpired());
}

bool LanSessionController::_hasMatchConnectionIssue() const {
  return _matchActive() && _model->hasLanConnectionIssue();
}

// One delayed attempt per call. Restarting the timer replaces any attempt already pending, so
// calls in quick succession yield a single attempt.
void LanSessionController::_scheduleAutoReconnect() {
  if (_shouldAutoReconnect()) _reconnectTimer.start(_timings.reconnectDelay);
}

void LanSessionController::_stopAutoReconnect() {
  _reconnectTimer.stop();
}

void LanSessionController::_stopAutoReconnectWindow() {
  _reconnectWindowTimer.stop();
  _reconnectDeadline.reset();
}

// Tries the remembered address first. If that leaves the guest unconnected, it falls back to
// finding the host by name through discovery, which may find it at a new address.
QCoro::Task<> LanSessionController::_attemptAutoReconnect() {
  QPointer<LanSessionController> self(this);
  if (!_shouldAutoReconnect() || !_reconnectHost || !_reconnectPort || !_reconnectPlayerName) {
    co_return;
  }
  // The name is copied because the awaited calls can overwrite the remembered details.
  const QString playerName = *_reconnectPlayerName;
  _appendLog(QStringLiteral("Attempting automatic reconnect to %1:%2...")
                 .arg(*_reconnectHost)
                 .arg(*_reconnectPort));
  QCoro::Task<> connecting = _connect(*_reconnectHost, playerName, *_reconnectPort, true, true, true);
  co_await std::move(connecting);
  if (!self || _state.status == LanSessionStatus::connected) co_return;
  QCoro::Task<> searching = _attemptDiscoveryReconnect(playerName);
  co_await std::move(searching);
}

QCoro::Task<> LanSessionController::_attemptDiscoveryReconnect(QString playerName,
                                                              bool scheduleRetryOnFailure) {
  QPointer<LanSessionController> self(this);
  const QString hostName = _state.hostName.value_or(QString());
  // Without retries this is the player's own reconnect, which may run after the automatic
  // recovery has ended.
  const auto mayTry = [this, scheduleRetryOnFailure] {
    return scheduleRetryOnFailure ? _shouldAutoReconnect() : _mayReconnect();
  };
  // The running flag stops a second discovery search from starting while one is still in progress.
  if (_discoveryReconnectRunning || hostName.isEmpty() || !mayTry()) co_return;
  _discoveryReconnectRunning = true;
  _appendLog(QStringLiteral("Trying LAN discovery fallback for host \"%1\"...").arg(hostName));
  QCoro::Task<std::optional<LanDiscoveredService>> searching = _findDiscoveredHostByName(hostName);
  const std::optional<LanDiscoveredService> found = co_await std::move(searching);
  if (!self) co_return;
  // The permission is checked again after the search, since the search can last the whole
  // discovery timing and the session may have changed meanwhile.
  if (found && mayTry()) {
    // The found address replaces the remembered one, so later automatic attempts go straight to
    // it.
    _rememberReconnectDetails(found->host, playerName, found->port);
    _appendLog(QStringLiteral("Found host \"%1\" at %2:%3. Retrying reconnect.")
                   .arg(hostName, found->host)
                   .arg(found->port));
    QCoro::Task<> connecting =
        _connect(found->host, playerName, found->port, true, scheduleRetryOnFailure, true);
    co_await std::move(connecting);
    if (!self) co_return;
  }
  _discoveryReconnectRunning = false;
}

QCoro::Task<std::optional<LanDiscoveredService>> LanSessionController::_findDiscoveredHostByName(
    QString hostName) {
  QPointer<LanSessionController> self(this);
  // The result is held in a shared pointer because the resolve callback, owned by the discovery
  // service, writes to it while this coroutine polls it.
  auto result = std::make_shared<std::optional<LanDiscoveredService>>();
  // The instance id is captured now, so a later change to the member cannot alter which host this
  // search accepts.
  const QString instanceId = _reconnectInstanceId;
  LanDiscoveryCallbacks callbacks;
  callbacks.log = [self](const QString& line) {
    if (self) self->_appendLog(line);
  };
  callbacks.serviceLost = [self](const QString& id) {
    if (self) self->_removeService(id);
  };
  callbacks.serviceResolved = [self, result, hostName, instanceId](const LanDiscoveredService& service) {
    if (!self) return;
    self->_upsertService(service);
    // Display names repeat across machines: the host is the one with this match's instance id.
    if (!*result && service.name == hostName &&
        (instanceId.isEmpty() || service.instanceId == instanceId)) {
      *result = service;
    }
  };
  std::optional<QString> failure;
  // A failure to start is logged, recorded, and turned into no result after discovery is stopped.
  try {
    QCoro::Task<> starting = _discovery->start(std::move(callbacks));
    co_await std::move(starting);
  } catch (const std::exception& error) {
    AppLog::record(AppErrorCode::lanDiscoveryReconnect, error);
    failure = QString::fromUtf8(error.what());
  }
  if (!self) co_return std::nullopt;
  if (failure) {
    _appendLog(QStringLiteral("Discovery reconnect failed to start: %1").arg(*failure));
    QCoro::Task<> stopping = _discovery->stop();
    co_await std::move(stopping);
    co_return std::nullopt;
  }
  // Polls every 20 ms until the host is found, the search time runs out, or the controller is
  // destroyed. A 3 s search timing allows about 150 polls.
  const QDeadlineTimer searchEnds(_timings.discoverySearch);
  while (self && !*result && !searchEnds.hasExpired()) {
    QCoro::Task<> waiting = QCoro::sleepFor(std::chrono::milliseconds(20));
    co_await std::move(waiting);
  }
  if (!self) co_return std::nullopt;
  // Discovery is stopped whether or not the host was found, and this happens before the result is
  // returned.
  QCoro::Task<> stopping = _discovery->stop();
  co_await std::move(stopping);
  co_return *result;
}

QCoro::Task<> LanSessionController::manualReconnect() {
  QPointer<LanSessionController> self(this);
  if (!_reconnectHost || !_reconnectPort || !_reconnectPlayerName) {
    _setError(noPreviousHostText);
    co_return;
  }
  // A connecting status whose socket the host never answered does not block the player. That stale
  // attempt may be replaced by this one.
  if (_state.status == LanSessionStatus::connecting && !_awaitingHostAnswer()) {
    _appendLog(QStringLiteral("A reconnect attempt is already running."));
    co_return;
  }
  const QString playerName = *_reconnectPlayerName;
  _stopAutoReconnect();
  _appendLog(QStringLiteral("Manual reconnect to %1:%2...").arg(*_reconnectHost).arg(*_reconnectPort));
  // The window's deadline and timer stay in place here, so a failed attempt falls back to the
  // automatic recovery still running.
  if (_reconnectDeadline && !_automaticRecoveryEnded) {
    // The automatic recovery is still under way: try now, and let it go on should this fail.
    QCoro::Task<> connecting =
        _connect(*_reconnectHost, playerName, *_reconnectPort, true, true, true);
    co_await std::move(connecting);
    co_return;
  }
  // Outside an automatic window, any leftover deadline is cleared. The screen is told that
  // recovery is under way while the player's own attempt runs.
  _stopAutoReconnectWindow();
  if (_hasMatchConnectionIssue() && _matchPeer) {
    emit _matchPeer->connectionLost(LanDisconnectReasonType::recovering);
  }
  QCoro::Task<> connecting = _connect(*_reconnectHost, playerName, *_reconnectPort, true, true, false);
  co_await std::move(connecting);
  if (!self) co_return;
  // An open socket still awaiting the host's answer counts as reached, so discovery is not started
  // over it.
  const auto reached = [this] {
    return _state.status == LanSessionStatus::connected || _awaitingHostAnswer();
  };
  if (!reached()) {
    QCoro::Task<> searching = _attemptDiscoveryReconnect(playerName, false);
    co_await std::move(searching);
    if (!self) co_return;
  }
  if (!reached() && _hasMatchConnectionIssue()) {
    // Nothing reached: the player may try again, nothing tries by itself.
    _automaticRecoveryEnded = true;
    if (_matchPeer) emit _matchPeer->connectionLost(LanDisconnectReasonType::recoveryFailed);
  }
}

// The flag makes overlapping triggers during the awaits run the close only once. It is cleared
// only after reset completes.
QCoro::Task<> LanSessionController::_closeFinishedLanSession() {
  QPointer<LanSessionController> self(this);
  if (_closingFinishedMatch || !_model || !_matchOver()) co_return;
  _closingFinishedMatch = true;
  _appendLog(QStringLiteral("LAN match finished. Closing network session."));
  // A LAN session never ends a match of another kind.
  if (!_model->networkMatch().isOnline()) _model->clearNetworkMatch(true, true);
  // The host waits for the guest's acknowledgement before resetting. The guest forgets its resume
  // seat and kept token, then sends that acknowledgement.
  if (_state.isHost) {
    QCoro::Task<> waiting = _awaitGuestFinishAck();
    co_await std::move(waiting);
  } else {
    // The match is over: no seat to take back.
    LanResumeSeat::clear();
    _keptSeatToken.clear();
  }
  if (!_state.isHost && _clientService) {
    QCoro::Task<> sending = _clientService->sendMessage(LanProtocol::matchFinishAck());
    co_await std::move(sending);
  }
  if (!self) co_return;
  QCoro::Task<> resetting = reset();
  co_await std::move(resetting);
  if (!self) co_return;
  _closingFinishedMatch = false;
}

// Returns at once when there is no guest. _finishAckArrived is cleared first, so an
// acknowledgement from before this wait does not end it. The wait then polls every 10 ms until the
// acknowledgement arrives or the finish-ack timing runs out.
QCoro::Task<> LanSessionController::_awaitGuestFinishAck() {
  QPointer<LanSessionController> self(this);
  if (!_hostService || !_hostService->hasGuest()) co_return;
  _finishAckWaiting = true;
  _finishAckArrived = false;
  const QDeadlineTimer waitEnds(_timings.finishAckWait);
  while (self && !_finishAckArrived && !waitEnds.hasExpired()) {
    QCoro::Task<> waiting = QCoro::sleepFor(std::chrono::milliseconds(10));
    co_await std::move(waiting);
  }
  if (!self) co_return;
  _finishAckWaiting = false;
  // A missing acknowledgement is only logged; the caller goes on to reset the session in either
  // case.
  if (!_finishAckArrived) {
    _appendLog(QStringLiteral(
        "Timed out waiting for the guest to acknowledge match end; closing the LAN session anyway."));
  }
}

}  // namespace zorvathan
