#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <stdexcept>

#include "core/engine_binding/native_engine_gateway.h"
#include "core/game/game_controller.h"
#include "core/online/backend_api_exception.h"
#include "game_test_support.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;
using testing::recordsOf;
using testing::ScriptedEngine;
using testing::waitUntil;

TEST(OnlineMoveRefusalTest, ServerRefusalsAndLostMovesAreToldApart) {
  struct Case {
    const char* what;
    std::function<std::exception_ptr()> failure;
    AppErrorCode recorded;
    bool notice;
    bool clockPaused;
  };
  const Case cases[] = {
      {"the clock ran out on the server",
       [] {
         return std::make_exception_ptr(
             BackendApiException("Time expired.", 409, ApiErrorCode::timeExpired));
       },
       AppErrorCode::onlineMoveRejected, false, true},
      {"the server refused the move",
       [] {
         return std::make_exception_ptr(
             BackendApiException("Move rejected.", 422, ApiErrorCode::moveRejected));
       },
       AppErrorCode::onlineMoveRejected, true, false},
      {"the move never reached the server",
       [] { return std::make_exception_ptr(std::runtime_error("connection refused")); },
       AppErrorCode::onlineMoveNotSent, true, false},
  };
  testing::ensureApplication();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppModel model;
    model.setPlayerCount(2);
    model.setTimeLimitMinutes(5);
    model.newGame();
    model.onlineState.active = true;
    model.onlineState.localPlayer = Player::player1;
    model.onlineState.submitMove = [failure = c.failure](QString, QString) -> QCoro::Task<> {
      std::rethrow_exception(failure());
      co_return;
    };
    ASSERT_TRUE(model.timers().isRunning());
    const int recordedBefore = recordsOf(c.recorded);
    const int otherBefore = recordsOf(c.recorded == AppErrorCode::onlineMoveRejected
                                          ? AppErrorCode::onlineMoveNotSent
                                          : AppErrorCode::onlineMoveRejected);

    ASSERT_TRUE(testing::playTaps(model, "e2e4"));
    ASSERT_TRUE(waitUntil([&] { return !model.onlineState.moveSending; }));
    EXPECT_EQ(recordsOf(c.recorded), recordedBefore + 1);
    EXPECT_EQ(recordsOf(c.recorded == AppErrorCode::onlineMoveRejected
                            ? AppErrorCode::onlineMoveNotSent
                            : AppErrorCode::onlineMoveRejected),
              otherBefore);
    EXPECT_EQ(model.onlineState.moveNotSentNotice, c.notice);
    EXPECT_EQ(model.timers().isRunning(), !c.clockPaused);
    EXPECT_TRUE(model.gameController()->board.moveStack.empty());
    EXPECT_EQ(model.gameSession().turn(), Player::player1);
  }
}

TEST(EngineStatusRelayTest, ListenersHearOnlyRealChangesOfTheEnginesStatus) {
  testing::ensureApplication();
  auto scripted = std::make_unique<ScriptedEngine>(std::make_shared<ScriptedEngine::Log>());
  ScriptedEngine* engine = scripted.get();
  AppModel model(std::move(scripted));
  ASSERT_TRUE(waitUntil([&] { return model.initialized(); }));
  testing::runEventsFor(20ms);
  int notices = 0;
  QObject::connect(&model, &AppModel::changed, [&] { ++notices; });

  engine->markUnavailable();
  EXPECT_EQ(notices, 1);
  engine->markUnavailable();
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(model.nativeEngineStatus(), NativeEngineStatus::unavailable);

  model.dispose();
  QCoro::waitFor(engine->initialize(true));
  EXPECT_EQ(notices, 1);
}

TEST(EngineStatusRelayTest, TheApplicationsGatewayPassesOnTheServicesChanges) {
  testing::ensureApplication();
  NativeEngineGateway gateway;
  int changes = 0;
  gateway.addStatusListener([&] { ++changes; });
  gateway.service().markUnavailable();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(gateway.status(), NativeEngineStatus::unavailable);
}

}  // namespace
}  // namespace zorvathan
