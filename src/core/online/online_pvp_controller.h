#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/online/backend_records.h"
#include "core/online/online_error_texts.h"
#include "core/online/online_match_source.h"
#include "rules/player.h"

class QTimer;

namespace zorvathan {

class BackendApiClient;
class OnlineIdentityService;
class OnlineSignalRService;

// How often the controller looks after the connection; tests shorten them.
struct OnlinePvpTimings {
  std::chrono::milliseconds heartbeatPeriod{3000};
  // For one heartbeat, on top of the client's own request time-out.
  std::chrono::milliseconds heartbeatTimeout{4000};
  std::chrono::milliseconds catchUpTimeout{4000};
};

// Everything the game knows of its online play: the registered user, the current lobby, the
// current session with its events, the last error and the connection's health. One instance
// lives as long as the application (AppRoot owns it); the online lobby drives it through the
// lobby and setup, the game screen follows the match through OnlineMatchSource.
//
// Every server call runs through one wrapper: it raises isBusy, turns a failure into
// errorMessage (a server's message, or a network error's English text with its errorKind),
// which stays until a later request has an outcome (an answer clears it). A
// failure without an answer starts the lost-connection time; a refusal ends it, as any answer
// does, since the server was reached. An answer that arrives after leaveGame is dropped and its
// operation fails with OnlineRequestAbandoned, which callers ignore. Every other failure reaches
// the caller after it was recorded. changed() follows every change.
class OnlinePvpController : public OnlineMatchSource {
  Q_OBJECT

 public:
  // Makes the push channel for a token (none before the first registration).
  using SignalRFactory =
      std::function<std::unique_ptr<OnlineSignalRService>(std::optional<QString> bearerToken)>;

  // The client and the identity service must outlive the controller. Without a factory the
  // controller works without push updates, on the heartbeat and the screens' polling.
  OnlinePvpController(BackendApiClient& client, OnlineIdentityService& identity,
                      SignalRFactory signalRFactory, OnlinePvpTimings timings = {},
                      QObject* parent = nullptr);
  ~OnlinePvpController() override;

  bool isBusy() const { return _busy; }
  const std::optional<QString>& errorMessage() const { return _errorMessage; }
  // Set for failures without a server answer; none for server refusals.
  const std::optional<NetworkErrorKind>& errorKind() const { return _errorKind; }
  const std::optional<BackendUser>& currentUser() const { return _currentUser; }
  std::optional<QString> currentUserId() const override;
  const std::optional<BackendLobby>& lobby() const { return _lobby; }
  const std::optional<BackendGameSession>& session() const override { return _session; }
  std::vector<BackendGameSessionEvent> sessionEvents() const override { return _events; }
  const std::optional<QDateTime>& connectionLostSince() const override { return _lostSince; }
  bool isEventsCatchUpInFlight() const override { return _catchUpInFlight; }
  bool isSignalRConnected() const;

  // The local side: the session's viewer side once a session is held, before that the seat in
  // the lobby's participants (the host plays the first side).
  std::optional<Player> localSide() const;
  // The session's start position once both hidden armies are revealed; none before (the
  // session then still shows the pending marker) and without a session.
  std::optional<QString> revealedInitialFen() const;

  QCoro::Task<BackendUser> ensureIdentity();
  // An untimed lobby has no time control.
  QCoro::Task<BackendLobby> createLobby(std::optional<QString> timeControl);
  QCoro::Task<BackendLobby> joinLobby(QString code);
  QCoro::Task<BackendLobby> refreshLobby(QString lobbyId);
  QCoro::Task<BackendLobby> submitSetup(QString lobbyId, QString setupJson);
  QCoro::Task<BackendLobby> markReady(QString lobbyId);
  QCoro::Task<BackendGameSession> refreshSession(QString sessionId);
  // Returns the events as fetched; the held list is merged in sequence order.
  QCoro::Task<std::vector<BackendGameSessionEvent>> refreshEvents(
      QString sessionId, std::optional<std::int64_t> afterSequenceNo = std::nullopt);
  // The user's unfinished session, if any; stores nothing.
  QCoro::Task<std::optional<BackendGameSession>> checkForActiveSession();
  // Takes up an unfinished session: its events, its hub group, and the user's presence.
  QCoro::Task<> resumeSession(BackendGameSession session);
  QCoro::Task<BackendGameSession> updatePlayerPresence(QString sessionId);
  // A refusal with TIME_EXPIRED shows no error and refreshes the session soon after; the
  // refusal still reaches the caller. When no answer came back at all, the session's events
  // decide: a move the server took counts as sent, and only one it did not take fails.
  QCoro::Task<BackendGameSession> submitMove(QString move, QString resultingFen, QString sessionId);
  QCoro::Task<BackendGameSession> offerDraw(QString sessionId);
  QCoro::Task<BackendGameSession> respondToDrawOffer(bool accepted, QString sessionId);
  QCoro::Task<BackendGameSession> resignSession(QString sessionId);
  QCoro::Task<BackendGameSession> pauseSession(bool paused, QString sessionId);

