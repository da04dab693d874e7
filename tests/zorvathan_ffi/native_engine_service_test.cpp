/*
 * Tests NativeEngineService's change notifications, its start timeout, and the EnginePolicy tables
 * for think time and threads. Each test first makes sure an application object exists, and the
 * timeout test also drives the engine binding directly.
 */
#include "core/engine_binding/native_engine_service.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include "core/engine_binding/engine_policy.h"
#include "core/engine_binding/zorvathan_engine.h"
#include "engine_error_test_support.h"

namespace zorvathan {
namespace {

class NativeEngineServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::ensureApplication(); }
};

// A silent start emits changed once and a normal start twice. Initializing again when ready emits
// nothing, and markUnavailable emits a third.
TEST_F(NativeEngineServiceTest, NotifiesOnceWhenSilentTwiceOtherwiseAndNotAgainWhenReady) {
  NativeEngineService silentService;
  int silentSpy = 0;
  QObject::connect(&silentService, &NativeEngineService::changed, [&] { ++silentSpy; });
  EXPECT_TRUE(QCoro::waitFor(silentService.initialize(true)));
  EXPECT_EQ(silentSpy, 1);
  EXPECT_EQ(silentService.status(), NativeEngineStatus::ready);

  NativeEngineService service;
  int spy = 0;
  QObject::connect(&service, &NativeEngineService::changed, [&] { ++spy; });
  EXPECT_TRUE(QCoro::waitFor(service.initialize(false)));
  EXPECT_EQ(spy, 2);
  EXPECT_TRUE(QCoro::waitFor(service.initialize(false)));
  EXPECT_EQ(spy, 2);

  service.markUnavailable();
  EXPECT_EQ(service.status(), NativeEngineStatus::unavailable);
  EXPECT_EQ(spy, 3);
  // From unavailable the cached start makes it ready again.
  EXPECT_TRUE(QCoro::waitFor(service.initialize(true)));
  EXPECT_EQ(service.status(), NativeEngineStatus::ready);
}

TEST_F(NativeEngineServiceTest, ASlowStartTimesOutWithoutBeingCancelled) {
  // The binding is started and then stopped, so the raw init below begins from a stopped engine.
  ASSERT_TRUE(QCoro::waitFor(ZorvathanEngine::ensureInitialized()));
  ASSERT_TRUE(QCoro::waitFor(ZorvathanEngine::shutdown()));
  // Keep the helper busy with a long search (started behind the binding's back), so that the
  // next start queues behind it.
  QCoro::waitFor(ZorvathanEngine::_sendRequest(_EngineCommand::init));
  QCoro::waitFor(ZorvathanEngine::_sendRequest(
      _EngineCommand::setFen,
      QVariantMap{{QStringLiteral("fen"), QStringLiteral("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1 -")},
                  {QStringLiteral("rulesProfile"), 1}}));
  auto longSearch = ZorvathanEngine::_sendRequest(
      _EngineCommand::bestMoveTime,
      QVariantMap{{QStringLiteral("threads"), 1}, {QStringLiteral("ms"), 1500}});
  NativeEngineService service;
  service.setStartTimeoutForTesting(50);
  // With a 50 ms limit the start gives up while the helper is still busy with the 1500 ms search,
  // and the service turns unavailable.
  EXPECT_FALSE(QCoro::waitFor(service.initialize(false)));
  EXPECT_EQ(service.status(), NativeEngineStatus::unavailable);
  // The start went on; its outcome reaches the next call.
  service.setStartTimeoutForTesting(NativeEngineService::kStartTimeoutMs);
  EXPECT_TRUE(QCoro::waitFor(service.initialize(false)));
  EXPECT_EQ(service.status(), NativeEngineStatus::ready);
  EXPECT_EQ(QCoro::waitFor(longSearch).toString().size(), 4);  // it ran to its end
}

TEST(EnginePolicyTest, ThinkTimesAndThreads) {
  const std::pair<int, int> times[] = {{1, 1000}, {2, 2000}, {3, 3000}, {4, 4000},
                                       {5, 5000}, {0, 3000}, {6, 3000}};
  // Levels 1 to 5 think for the level times 1000 ms; the out-of-range levels 0 and 6 fall back to
  // 3000.
  for (auto [level, ms] : times) EXPECT_EQ(EnginePolicy::thinkTimeMsForDifficulty(level), ms);
  // Level 5 with the flag true gives 1, 3 and 8 threads for a last argument of 1, 6 and 32; level
  // 4 or a false flag gives 1.
  EXPECT_EQ(EnginePolicy::searchThreads(5, true, 1), 1);
  EXPECT_EQ(EnginePolicy::searchThreads(5, true, 6), 3);
  EXPECT_EQ(EnginePolicy::searchThreads(5, true, 32), 8);
  EXPECT_EQ(EnginePolicy::searchThreads(4, true, 32), 1);
  EXPECT_EQ(EnginePolicy::searchThreads(5, false, 32), 1);
  EXPECT_GE(EnginePolicy::threadsForDifficulty(5, true), 1);
}

}  // namespace
}  // namespace zorvathan
