/*
 * Drives an online match: the user, lobby, game session, its events and the connection state, all
 * kept as members and announced through changed(). Every server request passes through _run, which
 * tracks the busy flag and records failures as an error message, kind and lost-since time. _run
 * throws OnlineRequestAbandoned when leaveGame or dispose raised _requestGeneration meanwhile.
 * Requests for a user go through _runAsUser, which registers first if needed, and answers are
 * stored only if they concern the held lobby or session and are not older. Hub pushes trigger
 * refreshes, which are deferred while a request runs, and a heartbeat timer detects lost and
 * restored connections.
 */
#include "core/online/online_pvp_controller.h"

#include <QTimer>
#include <map>
#include <utility>

#include "core/online/backend_api_client.h"
#include "core/online/online_identity_service.h"
#include "core/online/online_signalr_service.h"
#include "core/platform/app_log.h"
#include "core/platform/async_timeout.h"
#include "core/platform/bounded_json.h"
#include "core/platform/online_request_abandoned.h"
#include "core/platform/recorded_task.h"
#include "core/platform/signal_wait.h"

namespace zorvathan {

namespace {

// Waits for a task's value at most `limit`; a late answer is no longer waited for.
template <typename T>
QCoro::Task<T> boundedBy(QCoro::Task<T> task, std::chrono::milliseconds limit) {
  // The result lives in shared storage, so the inner task can still write into storage that stays
  // alive when it finishes after the bounded wait ended.
  auto result = std::make_shared<std::optional<T>>();
  QCoro::Task<> filling = [](QCoro::Task<T> task,
                             std::shared_ptr<std::optional<T>> result) -> QCoro::Task<> {
    *result = co_await std::move(task);
  }(std::move(task), result);
  QCoro::Task<> bounded = withTimeout(std::move(filling), limit);
  co_await std::move(bounded);
  co_return std::move(**result);
}

// Ascending by sequence number, each number once: the game screen counts move events by their
// place in the list.
std::vector<BackendGameSessionEvent> ordered(std::vector<BackendGameSessionEvent> events) {
  // Keyed by sequence number. emplace keeps the first event seen for a number and drops later
  // duplicates, and the map iterates in ascending order, so [5, 3, 5] gives [3, 5].
  std::map<std::int64_t, BackendGameSessionEvent> bySequence;
  for (BackendGameSessionEvent& event : events)
    bySequence.emplace(event.sequenceNo, std::move(event));
  std::vector<BackendGameSessionEvent> result;
  result.reserve(bySequence.size());
  for (auto& [sequenceNo, event] : bySequence) result.push_back(std::move(event));
  return result;
}

}  // namespace

OnlinePvpController::OnlinePvpController(BackendApiClient& client, OnlineIdentityService& identity,
                                         SignalRFactory signalRFactory, OnlinePvpTimings timings,
                                         QObject* parent)
    : OnlineMatchSource(parent),
      _client(client),
      _identity(identity),
      _signalRFactory(std::move(signalRFactory)),
      _timings(timings) {}

OnlinePvpController::~OnlinePvpController() = default;

std::optional<QString> OnlinePvpController::currentUserId() const {
  if (!_currentUser) return std::nullopt;
  return _currentUser->id;
}

bool OnlinePvpController::isSignalRConnected() const {
  return _signalR && _signalR->isConnected();
}

std::optional<Player> OnlinePvpController::localSide() const {
  // Once a session with a viewer context exists, that context decides the side: black plays
  // player2. Before that, the user's lobby seat decides: the host seat, compared
  // case-insensitively, is player1 and any other seat is player2.
  if (_session && _session->viewerContext) {
    return _session->viewerContext->isBlack() ? Player::player2 : Player::player1;
  }
  if (_lobby && _currentUser) {
    for (const BackendLobbyParticipant& participant : _lobby->participants) {
      if (participant.userId != _currentUser->id) continue;
      return participant.seat.compare(BackendLobby::seatHost, Qt::CaseInsensitive) == 0
                 ? Player::player1
                 : Player::player2;
    }
  }
  return std::nullopt;
}

std::optional<QString> OnlinePvpController::revealedInitialFen() const {
  // The pending marker means the setup is still hidden, so it is reported like a missing position.
  if (!_session || !_session->initialFen ||
      *_session->initialFen == BackendGameSession::hiddenSetupPending) {
    return std::nullopt;
  }
  return _session->initialFen;
}

template <typename T>
QCoro::Task<T> OnlinePvpController::_run(QCoro::Task<T> action) {
  QPointer<OnlinePvpController> self(this);
  // Captured before the await. leaveGame and dispose increment _requestGeneration, which marks
  // this request as stale.
  const std::uint64_t generation = _requestGeneration;
  _busy = true;
  // The last error stays until this request has its own outcome: what the player is told must
  // not come and go with every request while the server hangs.
  emit changed();
  std::optional<T> answer;
  std::exception_ptr failure;
  try {
    answer = co_await std::move(action);
  } catch (...) {
    failure = std::current_exception();
  }
  // The player left meanwhile: the answer belongs to a game nobody follows any more, and the
  // busy flag to whoever asked since.
  if (!self || _requestGeneration != generation) throw OnlineRequestAbandoned();
  // On failure the error fields are set before changed(), so the screen sees busy cleared and the
  // error together. The original exception then reaches the caller.
  if (failure) {
    _recordFailure(failure);
    _busy = false;
    // Pushes that came in while busy were parked. They are replayed only after _busy is false;
    // otherwise the handlers would park them again.
    _readPushesMissedWhileBusy();
    emit changed();
    std::rethrow_exception(failure);
  }
  // Any answer clears the lost-since time and the error, including an error left by an earlier
  // request.
  _lostSince.reset();
  _errorMessage.reset();
  _errorKind.reset();
  _busy = false;
  _readPushesMissedWhileBusy();
  emit changed();
  co_return std::move(*answer);
}

// An abandoned request changes nothing. A server refusal is logged with its code, status and trace
// id, sets the server's message and no kind, and counts as a working connection. Any other
// exception is classified into a network kind with its English text and starts the outage clock.
void OnlinePvpController::_recordFailure(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const OnlineRequestAbandoned&) {
    return;
  } catch (const BackendApiException& refusal) {
    AppLog::record(
        AppErrorCode::onlineServerError,
        QStringLiteral("%1 %2 %3")
            .arg(apiErrorWireCode(refusal.code),
                 refusal.statusCode ? QString::number(*refusal.statusCode) : QStringLiteral("-"),
                 QString::fromStdString(refusal.traceId.value_or("-"))));
    _errorMessage = QString::fromStdString(refusal.what());
    _errorKind.reset();
    // The server answered: whatever it refused, the connection works.
    _lostSince.reset();
    return;
  } catch (const std::exception& failure) {
    AppLog::record(AppErrorCode::onlineNetworkError, failure);
    _errorKind = classifyNetworkError(failure);
    _errorMessage = networkErrorEnglishText(*_errorKind);
  } catch (...) {
    AppLog::record(AppErrorCode::onlineNetworkError, std::current_exception());
    _errorKind = NetworkErrorKind::unexpected;
    _errorMessage = networkErrorEnglishText(*_errorKind);
  }
  // Keeps the earliest time of an outage, so a later failure does not move it forward.
  if (!_lostSince) _lostSince = QDateTime::currentDateTime();
}

