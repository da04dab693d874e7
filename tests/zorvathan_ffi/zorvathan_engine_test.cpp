/*
 * Tests the static ZorvathanEngine binding against the real helper: request ordering, move and
 * analysis results, per-request failure on bad payloads, shutdown and restart, and parsing of
 * analysis wire lists. SetUp makes the application object and waits until the engine is
 * initialized, so each test starts from a running engine.
 */
#include "core/engine_binding/zorvathan_engine.h"

#include <gtest/gtest.h>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include "core/engine_binding/zorvathan_engine_error.h"
#include "engine_error_test_support.h"

namespace zorvathan {
namespace {

class ZorvathanEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ensureApplication();
    ASSERT_TRUE(QCoro::waitFor(ZorvathanEngine::ensureInitialized()));
  }
};

TEST_F(ZorvathanEngineTest, RequestsAreServedInTheOrderSent) {
  // The search runs on the position sent just before it, without waiting in between.
  auto position = ZorvathanEngine::setPositionFen(
      QStringLiteral("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1 -"), ZorvathanRulesProfile::standard);
  auto level = ZorvathanEngine::setDifficultyLevel(5);
  auto move = ZorvathanEngine::getBestMoveTime(200, 1);
  EXPECT_TRUE(QCoro::waitFor(position));
  EXPECT_TRUE(QCoro::waitFor(level));
  EXPECT_EQ(QCoro::waitFor(move), std::optional<QString>(QStringLiteral("a1a8")));
}

TEST_F(ZorvathanEngineTest, NoLegalMoveIsPassedOnAsNone) {
  EXPECT_TRUE(QCoro::waitFor(ZorvathanEngine::setPositionFen(
      QStringLiteral("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1 -"), ZorvathanRulesProfile::standard)));
  // With no legal move the engine still answers, with the text (none) rather than an empty
  // optional.
  EXPECT_EQ(QCoro::waitFor(ZorvathanEngine::getBestMoveTime(50, 1)),
            std::optional<QString>(QStringLiteral("(none)")));
}

TEST_F(ZorvathanEngineTest, AnalysisAnswersFromTheSideToMoveOrNothingForARefusedPosition) {
  // A 200 ms analysis of this position gives best move a8a1, mate 1 and a positive depth. A
  // truncated board and a nonsense string are both refused.
  auto analysis = QCoro::waitFor(
      ZorvathanEngine::analyzeFen(QStringLiteral("r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1 -"), 200,
                                  ZorvathanRulesProfile::standard));
  ASSERT_TRUE(analysis);
  EXPECT_EQ(analysis->bestMove, QStringLiteral("a8a1"));
  EXPECT_EQ(analysis->mate, 1);
  EXPECT_GT(analysis->depth, 0);
  EXPECT_FALSE(QCoro::waitFor(ZorvathanEngine::analyzeFen(QStringLiteral("8/8/8/8 w - - 0 1"), 50,
                                                          ZorvathanRulesProfile::standard)));
  EXPECT_FALSE(QCoro::waitFor(ZorvathanEngine::setPositionFen(QStringLiteral("not a position"),
                                                              ZorvathanRulesProfile::variant)));
}

TEST_F(ZorvathanEngineTest, AMalformedPayloadFailsOnlyItsOwnRequest) {
  // This payload's rulesProfile is a string rather than a number. Only this request throws
  // ZorvathanEngineError, and the difficulty request queued after it still succeeds. A
  // bestMoveTime without threads fails the same way.
  auto bad = ZorvathanEngine::_sendRequest(
      _EngineCommand::setFen, QVariantMap{{QStringLiteral("fen"), QStringLiteral("8/8 w")},
                                          {QStringLiteral("rulesProfile"), QStringLiteral("x")}});
  auto next = ZorvathanEngine::setDifficultyLevel(3);
  EXPECT_TRUE(QCoro::waitFor(testing::failsWithEngineError(std::move(bad))));
  EXPECT_TRUE(QCoro::waitFor(next));
  auto missing =
      ZorvathanEngine::_sendRequest(_EngineCommand::bestMoveTime, QVariantMap{{"ms", 10}});
  EXPECT_TRUE(QCoro::waitFor(testing::failsWithEngineError(std::move(missing))));
}

TEST_F(ZorvathanEngineTest, ShutdownThenStartsAgainOnTheSameHelper) {
  EXPECT_TRUE(ZorvathanEngine::initialized());
  EXPECT_TRUE(QCoro::waitFor(ZorvathanEngine::shutdown()));
  EXPECT_FALSE(ZorvathanEngine::initialized());
  // A stopped engine refuses work.
  EXPECT_FALSE(QCoro::waitFor(ZorvathanEngine::setDifficultyLevel(2)));
  EXPECT_TRUE(QCoro::waitFor(ZorvathanEngine::ensureInitialized()));
  EXPECT_TRUE(ZorvathanEngine::initialized());
  EXPECT_TRUE(QCoro::waitFor(ZorvathanEngine::setDifficultyLevel(2)));
}

TEST(ZorvathanAnalysisTest, TextFormAndWireForm) {
  // The wire form is a list of move, cp, mate and depth. An empty variant gives no analysis, while
  // a non-numeric score or a non-string move throws.
  const auto analysis =
      ZorvathanAnalysis::_fromWire(QVariantList{QStringLiteral("g1f3"), -35, 0, 12});
  ASSERT_TRUE(analysis);
  EXPECT_EQ(analysis->toString(),
            QStringLiteral("ZorvathanAnalysis(g1f3, cp -35, mate 0, depth 12)"));
  EXPECT_FALSE(ZorvathanAnalysis::_fromWire(QVariant()));
  EXPECT_THROW(
      ZorvathanAnalysis::_fromWire(QVariantList{QStringLiteral("g1f3"), QStringLiteral("x"), 0, 1}),
      ZorvathanEngineError);
  EXPECT_THROW(ZorvathanAnalysis::_fromWire(QVariantList{1, 2, 3, 4}), ZorvathanEngineError);
}

}  // namespace
}  // namespace zorvathan
