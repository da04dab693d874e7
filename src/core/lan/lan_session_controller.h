#pragma once

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>

#include "core/game/app_model_state.h"
#include "core/lan/lan_discovery_service.h"
#include "core/lan/lan_mdns.h"
#include "core/lan/lan_protocol.h"
#include "core/lan/lan_session_state.h"
#include "core/lan/lan_timings.h"
#include "rules/custom_game_setup.h"
#include "rules/move.h"
#include "rules/player.h"

namespace zorvathan {

class AppModel;
class LanClientService;
class LanHostService;
class LanMatchPeer;

// Runs one LAN session from either side: hosting or finding and joining a host, the lobby, the
// hidden-setup exchange and the match, in which the host is the authority over every move. The
// LAN screen makes one per visit and binds it to AppModel, whose LAN match reaches the session
// through a LanMatchPeer. Every change of `state()` is announced by stateChanged().
//
// Its operations are split over three files: the session's set-up here
// (lan_session_controller.cpp), the handling of messages (lan_session_handlers.cpp) and the
// upkeep of a running match: heartbeat, snapshots, watchdog, reconnection and the end of a match
// (lan_session_upkeep.cpp).
class LanSessionController : public QObject {
  Q_OBJECT

 public:
  explicit LanSessionController(std::shared_ptr<LanMdns> mdns, LanTimings timings = {},
                                QObject* parent = nullptr);
  ~LanSessionController() override;

  const LanSessionState& state() const { return _state; }
  const LanTimings& timings() const { return _timings; }

  void bindAppModel(AppModel& model);
  QCoro::Task<> startHosting(QString hostName);
  QCoro::Task<> startDiscovery();
  QCoro::Task<> connectToService(LanDiscoveredService service, QString playerName);
  QCoro::Task<> reconnectToLastHost();
  QCoro::Task<> manualReconnect();
  QCoro::Task<> startStandardMatch();
  QCoro::Task<> beginHiddenCustomSetup();
  QCoro::Task<> submitHiddenCustomSetup(CustomGameSetup setup);
  QCoro::Task<> sendPing();
  QCoro::Task<> reset();
  // Final teardown when the LAN screen goes: the model leaves the match, the session resets in
  // the background and nobody is told of later changes.
  void dispose();

  // What the running match sends to the peer (through LanMatchPeer).
  QCoro::Task<> submitLocalMove(Move move);
  QCoro::Task<> submitPauseState(bool paused);
  QCoro::Task<> submitResign();
  QCoro::Task<> submitDrawOffer();
  QCoro::Task<> submitDrawOfferResponse(bool accepted);

  // Every decoded message of the peer.
  QCoro::Task<> handleIncomingMessage(LanMessage message);

  // The texts the session stores and sends.
  static const QString hostFailedText;
  static const QString discoveryFailedText;
  static const QString connectFailedText;
  static const QString noPreviousHostText;
  static const QString seatTakenText;

 signals:
  void stateChanged();

 private:
  // Set-up (lan_session_controller.cpp).
  void _updateState(LanSessionState next);
  void _appendLog(const QString& line);
  void _setError(const QString& message);
  void _setConnectionError(LanErrorKind kind, const QString& message, const QString& cause);
  LanSessionPhase _connectedPhase() const;
  void _rememberReconnectDetails(const QString& host, const QString& playerName, int port);
  QCoro::Task<> _startHostService(QString hostName, int port);
  QCoro::Task<> _connect(QString host, QString playerName, int port, bool preservePhase = false,
                         bool scheduleRetryOnFailure = true, bool suppressErrorState = false);
  void _upsertService(const LanDiscoveredService& service);
  void _removeService(const QString& id);
  QCoro::Task<> _send(LanMessage message);
  void _sendWithoutWaiting(LanMessage message);
  bool _matchActive() const;
  bool _matchOver() const;
  void _startHelloDeadline();
  void _onHelloDeadline();

  // Message handling (lan_session_handlers.cpp).
  QCoro::Task<> _handleHello(LanMessage message);
  void _handleHelloAck(const LanMessage& message);
  void _handleLobbyState(const LanMessage& message);
  void _handlePing(const LanMessage& message);
  void _handleBeginCustomSetup();
  QCoro::Task<> _handleCustomSetupSubmit(LanMessage message);
  void _handleCustomSetupStatus(const LanMessage& message);
  void _handleStartCustomMatch(const LanMessage& message);
  QCoro::Task<> _handleMoveSubmit(LanMessage message);
  void _handleMoveAccept(const LanMessage& message);
  void _handleMoveReject(const LanMessage& message);
  void _handleMatchPause(const LanMessage& message);
  // A start position from the host that is no game: refused, and the player is told.
  void _refuseHostPosition(const QString& reason);
  // The guest keeps its seat in the running match on disk, once per token.
  void _keepSeat();
  // Whether the host takes the guest's pause or resume.
  bool _guestMayChangePause(bool paused) const;
  QCoro::Task<> _handleMatchResign();
  void _handleDrawOffer();
  QCoro::Task<> _handleDrawResponse(LanMessage message);
  QCoro::Task<> _handleStateSync(LanMessage message);
  void _prepareMatch(bool isHost, Player localPlayer, std::optional<CustomGameSetup> setup);
  // The guard of the local player's match messages: without a match (or, with `mustBeOpen`,
  // after its end) the session is in error with `refusal` and nothing is sent.
  bool _refuseWithoutMatch(bool mustBeOpen, const QString& refusal);
  QCoro::Task<> _sendAndLog(LanMessage message, QString line);
  // After a change of the game on either side: the host's snapshot, the screens, and the close
  // of a match that has ended.
  QCoro::Task<> _publishMatchChange();
  QCoro::Task<> _maybeStartCustomMatch();
  // A fault of one message during a running match is healed by the next snapshot; outside a
  // match it is the session's error.
  void _messageFault(const QString& message);
  // A refused hidden setup leaves the session in error while both sides are still there; a new
  // submission, or the host's next setup status, takes it back to the lobby's hidden setup.
  void _recoverFromSetupError();