QCoro::Task<QString> OnlinePvpController::_requireCurrentUserId() {
  // Uses the held user when one is signed in. Otherwise it registers through ensureIdentity, which
  // also connects the hub and starts the heartbeat.
  if (_currentUser) {
    // A copy: GCC 12 moves from whatever co_return names, members too.
    QString id = _currentUser->id;
    co_return id;
  }
  QCoro::Task<BackendUser> registering = ensureIdentity();
  const BackendUser user = co_await std::move(registering);
  co_return user.id;
}

template <typename T>
QCoro::Task<T> OnlinePvpController::_runAsUser(
    std::function<QCoro::Task<T>(const QString& userId)> request) {
  QPointer<OnlinePvpController> self(this);
  QCoro::Task<QString> identifying = _requireCurrentUserId();
  const QString userId = co_await std::move(identifying);
  if (!self) throw OnlineRequestAbandoned();
  // The caller waits for this task, so what its request refers to is still there.
  QCoro::Task<T> sending = request(userId);
  QCoro::Task<T> running = _run(std::move(sending));
  co_return co_await std::move(running);
}

QCoro::Task<BackendGameSession> OnlinePvpController::_sessionOperation(
    std::function<QCoro::Task<BackendGameSession>(const QString& userId)> request) {
  // Each session action's answer is stored and followed by an event refresh, so the event list
  // catches up with the session the server returned.
  QCoro::Task<BackendGameSession> running = _runAsUser<BackendGameSession>(std::move(request));
  BackendGameSession session = co_await std::move(running);
  QCoro::Task<BackendGameSession> storing = _storeSessionAndRefreshEvents(std::move(session));
  co_return co_await std::move(storing);
}

QCoro::Task<BackendLobby> OnlinePvpController::_lobbyOperation(
    std::function<QCoro::Task<BackendLobby>(const QString& userId)> request, bool joinGroup) {
  QCoro::Task<BackendLobby> running = _runAsUser<BackendLobby>(std::move(request));
  BackendLobby lobby = co_await std::move(running);
  QCoro::Task<BackendLobby> storing = _storeLobby(std::move(lobby), joinGroup);
  co_return co_await std::move(storing);
}

QCoro::Task<BackendUser> OnlinePvpController::ensureIdentity() {
  QPointer<OnlinePvpController> self(this);
  QCoro::Task<BackendUser> request = _identity.ensureIdentity();
  QCoro::Task<BackendUser> running = _run(std::move(request));
  BackendUser user = co_await std::move(running);
  if (!self) throw OnlineRequestAbandoned();
  _currentUser = user;
  // The hub connects in the background. Its failure is recorded under onlineSignalRConnect and
  // does not fail the identity.
  runRecorded([&] { return _connectSignalR(); }, AppErrorCode::onlineSignalRConnect);
  // Creates the timer on the first call; later calls find it running.
  _ensureHeartbeat();
  emit changed();
  co_return user;
}

