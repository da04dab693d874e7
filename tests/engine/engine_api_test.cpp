#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "engine_test_support.h"
#include "threads.h"
#include "zorvathan_engine.h"

namespace zorvathan::engine {
namespace {

class EngineApi : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(zor_init(), 1); }
  void TearDown() override { zor_shutdown(); }

  static std::string bestMove(const std::string& fen, int ms, int level = 5, int threads = 1) {
    EXPECT_EQ(zor_set_position_fen_with_rules(fen.c_str(), kAutoDetect), 1) << fen;
    EXPECT_EQ(zor_set_difficulty_level(level), 1);
    EXPECT_EQ(zor_set_threads(threads), 1);
    char buffer[10] = {};
    EXPECT_EQ(zor_best_move_time(ms, buffer, sizeof buffer), 1);
    return buffer;
  }

  struct Analysis {
    std::string move;
    int cp = 0, mate = 0, depth = 0;
  };
  static Analysis analyze(const std::string& fen, int ms) {
    EXPECT_EQ(zor_set_position_fen_with_rules(fen.c_str(), kAutoDetect), 1) << fen;
    char buffer[10] = {};
    Analysis a;
    EXPECT_EQ(zor_analyze_time(ms, 0, buffer, sizeof buffer, &a.cp, &a.mate, &a.depth), 1);
    a.move = buffer;
    return a;
  }
};

TEST_F(EngineApi, FindsMateInOneForEitherSide) {
  EXPECT_EQ(bestMove("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1 -", 300), "a1a8");
  EXPECT_EQ(bestMove("r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1 -", 300), "a8a1");
  // The Zorvathan mates as a knight and a queen at once.
  EXPECT_EQ(bestMove("6rk/6pp/8/6Z1/8/8/8/6K1 w - - 0 1 V -", 300), "g5f7");
}

TEST_F(EngineApi, NoLegalMoveGivesNone) {
  EXPECT_EQ(bestMove("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1 -", 100), "(none)");  // stalemate
  EXPECT_EQ(bestMove("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1 -", 100), "(none)");  // mate
  Analysis mated = analyze("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1 -", 100);
  EXPECT_EQ(mated.move, "(none)");
  EXPECT_EQ(mated.mate, 0);
  EXPECT_LT(mated.cp, -10000);
  Analysis stalemate = analyze("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1 -", 100);
  EXPECT_EQ(stalemate.move, "(none)");
  EXPECT_EQ(stalemate.cp, 0);
  EXPECT_EQ(stalemate.mate, 0);
}

TEST_F(EngineApi, AnalysisSeesTheSideToMove) {
  // White is a queen up; the score follows the side to move.
  Analysis whiteToMove = analyze("4k3/8/8/8/8/8/3Q4/4K3 w - - 0 1 -", 200);
  EXPECT_GT(whiteToMove.cp, 300);
  EXPECT_GT(whiteToMove.depth, 0);
  Analysis blackToMove = analyze("4k3/8/8/8/8/8/3Q4/4K3 b - - 0 1 -", 200);
  EXPECT_LT(blackToMove.cp, -300);
  Analysis blackAhead = analyze("4k3/3q4/8/8/8/8/8/4K3 b - - 0 1 -", 200);
  EXPECT_GT(blackAhead.cp, 300);
}

TEST_F(EngineApi, AnalysisCountsMatesInMovesFromBothSides) {
  struct Case {
    const char* fen;
    int mate;
  };
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1 -", 1},  // White mates at once
      {"r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1 -", 1},  // Black mates at once
      {"k7/8/1K6/8/8/8/8/7R b - - 0 1 -", -1},        // Black's only move allows mate
      {"7r/8/8/8/8/1k6/8/K7 w - - 0 1 -", -1},        // White's only move allows mate
      {"k7/8/2K5/8/8/8/8/6R1 w - - 0 1 -", 2},        // a quiet move first, then mate
  };
  for (const Case& c : cases) {
    Analysis a = analyze(c.fen, 400);
    EXPECT_EQ(a.mate, c.mate) << c.fen << " best " << a.move;
  }
}