  // Upkeep (lan_session_upkeep.cpp).
  void _startMatchHeartbeat();
  void _stopMatchHeartbeat();
  void _startHostSnapshotSync();
  void _stopHostSnapshotSync();
  QCoro::Task<> _broadcastHostSnapshot();
  void _armMatchConnectionWatchdog(std::optional<std::chrono::milliseconds> timeout = std::nullopt);
  void _stopMatchConnectionWatchdog();
  void _stopUpkeepTimers();
  void _recordInboundActivity();
  QCoro::Task<> _onWatchdogExpired();
  QCoro::Task<> _recoverHostFromStaleClientConnection();
  QCoro::Task<> _recoverGuestFromStaleHostConnection();
  // Connected, and the host has not answered the hello yet.
  bool _awaitingHostAnswer() const;
  // The guest closes its connection to the host during a match and tries again.
  QCoro::Task<> _leaveHostConnection();
  void _handleGuestDisconnected(bool preservePhase, LanDisconnectReasonType reason);
  void _beginReconnectWindow();
  void _onReconnectWindowExpired();
  // Whether a reconnect may be tried at all; the automatic one also needs its window.
  bool _mayReconnect() const;
  bool _shouldAutoReconnect() const;
  bool _hasMatchConnectionIssue() const;
  LanDisconnectReasonType _peerLostReason(LanDisconnectReasonType reason) const;
  void _scheduleAutoReconnect();
  void _stopAutoReconnect();
  void _stopAutoReconnectWindow();
  QCoro::Task<> _attemptAutoReconnect();
  QCoro::Task<> _attemptDiscoveryReconnect(QString playerName, bool scheduleRetryOnFailure = true);
  QCoro::Task<std::optional<LanDiscoveredService>> _findDiscoveredHostByName(QString hostName);
  QCoro::Task<> _closeFinishedLanSession();
  QCoro::Task<> _awaitGuestFinishAck();

  LanTimings _timings;
  std::shared_ptr<LanMdns> _mdns;
  LanDiscoveryService* _discovery;
  LanHostService* _hostService = nullptr;
  LanClientService* _clientService = nullptr;
  LanSessionState _state;
  QPointer<AppModel> _model;
  // The match's side of this session, as handed to AppModel: what the other side does reaches
  // the model through its signals. Gone once the model dropped it.
  QPointer<LanMatchPeer> _matchPeer;
  std::optional<CustomGameSetup> _hostHiddenSetup;
  std::optional<CustomGameSetup> _guestHiddenSetup;
  QTimer _hostSnapshotTimer;
  QTimer _heartbeatTimer;
  QTimer _watchdogTimer;
  QTimer _reconnectTimer;
  QTimer _reconnectWindowTimer;
  QTimer _helloDeadlineTimer;
  std::optional<QDeadlineTimer> _reconnectDeadline;
  bool _discoveryReconnectRunning = false;
  // The guest's automatic recovery gave up on this outage; only the player's reconnect tries.
  bool _automaticRecoveryEnded = false;
  bool _closingFinishedMatch = false;
  // The guest's finish acknowledgement: waited for, and arrived.
  bool _finishAckWaiting = false;
  bool _finishAckArrived = false;
  int _missedPeerUpdates = 0;
  std::optional<int> _lastBoundPort;
  std::optional<QString> _reconnectHost;
  std::optional<int> _reconnectPort;
  std::optional<QString> _reconnectPlayerName;
  // The host this guest joined, by its advertised instance id (empty when unknown).
  QString _reconnectInstanceId;
  // This host's instance id, advertised with every hosting of this session.
  QString _instanceId;
  // The token of the running match: the host hands it to its guest, and only a device that
  // presents it gets the guest's seat back during the match.
  QString _matchToken;
  // The host of this guest's connection has answered its hello (with the match's token during
  // a match); nothing else it says counts before.
  bool _hostAcknowledged = false;
  // The match token this guest last kept on disk for its seat.
  QString _keptSeatToken;
  // What this guest last could not read from the host on this connection.
  std::optional<QString> _hostFault;
  bool _disposed = false;
  int _generation = 0;
};

}  // namespace zorvathan