QCoro::Task<BackendLobby> OnlinePvpController::_storeLobby(BackendLobby lobby, bool joinGroup) {
  QPointer<OnlinePvpController> self(this);
  // Answers can overtake one another: one made before the lobby held changes nothing.
  if (_lobby && _lobby->id == lobby.id && lobby.isOlderThan(*_lobby)) co_return lobby;
  _lobby = lobby;
  // create and join pass true; refresh, submitSetup and markReady pass false.
  if (joinGroup) _joinLobbyGroupInBackground(lobby.id);
  // The stored lobby decides the session. A started game session id loads that session and its
  // events; no such id clears both.
  QCoro::Task<> refreshing = _refreshSessionFromLobby();
  co_await std::move(refreshing);
  if (!self) throw OnlineRequestAbandoned();
  emit changed();
  co_return lobby;
}

QCoro::Task<BackendLobby> OnlinePvpController::createLobby(std::optional<QString> timeControl) {
  QCoro::Task<BackendLobby> running = _lobbyOperation(
      [&](const QString& userId) { return _client.createLobby(userId, timeControl); }, true);
  co_return co_await std::move(running);
}

QCoro::Task<BackendLobby> OnlinePvpController::joinLobby(QString code) {
  QCoro::Task<BackendLobby> running =
      _lobbyOperation([&](const QString& userId) { return _client.joinLobby(code, userId); }, true);
  co_return co_await std::move(running);
}

QCoro::Task<BackendLobby> OnlinePvpController::refreshLobby(QString lobbyId) {
  // The request is sent as the current user when one is known, without registering. The answer
  // goes through _storeLobby but joins no group.
  const std::optional<QString> viewerUserId = currentUserId();
  QCoro::Task<BackendLobby> request = _client.getLobby(std::move(lobbyId), viewerUserId);
  QCoro::Task<BackendLobby> running = _run(std::move(request));
  BackendLobby lobby = co_await std::move(running);
  QCoro::Task<BackendLobby> storing = _storeLobby(std::move(lobby), false);
  co_return co_await std::move(storing);
}

QCoro::Task<BackendLobby> OnlinePvpController::submitSetup(QString lobbyId, QString setupJson) {
  QCoro::Task<BackendLobby> running = _lobbyOperation(
      [&](const QString& userId) { return _client.submitSetup(lobbyId, setupJson, userId); },
      false);
  co_return co_await std::move(running);
}

QCoro::Task<BackendLobby> OnlinePvpController::markReady(QString lobbyId) {
  QCoro::Task<BackendLobby> running = _lobbyOperation(
      [&](const QString& userId) { return _client.markReady(lobbyId, userId); }, false);
  co_return co_await std::move(running);
}

QCoro::Task<> OnlinePvpController::_refreshSessionFromLobby() {
  QPointer<OnlinePvpController> self(this);
  // When the lobby has not started a game, or there is no lobby, no session or events are held.
  if (!_lobby || !_lobby->startedGameSessionId) {
    _session.reset();
    _events.clear();
    co_return;
  }
  // This is not wrapped in _run, so the busy flag and error stay untouched. Staleness is checked
  // by comparing the generation after each await.
  const std::uint64_t generation = _requestGeneration;
  const QString sessionId = *_lobby->startedGameSessionId;
  const std::optional<QString> viewerUserId = currentUserId();
  QCoro::Task<BackendGameSession> reading = _client.getGameSession(sessionId, viewerUserId);
  BackendGameSession session = co_await std::move(reading);
  if (!self || _requestGeneration != generation) throw OnlineRequestAbandoned();
  _takeUpSession(std::move(session));
  QCoro::Task<std::vector<BackendGameSessionEvent>> listing =
      _client.getGameSessionEvents(sessionId, std::nullopt);
  std::vector<BackendGameSessionEvent> events = co_await std::move(listing);
  if (!self || _requestGeneration != generation) throw OnlineRequestAbandoned();
  // The session may have changed during the events read. The events go in only if the same session
  // is still held, and as a full list.
  if (_session && _session->id == sessionId) _mergeEvents(std::move(events), false);
  _joinSessionGroupInBackground(sessionId);
}

void OnlinePvpController::_storeSession(BackendGameSession session) {
  // An answer about another session (one discarded or replaced while the request ran) must not
  // bring that session back; nor may one that a newer answer overtook.
  if (!_session || _session->id != session.id || session.isOlderThan(*_session)) return;
  _session = std::move(session);
}

void OnlinePvpController::_takeUpSession(BackendGameSession session) {
  // The same session goes through _storeSession's age check. A different session replaces it
  // outright.
  if (_session && _session->id == session.id) {
    _storeSession(std::move(session));
    return;
  }
  // The events held belong to the session before.
  _session = std::move(session);
  _events.clear();
}

QCoro::Task<BackendGameSession> OnlinePvpController::refreshSession(QString sessionId) {
  const std::optional<QString> viewerUserId = currentUserId();
  QCoro::Task<BackendGameSession> request =
      _client.getGameSession(std::move(sessionId), viewerUserId);
  QCoro::Task<BackendGameSession> running = _run(std::move(request));
  BackendGameSession session = co_await std::move(running);
  // The answer is stored under the age check, but the server's answer is returned even when it was
  // older than the held session.
  _storeSession(session);
  emit changed();
  co_return session;
}

