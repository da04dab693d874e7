/*
 * Checks the engine's move generation and its make and unmake in three ways. Perft node counts on
 * well-known orthodox positions must equal their published totals. The direct legal-move count
 * must equal the size of the generated list, both at the root and after each root move. Each
 * doMove followed by undoMove must give back the position key read before it.
 */
#include <gtest/gtest.h>

#include "engine_test_support.h"

namespace zorvathan::engine {
namespace {

struct PerftCase {
  const char* name;
  const char* fen;
  int depth;
  // Expected number of leaf positions that perft reaches from fen after depth plies.
  std::uint64_t nodes;
};

// The usual published orthodox perft positions.
const PerftCase kPublished[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5, 4865609},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5,
     193690690},
    {"endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 6, 11030083},
    {"promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 5, 15833292},
    {"mirrored", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 5, 15833292},
    {"talkchess", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 5, 89941194},
    {"steven", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4,
     3894594},
    {"start-deep", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6, 119060324},
};

TEST(EnginePerft, MatchesPublishedCounts) {
  // EXPECT lets the remaining positions run after a mismatch; only a text the engine refuses stops
  // the test.
  for (const PerftCase& c : kPublished) {
    auto pos = testing::positionFrom(c.fen);
    ASSERT_TRUE(pos) << c.name;
    EXPECT_EQ(perft(*pos, c.depth), c.nodes) << c.name;
  }
}

// Counting at the last ply must agree with listing the moves there.
TEST(EnginePerft, BulkCountEqualsListedMoves) {
  const char* fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBZKBNR w kq - 0 1 V a2b2c2d2e2f2g2h2",
      "7k/PPPPP3/8/8/8/8/3ppppp/K7 w - - 0 1 Vv a7b7h2",
      "r3k2r/8/3Z4/8/2a5/8/8/R3K2R b KQkq - 0 1",
  };
  for (const char* fen : fens) {
    // All four texts are read with the kVariant profile, the orthodox ones included.
    auto pos = testing::positionFrom(fen, kVariant);
    ASSERT_TRUE(pos) << fen;
    MoveList list;
    generateLegal(*pos, list);
    EXPECT_EQ(countLegal(*pos), list.size) << fen;
    for (int i = 0; i < list.size; ++i) {
      pos->doMove(list.moves[i]);
      MoveList replies;
      generateLegal(*pos, replies);
      // Checked one ply down as well, where the list depends on the move just made.
      EXPECT_EQ(countLegal(*pos), replies.size)
          << fen << " after " << pos->moveToText(list.moves[i]);
      pos->undoMove(list.moves[i]);
    }
  }
}

TEST(EnginePerft, UndoRestoresThePositionKey) {
  auto pos =
      testing::positionFrom("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  ASSERT_TRUE(pos);
  const Key before = pos->key();
  MoveList list;
  generateLegal(*pos, list);
  // Each move is undone at once and compared with the root key, so a failing move is named on its
  // own.
  for (int i = 0; i < list.size; ++i) {
    pos->doMove(list.moves[i]);
    pos->undoMove(list.moves[i]);
    EXPECT_EQ(pos->key(), before) << pos->moveToText(list.moves[i]);
  }
}

}  // namespace
}  // namespace zorvathan::engine
