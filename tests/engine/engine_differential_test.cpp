#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>

#include "engine_test_support.h"
#include "support/perft.h"

namespace zorvathan::engine {
namespace {

struct DifferentialCase {
  const char* name;
  const char* fen;
  int depth;
};

// Orthodox and variant positions; the engine reads each one as the board writes it.
const DifferentialCase kCases[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 -", 4},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1 -", 3},
    {"position3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1 -", 4},
    {"position4", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1 -", 3},
    {"position5", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8 -", 2},
    {"zorvathan army", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBZKBNR w kq - 0 1 V a2b2c2d2e2f2g2h2",
     3},
    {"two variant armies",
     "rnbckbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBAKBNR w - - 0 1 Vv a2b2c2d2e2f2g2h2a7b7c7d7e7f7g7h7",
     4},
    {"variant against orthodox",
     "r1bzkb1r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R w KQ - 0 1 v a7b7c7f7g7h7", 3},
    {"pawns on every row", "4k3/1p4P1/P6p/2p2P2/2P2p2/p6P/1P4p1/4K3 w - - 0 1 Vv b7c5f4h6a3b2g2",
     4},
    {"pawns on the first and last rows", "p3k2P/8/8/8/8/8/8/P3K2p w - - 0 1 Vv h1a8", 4},
    {"double steps into promotion", "4k3/8/P7/8/8/7p/8/4K3 w - - 0 1 Vv a6h3", 4},
    {"compound promotions", "3nk3/2P5/8/8/8/8/5p2/K4N2 b - - 0 1 Vv -", 3},
    {"castling past pawn attacks", "r3k2r/8/8/8/8/6p1/4p3/R3K2R w KQkq - 0 1 v g3", 4},
    {"compound pieces in the middle", "r3k2r/8/3Z4/8/2a5/8/1C6/R3K2R b KQ - 0 1 Vv -", 3},
    {"pins and checks by compound pieces", "4k3/8/8/1a6/8/3C4/2P1P3/4K3 w - - 0 1 Vv -", 3},
};

int profileFor(const ChessBoard& board) {
  if (board.player1OrthodoxStart == board.player2OrthodoxStart)
    return static_cast<int>(board.rulesProfile);
  return kAutoDetect;
}

TEST(EngineDifferential, PerftEqualsTheRulesCore) {
  for (const DifferentialCase& c : kCases) {
    auto [board, side] = rules_testing::boardFromFen(c.fen);
    const std::string fen = board.toFen(side);
    auto pos = testing::positionFrom(fen, profileFor(board));
    ASSERT_TRUE(pos) << c.name << ": engine refused " << fen;
    const std::uint64_t expected = rules_testing::perft(board, side, c.depth);
    const std::uint64_t actual = perft(*pos, c.depth);
    EXPECT_EQ(actual, expected) << c.name << " (" << fen << ")";
    if (actual == expected) continue;
    // Name the first moves whose counts differ.
    std::map<std::string, std::uint64_t> engineCounts;
    MoveList list;
    generateLegal(*pos, list);
    for (int i = 0; i < list.size; ++i) {
      pos->doMove(list.moves[i]);
      engineCounts[pos->moveToText(list.moves[i])] = perft(*pos, c.depth - 1);
      pos->undoMove(list.moves[i]);
    }
    for (const auto& [text, count] : rules_testing::perftDivide(board, side, c.depth)) {
      // The rules core writes castling as the king onto its rook.
      auto it = engineCounts.find(text);
      if (it == engineCounts.end()) {
        ADD_FAILURE() << c.name << ": the engine lacks " << text;
        continue;
      }
      EXPECT_EQ(it->second, count) << c.name << " after " << text;
      engineCounts.erase(it);
    }
    for (const auto& [text, count] : engineCounts)
      ADD_FAILURE() << c.name << ": only the engine plays " << text << " (" << count << ")";
  }
}

// Fields 1-3, 7 and 8 of an extended FEN: what a reader decided about the pieces and their
// rights. The rules core reads pasted text without its en-passant square and counters.
std::string ruleFields(const std::string& fen) {
  std::istringstream in(fen);
  std::string out;
  int index = 0;
  for (std::string field; in >> field; ++index)
    if (index < 3 || index > 5) out += (out.empty() ? "" : " ") + field;
  return out;
}

// Text as a GUI or a person writes it, often without the rule fields: the engine decides the
// side profiles, the unmoved pawns and the castling rights as the rules core's reader of
// pasted text does. Without field 7 a side with a compound piece is a variant side; without
// field 8 none of a variant side's pawns may step twice; a variant side never castles.
TEST(EngineDifferential, ReadsTheSameTextAsTheRulesCore) {
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBAKBNR w KQkq - 0 1",
      "rnbzkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBCKBNR w KQkq - 0 1",
      "rnbakbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1",
      "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R2AK2R w KQkq - 0 1",
      "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R4K1R w KQkq - 0 1",
      "r3k2r/8/8/8/8/8/8/R3K2R b Qk - 0 1",
      "4k3/P7/8/8/8/8/8/4KA2 w - - 0 1",
      "4k3/P7/8/8/8/8/8/4K3 w - - 0 1",
      // Fewer fields.
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBAKBNR w KQkq",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBAKBNR w",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBAKBNR",
      // Field 7 decides over the material; field 8 lists a variant side's unmoved pawns only.
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBAKBNR w KQkq - 0 1 -",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBAKBNR w KQkq - 0 1 V",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBAKBNR w KQkq - 0 1 V a2b2",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 Vv",
      "4k3/p7/1p6/8/4P3/8/2P5/4K3 w - - 0 1 V c2e4b6a7",
  };
  for (const char* fen : fens) {
    auto [board, side] = rules_testing::boardFromFen(fen);
    auto pos = testing::positionFrom(fen);
    ASSERT_TRUE(pos) << "engine refused " << fen;
    EXPECT_EQ(ruleFields(pos->toFen()), ruleFields(board.toFen(side))) << fen;
    EXPECT_EQ(perft(*pos, 3), rules_testing::perft(board, side, 3)) << fen;
  }
}

}  // namespace
}  // namespace zorvathan::engine