std::optional<std::int64_t> OnlinePvpController::_lastSequenceNo() const {
  if (_events.empty()) return std::nullopt;
  // _events is kept ascending, so its last element has the highest number.
  return _events.back().sequenceNo;
}

void OnlinePvpController::_mergeEvents(std::vector<BackendGameSessionEvent> fetched,
                                       bool incremental) {
  fetched = ordered(std::move(fetched));
  // With no events held, 0 means that nothing is known.
  const std::int64_t known = _lastSequenceNo().value_or(0);
  // An incremental answer only appends what is newer. For example, with 1..5 held, a fetch of 4..7
  // appends 6 and 7.
  if (incremental) {
    for (BackendGameSessionEvent& event : fetched) {
      if (event.sequenceNo > known) _events.push_back(std::move(event));
    }
    return;
  }
  // A full answer replaces the list, and an empty answer counts as ending at 0.
  const std::int64_t fetchedLast = fetched.empty() ? 0 : fetched.back().sequenceNo;
  // For example, with 1..8 held and a full answer 1..6 that was produced before events 7 and 8,
  // the result is 1..6 from the answer followed by 7 and 8 from the held list.
  if (fetchedLast < known) {
    // An answer older than what is held keeps the newer events after it.
    for (BackendGameSessionEvent& event : _events) {
      if (event.sequenceNo > fetchedLast) fetched.push_back(std::move(event));
    }
  }
  _events = std::move(fetched);
}

QCoro::Task<std::vector<BackendGameSessionEvent>> OnlinePvpController::refreshEvents(
    QString sessionId, std::optional<std::int64_t> afterSequenceNo) {
  QCoro::Task<std::vector<BackendGameSessionEvent>> request =
      _client.getGameSessionEvents(sessionId, afterSequenceNo);
  QCoro::Task<std::vector<BackendGameSessionEvent>> running = _run(std::move(request));
  std::vector<BackendGameSessionEvent> fetched = co_await std::move(running);
  // Events of a session that is no longer the current one are not mixed into its list.
  if (_session && _session->id == sessionId) _mergeEvents(fetched, afterSequenceNo.has_value());
  emit changed();
  co_return fetched;
}

QCoro::Task<std::optional<BackendGameSession>> OnlinePvpController::checkForActiveSession() {
  // Registers first if needed and returns the server's answer without storing it.
  QCoro::Task<std::optional<BackendGameSession>> running =
      _runAsUser<std::optional<BackendGameSession>>(
          [&](const QString& userId) { return _client.getActiveGameSession(userId); });
  co_return co_await std::move(running);
}

QCoro::Task<> OnlinePvpController::resumeSession(BackendGameSession session) {
  QPointer<OnlinePvpController> self(this);
  const QString sessionId = session.id;
  // The session is taken up before the events request. That request's start in _run emits
  // changed(), so the screen already sees the session.
  _takeUpSession(std::move(session));
  QCoro::Task<std::vector<BackendGameSessionEvent>> request =
      _client.getGameSessionEvents(sessionId, std::nullopt);
  QCoro::Task<std::vector<BackendGameSessionEvent>> running = _run(std::move(request));
  std::vector<BackendGameSessionEvent> events = co_await std::move(running);
  if (_session && _session->id == sessionId) _mergeEvents(std::move(events), false);
  _joinSessionGroupInBackground(sessionId);
  emit changed();
  // Presence is best effort: a failure is recorded and the resume still completes, and an
  // abandoned request is dropped silently.
  try {
    QCoro::Task<BackendGameSession> presence = updatePlayerPresence(sessionId);
    co_await std::move(presence);
  } catch (const OnlineRequestAbandoned&) {
  } catch (...) {
    AppLog::record(AppErrorCode::onlinePresenceOn, std::current_exception());
  }
}

QCoro::Task<BackendGameSession> OnlinePvpController::_storeSessionAndRefreshEvents(
    BackendGameSession session) {
  QPointer<OnlinePvpController> self(this);
  // The session is stored under the age check and then the events are refreshed. The answer is
  // returned even if it was not the newer one.
  _storeSession(session);
  QCoro::Task<std::vector<BackendGameSessionEvent>> refreshing = refreshEvents(session.id);
  co_await std::move(refreshing);
  if (!self) throw OnlineRequestAbandoned();
  emit changed();
  co_return session;
}

QCoro::Task<BackendGameSession> OnlinePvpController::updatePlayerPresence(QString sessionId) {
  QCoro::Task<BackendGameSession> running = _sessionOperation(
      [&](const QString& userId) { return _client.updatePlayerPresence(sessionId, userId, true); });
  co_return co_await std::move(running);
}

