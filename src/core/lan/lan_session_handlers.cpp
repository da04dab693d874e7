// How a LAN session handles each message of its peer: the lobby, the hidden-setup exchange, the
// start of a match and the messages of a running match.
#include <algorithm>

#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/lan/lan_client_service.h"
#include "core/lan/lan_host_service.h"
#include "core/lan/lan_match_peer.h"
#include "core/lan/lan_position_check.h"
#include "core/lan/lan_resume_seat.h"
#include "core/lan/lan_session_controller.h"
#include "core/persistence/game_state_storage.h"
#include "core/platform/app_log.h"
#include "core/platform/recorded_task.h"
#include "rules/custom_setup_validator.h"

namespace zorvathan {

namespace {

// Formats a move for the log as its two tile numbers, e.g. from 12 to 28 gives "12 -> 28".
QString moveText(const Move& move) {
  return QStringLiteral("%1 -> %2").arg(move.from).arg(move.to);
}

// A pawn that reaches the last row without a chosen piece becomes a queen under the standard
// rules or for a side that started in the orthodox formation, else the Zorvathan.
Move normalizePromotionMove(const ChessBoard& board, const ChessPiece& piece, const Move& move) {
  // Tiles run 0..63 row by row, so dividing by 8 gives the row. A target of 60 is row 7 and a
  // target of 3 is row 0; only those two edge rows can promote.
  const int row = move.to / 8;
  // Only a pawn whose move still carries the placeholder promotion type is changed. A move that
  // already names its piece, or any other move, is returned as it came.
  if (piece.type != ChessPieceType::pawn || (row != 0 && row != 7) ||
      move.promotionType != ChessPieceType::promotion) {
    return move;
  }
  const bool queen = board.rulesProfile == ZorvathanRulesProfile::standard ||
                     board.orthodoxStartOf(piece.player);
  // The resolved move keeps the same tiles and carries the concrete piece type, so both sides
  // apply the same promotion.
  return Move{move.from, move.to, queen ? ChessPieceType::queen : ChessPieceType::amazon};
}

// Tile numbers come from the peer, so anything outside 0..63, such as -1 or 64, gives nullptr
// before the board array is indexed.
ChessPiecePtr pieceOn(const ChessBoard& board, int tile) {
  if (tile < 0 || tile > 63) return nullptr;
  return board.tiles[std::size_t(tile)];
}

// Used only in log text; any player other than player1 reads as "player2".
QString playerName(Player player) {
  return player == Player::player1 ? QStringLiteral("player1") : QStringLiteral("player2");
}

}  // namespace

// Every decoded peer message passes through here in a fixed order: the type is read, the finish
// acknowledgement and unknown types are filtered out, then the two match-token checks run, then
// the acknowledgement gate, and only then does the dispatch by type happen. Each branch also
// filters by role, so a message meant for the other side is dropped silently. For example, a
// "move_submit" that reaches a guest matches its branch but does nothing.
QCoro::Task<> LanSessionController::handleIncomingMessage(LanMessage message) {
  // The controller can be destroyed while a coroutine below is suspended, so `self` is checked
  // after each await that touches members.
  QPointer<LanSessionController> self(this);
  // Declared outside the try so that the catch can name the message type in its log line.
  std::string type;
  try {
    const auto found = message.find("type");
    if (found != message.end() && found->is_string()) type = found->get<std::string>();
    // A missing or non-string "type" leaves `type` empty, and the message is only logged.
    if (type.empty()) {
      _appendLog(QStringLiteral("Unhandled message: %1").arg(QString::fromStdString(message.dump())));
      co_return;
    }
    // The guest's finish acknowledgement is taken before the known list and before the
    // acknowledgement gate. It counts only on a host that is waiting for it, and it does not
    // refresh the inbound activity.
    if (type == "match_finish_ack") {
      if (_state.isHost && _finishAckWaiting) _finishAckArrived = true;
      co_return;
    }
    // A type outside this list is logged as unhandled and goes no further. "match_finish_ack" is
    // absent because it is handled above.
    static const std::vector<std::string> known = {
        "hello", "hello_ack", "lobby_state", "ping", "pong", "start_standard_match",
        "begin_custom_setup", "custom_setup_submit", "custom_setup_status", "start_custom_match",
        "move_submit", "move_accept", "move_reject", "match_pause", "match_resign", "draw_offer",
        "draw_response", "state_sync", "error"};
    if (std::find(known.begin(), known.end(), type) == known.end()) {
      _appendLog(QStringLiteral("Unhandled message: %1").arg(QString::fromStdString(message.dump())));
      co_return;
    }
    const bool host = _state.isHost;
    // During a match the guest's seat goes back only to the device holding the match's token;
    // anyone else is refused before its hello can resume the match.
    if (type == "hello" && host && _matchActive() && !_matchToken.isEmpty()) {
      // A hello without a token yields an empty string, which never equals the non-empty
      // `_matchToken`, so it is refused.
      const std::optional<QString> token =
          LanProtocol::textField(message, LanProtocol::reconnectTokenField);
      if (token.value_or(QString()) != _matchToken) {
        _appendLog(QStringLiteral("Refused a LAN client without this match's reconnect token."));
        // The refusal is sent before the client is dropped, so the device learns why. The host
        // service may be gone after the await, hence the second check.
        QCoro::Task<> refusing = _send(LanProtocol::error(seatTakenText));
        co_await std::move(refusing);
        if (!self || !_hostService) co_return;
        QCoro::Task<> dropping = _hostService->disconnectClient();
        co_await std::move(dropping);
        co_return;
      }
    }
    // And the guest takes back only the host of its match: a device that answers without the
    // match's token (another host now at that address) is left before it can resume the match.
    if (type == "hello_ack" && !host && _matchActive() && !_matchToken.isEmpty()) {
      // The same comparison on the guest's side: a missing token compares as empty and fails.
      const std::optional<QString> token =
          LanProtocol::textField(message, LanProtocol::reconnectTokenField);
      if (token.value_or(QString()) != _matchToken) {
        _appendLog(QStringLiteral("Left a LAN host that is not this match's host."));
        QCoro::Task<> leaving = _leaveHostConnection();
        co_await std::move(leaving);
        co_return;
      }
    }
    // Nothing a host says counts before it acknowledged this guest: no match start, no state,
    // no pong that would end an outage. Its refusal ("error") is still told.
    const bool counts = host || _hostAcknowledged || type == "hello_ack";
    if (!counts && type != "error") {
      _appendLog(QStringLiteral("Ignored %1 from a host that has not acknowledged this guest.")
                     .arg(QString::fromStdString(type)));
      co_return;
    }
    // Only messages that count refresh the connection watchdog's activity. An "error" from an
    // unacknowledged host is shown but keeps no outage alive.
    if (counts) _recordInboundActivity();

    if (type == "hello") {
      if (host) {
        QCoro::Task<> handling = _handleHello(std::move(message));
        co_await std::move(handling);
      }
    } else if (type == "hello_ack") {
      if (!host) _handleHelloAck(message);
    } else if (type == "lobby_state") {
      if (!host) _handleLobbyState(message);
    } else if (type == "ping") {
      // Pings are answered by both roles; a pong is only logged, since its activity was already
      // recorded above.
      _handlePing(message);
    } else if (type == "pong") {
      _appendLog(QStringLiteral("Pong received."));
    } else if (type == "error") {
      // An error without a "message" text still reaches the guest's session, with a generic text.
      const QString text =
          LanProtocol::textField(message, "message").value_or(QStringLiteral("Unknown LAN error."));
      if (host) {
        // Only the host reports errors; a guest's "error" must not stop the host's upkeep.
        _appendLog(QStringLiteral("Ignored error message from guest: %1").arg(text));
      } else {
        _setError(text);
      }
    } else if (type == "start_standard_match") {
      // The guest always plays player2 in a standard match, and it prepares its side only when the
      // host says so.
      if (!host) {
        if (!_model) {
          _setError(QStringLiteral("Received LAN match start without a bound app model."));
        } else {
          _appendLog(QStringLiteral("Standard LAN match started by host."));
          _prepareMatch(false, Player::player2, std::nullopt);
        }
      }
    } else if (type == "begin_custom_setup") {
      if (!host) _handleBeginCustomSetup();
    } else if (type == "custom_setup_submit") {
      if (host) {
        QCoro::Task<> handling = _handleCustomSetupSubmit(std::move(message));
        co_await std::move(handling);
      }
    } else if (type == "custom_setup_status") {
      if (!host) _handleCustomSetupStatus(message);
    } else if (type == "start_custom_match") {
      if (!host) _handleStartCustomMatch(message);
    } else if (type == "move_submit") {
      if (host) {
        QCoro::Task<> handling = _handleMoveSubmit(std::move(message));
        co_await std::move(handling);
      }
    } else if (type == "move_accept") {
      if (!host) _handleMoveAccept(message);
    } else if (type == "move_reject") {
      if (!host) _handleMoveReject(message);
    } else if (type == "match_pause") {
      // Pause, draw offer and draw response arrive on both sides; each handler applies its own
      // role checks.
      _handleMatchPause(message);
    } else if (type == "match_resign") {
      if (host) {
        QCoro::Task<> handling = _handleMatchResign();
        co_await std::move(handling);
      }
    } else if (type == "draw_offer") {
      _handleDrawOffer();
    } else if (type == "draw_response") {
      QCoro::Task<> handling = _handleDrawResponse(std::move(message));
      co_await std::move(handling);
    } else if (type == "state_sync") {
      if (!host) {
        QCoro::Task<> handling = _handleStateSync(std::move(message));
        co_await std::move(handling);
      }
    }
  } catch (...) {
    // A field of the wrong type ends the handling of this one message.
    AppLog::record(AppErrorCode::uncaught, std::current_exception());
    // An exception can surface after an awaited task destroyed the controller, so the log and
    // fault are touched only while `self` lives.
    if (self) {
      const QString text = QStringLiteral("malformed %1 message").arg(QString::fromStdString(type));
      _appendLog(QStringLiteral("Dropped %1.").arg(text));
      // Only a guest remembers what it could not read from the host; the host just logs it.
      if (!_state.isHost) _hostFault = text;
    }
  }
}

QCoro::Task<> LanSessionController::_handleHello(LanMessage message) {
  // The match is told that its peer is back before any other check, even if no acknowledgement
  // follows.
  if (_matchPeer) emit _matchPeer->connectionRestored();
  const QString guestName =
      LanProtocol::textField(message, "playerName").value_or(QStringLiteral("Guest"));
  const QString hostName = _state.hostName.value_or(QStringLiteral("Zorvathan Host"));
  // Without a host service that has a session id, no acknowledgement can be built, so the hello
  // goes unanswered.
  if (!_hostService || !_hostService->sessionId()) co_return;
  const QString sessionId = *_hostService->sessionId();
  // The hello answers the deadline armed for this connection, so that deadline must not fire
  // afterwards.
  _helloDeadlineTimer.stop();
  _appendLog(QStringLiteral("Hello received from %1.").arg(guestName));
  LanSessionState next = _state;
  next.status = LanSessionStatus::connected;
  next.phase = _connectedPhase();
  next.guestName = guestName;
  next.sessionId = sessionId;
  _updateState(std::move(next));
  LanMessage ack = LanProtocol::helloAck(hostName, sessionId);
  // The token is added only once a match has minted one; the guest stores it in _handleHelloAck
  // and presents it on a later hello.
  if (!_matchToken.isEmpty()) ack[LanProtocol::reconnectTokenField] = _matchToken.toStdString();
  // The acknowledgement goes first, because a guest ignores everything else until it has seen it.
  _sendWithoutWaiting(std::move(ack));
  _sendWithoutWaiting(LanProtocol::lobbyState(guestName, hostName, sessionId));
  // A guest returning during the hidden setup needs both lock flags again; otherwise its screen
  // would show both sides unlocked.
  if (_state.customSetupActive) {
    _sendWithoutWaiting(
        LanProtocol::customSetupStatus(_state.hostCustomSetupLocked, _state.guestCustomSetupLocked));
  }
  // During a match the returning guest gets upkeep again and the board at once. The snapshot is
  // started without waiting for it.
  if (_matchActive()) {
    // The guest came back during the match: upkeep again, and the board at once.
    _startMatchHeartbeat();
    _startHostSnapshotSync();
    runRecorded([&] { return _broadcastHostSnapshot(); });
  }
}

void LanSessionController::_handleHelloAck(const LanMessage& message) {
  // An acknowledgement ends this outage, so a pending automatic reconnect must not run again.
  _stopAutoReconnect();
  _hostAcknowledged = true;
  _helloDeadlineTimer.stop();
  // Without a token in the acknowledgement, the token kept from earlier stays in place.
  if (const std::optional<QString> token =
          LanProtocol::textField(message, LanProtocol::reconnectTokenField)) {
    _matchToken = *token;
  }
  _appendLog(QStringLiteral("Hello acknowledged by host."));
  LanSessionState next = _state;
  next.status = LanSessionStatus::connected;
  next.phase = _connectedPhase();
  // Both fields take the message's values as they are; a missing field clears the earlier value.
  next.hostName = LanProtocol::textField(message, "hostName");
  next.sessionId = LanProtocol::textField(message, "sessionId");
  _updateState(std::move(next));
}

void LanSessionController::_handleLobbyState(const LanMessage& message) {
  // Only a lobby state that says "connected" ends the reconnect attempts and moves the session to
  // the connected status. The names and session id are replaced either way.
  const bool connected = LanProtocol::boolField(message, "connected");
  if (connected) _stopAutoReconnect();
  _appendLog(QStringLiteral("Lobby state synced."));
  LanSessionState next = _state;
  if (connected) {
    next.status = LanSessionStatus::connected;
    next.phase = _connectedPhase();
  }
  next.hostName = LanProtocol::textField(message, "hostName");
  next.guestName = LanProtocol::textField(message, "guestName");
  next.sessionId = LanProtocol::textField(message, "sessionId");
  _updateState(std::move(next));
}

void LanSessionController::_handlePing(const LanMessage& message) {
  _appendLog(QStringLiteral("Ping received."));
  const auto ts = message.find("ts");
  // The sender's timestamp is echoed untouched, e.g. a ts of 1712 comes back in pong(1712). A
  // missing or non-integer ts is echoed as 0.
  const std::int64_t echoed =
      ts != message.end() && ts->is_number_integer() ? ts->get<std::int64_t>() : 0;
  _sendWithoutWaiting(LanProtocol::pong(echoed));
}

QCoro::Task<> LanSessionController::startStandardMatch() {
  // Only a connected host may start a match; the guest starts its side when the start message
  // arrives.
  if (_state.status != LanSessionStatus::connected || !_state.isHost) {
    _setError(QStringLiteral("Only the connected host can start a LAN match."));
    co_return;
  }
  if (!_model) {
    _setError(QStringLiteral("App model is not bound to LAN session controller."));
    co_return;
  }
  _appendLog(QStringLiteral("Starting standard LAN match as host."));
  // The host prepares its own side first, so its game and upkeep run before the guest hears of the
  // match.
  _prepareMatch(true, Player::player1, std::nullopt);
  QCoro::Task<> sending = _send(LanProtocol::startStandardMatch());
  co_await std::move(sending);
}

void LanSessionController::_prepareMatch(bool isHost, Player localPlayer,
                                         std::optional<CustomGameSetup> setup) {
  // Only the host mints the token, from two session ids. The guest learns it from the
  // acknowledgement or a state sync.
  if (isHost) _matchToken = newLanSessionId() + newLanSessionId();
  // The model gets the peer as a shared_ptr, while the controller holds only a QPointer, which
  // turns null once the peer object is destroyed.
  auto peer = std::make_shared<LanMatchPeer>(*this);
  _matchPeer = peer.get();
  _model->configureNetworkMatch(NetworkMatchSetup::lan(isHost, localPlayer, std::move(peer)), true);
  // Armed before the game begins, so a peer that never answers is noticed from the first moment of
  // the match.
  _armMatchConnectionWatchdog(_timings.watchdogAfterSync);
  if (isHost) _startHostSnapshotSync();
  _startMatchHeartbeat();
  // A hidden custom match starts from the combined setup; otherwise the standard start is used.
  if (setup) {
    _model->newCustomGame(*setup);
  } else {
    _model->newGame();
  }
  // The host sends the board at once, without waiting, so the guest need not wait for the snapshot
  // timer.
  if (isHost) {
    runRecorded([&] { return _broadcastHostSnapshot(); });
  }
  LanSessionState next = _state;
  next.phase = LanSessionPhase::inMatch;
  next.customSetupActive = false;
  next.hostCustomSetupLocked = false;
  next.guestCustomSetupLocked = false;
  // A standard match clears any earlier launch setup; a custom one stores its serialized setup for
  // the screens.
  next.launchCustomSetup.reset();
  if (setup) {
    next.launchCustomSetup = QString::fromStdString(GameStateStorage::serializeCustomSetup(*setup));
  }
  // The launch id rises for both kinds of match, so each start differs from the one before.
  ++next.standardMatchLaunchId;
  _updateState(std::move(next));
  _model->update();
  _appendLog(QStringLiteral("Prepared %1 match for %2 as %3.")
                 .arg(setup ? QStringLiteral("hidden custom") : QStringLiteral("standard"),
                      isHost ? QStringLiteral("host") : QStringLiteral("guest"),
                      playerName(localPlayer)));
}

QCoro::Task<> LanSessionController::beginHiddenCustomSetup() {
  if (_state.status != LanSessionStatus::connected || !_state.isHost) {
    _setError(QStringLiteral("Only the connected host can start hidden custom setup."));
    co_return;
  }
  QPointer<LanSessionController> self(this);
  // Halves from an earlier round are dropped, so they cannot combine with a new round's half.
  _hostHiddenSetup.reset();
  _guestHiddenSetup.reset();
  _appendLog(QStringLiteral("Starting hidden custom setup phase."));
  // The host enters the phase locally through the same handler the guest runs when the begin
  // message arrives.
  _handleBeginCustomSetup();
  QCoro::Task<> beginning = _send(LanProtocol::beginCustomSetup());
  co_await std::move(beginning);
  if (!self) co_return;
  // The status follows the begin, so the guest sees both sides unlocked even if it kept flags from
  // before.
  QCoro::Task<> status = _send(LanProtocol::customSetupStatus(false, false));
  co_await std::move(status);
}

void LanSessionController::_handleBeginCustomSetup() {
  // Shared by both roles; only the guest logs, since the host logged its own start.
  if (!_state.isHost) _appendLog(QStringLiteral("Hidden custom setup started by host."));
  LanSessionState next = _state;
  next.phase = LanSessionPhase::hiddenSetup;
  next.customSetupActive = true;
  next.hostCustomSetupLocked = false;
  next.guestCustomSetupLocked = false;
  next.launchCustomSetup.reset();
  // Each opening of the phase gets a new launch id, even when it reopens straight after an earlier
  // one.
  ++next.hiddenSetupLaunchId;
  _updateState(std::move(next));
}

QCoro::Task<> LanSessionController::submitHiddenCustomSetup(CustomGameSetup setup) {
  QPointer<LanSessionController> self(this);
  // A setup error from an earlier refusal is cleared first, so a new attempt returns the session
  // to the hidden setup.
  _recoverFromSetupError();
  const Player side = _state.isHost ? Player::player1 : Player::player2;
  // The host checks player1's half and the guest player2's. A half that fails sets the error, and
  // nothing is sent or locked.
  if (const std::optional<std::string> problem =
          CustomSetupValidator::validateSingleSideSetup(setup, side)) {
    _setError(QString::fromStdString(*problem));
    co_return;
  }
  // The guest does not lock its own side here; its lock flag comes back in the host's setup
  // status.
  if (!_state.isHost) {
    _appendLog(QStringLiteral("Guest submitted hidden setup to host."));
    QCoro::Task<> sending =
        _send(LanProtocol::customSetupSubmit(GameStateStorage::serializeCustomSetup(setup)));
    co_await std::move(sending);
    co_return;
  }
  _hostHiddenSetup = setup;
  _appendLog(QStringLiteral("Host locked hidden setup."));
  LanSessionState next = _state;
  next.phase = LanSessionPhase::hiddenSetup;
  next.customSetupActive = true;
  next.hostCustomSetupLocked = true;
  next.launchCustomSetup.reset();
  _updateState(std::move(next));
  // The status repeats the guest's current flag, so the guest's view is in step with the host's.
  QCoro::Task<> sending = _send(LanProtocol::customSetupStatus(true, _state.guestCustomSetupLocked));
  co_await std::move(sending);
  if (!self) co_return;
  // This was the second half only if the guest had already locked; otherwise nothing starts yet.
  QCoro::Task<> starting = _maybeStartCustomMatch();
  co_await std::move(starting);
}

QCoro::Task<> LanSessionController::_handleCustomSetupSubmit(LanMessage message) {
  QPointer<LanSessionController> self(this);
  // Only the host opens the setup phase: a half sent in the lobby or during a match would
  // otherwise open it or lock a side there.
  if (!_state.customSetupActive || _matchActive()) {
    _appendLog(QStringLiteral("Ignored a hidden setup from the guest outside the setup phase."));
    co_return;
  }
  const std::optional<QString> text = LanProtocol::textField(message, "setup");
  // A missing or empty "setup" text is the guest's error and leaves both lock flags as they were.
  if (!text || text->isEmpty()) {
    _setError(QStringLiteral("Received malformed hidden setup submission."));
    co_return;
  }
  CustomGameSetup setup = GameStateStorage::deserializeCustomSetup(text->toStdString());
  // The guest's half is checked as player2's with the peer check. A refusal goes back to the guest
  // as an error, and the host's state does not change.
  if (const std::optional<std::string> problem =
          CustomSetupValidator::validatePeerSingleSideSetup(setup, Player::player2)) {
    const QString reason = QString::fromStdString(*problem);
    _appendLog(QStringLiteral("Rejected guest hidden setup: %1").arg(reason));
    QCoro::Task<> sending = _send(LanProtocol::error(reason));
    co_await std::move(sending);
    co_return;
  }
  _guestHiddenSetup = setup;
  // The host leaves any error left by an earlier refusal once a valid half arrives.
  _recoverFromSetupError();
  _appendLog(QStringLiteral("Guest locked hidden setup."));
  LanSessionState next = _state;
  next.phase = LanSessionPhase::hiddenSetup;
  next.customSetupActive = true;
  next.guestCustomSetupLocked = true;
  next.launchCustomSetup.reset();
  _updateState(std::move(next));
  // Echoes the host's own lock with the guest's now-locked side.
  QCoro::Task<> sending = _send(LanProtocol::customSetupStatus(_state.hostCustomSetupLocked, true));
  co_await std::move(sending);
  if (!self) co_return;
  QCoro::Task<> starting = _maybeStartCustomMatch();
  co_await std::move(starting);
}

void LanSessionController::_handleCustomSetupStatus(const LanMessage& message) {
  _appendLog(QStringLiteral("Hidden setup status synced."));
  // A new status clears an earlier setup error on the guest. An inactive status, e.g. {active:
  // false}, puts the guest back in the connected lobby.
  _recoverFromSetupError();
  const bool active = LanProtocol::boolField(message, "active");
  LanSessionState next = _state;
  next.phase = active ? LanSessionPhase::hiddenSetup : LanSessionPhase::connectedLobby;
  next.customSetupActive = active;
  next.hostCustomSetupLocked = LanProtocol::boolField(message, "hostLocked");
  next.guestCustomSetupLocked = LanProtocol::boolField(message, "guestLocked");
  _updateState(std::move(next));
}

QCoro::Task<> LanSessionController::_maybeStartCustomMatch() {
  // All five must hold: the host role, both stored halves and both lock flags. A half stored
  // without its flag, or the reverse, waits.
  if (!_state.isHost || !_hostHiddenSetup || !_guestHiddenSetup ||
      !_state.hostCustomSetupLocked || !_state.guestCustomSetupLocked) {
    co_return;
  }
  if (!_model) {
    _setError(QStringLiteral("App model is not bound to LAN session controller."));
    co_return;
  }
  // The guest's half is passed first and the host's second.
  const CustomGameSetup combined =
      CustomSetupValidator::combineSideSetups(*_guestHiddenSetup, *_hostHiddenSetup);
  // The guest checks the revealed start the same way: what the host starts, the guest takes.
  if (const std::optional<QString> problem = lanStartPositionProblem(combined)) {
    // Both armies go back to their players, who may change them and lock again.
    const QString text = *problem;
    // Both halves and both flags are cleared before the error is set, so the error state already
    // shows both sides unlocked.
    _hostHiddenSetup.reset();
    _guestHiddenSetup.reset();
    LanSessionState unlocked = _state;
    unlocked.hostCustomSetupLocked = false;
    unlocked.guestCustomSetupLocked = false;
    _updateState(std::move(unlocked));
    _setError(text);
    QPointer<LanSessionController> self(this);
    // The guest gets the reason as an error, then a status with both sides unlocked. That status
    // also clears the guest's error through _recoverFromSetupError, returning it to the hidden
    // setup.
    QCoro::Task<> sending = _send(LanProtocol::error(text));
    co_await std::move(sending);
    if (!self) co_return;
    QCoro::Task<> status = _send(LanProtocol::customSetupStatus(false, false));
    co_await std::move(status);
    co_return;
  }
  _appendLog(QStringLiteral("Both hidden setups locked. Revealing custom LAN match."));
  // The host prepares its side before revealing the combined setup to the guest.
  _prepareMatch(true, Player::player1, combined);
  QCoro::Task<> sending =
      _send(LanProtocol::startCustomMatch(GameStateStorage::serializeCustomSetup(combined)));
  co_await std::move(sending);
}

void LanSessionController::_handleStartCustomMatch(const LanMessage& message) {
  if (!_model) {
    _setError(QStringLiteral("Received LAN custom match start without a bound app model."));
    return;
  }
  const std::optional<QString> text = LanProtocol::textField(message, "setup");
  if (!text || text->isEmpty()) {
    _setError(QStringLiteral("Received malformed LAN custom match payload."));
    return;
  }
  const CustomGameSetup setup = GameStateStorage::deserializeCustomSetup(text->toStdString());
  // The guest checks the revealed start the same way the host did, and refuses it instead of
  // starting.
  if (const std::optional<QString> problem = lanStartPositionProblem(setup)) {
    _refuseHostPosition(*problem);
    return;
  }
  _appendLog(QStringLiteral("Hidden custom LAN match started by host."));
  _prepareMatch(false, Player::player2, setup);
}

void LanSessionController::_refuseHostPosition(const QString& reason) {
  const QString text = QStringLiteral("The host sent a position that is not a game. %1").arg(reason);
  AppLog::record(AppErrorCode::lanBadMessage, text);
  // Inside a match a bad position ends the guest's automatic recovery and the connection. Outside
  // one, only the error is set.
  if (_matchActive()) {
    // The match cannot go on from there, and a reconnect would only bring the same position.
    _automaticRecoveryEnded = true;
    if (_matchPeer) emit _matchPeer->connectionLost(LanDisconnectReasonType::recoveryFailed);
    if (_clientService) runRecorded([&] { return _clientService->disconnect(); });
  }
  _setError(text);
}

void LanSessionController::_keepSeat() {
  // Only a guest that knows both the match token and the host's instance id keeps its seat.
  // Repeated state syncs with the same token store it once.
  if (_state.isHost || _matchToken.isEmpty() || _reconnectInstanceId.isEmpty() ||
      _matchToken == _keptSeatToken) {
    return;
  }
  _keptSeatToken = _matchToken;
  LanResumeSeat::store(LanResumeSeat{_reconnectInstanceId, _matchToken});
}

void LanSessionController::_recoverFromSetupError() {
  // Only a setup-phase error without an `errorKind` is healed here; an error that carries a kind
  // stays.
  if (_state.status != LanSessionStatus::error || _state.errorKind || !_state.customSetupActive) {
    return;
  }
  LanSessionState next = _state;
  next.status = LanSessionStatus::connected;
  next.phase = LanSessionPhase::hiddenSetup;
  next.errorMessage.reset();
  _updateState(std::move(next));
}

void LanSessionController::_messageFault(const QString& message) {
  // During a match the fault is recorded and logged only, while the session stays connected.
  if (_matchActive()) {
    AppLog::record(AppErrorCode::lanBadMessage, message);
    _appendLog(message);
    return;
  }
  _setError(message);
}

bool LanSessionController::_refuseWithoutMatch(bool mustBeOpen, const QString& refusal) {
  // Returns false to let the call go on. Without a match it always refuses; after the match's end
  // it refuses only when `mustBeOpen` is set.
  if (_matchActive() && !(mustBeOpen && _matchOver())) return false;
  _setError(refusal);
  return true;
}

QCoro::Task<> LanSessionController::_sendAndLog(LanMessage message, QString line) {
  QPointer<LanSessionController> self(this);
  QCoro::Task<> sending = _send(std::move(message));
  co_await std::move(sending);
  // The line is logged only after the send completes; if the send throws, nothing is logged.
  if (self) _appendLog(line);
}

QCoro::Task<> LanSessionController::_publishMatchChange() {
  QPointer<LanSessionController> self(this);
  // The snapshot goes out first, then the screens update, and a finished match is closed last.
  QCoro::Task<> syncing = _broadcastHostSnapshot();
  co_await std::move(syncing);
  if (!self || !_model) co_return;
  _model->update();
  QCoro::Task<> closing = _closeFinishedLanSession();
  co_await std::move(closing);
}

QCoro::Task<> LanSessionController::submitLocalMove(Move move) {
  QPointer<LanSessionController> self(this);
  if (!_model || !_model->gameController()) {
    _setError(QStringLiteral("Cannot submit LAN move without an active game."));
    co_return;
  }
  if (!_state.isHost) {
    // The guest never applies its own move; the move comes back in the host's move_accept or
    // move_reject.
    try {
      QCoro::Task<> sending = _send(LanProtocol::moveSubmit(
          move.from, move.to, LanProtocol::promotionCharForMove(move)));
      co_await std::move(sending);
    } catch (...) {
      // If sending fails, the model's pending submission is ended before the exception goes on, so
      // the model is not left waiting for an answer.
      if (self && _model) _model->completeMoveSubmission();
      throw;
    }
    if (!self) co_return;
    _appendLog(QStringLiteral("Submitted guest move %1 to host.").arg(moveText(move)));
    co_return;
  }
  // The host is the authority: its own move is applied at once and then confirmed to the guest.
  GameController& controller = *_model->gameController();
  const ChessPiecePtr piece = pieceOn(controller.board, move.from);
  if (!piece) {
    _setError(QStringLiteral("Local host move had no piece on the source tile."));
    co_return;
  }
  // The promotion is resolved on the host's board, so both sides apply the same piece.
  const Move resolved = normalizePromotionMove(controller.board, *piece, move);
  controller.applyResolvedEngineMove(resolved);
  _appendLog(QStringLiteral("Applied host move %1.").arg(moveText(resolved)));
  // The guest learns of the host's move through the same move_accept that confirms its own moves.
  QCoro::Task<> sending = _send(LanProtocol::moveAccept(
      resolved.from, resolved.to, LanProtocol::promotionCharForMove(resolved)));
  co_await std::move(sending);
  if (!self) co_return;
  QCoro::Task<> publishing = _publishMatchChange();
  co_await std::move(publishing);
}

QCoro::Task<> LanSessionController::_handleMoveSubmit(LanMessage message) {
  QPointer<LanSessionController> self(this);
  // A model without a running match rejects the move without putting the host in error.
  if (_model && !_matchActive()) {
    // A stray move before or between matches is the guest's fault, not the host's.
    const Move move = LanProtocol::moveFromMessage(message);
    _appendLog(QStringLiteral("Rejected LAN move %1: no match is running.").arg(moveText(move)));
    QCoro::Task<> rejecting =
        _send(LanProtocol::moveReject(QStringLiteral("The LAN match is not running.")));
    co_await std::move(rejecting);
    co_return;
  }
  if (!_model || !_model->gameController()) {
    _setError(QStringLiteral("Host has no active game to validate the move."));
    co_return;
  }
  const Move move = LanProtocol::moveFromMessage(message);
  GameController& controller = *_model->gameController();
  LanMessage answer;
  if (!_matchActive() || _matchOver() || _model->isPaused()) {
    // Only a running match takes moves: not a leftover game, not after its end, not paused.
    _appendLog(QStringLiteral("Rejected LAN move %1: the match is not running.").arg(moveText(move)));
    answer = LanProtocol::moveReject(QStringLiteral("The LAN match is not running."));
  } else {
    const ChessPiecePtr piece = pieceOn(controller.board, move.from);
    const Player turn = _model->gameSession().turn();
    // The piece must belong to the side to move, and that side must be player2, the guest's. A
    // move sent while it is the host's turn is refused.
    if (!piece || piece->player != turn || turn != Player::player2) {
      _appendLog(QStringLiteral("Rejected LAN move: no movable piece on %1.").arg(move.from));
      answer = LanProtocol::moveReject(QStringLiteral("No movable piece on the submitted source tile."));
    } else {
      const std::vector<int> targets = controller.board.movesForPiece(*piece, true);
      // Accepted only if the target is among the piece's generated moves.
      if (std::find(targets.begin(), targets.end(), move.to) != targets.end()) {
        const Move resolved = normalizePromotionMove(controller.board, *piece, move);
        // The move reaches the host's model through the peer's signal, the same path the guest
        // uses for confirmed moves.
        if (_matchPeer) emit _matchPeer->moveReceived(resolved);
        _appendLog(QStringLiteral("Accepted guest move %1.").arg(moveText(resolved)));
        answer = LanProtocol::moveAccept(resolved.from, resolved.to,
                                         LanProtocol::promotionCharForMove(resolved));
      } else {
        _appendLog(QStringLiteral("Rejected LAN move: %1.").arg(moveText(move)));
        answer = LanProtocol::moveReject(QStringLiteral("Submitted move is not legal."));
      }
    }
  }
  // A rejection is followed by a snapshot as well, through _publishMatchChange.
  QCoro::Task<> sending = _send(std::move(answer));
  co_await std::move(sending);
  if (!self) co_return;
  QCoro::Task<> publishing = _publishMatchChange();
  co_await std::move(publishing);
}

void LanSessionController::_handleMoveAccept(const LanMessage& message) {
  // The answer ends the guest's pending submission first, even if the move below turns out to be a
  // fault.
  if (_matchPeer) emit _matchPeer->moveAnswered();
  if (!_model || !_model->gameController()) {
    _messageFault(QStringLiteral("Received LAN move without an active game."));
    return;
  }
  const Move move = LanProtocol::moveFromMessage(message);
  GameController& controller = *_model->gameController();
  const ChessPiecePtr piece = pieceOn(controller.board, move.from);
  // Accepts also carry the host's own moves, so the piece must belong to whichever side is to move
  // on this board.
  if (!piece || piece->player != _model->gameSession().turn()) {
    _messageFault(QStringLiteral("Received LAN move that does not match local turn state."));
    return;
  }
  // Resolved again on the guest's board, so an unchosen promotion gives the same piece as on the
  // host.
  const Move resolved = normalizePromotionMove(controller.board, *piece, move);
  if (_matchPeer) emit _matchPeer->moveReceived(resolved);
  _appendLog(QStringLiteral("Applied host-confirmed move %1.").arg(moveText(move)));
  _model->update();
  // Closing a finished match runs in the background; the handler itself returns at once.
  runRecorded([&] { return _closeFinishedLanSession(); });
}

void LanSessionController::_handleMoveReject(const LanMessage& message) {
  // A rejected move leaves the board unchanged; the answer only ends the waiting and refreshes the
  // screens.
  if (_matchPeer) emit _matchPeer->moveAnswered();
  const std::optional<QString> reason = LanProtocol::textField(message, "reason");
  if (reason && !reason->isEmpty()) {
    _appendLog(QStringLiteral("Host rejected the submitted LAN move: %1").arg(*reason));
  } else {
    _appendLog(QStringLiteral("Host rejected the submitted LAN move."));
  }
  if (_model) _model->update();
}

QCoro::Task<> LanSessionController::submitPauseState(bool paused) {
  // `mustBeOpen` is false, so pause changes may still be sent after the match has ended.
  if (_refuseWithoutMatch(false, QStringLiteral("Cannot sync pause state without an active LAN match."))) {
    co_return;
  }
  QCoro::Task<> sending =
      _sendAndLog(LanProtocol::matchPause(paused), paused ? QStringLiteral("Paused LAN match locally.")
                                                          : QStringLiteral("Resumed LAN match locally."));
  co_await std::move(sending);
}

void LanSessionController::_handleMatchPause(const LanMessage& message) {
  // Without a match, the guest reports a stray pause as a fault, while the host only logs it.
  if (!_matchActive()) {
    // A guest's stray pause must not put the host's session in error.
    if (_state.isHost) {
      _appendLog(QStringLiteral("Ignored a LAN pause update without an active game."));
    } else {
      _messageFault(QStringLiteral("Received LAN pause update without an active game."));
    }
    return;
  }
  const bool paused = LanProtocol::boolField(message, "paused");
  // The host filters the guest's pause changes; the guest takes every change from the host.
  if (_state.isHost && !_guestMayChangePause(paused)) {
    _appendLog(paused ? QStringLiteral("Ignored the guest's pause.")
                      : QStringLiteral("Ignored the guest's resume of a pause it did not make."));
    return;
  }
  if (_matchPeer) emit _matchPeer->pauseChanged(paused);
  _appendLog(paused ? QStringLiteral("Remote peer paused the LAN match.")
                    : QStringLiteral("Remote peer resumed the LAN match."));
}

bool LanSessionController::_guestMayChangePause(bool paused) const {
  // After the end of the match the guest may change no pause.
  if (_matchOver()) return false;
  const NetworkMatchState& match = _model->networkMatch();
  if (paused) {
    // A pause already running stays the side's that made it.
    return !_model->isPaused();
  }
  // The guest ends its own pause, or one that a lost connection left without a side; never the
  // host's own nor one the host's app is in the background for.
  return _model->isPaused() && !match.lan.pausedInBackground &&
         (!match.pausedBy || *match.pausedBy == Player::player2);
}

// The guest only asks; the host ends the match, and the result reaches the guest through the
// snapshot sent by _publishMatchChange.
QCoro::Task<> LanSessionController::submitResign() {
  if (_refuseWithoutMatch(true, QStringLiteral("Cannot resign without an active LAN match."))) {
    co_return;
  }
  if (!_state.isHost) {
    QCoro::Task<> sending =
        _sendAndLog(LanProtocol::matchResign(), QStringLiteral("Submitted LAN resignation to host."));
    co_await std::move(sending);
    co_return;
  }
  // The host resigns for its local player, player1 if none is set.
  _model->endMatchByResignation(_model->networkMatch().localPlayer.value_or(Player::player1));
  QCoro::Task<> publishing = _publishMatchChange();
  co_await std::move(publishing);
}

QCoro::Task<> LanSessionController::_handleMatchResign() {
  if (!_matchActive() || _matchOver()) co_return;
  // Dispatched only on the host, so the resigning side is the guest and the winner is the opposite
  // of the host's player.
  const Player local = _model->networkMatch().localPlayer.value_or(Player::player1);
  if (_matchPeer) {
    // An open draw offer is cleared before the end is announced.
    emit _matchPeer->localDrawOfferAnswered();
    emit _matchPeer->matchEnded({GameEndReason::resignation, oppositePlayer(local)});
  }
  _appendLog(QStringLiteral("Remote peer resigned the LAN match."));
  QCoro::Task<> publishing = _publishMatchChange();
  co_await std::move(publishing);
}

QCoro::Task<> LanSessionController::submitDrawOffer() {
  if (_refuseWithoutMatch(true, QStringLiteral("Cannot offer a draw without an active LAN match."))) {
    co_return;
  }
  QCoro::Task<> sending =
      _sendAndLog(LanProtocol::drawOffer(), QStringLiteral("Submitted LAN draw offer."));
  co_await std::move(sending);
}

void LanSessionController::_handleDrawOffer() {
  // Offers after the end of the match, or without a match, are dropped without a word.
  if (!_matchActive() || _matchOver()) return;
  if (_matchPeer) emit _matchPeer->drawOffered(std::nullopt);
  _appendLog(QStringLiteral("Remote peer offered a draw."));
  _model->update();
}

QCoro::Task<> LanSessionController::submitDrawOfferResponse(bool accepted) {
  QPointer<LanSessionController> self(this);
  if (_refuseWithoutMatch(false,
                          QStringLiteral("Cannot respond to a draw offer without an active LAN match."))) {
    co_return;
  }
  QCoro::Task<> sending =
      _sendAndLog(LanProtocol::drawResponse(accepted), accepted
                                                           ? QStringLiteral("Accepted the LAN draw offer.")
                                                           : QStringLiteral("Declined the LAN draw offer."));
  co_await std::move(sending);
  if (!self || !_model) co_return;
  // The side that accepts ends the match itself; the host's end then goes to the guest in the
  // snapshot.
  if (accepted && !_matchOver()) _model->endMatchByAgreement();
  QCoro::Task<> publishing = _publishMatchChange();
  co_await std::move(publishing);
}

QCoro::Task<> LanSessionController::_handleDrawResponse(LanMessage message) {
  QPointer<LanSessionController> self(this);
  // The answer is ignored once the match has ended.
  if (!_matchActive() || _matchOver()) co_return;
  const bool accepted = LanProtocol::boolField(message, "accepted");
  // Read before the signal below, which clears the pending offer.
  const bool ownOfferPending = _model->networkMatch().localDrawOfferPending;
  if (_matchPeer) emit _matchPeer->localDrawOfferAnswered();
  // Only the host, and only for an offer it still has open, ends the match here. A guest's
  // accepted answer was already ended by the host in submitDrawOfferResponse.
  if (_state.isHost && accepted && ownOfferPending) {
    if (_matchPeer) emit _matchPeer->matchEnded({GameEndReason::drawAgreement, std::nullopt});
    _appendLog(QStringLiteral("Remote peer accepted the draw offer."));
    QCoro::Task<> publishing = _publishMatchChange();
    co_await std::move(publishing);
    co_return;
  }
  // A decline is reported to the offering side; an accept that does not end the match is only
  // logged.
  if (!accepted && _matchPeer) emit _matchPeer->localDrawOfferDeclined();
  _appendLog(accepted ? QStringLiteral("Remote peer accepted the draw offer.")
                      : QStringLiteral("Remote peer declined the draw offer."));
  _model->update();
}

QCoro::Task<> LanSessionController::_handleStateSync(LanMessage message) {
  QPointer<LanSessionController> self(this);
  // A snapshot proves the host is back, so reconnect attempts stop.
  _stopAutoReconnect();
  if (!_model) {
    _setError(QStringLiteral("Received LAN state without a bound app model."));
    co_return;
  }
  const auto state = message.find("state");
  if (state == message.end() || !state->is_object()) {
    _messageFault(QStringLiteral("Received malformed LAN state sync."));
    co_return;
  }
  // A start that is no game never reaches the board; the moves are checked as they are read.
  if (const std::optional<CustomGameSetup> setup = GameStateStorage::parseCustomSetup(*state)) {
    if (const std::optional<QString> problem = lanStartPositionProblem(*setup)) {
      _refuseHostPosition(*problem);
      co_return;
    }
  }
  if (const std::optional<QString> token =
          LanProtocol::textField(message, LanProtocol::reconnectTokenField)) {
    _matchToken = *token;
  }
  // Only the first snapshot of a match sets the model up as the guest's network match, as player2;
  // later ones reuse it.
  const bool wasActive = _matchActive();
  // Entered once; every later snapshot keeps the match's notices, pause and draw offers.
  if (!wasActive) {
    auto peer = std::make_shared<LanMatchPeer>(*this);
    _matchPeer = peer.get();
    _model->configureNetworkMatch(NetworkMatchSetup::lan(false, Player::player2, std::move(peer)),
                                  false);
  }
  bool restored = false;
  try {
    // An exception while applying is a fault of this one snapshot; the watchdog is not re-armed
    // for it.
    restored = _model->applyLanStateSyncFromMap(*state);
  } catch (const std::exception& error) {
    _messageFault(QStringLiteral("Received malformed LAN state sync."));
    AppLog::record(AppErrorCode::lanBadMessage, error);
    co_return;
  }
  // Every good snapshot re-arms the watchdog.
  _armMatchConnectionWatchdog(_timings.watchdogAfterSync);
  LanSessionState next = _state;
  next.phase = LanSessionPhase::inMatch;
  if (!wasActive) {
    next.customSetupActive = false;
    next.hostCustomSetupLocked = false;
    next.guestCustomSetupLocked = false;
    next.launchCustomSetup.reset();
    // The launch id rises only when the snapshot launches the match, not on each later update.
    ++next.standardMatchLaunchId;
  }
  _updateState(std::move(next));
  if (!wasActive) _appendLog(QStringLiteral("Launching guest match from state sync."));
  // Once the token is known, the guest keeps its seat for this host.
  _keepSeat();
  // The log reads e.g. "Restored host state sync (12 moves)." when the model reports a restore.
  _appendLog(QStringLiteral("%1 host state sync (%2 moves).")
                 .arg(restored ? QStringLiteral("Restored") : QStringLiteral("Updated"))
                 .arg(_model->gameSession().moveMetaList().size()));
  _model->update();
  QCoro::Task<> closing = _closeFinishedLanSession();
  co_await std::move(closing);
}

}  // namespace zorvathan