TEST_F(EngineApi, RefusesMalformedPositionsAndBadArguments) {
  EXPECT_EQ(zor_set_position_fen_with_rules(nullptr, 0), 0);
  EXPECT_EQ(zor_set_position_fen_with_rules("not a fen", 0), 0);
  EXPECT_EQ(zor_set_position_fen_with_rules("4k3/8/8/8/8/8/8/4K2r b - - 0 1", 0), 0);
  EXPECT_EQ(zor_set_position_fen_with_rules("4k3/8/8/8/8/8/8/4K3 w - - 0 1", 9), 0);
  char buffer[10] = {};
  // No position set yet in this engine.
  EXPECT_EQ(zor_best_move_time(10, buffer, sizeof buffer), 0);
  EXPECT_EQ(zor_set_position_fen_with_rules("4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0), 1);
  EXPECT_EQ(zor_best_move_time(10, nullptr, 10), 0);
  EXPECT_EQ(zor_best_move_time(10, buffer, 3), 0);
  int cp, mate, depth;
  EXPECT_EQ(zor_analyze_time(10, 0, buffer, sizeof buffer, nullptr, &mate, &depth), 0);
  EXPECT_EQ(zor_analyze_time(10, 0, buffer, sizeof buffer, &cp, &mate, &depth), 1);
  // A refused position keeps the previous one.
  EXPECT_EQ(zor_set_position_fen_with_rules("8/8/8/8/8/8/8/8 w - - 0 1", 0), 0);
  EXPECT_EQ(zor_best_move_time(10, buffer, sizeof buffer), 1);
  EXPECT_TRUE(testing::isLegalMoveText("4k3/8/8/8/8/8/8/4K3 w - - 0 1", buffer));
}

TEST_F(EngineApi, InitShutdownInitAndCallsOutsideALife) {
  EXPECT_EQ(zor_init(), 1);  // a second init keeps the engine
  EXPECT_EQ(zor_shutdown(), 1);
  char buffer[10] = {};
  EXPECT_EQ(zor_set_position_fen_with_rules("4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0), 0);
  EXPECT_EQ(zor_set_difficulty_level(3), 0);
  EXPECT_EQ(zor_set_threads(2), 0);
  EXPECT_EQ(zor_best_move_time(10, buffer, sizeof buffer), 0);
  EXPECT_EQ(zor_shutdown(), 0);
  ASSERT_EQ(zor_init(), 1);
  EXPECT_EQ(bestMove("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1 -", 100), "a1a8");
}

TEST_F(EngineApi, EveryLevelAndClampedLevelsPlayLegalMoves) {
  const std::string fen =
      "r1bzkb1r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R w KQ - 0 1 v a7b7c7f7g7h7";
  for (int level : {-3, 0, 1, 2, 3, 4, 5, 6, 100}) {
    std::string move = bestMove(fen, 50, level);
    EXPECT_TRUE(testing::isLegalMoveText(fen, move)) << "level " << level << ": " << move;
  }
}

TEST_F(EngineApi, EightThreadsReturnALegalMove) {
  const std::string fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1 -";
  std::string move = bestMove(fen, 300, 5, 8);
  EXPECT_TRUE(testing::isLegalMoveText(fen, move)) << move;
  // Out-of-range thread counts are clamped and accepted.
  EXPECT_EQ(zor_set_threads(0), 1);
  EXPECT_EQ(zor_set_threads(64), 1);
}

// Searches from an open game with a Zorvathan and a small table.
class EngineSearchFromOpenGame : public ::testing::Test {
 protected:
  void SetUp() override {
    pos = testing::positionFrom(
        "r1bzkb1r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R w KQ - 0 1 v a7b7c7f7g7h7");
    ASSERT_TRUE(pos);
    ASSERT_TRUE(tt.resize(1));
  }
  std::unique_ptr<Position> pos;
  TranspositionTable tt;
};

// The weaker levels stop on a node budget, not on the clock: without it this search to depth
// 12 would visit far more nodes.
TEST_F(EngineSearchFromOpenGame, NodeBudgetBoundsTheSearch) {
  SearchLimits limits;
  limits.maxDepth = 12;
  limits.maxNodes = 5000;
  SearchResult r = runSearch(*pos, limits, 1, tt);
  EXPECT_LE(r.nodes, 5000u + 1024u);  // counts reach the total in steps of 1024
  EXPECT_NE(pos->moveFromText(pos->moveToText(r.bestMove)), kNoMove);
}

// What a search learns about quiet moves stays in its memory for the next search, and a later
// search on more threads than before gets a table for each of them.
TEST_F(EngineSearchFromOpenGame, MemoryKeepsQuietHistoryForTheNextSearch) {
  SearchMemory memory;
  SearchLimits limits;
  limits.maxDepth = 7;
  runSearch(*pos, limits, 1, tt, &memory);
  auto learnt = [](const QuietHistory& h) {
    long long sum = 0;
    for (const auto& side : h.table)
      for (const auto& from : side)
        for (int v : from) sum += std::abs(v);
    return sum;
  };
  EXPECT_GT(learnt(memory.forThread(0)), 0);

  limits.maxDepth = 5;
  SearchResult r = runSearch(*pos, limits, 3, tt, &memory);
  EXPECT_NE(pos->moveFromText(pos->moveToText(r.bestMove)), kNoMove);
  EXPECT_GT(learnt(memory.forThread(0)), 0);
}

// The ladder: each weaker level has a budget below the next one's and no less randomness;
// level 5 has neither and keeps the asked time; levels out of range are clamped.
TEST(EngineSearch, LevelsStepUpToAnUnboundedLevelFive) {
  for (int level = 1; level <= 4; ++level) {
    SearchLimits weaker = limitsForLevel(level, 1000), stronger = limitsForLevel(level + 1, 1000);
    EXPECT_GT(weaker.maxNodes, 0u) << level;
    if (level < 4) {
      EXPECT_LT(weaker.maxNodes, stronger.maxNodes) << level;
    }
    EXPECT_GE(weaker.rootNoise, stronger.rootNoise) << level;
  }
  SearchLimits top = limitsForLevel(5, 5000);
  EXPECT_EQ(top.maxNodes, 0u);
  EXPECT_EQ(top.rootNoise, 0);
  EXPECT_EQ(top.timeMs, 5000);
  EXPECT_EQ(limitsForLevel(0, 1000).maxNodes, limitsForLevel(1, 1000).maxNodes);
  EXPECT_EQ(limitsForLevel(9, 1000).maxNodes, 0u);
}

TEST_F(EngineApi, WritesPromotionsWithTheirLetter) {
  std::string promo = bestMove("8/4P1k1/8/8/8/8/8/4K3 w - - 0 1 V -", 200);
  EXPECT_EQ(promo.substr(0, 4), "e7e8");
  EXPECT_EQ(promo.size(), 5u);
}

}  // namespace
}  // namespace zorvathan::engine