QCoro::Task<BackendGameSession> OnlinePvpController::submitMove(QString move, QString resultingFen,
                                                                QString sessionId) {
  QPointer<OnlinePvpController> self(this);
  QCoro::Task<QString> identifying = _requireCurrentUserId();
  const QString userId = co_await std::move(identifying);
  if (!self) throw OnlineRequestAbandoned();
  // This is the highest event number before sending. If the answer is lost, only move events after
  // it can be this move.
  const std::int64_t lastKnown = _lastSequenceNo().value_or(0);
  std::optional<BackendGameSession> session;
  std::exception_ptr failure;
  std::optional<ApiErrorCode> refusedWith;
  try {
    QCoro::Task<BackendGameSession> request =
        _client.submitMove(sessionId, userId, move, std::move(resultingFen));
    QCoro::Task<BackendGameSession> running = _run(std::move(request));
    session = co_await std::move(running);
  } catch (const OnlineRequestAbandoned&) {
    throw;
  } catch (const BackendApiException& refusal) {
    AppLog::record(AppErrorCode::onlineMoveSubmit, refusal);
    refusedWith = refusal.code;
    failure = std::current_exception();
  } catch (...) {
    failure = std::current_exception();
  }
  // On timeExpired the error that _run recorded is wiped, and a background refresh of session and
  // events brings the result. The refusal is still rethrown below.
  if (refusedWith == ApiErrorCode::timeExpired) {
    // A flag fall is the game's end, not a connection problem: no error, and the session
    // brings the result.
    _errorMessage.reset();
    _errorKind.reset();
    _lostSince.reset();
    emit changed();
    runRecorded([&] { return _refreshAfterFlagFall(sessionId); },
                AppErrorCode::onlineFlagFallRefresh);
  }
  // Refusals reach the caller unchanged. Only failures without an answer go on to the check below.
  if (failure && refusedWith) std::rethrow_exception(failure);
  if (failure) {
    // The error is saved here because the confirming reads run through _run and clear it when they
    // succeed.
    const std::optional<QString> failedMessage = _errorMessage;
    const std::optional<NetworkErrorKind> failedKind = _errorKind;
    // No answer is no refusal: the server may have taken the move all the same, and sending
    // it again would be refused. The session's events decide.
    bool taken = false;
    try {
      QCoro::Task<bool> confirming = _moveWasTaken(sessionId, userId, move, lastKnown);
      taken = co_await std::move(confirming);
    } catch (const OnlineRequestAbandoned&) {
      throw;
    } catch (...) {
      AppLog::record(AppErrorCode::onlineMoveSubmit, std::current_exception());
    }
    if (!self) throw OnlineRequestAbandoned();
    // If the move was not found among the events, or no session is held any more, the submit fails
    // for the caller with its original error restored.
    if (!taken || !_session) {
      // The reads that asked went through; the failure that counts is the move's.
      _errorMessage = failedMessage;
      _errorKind = failedKind;
      emit changed();
      std::rethrow_exception(failure);
    }
    // The move was found: the session that _moveWasTaken refreshed is returned as the submit's
    // result instead of the error.
    BackendGameSession held = *_session;
    co_return held;
  }
  QCoro::Task<BackendGameSession> storing = _storeSessionAndRefreshEvents(std::move(*session));
  co_return co_await std::move(storing);
}

QCoro::Task<bool> OnlinePvpController::_moveWasTaken(QString sessionId, QString userId,
                                                     QString move, std::int64_t after) {
  QPointer<OnlinePvpController> self(this);
  QCoro::Task<std::vector<BackendGameSessionEvent>> listing = refreshEvents(sessionId);
  co_await std::move(listing);
  if (!self) throw OnlineRequestAbandoned();
  bool taken = false;
  for (const BackendGameSessionEvent& event : _events) {
    // Only move events by this user after the number held before submitting are considered. Each
    // such event's payload must be a JSON object whose "move" string equals the move sent; any
    // other payload is skipped.
    if (event.sequenceNo <= after || event.actorUserId != userId || !event.isMove()) continue;
    const QByteArray payload = event.payloadJson.toUtf8();
    const auto json =
        parseBoundedJson(std::string_view(payload.constData(), std::size_t(payload.size())));
    const auto found = json.is_object() ? json.find("move") : json.end();
    if (found != json.end() && found->is_string() &&
        QString::fromStdString(found->get<std::string>()) == move) {
      taken = true;
    }
  }
  if (!taken) co_return false;
  // A confirmed move also refreshes the session, so the held state includes the move.
  QCoro::Task<BackendGameSession> refreshing = refreshSession(std::move(sessionId));
  co_await std::move(refreshing);
  co_return true;
}

QCoro::Task<> OnlinePvpController::_refreshAfterFlagFall(QString sessionId) {
  QPointer<OnlinePvpController> self(this);
  QCoro::Task<BackendGameSession> refreshing = refreshSession(sessionId);
  co_await std::move(refreshing);
  // Stops without fetching events when the controller went during the session read.
  if (!self) co_return;
  QCoro::Task<std::vector<BackendGameSessionEvent>> listing = refreshEvents(sessionId);
  co_await std::move(listing);
}

QCoro::Task<BackendGameSession> OnlinePvpController::offerDraw(QString sessionId) {
  QCoro::Task<BackendGameSession> running = _sessionOperation(
      [&](const QString& userId) { return _client.offerDraw(sessionId, userId); });
  co_return co_await std::move(running);
}

QCoro::Task<BackendGameSession> OnlinePvpController::respondToDrawOffer(bool accepted,
                                                                        QString sessionId) {
  QCoro::Task<BackendGameSession> running = _sessionOperation([&](const QString& userId) {
    return _client.respondToDrawOffer(sessionId, userId, accepted);
  });
  co_return co_await std::move(running);
}

