/*
 * Drives NativeEngineGateway through one whole life against the real engine, awaiting each call
 * with QCoro::waitFor. Its status goes from initializing to ready, a 200 ms single-thread search
 * on the given position must answer a8a1, an unparseable position is refused, and the gateway then
 * shuts down.
 */
#include "core/engine_binding/native_engine_gateway.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include "engine_error_test_support.h"

namespace zorvathan {
namespace {

TEST(NativeEngineGatewayTest, PlaysAMoveThroughTheRealEngine) {
  testing::ensureApplication();
  NativeEngineGateway gateway;
  EXPECT_EQ(gateway.status(), NativeEngineStatus::initializing);
  ASSERT_TRUE(QCoro::waitFor(gateway.initialize(true)));
  EXPECT_EQ(gateway.status(), NativeEngineStatus::ready);
  EXPECT_TRUE(gateway.initialized());
  EXPECT_TRUE(QCoro::waitFor(gateway.setPositionFen("r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1 -",
                                                    ZorvathanRulesProfile::standard)));
  EXPECT_TRUE(QCoro::waitFor(gateway.setDifficultyLevel(5)));
  EXPECT_EQ(QCoro::waitFor(gateway.getBestMoveTime(200, 1)), std::optional<std::string>("a8a1"));
  EXPECT_FALSE(
      QCoro::waitFor(gateway.setPositionFen("no position", ZorvathanRulesProfile::variant)));
  EXPECT_TRUE(QCoro::waitFor(gateway.shutdown()));
  EXPECT_FALSE(gateway.initialized());
}

}  // namespace
}  // namespace zorvathan
