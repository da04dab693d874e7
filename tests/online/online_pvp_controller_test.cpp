/*
 * Drives OnlinePvpController against a LocalHttpServer that answers fixed paths for session s1,
 * and against a FakeSignalRService whose signals the tests emit by hand. The fixture registers
 * default answers for registration, session read, presence, heartbeat and events, then builds a
 * controller whose hub factory records the fake hub it hands out. Most tests take up the session
 * through resumeWith, then trigger refreshes, moves, heartbeats, pushes and leaving. They check
 * the merged event list, the error and lost-connection state, and exactly which requests reached
 * the server. Timing is set through OnlinePvpTimings and through server answers that are delayed
 * by a number of milliseconds or held until release().
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "core/online/backend_api_client.h"
#include "core/online/online_identity_service.h"
#include "core/online/online_pvp_controller.h"
#include "core/online/online_signalr_service.h"
#include "core/platform/credential_store.h"
#include "core/platform/online_request_abandoned.h"
#include "core/platform/preferences_store.h"
#include "support/local_http_server.h"
#include "support/test_support.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using testing::awaitTask;
using testing::LocalHttpServer;
using testing::runEventsFor;
using testing::waitUntil;

// Reads of the session name the viewer once the user is registered.
const QByteArray kSessionPath = "/api/game-sessions/s1?viewerUserId=me";
// With "?afterSequenceNo=N" appended it is an incremental read; requestsTo counts by the full
// path, so full and incremental reads are counted apart.
const QByteArray kEventsPath = "/api/game-sessions/s1/events";
const QByteArray kHeartbeatPath = "/api/game-sessions/s1/heartbeat";
const QByteArray kPresencePath = "/api/game-sessions/s1/presence";

// The defaults give an active session s1 in which "me" plays White and the initial position is
// still the hidden placeholder, which revealedInitialFen does not report.
QByteArray sessionBody(const char* id = "s1", bool completed = false,
                       const char* viewerSide = "White",
                       const char* initialFen = "hidden-setup-pending-reveal") {
  // currentFen starts equal to initialFen, and a completed session also gets completedAtUtc, which
  // tests wait on.
  Json session{{"id", id},
               {"publicId", "p"},
               {"status", completed ? "Completed" : "Active"},
               {"mode", "Friend"},
               {"visibilityMode", "Hidden"},
               {"initialFen", initialFen},
               {"currentFen", initialFen},
               {"moveCount", 0},
               {"pliesPlayed", 0},
               {"startedAtUtc", "2026-12-14T10:00:00Z"},
               {"completedAtUtc", completed ? Json("2026-12-14T10:30:00Z") : Json()},
               {"updatedAtUtc", "2026-12-14T10:00:00Z"},
               {"version", 1},
               {"viewerContext",
                {{"viewerUserId", "me"},
                 {"side", viewerSide},
                 {"connectedState", "Connected"},
                 {"isMyTurn", true},
                 {"canSubmitMoves", true},
                 {"isPrivateStateVisible", true}}},
               {"players", Json::array()}};
  return QByteArray::fromStdString(session.dump());
}

// "me" is the second participant with the given seat; passing a session id turns the status to
// Started and fills startedGameSessionId.
QByteArray lobbyBody(const char* id, const char* seat, std::optional<const char*> sessionId) {
  Json lobby{{"id", id},
             {"publicId", "p"},
             {"joinCode", "CODE"},
             {"status", sessionId ? "Started" : "Open"},
             {"mode", "Friend"},
             {"timeControl", nullptr},
             {"isHiddenSetupEnabled", true},
             {"hostUserId", "host"},
             {"createdAtUtc", "2026-12-14T10:00:00Z"},
             {"updatedAtUtc", "2026-12-14T10:00:00Z"},
             {"startedGameSessionId", sessionId ? Json(*sessionId) : Json()},
             {"version", 1},
             {"participants",
              {{{"userId", "other"},
                {"seat", "Host"},
                {"isReady", true},
                {"joinedAtUtc", "2026-12-14T10:00:00Z"}},
               {{"userId", "me"},
                {"seat", seat},
                {"isReady", false},
                {"joinedAtUtc", "2026-12-14T10:00:00Z"}}}}};
  return QByteArray::fromStdString(lobby.dump());
}

// A record's body with some of its keys changed.
QByteArray withKeys(const QByteArray& body, const Json& changes) {
  // Each key in changes is replaced or added; withKeys(sessionBody(), {{"version", 2}}) changes
  // only the version.
  Json record = Json::parse(body.toStdString());
  for (const auto& [key, value] : changes.items()) record[key] = value;
  return QByteArray::fromStdString(record.dump());
}

// Each number becomes both id and sequenceNo of a move_accepted event, kept in the given order and
// with repeats, so tests can feed unsorted input.
QByteArray eventsBody(const std::vector<int>& sequenceNumbers) {
  Json events = Json::array();
  for (int number : sequenceNumbers) {
    events.push_back({{"id", number},
                      {"sequenceNo", number},
                      {"eventType", "move_accepted"},
                      {"actorUserId", "me"},
                      {"payloadJson", "{\"move\":\"e2e4\"}"},
                      {"createdAtUtc", "2026-12-14T10:00:00Z"}});
  }
  return QByteArray::fromStdString(events.dump());
}

// The code string is what tests later see as an ApiErrorCode, for example MOVE_REJECTED as
// moveRejected.
QByteArray refusal(const char* code, const char* message) {
  return QByteArray::fromStdString(Json{{"message", message}, {"code", code}}.dump());
}

std::vector<std::int64_t> sequenceNumbers(const std::vector<BackendGameSessionEvent>& events) {
  std::vector<std::int64_t> numbers;
  for (const auto& event : events) numbers.push_back(event.sequenceNo);
  return numbers;
}

// The push channel as the controller sees it: the test raises its signals.
class FakeSignalRService : public OnlineSignalRService {
 public:
  // Polls every 5 ms while held, so clearing held lets connect finish within one poll before it
  // marks the hub connected.
  QCoro::Task<> connect() override {
    while (held) {
      QCoro::Task<> waiting = QCoro::sleepFor(5ms);
      co_await std::move(waiting);
    }
    connected = true;
  }
  bool isConnected() const override { return connected; }
  // Joins are recorded in order with a kind prefix, so tests compare lists such as "session:s1".
  QCoro::Task<> joinLobbyGroup(QString lobbyId) override {
    joined.push_back(QStringLiteral("lobby:") + lobbyId);
    co_return;
  }
  QCoro::Task<> joinSessionGroup(QString sessionId) override {
    joined.push_back(QStringLiteral("session:") + sessionId);
    co_return;
  }
  QCoro::Task<> dispose() override {
    connected = false;
    co_return;
  }

  // A hub that takes its time to connect: connect() waits while this is set.
  bool held = false;
  // Read by isConnected; tests wait on it before emitting pushes.
  bool connected = false;
  QStringList joined;
};

// Lets a timer of this period fire this many times: whatever a timer of the same period, started
// earlier, would do in that time has had its chances (no wall-clock window).
void letTimerTicksPass(std::chrono::milliseconds period, int count) {
  // The lambda captures locals by reference; the probe is a local too and is destroyed when the
  // function returns, which disconnects it before the locals go away.
  int ticks = 0;
  QTimer probe;
  probe.setInterval(period);
  QObject::connect(&probe, &QTimer::timeout, [&] { ++ticks; });
  probe.start();
  // A failed ASSERT here returns only from this helper, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  ASSERT_TRUE(waitUntil([&] { return ticks >= count; }));
}

class OnlinePvpControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registered user is "me" with token "tok", which is why the session and lobby reads name
    // viewerUserId=me.
    server.answer("/api/users/ensure",
                  {200, R"({"id":"me","publicId":"p","createdAtUtc":"2026-01-01T00:00:00Z",)"
                        R"("token":"tok"})"});
    server.answer(kSessionPath, {200, sessionBody()});
    server.answer(kPresencePath, {200, sessionBody()});
    server.answer(kHeartbeatPath, {200, sessionBody()});
    server.answer(kEventsPath, {200, eventsBody({})});
    // A one-hour first period keeps heartbeats out of tests that do not set their own timings.
    makeController(OnlinePvpTimings{1h, 4s, 4s});
  }

  // A patient controller's client waits for an answer as long as a test holds it back.
  void makeController(OnlinePvpTimings timings, bool patient = false) {
    // The old controller is destroyed before the new one is built; the QPointer to its hub then
    // reads null.
    controller.reset();
    controller = std::make_unique<OnlinePvpController>(
        patient ? patientClient : client, patient ? patientIdentity : identity,
        [this](std::optional<QString>) {
          // The held flag is copied when the controller asks for a hub, so holdHubConnection must
          // be set before that happens.
          auto hub = std::make_unique<FakeSignalRService>();
          hub->held = holdHubConnection;
          // The controller keeps the hub; the fixture only watches it through the QPointer.
          this->hub = hub.get();
          return hub;
        },
        timings);
  }

  // Takes up session s1 holding the events with these numbers.
  void resumeWith(const std::vector<int>& held) {
    // Registered before resuming because taking up the session reads its events.
    server.answer(kEventsPath, {200, eventsBody(held)});
    awaitTask(controller->resumeSession(BackendGameSession::fromJson(Json::parse(sessionBody()))));
    // Waits for the hub so later pushes and joins reach a connected fake.
    ASSERT_TRUE(waitUntil([&] { return hub && hub->connected; }));
  }

  QTemporaryDir folder;
  LocalHttpServer server;
  // Short enough for a test to outwait it.
  BackendApiClient client{server.origin(), 1500ms};
  PreferencesStore preferences{folder.filePath(QStringLiteral("prefs.json"))};
  MemoryCredentialStore credentials;
  OnlineIdentityService identity{client, preferences, credentials, QStringLiteral("test.")};
  // Waits an hour, so answers a test holds back never time out on this client.
  BackendApiClient patientClient{server.origin(), 1h};
  OnlineIdentityService patientIdentity{patientClient, preferences, credentials,
                                        QStringLiteral("test.")};
  QPointer<FakeSignalRService> hub;
  bool holdHubConnection = false;
  // Declared last, so it is destroyed before the clients, identities and server it uses.
  std::unique_ptr<OnlinePvpController> controller;
};

// Examples from the table: a full read of 1 to 7 while 1 to 9 are held keeps 8 and 9, and an
// incremental read after 9 returning 9 and 10 adds only 10.
TEST_F(OnlinePvpControllerTest, EventsAreMergedInOrderWithoutDuplicates) {
  struct Case {
    const char* name;
    std::vector<int> held;
    std::optional<int> after;
    std::vector<int> fetched;
    std::vector<std::int64_t> expected;
  };
  const std::vector<Case> cases{
      {"a full read older than the held list keeps the newer events",
       {1, 2, 3, 4, 5, 6, 7, 8, 9},
       {},
       {1, 2, 3, 4, 5, 6, 7},
       {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"a newer full read replaces the list", {1, 2, 3}, {}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
      {"a full read comes sorted and unique", {}, {}, {3, 1, 2, 2}, {1, 2, 3}},
      {"an empty full read keeps what is held", {1, 2, 3}, {}, {}, {1, 2, 3}},
      {"an incremental read skips what is held",
       {1, 2, 3, 4, 5, 6, 7, 8, 9},
       9,
       {9, 10},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"an incremental read out of order", {1, 2}, 2, {5, 3, 4, 3}, {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resumeWith(c.held);
    // Taking up the session must load exactly the held events before the read under test.
    ASSERT_EQ(controller->sessionEvents().size(), c.held.size());
    QByteArray path = kEventsPath;
    // With an after value the read goes to the incremental path, so only that answer applies.
    if (c.after) path += "?afterSequenceNo=" + QByteArray::number(*c.after);
    server.answer(path, {200, eventsBody(c.fetched)});
    const auto fetched = awaitTask(controller->refreshEvents(
        QStringLiteral("s1"), c.after ? std::optional<std::int64_t>(*c.after) : std::nullopt));
    // refreshEvents hands back what the server sent untouched: four events for 5, 3, 4, 3 even
    // though only three are merged.
    EXPECT_EQ(fetched.size(), c.fetched.size());
    EXPECT_EQ(sequenceNumbers(controller->sessionEvents()), c.expected);
    // Taking up the session held again would keep its events: each case starts afresh.
    awaitTask(controller->leaveGame());
  }
}

TEST_F(OnlinePvpControllerTest, AnAnswerAfterLeavingChangesNothing) {
  resumeWith({1});
  // Answered after 300 ms, so leaving happens while the read is still running.
  server.answer(kSessionPath, {200, sessionBody(), 300});
  std::exception_ptr failure;
  bool ended = false;
  // The coroutine runs until its first suspension right away; failure and ended outlive it because
  // the test waits for ended.
  [](OnlinePvpController* controller, std::exception_ptr& failure, bool& ended) -> QCoro::Task<> {
    try {
      QCoro::Task<BackendGameSession> refreshing = controller->refreshSession(QStringLiteral("s1"));
      co_await std::move(refreshing);
    } catch (...) {
      failure = std::current_exception();
    }
    ended = true;
  }(controller.get(), failure, ended);
  // The pending read makes the controller busy.
  EXPECT_TRUE(controller->isBusy());
  // Leaving abandons the read: its caller gets OnlineRequestAbandoned instead of the late answer.
  awaitTask(controller->leaveGame());
  ASSERT_TRUE(waitUntil([&] { return ended; }));
  ASSERT_TRUE(failure);
  EXPECT_THROW(std::rethrow_exception(failure), OnlineRequestAbandoned);
  EXPECT_FALSE(controller->isBusy());
  // Leaving clears the session, user, errors, lost-connection time and events alike.
  EXPECT_FALSE(controller->session());
  EXPECT_FALSE(controller->currentUser());
  EXPECT_FALSE(controller->errorMessage());
  EXPECT_FALSE(controller->connectionLostSince());
  EXPECT_TRUE(controller->sessionEvents().empty());
  // Leaving told the server that the user is gone.
  const auto& last = server.requests().back();
  // The request made last was the presence report, with connected set to false.
  EXPECT_EQ(last.path, kPresencePath);
  EXPECT_EQ(Json::parse(last.body.toStdString()).at("connected"), false);
}

TEST_F(OnlinePvpControllerTest, HeartbeatsMarkTheLostConnectionOnceAndResyncOnceOnRecovery) {
  // Heartbeats every 40 ms with a 500 ms wait, so failures pile up quickly.
  makeController(OnlinePvpTimings{40ms, 500ms, 4s});
  resumeWith({1});
  server.answer(kHeartbeatPath, {503, refusal("INTERNAL_ERROR", "down")});
  ASSERT_TRUE(waitUntil([&] { return controller->connectionLostSince().has_value(); }));
  // The loss time is kept so later failures can be shown not to move it.
  const QDateTime lostSince = *controller->connectionLostSince();
  EXPECT_EQ(controller->errorKind(), NetworkErrorKind::connectionLost);
  EXPECT_EQ(controller->errorMessage(),
            QStringLiteral("Connection to the server was lost. Trying to reconnect\u2026"));
  int changes = 0;
  // Counts changes only from here on; none while failures go on shows the loss is announced once.
  QObject::connect(controller.get(), &OnlinePvpController::changed, [&] { ++changes; });
  const int beats = server.requestsTo(kHeartbeatPath);
  ASSERT_TRUE(waitUntil([&] { return server.requestsTo(kHeartbeatPath) >= beats + 3; }));
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(controller->connectionLostSince(), lostSince);

  // Reads counted before recovery, so the resync can be shown to read each exactly once.
  const int eventReads = server.requestsTo(kEventsPath);
  const int sessionReads = server.requestsTo(kSessionPath);
  hub->joined.clear();
  // The first successful heartbeat ends the loss.
  server.answer(kHeartbeatPath, {200, sessionBody()});
  ASSERT_TRUE(waitUntil([&] { return !controller->connectionLostSince(); }));
  EXPECT_FALSE(controller->errorMessage());
  EXPECT_FALSE(controller->errorKind());
  // Recovery reads the session once, reads the events once and rejoins the session group once.
  ASSERT_TRUE(waitUntil([&] { return server.requestsTo(kSessionPath) == sessionReads + 1; }));
  const int recovered = server.requestsTo(kHeartbeatPath);
  // Three more heartbeats give the resync room to repeat; the counts below show it did not.
  ASSERT_TRUE(waitUntil([&] { return server.requestsTo(kHeartbeatPath) >= recovered + 3; }));
  EXPECT_EQ(server.requestsTo(kEventsPath), eventReads + 1);
  EXPECT_EQ(server.requestsTo(kSessionPath), sessionReads + 1);
  EXPECT_EQ(hub->joined, QStringList{QStringLiteral("session:s1")});
}

TEST_F(OnlinePvpControllerTest, NoHeartbeatGoesOutWhileARequestIsInFlight) {
  makeController(OnlinePvpTimings{30ms, 500ms, 4s}, true);
  // Registering first keeps the ensure request out of what this test waits on.
  awaitTask(controller->ensureIdentity());
  // Taking up the session reads its events, and that answer is held. Without a session no
  // heartbeat went out before, so none can be on its way while the request runs.
  server.answer(kEventsPath, {.status = 200, .body = eventsBody({1}), .held = true});
  bool done = false;
  [](OnlinePvpController* controller, bool& done) -> QCoro::Task<> {
    QCoro::Task<> resuming =
        controller->resumeSession(BackendGameSession::fromJson(Json::parse(sessionBody())));
    co_await std::move(resuming);
    done = true;
  }(controller.get(), done);
  // The events read has reached the server and is held there.
  ASSERT_TRUE(waitUntil([&] { return server.requestsTo(kEventsPath) == 1; }));
  // Started after the heartbeat's timer with its period, a probe's ticks count its chances.
  ASSERT_NO_FATAL_FAILURE(letTimerTicksPass(30ms, 8));
  EXPECT_FALSE(done);
  EXPECT_TRUE(controller->isBusy());
  // Eight heartbeat periods passed and no heartbeat was sent while the read was open.
  EXPECT_EQ(server.requestsTo(kHeartbeatPath), 0);
  // Later event reads get this answer at once; release lets the held one out.
  server.answer(kEventsPath, {200, eventsBody({1})});
  server.release();
  ASSERT_TRUE(waitUntil([&] { return done; }));
  // Heartbeats begin once taking up the session has ended.
  ASSERT_TRUE(waitUntil([&] { return server.requestsTo(kHeartbeatPath) > 0; }));
}

TEST_F(OnlinePvpControllerTest, LeavingWaitsForAHeartbeatOnItsWay) {
  // The heartbeat's own wait gives up long before its request ends: the leave must still wait.
  makeController(OnlinePvpTimings{30ms, 100ms, 4s}, true);
  resumeWith({});
  // Taking up the session reported this player present.
  const int presenceReports = server.requestsTo(kPresencePath);
  server.answer(kHeartbeatPath, {.status = 200, .body = sessionBody(), .held = true});
  // At least one heartbeat reached the server and is held there.
  ASSERT_TRUE(waitUntil([&] { return server.requestsTo(kHeartbeatPath) > 0; }));
  bool left = false;
  [](OnlinePvpController* controller, bool& left) -> QCoro::Task<> {
    QCoro::Task<> leaving = controller->leaveGame();
    co_await std::move(leaving);
    left = true;
  }(controller.get(), left);
  // A probe's ticks give a presence report sent at once its chances to arrive.
  ASSERT_NO_FATAL_FAILURE(letTimerTicksPass(30ms, 8));
  // While that heartbeat is open, leaving neither finishes nor sends its presence report.
  EXPECT_FALSE(left);
  EXPECT_EQ(server.requestsTo(kPresencePath), presenceReports);
  const qsizetype beforeRelease = server.requests().size();
  server.release();
  ASSERT_TRUE(waitUntil([&] { return left; }));
  // Exactly one presence report follows the release.
  ASSERT_EQ(server.requestsTo(kPresencePath), presenceReports + 1);
  // Nothing of this player reaches the server after it said it left.
  const QList<LocalHttpServer::Request>& requests = server.requests();
  EXPECT_GE(requests.size(), beforeRelease + 1);
  // The last request the server got is the report that this player left.
  EXPECT_EQ(requests.back().path, kPresencePath);
  EXPECT_EQ(Json::parse(requests.back().body.toStdString())["connected"], false);
}

TEST_F(OnlinePvpControllerTest, RefusedMovesAndFlagFalls) {
  resumeWith({});
  const QByteArray movesPath = "/api/game-sessions/s1/moves";

  // A 409 with MOVE_REJECTED refuses the move.
  server.answer(movesPath, {409, refusal("MOVE_REJECTED", "Illegal move")});
  try {
    awaitTask(controller->submitMove(QStringLiteral("e2e5"), QStringLiteral("fen"),
                                     QStringLiteral("s1")));
    // Reached only if the refusal did not throw.
    ADD_FAILURE() << "the refusal did not reach the caller";
  } catch (const BackendApiException& error) {
    EXPECT_EQ(error.code, ApiErrorCode::moveRejected);
  }
  // The server's message becomes the error message, while errorKind stays empty for a refusal.
  EXPECT_EQ(controller->errorMessage(), QStringLiteral("Illegal move"));
  EXPECT_FALSE(controller->errorKind());
  // The server answered: a refusal is no lost connection.
  EXPECT_FALSE(controller->connectionLostSince());

  // Nor does one keep up a loss that an unanswered read started: the server was reached.
  server.answer(kSessionPath, {200, sessionBody(), 2500});
  EXPECT_ANY_THROW(awaitTask(controller->refreshSession(QStringLiteral("s1"))));
  ASSERT_TRUE(controller->connectionLostSince());
  // Later session reads are answered at once.
  server.answer(kSessionPath, {200, sessionBody()});
  server.answer(movesPath, {409, refusal("SESSION_PAUSED", "Paused")});
  EXPECT_THROW(awaitTask(controller->submitMove(QStringLiteral("e2e4"), QStringLiteral("fen"),
                                                QStringLiteral("s1"))),
               BackendApiException);
  // The paused refusal clears the loss the timed-out read started.
  EXPECT_FALSE(controller->connectionLostSince());
  EXPECT_FALSE(controller->errorKind());

  const int sessionReads = server.requestsTo(kSessionPath);
  // A TIME_EXPIRED refusal leaves no error message, unlike MOVE_REJECTED, and makes the controller
  // read the session itself.
  server.answer(movesPath, {409, refusal("TIME_EXPIRED", "Time is up")});
  try {
    awaitTask(controller->submitMove(QStringLiteral("e2e4"), QStringLiteral("fen"),
                                     QStringLiteral("s1")));
    ADD_FAILURE() << "the refusal did not reach the caller";
  } catch (const BackendApiException& error) {
    EXPECT_EQ(error.code, ApiErrorCode::timeExpired);
  }
  EXPECT_FALSE(controller->errorMessage());
  EXPECT_FALSE(controller->connectionLostSince());
  // The session with the game's end is fetched soon after.
  server.answer(kSessionPath, {200, sessionBody("s1", true)});
  EXPECT_TRUE(waitUntil([&] { return server.requestsTo(kSessionPath) > sessionReads; }));
  EXPECT_TRUE(waitUntil([&] { return controller->session()->completedAtUtc.has_value(); }));
}

// While the server fails, the error does not vanish each time a request starts; an answer ends it.
TEST_F(OnlinePvpControllerTest, AnErrorStaysUntilALaterRequestHasAnOutcome) {
  resumeWith({1});
  // A 503 makes the first read fail and set an error message.
  server.answer(kSessionPath, {503, refusal("INTERNAL_ERROR", "down")});
  EXPECT_THROW(awaitTask(controller->refreshSession(QStringLiteral("s1"))), BackendApiException);
  const std::optional<QString> told = controller->errorMessage();
  ASSERT_TRUE(told);
  const int reads = server.requestsTo(kSessionPath);
  // The retry is held so its in-flight state can be inspected.
  server.answer(kSessionPath, {.status = 200, .body = sessionBody(), .held = true});
  QCoro::Task<BackendGameSession> retry = controller->refreshSession(QStringLiteral("s1"));
  ASSERT_TRUE(waitUntil([&] { return server.requestsTo(kSessionPath) == reads + 1; }));
  EXPECT_TRUE(controller->isBusy());
  // Starting the retry does not clear the earlier message.
  EXPECT_EQ(controller->errorMessage(), told);
  server.release();
  awaitTask(std::move(retry));
  // The retry's answer clears the message and its kind.
  EXPECT_FALSE(controller->errorMessage());
  EXPECT_FALSE(controller->errorKind());
}

TEST_F(OnlinePvpControllerTest, AMoveWithoutAnswerCountsAsSentOnlyWhenTheServerTookIt) {
  struct Case {
    const char* name;
    std::vector<int> eventsAfter;
    bool sent;
  };
  const std::vector<Case> cases{
      {"the events hold the move", {1, 2}, true},
      {"the events do not", {1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resumeWith({1});
    const int sends = server.requestsTo("/api/game-sessions/s1/moves");
    // The delay is longer than the client's wait, so the move gets no answer.
    server.answer("/api/game-sessions/s1/moves", {200, sessionBody(), 2500});
    // The events read decides: event 2, beyond the held 1, means the server took the move.
    server.answer(kEventsPath, {200, eventsBody(c.eventsAfter)});
    bool sent = false;
    try {
      const BackendGameSession session = awaitTask(controller->submitMove(
          QStringLiteral("e2e4"), QStringLiteral("fen"), QStringLiteral("s1")));
      sent = true;
      EXPECT_EQ(session.id, QStringLiteral("s1"));
    } catch (const BackendApiException&) {
      // A lost answer must not surface as a server refusal.
      ADD_FAILURE() << "no answer is no refusal";
    } catch (const std::exception&) {
    }
    EXPECT_EQ(sent, c.sent);
    // An error is shown only when the move could not be confirmed.
    EXPECT_EQ(controller->errorMessage().has_value(), !c.sent);
    // Never sent twice.
    EXPECT_EQ(server.requestsTo("/api/game-sessions/s1/moves"), sends + 1);
    server.answer(kEventsPath, {200, eventsBody({})});
    awaitTask(controller->leaveGame());
  }
}

TEST_F(OnlinePvpControllerTest, ACatchUpRunsOnceAtATimeAndGivesUpWaitingAfterItsTime) {
  // A catch-up waits 150 ms.
  makeController(OnlinePvpTimings{1h, 4s, 150ms});
  resumeWith({1, 2});
  const QByteArray incremental = kEventsPath + "?afterSequenceNo=2";
  // The answer comes after 400 ms, well past that wait.
  server.answer(incremental, {200, eventsBody({3}), 400});
  controller->requestEventsCatchUp();
  // A second request while one runs starts no new read.
  controller->requestEventsCatchUp();
  EXPECT_TRUE(controller->isEventsCatchUpInFlight());
  ASSERT_TRUE(waitUntil([&] { return !controller->isEventsCatchUpInFlight(); }));
  EXPECT_EQ(server.requestsTo(incremental), 1);
  // When the wait ends, event 3 has not arrived yet.
  EXPECT_EQ(controller->sessionEvents().size(), 2u);
  // The late answer still brings its event.
  EXPECT_TRUE(waitUntil([&] { return controller->sessionEvents().size() == 3; }));
  // The late answer was stored without a second read.
  EXPECT_EQ(server.requestsTo(incremental), 1);
}

TEST_F(OnlinePvpControllerTest, OnlyAFinishedGameIsDiscarded) {
  resumeWith({1});
  // The session is still running, so discarding keeps it and its events.
  controller->discardFinishedGame();
  EXPECT_TRUE(controller->session());
  EXPECT_EQ(controller->sessionEvents().size(), 1u);

  server.answer(kSessionPath, {200, sessionBody("s1", true)});
  awaitTask(controller->refreshSession(QStringLiteral("s1")));
  controller->discardFinishedGame();
  EXPECT_FALSE(controller->session());
  EXPECT_TRUE(controller->sessionEvents().empty());
  // Discarding the finished game keeps the registered user.
  EXPECT_EQ(controller->currentUserId(), QStringLiteral("me"));
}

TEST_F(OnlinePvpControllerTest, AnAnswerAboutAnotherSessionIsNotStored) {
  resumeWith({1});
  server.answer("/api/game-sessions/old?viewerUserId=me", {200, sessionBody("old")});
  server.answer("/api/game-sessions/old/events", {200, eventsBody({1, 2, 3, 4})});
  // Both reads of "old" answer their caller, but the held session stays s1.
  awaitTask(controller->refreshSession(QStringLiteral("old")));
  awaitTask(controller->refreshEvents(QStringLiteral("old")));
  EXPECT_EQ(controller->session()->id, QStringLiteral("s1"));
  // The four events of "old" did not replace the one held for s1.
  EXPECT_EQ(controller->sessionEvents().size(), 1u);
}

TEST_F(OnlinePvpControllerTest, PushesRefreshTheWatchedLobbyAndSession) {
  resumeWith({1, 2});
  const QByteArray incremental = kEventsPath + "?afterSequenceNo=2";
  server.answer(incremental, {200, eventsBody({3})});
  const int sessionReads = server.requestsTo(kSessionPath);
  // A push for another session is ignored; the push for s1 reads the session once and the events
  // after the highest held number, 2.
  emit hub->sessionUpdated(QStringLiteral("another"));
  emit hub->sessionUpdated(QStringLiteral("s1"));
  ASSERT_TRUE(waitUntil([&] { return server.requestsTo(kSessionPath) == sessionReads + 1; }));
  EXPECT_EQ(server.requestsTo(incremental), 1);
  EXPECT_EQ(sequenceNumbers(controller->sessionEvents()), (std::vector<std::int64_t>{1, 2, 3}));

  // After a reconnection the groups are joined again and everything is read in full.
  hub->joined.clear();
  // After a reconnection the events are read in full, without afterSequenceNo.
  const int fullReads = server.requestsTo(kEventsPath);
  emit hub->reconnected();
  ASSERT_TRUE(waitUntil([&] { return server.requestsTo(kSessionPath) == sessionReads + 2; }));
  EXPECT_EQ(server.requestsTo(kEventsPath), fullReads + 1);
  // Only the held session's group is joined again.
  EXPECT_EQ(hub->joined, QStringList{QStringLiteral("session:s1")});

  // A lobby's push refreshes only the lobby held.
  server.answer("/api/lobbies/l1?viewerUserId=me", {200, lobbyBody("l1", "Guest", {})});
  // Reading l1 makes it the held lobby.
  awaitTask(controller->refreshLobby(QStringLiteral("l1")));
  const int lobbyReads = server.requestsTo("/api/lobbies/l1?viewerUserId=me");
  // The push for l2 triggers no read; the push for l1 triggers exactly one.
  emit hub->lobbyUpdated(QStringLiteral("l2"));
  emit hub->lobbyUpdated(QStringLiteral("l1"));
  EXPECT_TRUE(waitUntil(
      [&] { return server.requestsTo("/api/lobbies/l1?viewerUserId=me") == lobbyReads + 1; }));
  // Leaves time for any extra read before the count is checked again.
  runEventsFor(50ms);
  EXPECT_EQ(server.requestsTo("/api/lobbies/l1?viewerUserId=me"), lobbyReads + 1);
}

// A push is not dropped for coming while a request runs: it is read once that request ends.
TEST_F(OnlinePvpControllerTest, APushThatComesWhileARequestRunsIsReadOnceItEnds) {
  resumeWith({1});
  const QByteArray incremental = kEventsPath + "?afterSequenceNo=1";
  server.answer(incremental, {200, eventsBody({2})});
  const int reads = server.requestsTo(kSessionPath);
  // The session read is held so the push arrives while the controller is busy.
  server.answer(kSessionPath, {.status = 200, .body = sessionBody(), .held = true});
  // The task starts on creation; it is kept only so the request stays alive.
  QCoro::Task<BackendGameSession> slow = controller->refreshSession(QStringLiteral("s1"));
  ASSERT_TRUE(controller->isBusy());
  emit hub->sessionUpdated(QStringLiteral("s1"));
  // Only the held read has gone out so far; the push is still waiting.
  ASSERT_TRUE(waitUntil([&] { return server.requestsTo(kSessionPath) == reads + 1; }));
  // Later session reads get this answer without being held.
  server.answer(kSessionPath, {200, sessionBody()});
  server.release();
  // Once the held read ends, the queued push is processed and its incremental read goes out.
  ASSERT_TRUE(waitUntil([&] { return server.requestsTo(incremental) == 1; }));
  ASSERT_TRUE(waitUntil([&] {
    return sequenceNumbers(controller->sessionEvents()) == std::vector<std::int64_t>{1, 2};
  }));
}

// Two reads in flight may be answered out of order: the answer made first is not stored over the
// newer one.
TEST_F(OnlinePvpControllerTest, AnAnswerOvertakenByANewerOneIsNotStored) {
  const char* moved = "4k3/8/8/8/4P3/8/8/4K3 b - - 0 1";
  struct Case {
    const char* name;
    QByteArray older;
    QByteArray newer;
  };
  // What tells the answers apart, readable in a failure.
  const auto shown = [](const BackendGameSession& session) {
    // Missing version or plies show as -1, so a failure message stays readable.
    return std::tuple(session.version.value_or(-1), session.pliesPlayed.value_or(-1),
                      session.currentFen.value_or(QString()).toStdString(), session.isPaused);
  };
  // In each case the newer answer has a higher version, or the same version with more plies
  // played.
  const std::vector<Case> cases{
      {"a move", withKeys(sessionBody(), {{"version", 1}, {"pliesPlayed", 0}}),
       withKeys(sessionBody(), {{"version", 2}, {"pliesPlayed", 1}, {"currentFen", moved}})},
      {"a pause", withKeys(sessionBody(), {{"version", 2}, {"isPaused", false}}),
       withKeys(sessionBody(), {{"version", 3}, {"isPaused", true}})},
      {"a move, by its plies alone", withKeys(sessionBody(), {{"version", 4}, {"pliesPlayed", 0}}),
       withKeys(sessionBody(), {{"version", 4}, {"pliesPlayed", 1}, {"currentFen", moved}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resumeWith({1});
    const BackendGameSession newer =
        BackendGameSession::fromJson(Json::parse(c.newer.toStdString()));
    const int reads = server.requestsTo(kSessionPath);
    // The older answer is held, so the newer read overtakes it.
    server.answer(kSessionPath, {.status = 200, .body = c.older, .held = true});
    QCoro::Task<BackendGameSession> slow = controller->refreshSession(QStringLiteral("s1"));
    ASSERT_TRUE(waitUntil([&] { return server.requestsTo(kSessionPath) == reads + 1; }));
    server.answer(kSessionPath, {200, c.newer});
    // The newer answer is stored first.
    awaitTask(controller->refreshSession(QStringLiteral("s1")));
    ASSERT_EQ(shown(*controller->session()), shown(newer));
    // Releasing delivers the older answer late.
    server.release();
    // The late answer is the older one and reaches its caller all the same.
    ASSERT_NE(shown(awaitTask(std::move(slow))), shown(newer));
    // The stored session is still the newer one.
    EXPECT_EQ(shown(*controller->session()), shown(newer));
    awaitTask(controller->leaveGame());
  }

  // A lobby read before the match started does not take the started session away.
  resumeWith({1});
  const QByteArray lobbyPath = "/api/lobbies/l1?viewerUserId=me";
  // An older lobby, version 1, with no session yet, held back.
  server.answer(lobbyPath, {.status = 200,
                            .body = withKeys(lobbyBody("l1", "Guest", {}), {{"version", 1}}),
                            .held = true});
  QCoro::Task<BackendLobby> slowLobby = controller->refreshLobby(QStringLiteral("l1"));
  ASSERT_TRUE(waitUntil([&] { return server.requestsTo(lobbyPath) == 1; }));
  // The newer lobby, version 2, names the started session s1.
  server.answer(lobbyPath, {200, withKeys(lobbyBody("l1", "Guest", "s1"), {{"version", 2}})});
  awaitTask(controller->refreshLobby(QStringLiteral("l1")));
  server.release();
  awaitTask(std::move(slowLobby));
  ASSERT_TRUE(controller->lobby());
  // The late older lobby neither removed the started session id nor dropped the session or its
  // events.
  EXPECT_TRUE(controller->lobby()->startedGameSessionId);
  EXPECT_TRUE(controller->session());
  EXPECT_EQ(controller->sessionEvents().size(), 1u);
}

TEST_F(OnlinePvpControllerTest, AHubConnectedLateJoinsTheGroupOfTheSessionHeldByThen) {
  // Set before makeController so the hub it builds starts held.
  holdHubConnection = true;
  makeController(OnlinePvpTimings{1h, 4s, 4s});
  server.answer(kEventsPath, {200, eventsBody({1})});
  // Taking up the session does not wait for the hub to connect.
  awaitTask(controller->resumeSession(BackendGameSession::fromJson(Json::parse(sessionBody()))));
  ASSERT_TRUE(hub);
  EXPECT_FALSE(controller->isSignalRConnected());
  // A hub that is not connected has joined no group yet.
  EXPECT_TRUE(hub->joined.isEmpty());
  // Once released, the hub joins the group of the session held at that moment.
  hub->held = false;
  ASSERT_TRUE(waitUntil([&] { return controller->isSignalRConnected(); }));
  EXPECT_TRUE(waitUntil([&] { return hub->joined.contains(QStringLiteral("session:s1")); }));
}

TEST_F(OnlinePvpControllerTest, TheLocalSideAndTheStartPositionComeFromTheSession) {
  // Registering first makes the lobby reads name viewerUserId=me.
  awaitTask(controller->ensureIdentity());
  // Before the session: the seat in the lobby, whatever its case and the participants' order.
  server.answer("/api/lobbies/l1?viewerUserId=me", {200, lobbyBody("l1", "guest", {})});
  awaitTask(controller->refreshLobby(QStringLiteral("l1")));
  // The seat "guest" in lowercase still maps to player2.
  EXPECT_EQ(controller->localSide(), Player::player2);
  server.answer("/api/lobbies/l1?viewerUserId=me", {200, lobbyBody("l1", "host", {})});
  awaitTask(controller->refreshLobby(QStringLiteral("l1")));
  EXPECT_EQ(controller->localSide(), Player::player1);
  // Without a session there is no revealed start position.
  EXPECT_FALSE(controller->revealedInitialFen());

  // Once the session is there, its viewer side counts, and the start waits for the reveal.
  server.answer("/api/lobbies/l1?viewerUserId=me", {200, lobbyBody("l1", "Host", "s1")});
  // A lobby naming s1 makes refreshLobby read the session too, here with "me" playing Black.
  server.answer(kSessionPath, {200, sessionBody("s1", false, "Black")});
  awaitTask(controller->refreshLobby(QStringLiteral("l1")));
  ASSERT_TRUE(controller->session());
  // The viewer side Black wins over the seat Host.
  EXPECT_EQ(controller->localSide(), Player::player2);
  // The initial position is still the hidden placeholder, so nothing is revealed.
  EXPECT_FALSE(controller->revealedInitialFen());
  const char* revealed = "4k3/8/8/8/8/8/8/4K3 w - - 0 1";
  server.answer(kSessionPath, {200, sessionBody("s1", false, "Black", revealed)});
  awaitTask(controller->refreshSession(QStringLiteral("s1")));
  // Once the session carries a real position, it is reported as revealed.
  EXPECT_EQ(controller->revealedInitialFen(), QString::fromLatin1(revealed));
}

}  // namespace
}  // namespace zorvathan