QCoro::Task<BackendGameSession> OnlinePvpController::resignSession(QString sessionId) {
  QCoro::Task<BackendGameSession> running = _sessionOperation(
      [&](const QString& userId) { return _client.resignSession(sessionId, userId); });
  co_return co_await std::move(running);
}

QCoro::Task<BackendGameSession> OnlinePvpController::pauseSession(bool paused, QString sessionId) {
  QCoro::Task<BackendGameSession> running = _sessionOperation(
      [&](const QString& userId) { return _client.pauseSession(sessionId, userId, paused); });
  co_return co_await std::move(running);
}

void OnlinePvpController::discardFinishedGame() {
  // A running session is never discarded. When nothing is held and no error shows, no change is
  // emitted.
  if (_session && !_session->completedAtUtc) return;
  if (!_lobby && !_session && !_errorMessage) return;
  _errorMessage.reset();
  _errorKind.reset();
  _lobby.reset();
  _session.reset();
  _events.clear();
  emit changed();
}

void OnlinePvpController::clearError() {
  if (!_errorMessage && !_errorKind) return;
  _errorMessage.reset();
  _errorKind.reset();
  emit changed();
}

void OnlinePvpController::requestEventsCatchUp() {
  // The flag is raised before the task starts, so a call made while a catch-up runs returns at
  // once. _catchUp lowers it again.
  if (!_session || _catchUpInFlight) return;
  _catchUpInFlight = true;
  runRecorded([&] { return _catchUp(_session->id, _lastSequenceNo()); },
              AppErrorCode::onlineEventsCatchUp);
}

QCoro::Task<> OnlinePvpController::_catchUp(QString sessionId, std::optional<std::int64_t> after) {
  QPointer<OnlinePvpController> self(this);
  std::exception_ptr failure;
  try {
    // A time-out only stops the waiting: a late answer still merges its events.
    QCoro::Task<std::vector<BackendGameSessionEvent>> reading =
        refreshEvents(std::move(sessionId), after);
    QCoro::Task<std::vector<BackendGameSessionEvent>> bounded =
        boundedBy(std::move(reading), _timings.catchUpTimeout);
    co_await std::move(bounded);
  } catch (...) {
    failure = std::current_exception();
  }
  // The flag is lowered after success and failure alike, so a failed catch-up does not block the
  // next one.
  if (self) _catchUpInFlight = false;
  if (failure) std::rethrow_exception(failure);
}

void OnlinePvpController::_ensureHeartbeat() {
  if (_heartbeatTimer) return;
  // The timer is owned by the controller. leaveGame and dispose delete it, so a later
  // ensureIdentity creates a new one.
  _heartbeatTimer = new QTimer(this);
  _heartbeatTimer->setInterval(_timings.heartbeatPeriod);
  connect(_heartbeatTimer, &QTimer::timeout, this,
          [this] { runRecorded([&] { return _pingHealth(); }, AppErrorCode::onlineHeartbeat); });
  _heartbeatTimer->start();
}

QCoro::Task<> OnlinePvpController::_pingHealth() {
  QPointer<OnlinePvpController> self(this);
  // Nothing is probed without a session and a user. While a request runs, its own outcome reports
  // the connection, so no heartbeat is sent.
  if (!_session || !_currentUser || _busy) co_return;
  const std::uint64_t generation = _requestGeneration;
  std::optional<BackendGameSession> answer;
  try {
    QCoro::Task<BackendGameSession> request = _sendHeartbeat(_session->id, _currentUser->id);
    QCoro::Task<BackendGameSession> beating =
        boundedBy(std::move(request), _timings.heartbeatTimeout);
    answer = co_await std::move(beating);
  } catch (...) {
    AppLog::record(AppErrorCode::onlineHeartbeat, std::current_exception());
  }
  if (!self || _requestGeneration != generation) co_return;
  // No answer within the heartbeat time-out counts as a lost connection. Only the first miss
  // stamps the time and emits, and an existing message or kind is kept rather than overwritten.
  if (!answer) {
    if (_lostSince) co_return;
    _lostSince = QDateTime::currentDateTime();
    if (!_errorKind) _errorKind = NetworkErrorKind::connectionLost;
    if (!_errorMessage) _errorMessage = networkErrorEnglishText(NetworkErrorKind::connectionLost);
    emit changed();
    co_return;
  }
  // An answer proves the connection. If an outage or error was showing, it is cleared and a resync
  // runs, so that updates missed meanwhile are read.
  _storeSession(std::move(*answer));
  if (_lostSince || _errorMessage) {
    _lostSince.reset();
    _errorMessage.reset();
    _errorKind.reset();
    runRecorded([&] { return _resyncAfterReconnect(); }, AppErrorCode::onlineResync);
  }
  emit changed();
}