  // Forgets a finished game's lobby, session and events; a running game is kept.
  void discardFinishedGame();
  void clearError();
  void requestEventsCatchUp() override;
  // Leaves lobby and game: answers still on their way are dropped, heartbeats on their way are
  // awaited, the server is told that the user left, the push channel closes and everything but
  // the client is forgotten.
  QCoro::Task<> leaveGame() override;
  // At application shutdown: stops everything and closes the client.
  void dispose();

 signals:
  // The last heartbeat request in flight has ended.
  void heartbeatsSettled();

 private:
  template <typename T>
  QCoro::Task<T> _run(QCoro::Task<T> action);
  QCoro::Task<QString> _requireCurrentUserId();
  // _run of the request made for the current user, registering the user first when needed.
  template <typename T>
  QCoro::Task<T> _runAsUser(std::function<QCoro::Task<T>(const QString& userId)> request);
  // As _runAsUser, then stores the lobby (joining its hub group when asked) and reads its
  // session.
  QCoro::Task<BackendLobby> _lobbyOperation(
      std::function<QCoro::Task<BackendLobby>(const QString& userId)> request, bool joinGroup);
  // As _runAsUser, then stores the session and refreshes the events.
  QCoro::Task<BackendGameSession> _sessionOperation(
      std::function<QCoro::Task<BackendGameSession>(const QString& userId)> request);
  QCoro::Task<> _refreshSessionFromLobby();
  QCoro::Task<BackendLobby> _storeLobby(BackendLobby lobby, bool joinGroup);
  QCoro::Task<BackendGameSession> _storeSessionAndRefreshEvents(BackendGameSession session);
  // Both keep the session held when the answer is older than it.
  void _storeSession(BackendGameSession session);
  // As _storeSession, and takes up a session other than the one held, dropping its events.
  void _takeUpSession(BackendGameSession session);
  void _mergeEvents(std::vector<BackendGameSessionEvent> fetched, bool incremental);
  std::optional<std::int64_t> _lastSequenceNo() const;
  void _recordFailure(std::exception_ptr error);
  void _ensureHeartbeat();
  QCoro::Task<> _pingHealth();
  // The heartbeat request itself, counted until it ends even when _pingHealth stopped waiting.
  QCoro::Task<BackendGameSession> _sendHeartbeat(QString sessionId, QString userId);
  QCoro::Task<> _resyncAfterReconnect();
  QCoro::Task<> _connectSignalR();
  void _joinLobbyGroupInBackground(const QString& lobbyId);
  void _joinSessionGroupInBackground(const QString& sessionId);
  QCoro::Task<> _onLobbyUpdated(QString lobbyId);
  QCoro::Task<> _onSessionUpdated(QString sessionId);
  QCoro::Task<> _refreshAfterFlagFall(QString sessionId);
  // Whether the session's events hold this user's move after `after`; reads them in full.
  QCoro::Task<bool> _moveWasTaken(QString sessionId, QString userId, QString move,
                                  std::int64_t after);
  QCoro::Task<> _catchUp(QString sessionId, std::optional<std::int64_t> after);
  void _dropSignalR();
  void _readPushesMissedWhileBusy();

  BackendApiClient& _client;
  OnlineIdentityService& _identity;
  SignalRFactory _signalRFactory;
  OnlinePvpTimings _timings;

  bool _busy = false;
  // A push that came while a request ran, read once that request has ended.
  std::optional<QString> _lobbyPushWhileBusy;
  std::optional<QString> _sessionPushWhileBusy;
  std::optional<QString> _errorMessage;
  std::optional<NetworkErrorKind> _errorKind;
  std::optional<BackendUser> _currentUser;
  std::optional<BackendLobby> _lobby;
  std::optional<BackendGameSession> _session;
  std::vector<BackendGameSessionEvent> _events;
  std::optional<QDateTime> _lostSince;
  bool _catchUpInFlight = false;
  // Raised by leaveGame only: a request that started under an older value was abandoned.
  std::uint64_t _requestGeneration = 0;
  QTimer* _heartbeatTimer = nullptr;
  int _heartbeatsInFlight = 0;
  QPointer<OnlineSignalRService> _signalR;
  std::vector<QMetaObject::Connection> _signalRConnections;
  bool _disposed = false;
};

}  // namespace zorvathan
