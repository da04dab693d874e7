/*
 * Drives a LAN session from either side. It owns the discovery service and, when in use, one host
 * service or one client service, and folds what they report into a single LanSessionState that it
 * republishes through stateChanged. Each long operation captures a guarded pointer to itself and
 * the current generation before awaiting. After each await it returns if the controller is gone,
 * and it drops or undoes a late result when the generation has moved on, which reset causes by
 * incrementing it. Timers for snapshots, heartbeat, watchdog, reconnect and the hello deadline
 * call back into the controller; those that start coroutines go through runRecorded.
 */
#include "core/lan/lan_session_controller.h"

#include <QDebug>
#include <QHostAddress>

#include "core/game/app_model.h"
#include "core/lan/lan_client_service.h"
#include "core/lan/lan_host_service.h"
#include "core/lan/lan_match_peer.h"
#include "core/lan/lan_resume_seat.h"
#include "core/platform/app_log.h"
#include "core/platform/recorded_task.h"

namespace zorvathan {

const QString LanSessionController::hostFailedText = QStringLiteral(
    "Could not start hosting on this device. Another app may be using the network, or local "
    "network access is turned off. Close other games and try again.");
const QString LanSessionController::discoveryFailedText = QStringLiteral(
    "Could not search the local network. Make sure Wi-Fi is on and both devices are connected to "
    "the same network, then try again.");
const QString LanSessionController::connectFailedText = QStringLiteral(
    "Could not connect to the host. Make sure both devices are on the same Wi-Fi network and the "
    "host is waiting for a player, then try again.");
const QString LanSessionController::noPreviousHostText =
    QStringLiteral("No previous host is available for reconnect.");
const QString LanSessionController::seatTakenText =
    QStringLiteral("This LAN match is already being played with another device.");

// _instanceId is drawn once per controller and passed to every host service it starts. A guest can
// therefore match a kept seat against the same host even after the host service was replaced.
LanSessionController::LanSessionController(std::shared_ptr<LanMdns> mdns, LanTimings timings,
                                           QObject* parent)
    : QObject(parent),
      _timings(timings),
      _mdns(std::move(mdns)),
      _discovery(new LanDiscoveryService(_mdns, this)),
      _instanceId(newLanSessionId()) {
  // The snapshot and heartbeat timers repeat; the other four fire once and must be started again
  // each time they are needed.
  _hostSnapshotTimer.setInterval(_timings.hostSnapshot);
  _heartbeatTimer.setInterval(_timings.heartbeat);
  _watchdogTimer.setSingleShot(true);
  _reconnectTimer.setSingleShot(true);
  _reconnectWindowTimer.setSingleShot(true);
  _helloDeadlineTimer.setSingleShot(true);
  connect(&_hostSnapshotTimer, &QTimer::timeout, this,
          [this] { runRecorded([&] { return _broadcastHostSnapshot(); }); });
  connect(&_heartbeatTimer, &QTimer::timeout, this,
          [this] { runRecorded([&] { return sendPing(); }); });
  connect(&_watchdogTimer, &QTimer::timeout, this,
          [this] { runRecorded([&] { return _onWatchdogExpired(); }); });
  connect(&_reconnectTimer, &QTimer::timeout, this,
          [this] { runRecorded([&] { return _attemptAutoReconnect(); }); });
  connect(&_reconnectWindowTimer, &QTimer::timeout, this,
          &LanSessionController::_onReconnectWindowExpired);
  connect(&_helloDeadlineTimer, &QTimer::timeout, this, &LanSessionController::_onHelloDeadline);
}

// _disposed stops stateChanged from being emitted during teardown, and raising the generation
// marks any pending result as stale.
LanSessionController::~LanSessionController() {
  _disposed = true;
  ++_generation;
}

void LanSessionController::_updateState(LanSessionState next) {
  _state = std::move(next);
  if (!_disposed) emit stateChanged();
}

void LanSessionController::_appendLog(const QString& line) {
  // A new list of at most the kept lines each time: dropping the first line of a shared list
  // and appending made Qt keep the dropped room, so its buffer grew by one line per message.
  const qsizetype kept = std::min<qsizetype>(_state.logs.size(), LanSessionState::maxLogLines - 1);
  QStringList logs;
  logs.reserve(LanSessionState::maxLogLines);
  for (qsizetype i = _state.logs.size() - kept; i < _state.logs.size(); ++i) logs.append(_state.logs[i]);
  logs.append(line);
  _state.logs = std::move(logs);
  if (!_disposed) emit stateChanged();
}

// errorKind is left empty here, which tells a plain message apart from a connection failure set by
// _setConnectionError.
void LanSessionController::_setError(const QString& message) {
  _appendLog(message);
  _stopUpkeepTimers();
  LanSessionState next = _state;
  next.status = LanSessionStatus::error;
  next.errorMessage = message;
  next.errorKind.reset();
  _updateState(std::move(next));
}

// The user sees the fixed message; the technical cause goes only to the warning output and to the
// session log, prefixed with "Diagnostic".
void LanSessionController::_setConnectionError(LanErrorKind kind, const QString& message,
                                               const QString& cause) {
  qWarning().noquote() << "[LAN]" << message << "(cause:" << cause << ")";
  _appendLog(QStringLiteral("Diagnostic: %1").arg(cause));
  _stopUpkeepTimers();
  LanSessionState next = _state;
  next.status = LanSessionStatus::error;
  next.errorMessage = message;
  next.errorKind = kind;
  _updateState(std::move(next));
}

bool LanSessionController::_matchActive() const {
  return _model && _model->networkMatch().isLan();
}

// A game counts as over when its session says so, or when the model has locked a finished game.
bool LanSessionController::_matchOver() const {
  return _model && (_model->gameSession().gameOver() || _model->finishedGameLocked());
}

// Chooses which connected screen to show: a running LAN match comes before hidden setup, and
// hidden setup comes before the lobby.
LanSessionPhase LanSessionController::_connectedPhase() const {
  if (_matchActive()) return LanSessionPhase::inMatch;
  if (_state.customSetupActive) return LanSessionPhase::hiddenSetup;
  return LanSessionPhase::connectedLobby;
}

// Kept in two places because the private copies survive reset, which rebuilds the state from them.
void LanSessionController::_rememberReconnectDetails(const QString& host, const QString& playerName,
                                                     int port) {
  _reconnectHost = host;
  _reconnectPort = port;
  _reconnectPlayerName = playerName;
  _state.reconnectHost = host;
  _state.reconnectPort = port;
  _state.reconnectPlayerName = playerName;
}

void LanSessionController::bindAppModel(AppModel& model) {
  _model = &model;
}

// Sends through the service that fits the current role; when that service does not exist, the
// message is dropped without an error.
QCoro::Task<> LanSessionController::_send(LanMessage message) {
  if (_state.isHost) {
    if (!_hostService) co_return;
    QCoro::Task<> sending = _hostService->sendMessage(std::move(message));
    co_await std::move(sending);
  } else {
    if (!_clientService) co_return;
    QCoro::Task<> sending = _clientService->sendMessage(std::move(message));
    co_await std::move(sending);
  }
}

// Does not wait for the send. The message is moved into the lambda so that it outlives the caller,
// and runRecorded runs the send.
void LanSessionController::_sendWithoutWaiting(LanMessage message) {
  runRecorded([this, message = std::move(message)]() mutable { return _send(std::move(message)); });
}

// The order matters. The generation goes up first so that work awaiting elsewhere sees itself as
// stale, the timers stop so that none fires during teardown, and then discovery, the client and
// the host shut down in turn. Each service is detached from its member before the await, so its
// callbacks, which compare the member with their own pointer, ignore it; deleteLater leaves the
// deletion to the event loop.
QCoro::Task<> LanSessionController::reset() {
  QPointer<LanSessionController> self(this);
  ++_generation;
  _stopUpkeepTimers();
  _stopAutoReconnect();
  _stopAutoReconnectWindow();
  _helloDeadlineTimer.stop();
  QCoro::Task<> stopping = _discovery->stop();
  co_await std::move(stopping);
  // After each await the controller may be gone, and nothing below may touch members then.
  if (!self) co_return;
  if (LanClientService* client = std::exchange(_clientService, nullptr)) {
    QCoro::Task<> leaving = client->disconnect();
    co_await std::move(leaving);
    client->deleteLater();
    if (!self) co_return;
  }
  if (LanHostService* host = std::exchange(_hostService, nullptr)) {
    QCoro::Task<> hostStopping = host->stop();
    co_await std::move(hostStopping);
    host->deleteLater();
    if (!self) co_return;
  }
  _hostHiddenSetup.reset();
  _guestHiddenSetup.reset();
  _missedPeerUpdates = 0;
  _automaticRecoveryEnded = false;
  _matchToken.clear();
  _hostAcknowledged = false;
  _hostFault.reset();
  // A fresh state that keeps only the details reconnectToLastHost needs.
  LanSessionState next;
  next.reconnectHost = _reconnectHost;
  next.reconnectPort = _reconnectPort;
  next.reconnectPlayerName = _reconnectPlayerName;
  _updateState(std::move(next));
}

// _disposed is set first so that the reset below emits no state changes; an active LAN match is
// cleared from the model before the reset.
void LanSessionController::dispose() {
  _disposed = true;
  if (_matchActive()) _model->clearNetworkMatch(false);
  runRecorded([&] { return reset(); });
}

// Hosting always starts from a reset, so any earlier host, client or discovery is stopped. Port 0
// lets the system choose.
QCoro::Task<> LanSessionController::startHosting(QString hostName) {
  QPointer<LanSessionController> self(this);
  QCoro::Task<> resetting = reset();
  co_await std::move(resetting);
  if (!self) co_return;
  _appendLog(QStringLiteral("Starting LAN host..."));
  LanSessionState next = _state;
  next.status = LanSessionStatus::hosting;
  next.phase = LanSessionPhase::hostingLobby;
  next.isHost = true;
  next.hostName = hostName;
  next.errorMessage.reset();
  next.errorKind.reset();
  _updateState(std::move(next));
  QCoro::Task<> starting = _startHostService(hostName, 0);
  co_await std::move(starting);
}

// Reuses an existing host service or creates one. The callbacks hold the controller and this
// service through guarded pointers, and they ignore every event once the controller has moved on
// to another service, so a replaced service cannot change the state.
QCoro::Task<> LanSessionController::_startHostService(QString hostName, int port) {
  QPointer<LanSessionController> self(this);
  const int generation = _generation;
  if (!_hostService) _hostService = new LanHostService(_mdns, _timings, this);
  QPointer<LanHostService> service(_hostService);
  LanHostCallbacks callbacks;
  callbacks.clientConnected = [self, service] {
    if (!self || self->_hostService != service) return;
    LanSessionState next = self->_state;
    next.status = LanSessionStatus::connected;
    next.phase = LanSessionPhase::hostingLobby;
    next.sessionId = service->sessionId();
    next.localPort = service->port();
    self->_updateState(std::move(next));
    // The guest has the hello deadline to say hello before _onHelloDeadline drops it.
    self->_startHelloDeadline();
  };
  callbacks.clientDisconnected = [self, service] {
    if (!self || self->_hostService != service) return;
    self->_helloDeadlineTimer.stop();
    self->_stopHostSnapshotSync();
    self->_stopMatchHeartbeat();
    if (self->_matchPeer) {
      // A running match learns of the loss, and the host goes back to hosting so that the guest
      // can return.
      emit self->_matchPeer->connectionLost(LanDisconnectReasonType::guestDisconnected);
    }
    LanSessionState next = self->_state;
    next.status = LanSessionStatus::hosting;
    next.guestName.reset();
    self->_updateState(std::move(next));
  };
  callbacks.log = [self](const QString& line) {
    if (self) self->_appendLog(line);
  };
  callbacks.message = [self](LanMessage message) {
    if (!self) return;
    runRecorded([&] { return self->handleIncomingMessage(std::move(message)); });
  };
  try {
    QCoro::Task<> starting =
        service->startHosting(hostName, port, _instanceId, std::move(callbacks));
    co_await std::move(starting);
  } catch (const std::exception& error) {
    AppLog::record(AppErrorCode::lanHostStart, error);
    // A failure that arrives after a reset or after destruction is logged, but it does not
    // overwrite the newer state.
    if (!self || _generation != generation) co_return;
    _setConnectionError(LanErrorKind::hostFailed, hostFailedText, QString::fromUtf8(error.what()));
    co_return;
  }
  if (!self) co_return;
  // If a reset happened during the start, the service that just started is stopped, provided it
  // still exists.
  if (_generation != generation || !service) {
    if (service) {
      QCoro::Task<> stopping = service->stop();
      co_await std::move(stopping);
    }
    co_return;
  }
  // Remembers the port actually bound, which is the system's choice when 0 was asked for.
  _lastBoundPort = service->port();
  LanSessionState next = _state;
  next.status = LanSessionStatus::hosting;
  // When hosting restarts during a match, the phase stays inMatch.
  next.phase = _matchActive() ? LanSessionPhase::inMatch : LanSessionPhase::hostingLobby;
  next.sessionId = service->sessionId();
  next.localPort = service->port();
  _updateState(std::move(next));
}

void LanSessionController::_startHelloDeadline() {
  _helloDeadlineTimer.start(_timings.helloDeadline);
}

// On the host, the deadline closes a guest that connected but never sent hello. On the guest, it
// closes a connection that the host never answered.
void LanSessionController::_onHelloDeadline() {
  if (_state.isHost) {
    if (!_hostService || !_hostService->hasGuest()) return;
    _appendLog(QStringLiteral("Closing a LAN client that never said hello."));
    runRecorded([&] { return _hostService->disconnectClient(); });
    return;
  }
  // During a match the watchdog gives up on a silent host; in the lobby this does, so that the
  // player may search again.
  if (!_awaitingHostAnswer() || _matchActive()) return;
  _appendLog(QStringLiteral("The host did not answer. Closing the connection."));
  if (_clientService) runRecorded([&] { return _clientService->disconnect(); });
  _setConnectionError(LanErrorKind::connectFailed, connectFailedText,
                      QStringLiteral("The host did not answer the hello."));
}

// Unlike hosting, discovery does not reset the session; it stops only an earlier search and clears
// the list of found hosts.
QCoro::Task<> LanSessionController::startDiscovery() {
  QPointer<LanSessionController> self(this);
  QCoro::Task<> stopping = _discovery->stop();
  co_await std::move(stopping);
  if (!self) co_return;
  const int generation = _generation;
  _appendLog(QStringLiteral("Starting LAN discovery..."));
  LanSessionState next = _state;
  next.status = LanSessionStatus::discovering;
  next.phase = LanSessionPhase::discoveringHosts;
  next.discoveredServices.clear();
  next.errorMessage.reset();
  next.errorKind.reset();
  _updateState(std::move(next));
  LanDiscoveryCallbacks callbacks;
  callbacks.log = [self](const QString& line) {
    if (self) self->_appendLog(line);
  };
  callbacks.serviceLost = [self](const QString& id) {
    if (self) self->_removeService(id);
  };
  callbacks.serviceResolved = [self](const LanDiscoveredService& service) {
    if (self) self->_upsertService(service);
  };
  try {
    QCoro::Task<> starting = _discovery->start(std::move(callbacks));
    co_await std::move(starting);
  } catch (const std::exception& error) {
    AppLog::record(AppErrorCode::lanDiscoveryStart, error);
    if (!self || _generation != generation) co_return;
    _setConnectionError(LanErrorKind::discoveryFailed, discoveryFailedText,
                        QString::fromUtf8(error.what()));
    co_return;
  }
  if (!self) co_return;
  // A reset during the start leaves behind a search that is no longer wanted, so it is stopped.
  if (_generation != generation) {
    QCoro::Task<> late = _discovery->stop();
    co_await std::move(late);
  }
}

// Services are keyed by id. A second resolve of the same id replaces the entry in place and keeps
// its position in the list.
void LanSessionController::_upsertService(const LanDiscoveredService& service) {
  LanSessionState next = _state;
  auto found = std::find_if(next.discoveredServices.begin(), next.discoveredServices.end(),
                            [&](const LanDiscoveredService& known) { return known.id == service.id; });
  if (found != next.discoveredServices.end()) {
    *found = service;
  } else {
    next.discoveredServices.push_back(service);
  }
  _updateState(std::move(next));
}

void LanSessionController::_removeService(const QString& id) {
  LanSessionState next = _state;
  std::erase_if(next.discoveredServices,
                [&](const LanDiscoveredService& known) { return known.id == id; });
  _updateState(std::move(next));
}

QCoro::Task<> LanSessionController::connectToService(LanDiscoveredService service,
                                                     QString playerName) {
  // Remembered before connecting, so a later reconnect can reach this host even if this attempt
  // fails.
  _rememberReconnectDetails(service.host, playerName, service.port);
  _reconnectInstanceId = service.instanceId;
  // This device's seat in a match with this host, kept when the game was closed during it.
  if (!_matchActive() && !service.instanceId.isEmpty()) {
    // A seat kept for another host is ignored; the token goes only to the host whose instance id
    // matches.
    if (const std::optional<LanResumeSeat> seat = LanResumeSeat::load();
        seat && seat->hostInstanceId == service.instanceId) {
      _appendLog(QStringLiteral("Taking back this device's seat in its LAN match."));
      _matchToken = seat->token;
    }
  }
  // Discovery is stopped without waiting, and the connect below does not depend on it.
  runRecorded([&] { return _discovery->stop(); });
  QCoro::Task<> connecting = _connect(service.host, playerName, service.port);
  co_await std::move(connecting);
}

QCoro::Task<> LanSessionController::reconnectToLastHost() {
  if (!_reconnectHost || !_reconnectPort || !_reconnectPlayerName) {
    _setError(noPreviousHostText);
    co_return;
  }
  _appendLog(QStringLiteral("Reconnecting to %1:%2...").arg(*_reconnectHost).arg(*_reconnectPort));
  QCoro::Task<> connecting = _connect(*_reconnectHost, *_reconnectPlayerName, *_reconnectPort);
  co_await std::move(connecting);
}

// preservePhase keeps the connected phase through a reconnect. suppressErrorState turns a failure
// into an idle state instead of an error, and in that case scheduleRetryOnFailure decides whether
// another attempt is scheduled.
QCoro::Task<> LanSessionController::_connect(QString host, QString playerName, int port,
                                             bool preservePhase, bool scheduleRetryOnFailure,
                                             bool suppressErrorState) {
  QPointer<LanSessionController> self(this);
  const int generation = _generation;
  _appendLog(QStringLiteral("Connecting to %1:%2...").arg(host).arg(port));
  // Forgets what the previous host said, so the acknowledgement check and fault reporting start
  // fresh for this host.
  _hostAcknowledged = false;
  _hostFault.reset();
  LanSessionState next = _state;
  next.status = LanSessionStatus::connecting;
  next.phase = preservePhase ? _connectedPhase() : LanSessionPhase::connectingToHost;
  next.isHost = false;
  next.errorMessage.reset();
  next.errorKind.reset();
  _updateState(std::move(next));
  // As on the host side, an existing client service is reused.
  if (!_clientService) _clientService = new LanClientService(_timings, this);
  QPointer<LanClientService> client(_clientService);

  LanClientCallbacks callbacks;
  // Events from a client service that is no longer the current one are ignored.
  callbacks.disconnected = [self, client, preservePhase] {
    if (!self || self->_clientService != client) return;
    self->_handleGuestDisconnected(preservePhase, LanDisconnectReasonType::hostDisconnected);
  };
  callbacks.log = [self](const QString& line) {
    if (self) self->_appendLog(line);
  };
  callbacks.unreadable = [self, client](const QString& reason) {
    if (self && self->_clientService == client) self->_hostFault = reason;
  };
  callbacks.message = [self](LanMessage message) {
    if (!self) return;
    runRecorded([&] { return self->handleIncomingMessage(std::move(message)); });
  };
  std::optional<QString> failure;
  try {
    QCoro::Task<> connecting = client->connect(host, port, std::move(callbacks));
    co_await std::move(connecting);
    if (!self) co_return;
    // A reset or a newer attempt happened during the connect, so this connection is closed and
    // abandoned.
    if (_generation != generation || !client) {
      if (client) {
        QCoro::Task<> leaving = client->disconnect();
        co_await std::move(leaving);
      }
      co_return;
    }
    // The window of an outage stays until the host answers: a host may take the connection and
    // then say nothing.
    _stopAutoReconnect();
    if (_matchActive()) {
      _startMatchHeartbeat();
      _armMatchConnectionWatchdog();
    }
    // The match resumes when the host answers, not on the bare connection: the host may not
    // take this device back.
    LanMessage hello = LanProtocol::hello(playerName);
    // The match token travels on the hello only when one is held, whether from a running match or
    // from a kept seat.
    if (!_matchToken.isEmpty()) hello[LanProtocol::reconnectTokenField] = _matchToken.toStdString();
    QCoro::Task<> sending = _send(std::move(hello));
    co_await std::move(sending);
    if (!self) co_return;
    _appendLog(QStringLiteral("Hello sent as %1.").arg(playerName));
    // The acknowledgement may already have arrived while the hello was being sent; in that case no
    // deadline is started.
    if (!_hostAcknowledged) _startHelloDeadline();
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  // Success returns here, and failures are handled after the catch block.
  if (!failure) co_return;
  AppLog::record(AppErrorCode::lanConnect, *failure);
  if (!self || _generation != generation) co_return;
  // Automatic reconnects fail quietly. The log and the warning output get the cause, the state
  // goes to idle with the reconnect details restored, and another attempt may be scheduled.
  if (suppressErrorState) {
    _appendLog(QStringLiteral("Reconnect attempt failed: %1").arg(*failure));
    qWarning().noquote() << "[LAN connect]" << QStringLiteral("%1:%2").arg(host).arg(port)
                         << "failed:" << *failure;
    LanSessionState failed = _state;
    failed.status = LanSessionStatus::idle;
    failed.phase = preservePhase ? _connectedPhase() : LanSessionPhase::start;
    failed.reconnectHost = _reconnectHost;
    failed.reconnectPort = _reconnectPort;
    failed.reconnectPlayerName = _reconnectPlayerName;
    _updateState(std::move(failed));
    if (scheduleRetryOnFailure) _scheduleAutoReconnect();
    co_return;
  }
  // Any other connect ends in a visible connect error.
  _setConnectionError(LanErrorKind::connectFailed, connectFailedText, *failure);
}

}  // namespace zorvathan