QCoro::Task<BackendGameSession> OnlinePvpController::_sendHeartbeat(QString sessionId,
                                                                    QString userId) {
  QPointer<OnlinePvpController> self(this);
  // Counts heartbeats that may still reach the server. leaveGame waits for heartbeatsSettled,
  // which is emitted when the count falls to 0.
  ++_heartbeatsInFlight;
  std::optional<BackendGameSession> answer;
  std::exception_ptr failure;
  try {
    QCoro::Task<BackendGameSession> request = _client.heartbeatSession(sessionId, userId);
    answer = co_await std::move(request);
  } catch (...) {
    failure = std::current_exception();
  }
  // Counted down on failure too, so the wait in leaveGame can end.
  if (self && --_heartbeatsInFlight == 0) emit heartbeatsSettled();
  if (failure) std::rethrow_exception(failure);
  co_return std::move(*answer);
}

QCoro::Task<> OnlinePvpController::_resyncAfterReconnect() {
  QPointer<OnlinePvpController> self(this);
  // The ids are copied first, because the awaits below may change or clear the lobby and the
  // session.
  const std::optional<QString> lobbyId = _lobby ? std::optional<QString>(_lobby->id) : std::nullopt;
  const std::optional<QString> sessionId =
      _session ? std::optional<QString>(_session->id) : std::nullopt;
  // A new hub connection has no groups: they are joined again before reading, so that no
  // update falls between the read and the joining.
  if (lobbyId) {
    // The hub may go at any await. A local QPointer skips the join in that case, and the reads
    // still run.
    if (QPointer<OnlineSignalRService> hub = _signalR) {
      QCoro::Task<> joining = hub->joinLobbyGroup(*lobbyId);
      co_await std::move(joining);
      if (!self) co_return;
    }
  }
  if (sessionId) {
    if (QPointer<OnlineSignalRService> hub = _signalR) {
      QCoro::Task<> joining = hub->joinSessionGroup(*sessionId);
      co_await std::move(joining);
      if (!self) co_return;
    }
    // With a session held, its events and then the session are read. With only a lobby, the lobby
    // is read, and that read also loads a started session.
    QCoro::Task<std::vector<BackendGameSessionEvent>> listing = refreshEvents(*sessionId);
    co_await std::move(listing);
    if (!self) co_return;
    QCoro::Task<BackendGameSession> refreshing = refreshSession(*sessionId);
    co_await std::move(refreshing);
  } else if (lobbyId) {
    QCoro::Task<BackendLobby> refreshing = refreshLobby(*lobbyId);
    co_await std::move(refreshing);
  }
}

QCoro::Task<> OnlinePvpController::_connectSignalR() {
  QPointer<OnlinePvpController> self(this);
  // At most one hub is kept. Without a factory, the match runs on requests and heartbeats alone.
  if (_signalR || !_signalRFactory) co_return;
  const std::uint64_t generation = _requestGeneration;
  // The hub is built with the client's current bearer token. Parenting it to the controller makes
  // the controller its owner, and the QPointer notices if it is deleted.
  QPointer<OnlineSignalRService> hub = _signalRFactory(_client.bearerToken()).release();
  if (!hub) co_return;
  hub->setParent(this);
  try {
    QCoro::Task<> connecting = hub->connect();
    co_await std::move(connecting);
  } catch (...) {
    // A failed connect schedules the hub's deletion and passes the failure on.
    if (hub) hub->deleteLater();
    throw;
  }
  if (!hub) co_return;
  // If the controller was left or disposed meanwhile, or another hub was taken, this hub is
  // disposed and deleted instead of kept.
  if (!self || _requestGeneration != generation || _signalR) {
    QCoro::Task<> disposing = hub->dispose();
    co_await std::move(disposing);
    if (hub) hub->deleteLater();
    co_return;
  }
  // The connections are kept so _dropSignalR can cut them before the hub goes.
  _signalR = hub;
  // Queued: listeners run after the message that caused the signal.
  _signalRConnections.push_back(connect(
      hub, &OnlineSignalRService::lobbyUpdated, this,
      [this](const QString& id) {
        runRecorded([&] { return _onLobbyUpdated(id); }, AppErrorCode::onlineLobbyPush);
      },
      Qt::QueuedConnection));
  _signalRConnections.push_back(connect(
      hub, &OnlineSignalRService::sessionUpdated, this,
      [this](const QString& id) {
        runRecorded([&] { return _onSessionUpdated(id); }, AppErrorCode::onlineSessionPush);
      },
      Qt::QueuedConnection));
  _signalRConnections.push_back(connect(
      hub, &OnlineSignalRService::reconnected, this,
      [this] { runRecorded([&] { return _resyncAfterReconnect(); }, AppErrorCode::onlineResync); },
      Qt::QueuedConnection));
  // A lobby or session taken up while the hub was still connecting missed its group.
  if (_lobby) _joinLobbyGroupInBackground(_lobby->id);
  if (_session) _joinSessionGroupInBackground(_session->id);
  emit changed();
}

void OnlinePvpController::_joinLobbyGroupInBackground(const QString& lobbyId) {
  if (_signalR)
    runRecorded([&] { return _signalR->joinLobbyGroup(lobbyId); }, AppErrorCode::onlineLobbyPush);
}

void OnlinePvpController::_joinSessionGroupInBackground(const QString& sessionId) {
  if (_signalR) {
    runRecorded([&] { return _signalR->joinSessionGroup(sessionId); },
                AppErrorCode::onlineSessionPush);
  }
}

void OnlinePvpController::_readPushesMissedWhileBusy() {
  // Queued: the request that just ended finishes with its own answer first.
  if (std::optional<QString> id = std::exchange(_lobbyPushWhileBusy, std::nullopt)) {
    QMetaObject::invokeMethod(
        this,
        [this, id = *id] {
          runRecorded([&] { return _onLobbyUpdated(id); }, AppErrorCode::onlineLobbyPush);
        },
        Qt::QueuedConnection);
  }
  if (std::optional<QString> id = std::exchange(_sessionPushWhileBusy, std::nullopt)) {
    QMetaObject::invokeMethod(
        this,
        [this, id = *id] {
          runRecorded([&] { return _onSessionUpdated(id); }, AppErrorCode::onlineSessionPush);
        },
        Qt::QueuedConnection);
  }
}

QCoro::Task<> OnlinePvpController::_onLobbyUpdated(QString lobbyId) {
  // Pushes for a lobby not held are ignored. While busy, only the id is parked, and the refresh
  // waits for the request to end.
  if (!_lobby || _lobby->id != lobbyId) co_return;
  if (_busy) {
    _lobbyPushWhileBusy = std::move(lobbyId);
    co_return;
  }
  QCoro::Task<BackendLobby> refreshing = refreshLobby(std::move(lobbyId));
  co_await std::move(refreshing);
}

QCoro::Task<> OnlinePvpController::_onSessionUpdated(QString sessionId) {
  QPointer<OnlinePvpController> self(this);
  // Pushes for a session not held are ignored. While busy, the id is parked.
  if (!_session || _session->id != sessionId) co_return;
  if (_busy) {
    _sessionPushWhileBusy = std::move(sessionId);
    co_return;
  }
  // Only events after the last held one are fetched, and then the session.
  QCoro::Task<std::vector<BackendGameSessionEvent>> listing =
      refreshEvents(sessionId, _lastSequenceNo());
  co_await std::move(listing);
  if (!self) co_return;
  QCoro::Task<BackendGameSession> refreshing = refreshSession(std::move(sessionId));
  co_await std::move(refreshing);
}

void OnlinePvpController::_dropSignalR() {
  // The signals are disconnected first, so no push from the old hub is handled afterwards.
  // Disposal runs in the background, and the hub is deleted even when dispose fails.
  for (const QMetaObject::Connection& connection : _signalRConnections) disconnect(connection);
  _signalRConnections.clear();
  QPointer<OnlineSignalRService> hub = _signalR;
  _signalR.clear();
  if (!hub) return;
  runRecorded([hub]() -> QCoro::Task<> {
    try {
      QCoro::Task<> disposing = hub->dispose();
      co_await std::move(disposing);
    } catch (...) {
      AppLog::record(AppErrorCode::onlineSignalRConnect, std::current_exception());
    }
    if (hub) hub->deleteLater();
  });
}

QCoro::Task<> OnlinePvpController::leaveGame() {
  QPointer<OnlinePvpController> self(this);
  // Marks every request in flight as stale, so its answer throws OnlineRequestAbandoned instead of
  // restoring the state cleared below.
  ++_requestGeneration;
  const std::optional<QString> sessionId =
      _session ? std::optional<QString>(_session->id) : std::nullopt;
  const std::optional<QString> userId = currentUserId();
  // Deleting the timer first stops new heartbeats from starting during the wait.
  delete _heartbeatTimer;
  _heartbeatTimer = nullptr;
  // The server reads a heartbeat as being present: one that reached it after the leave would
  // show this player back. Each request ends by the client's own time-out at the latest.
  while (_heartbeatsInFlight > 0) {
    // Each wait ends on heartbeatsSettled or after heartbeatTimeout, and the loop then checks the
    // count again.
    SignalWait settling(this, &OnlinePvpController::heartbeatsSettled, _timings.heartbeatTimeout);
    co_await settling;
    if (!self) co_return;
  }
  // Presence off is best effort: a failure is recorded and leaving continues.
  if (sessionId && userId) {
    try {
      QCoro::Task<BackendGameSession> leaving =
          _client.updatePlayerPresence(*sessionId, *userId, false);
      co_await std::move(leaving);
    } catch (...) {
      AppLog::record(AppErrorCode::onlinePresenceOff, std::current_exception());
    }
    if (!self) co_return;
  }
  // Everything is reset, the user included, so the next request registers again and connects a new
  // hub.
  _dropSignalR();
  _busy = false;
  _lobbyPushWhileBusy.reset();
  _sessionPushWhileBusy.reset();
  _lostSince.reset();
  _errorMessage.reset();
  _errorKind.reset();
  _currentUser.reset();
  _lobby.reset();
  _session.reset();
  _events.clear();
  emit changed();
}

void OnlinePvpController::dispose() {
  // Runs only once. Unlike leaveGame, it tells the server nothing and leaves the held state as it
  // is. It stops the timer, drops the hub and disposes the client, and the generation bump makes
  // answers still in flight throw OnlineRequestAbandoned.
  if (_disposed) return;
  _disposed = true;
  ++_requestGeneration;
  delete _heartbeatTimer;
  _heartbeatTimer = nullptr;
  _dropSignalR();
  _client.dispose();
}

}  // namespace zorvathan
