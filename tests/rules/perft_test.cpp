#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "support/perft.h"

namespace zorvathan {
namespace {

using rules_testing::boardFromFen;
using rules_testing::perft;

struct PerftCase {
  std::string name;
  std::string fen;
  int depth;
  std::uint64_t leaves;
};

void PrintTo(const PerftCase& perftCase, std::ostream* os) {
  *os << perftCase.name;
}

class PublishedPerft : public ::testing::TestWithParam<PerftCase> {};

TEST_P(PublishedPerft, MatchesTheKnownCount) {
  const PerftCase& c = GetParam();
  auto [board, side] = boardFromFen(c.fen);
  const std::string before = board.toFen(side);
  EXPECT_EQ(perft(board, side, c.depth), c.leaves);
  EXPECT_EQ(board.toFen(side), before);
}

// The usual positions of the chess programming community; the en-passant fields are "-" in all
// of them, so nothing is lost by reading them as pasted text.
INSTANTIATE_TEST_SUITE_P(
    Orthodox, PublishedPerft,
    ::testing::Values(
        PerftCase{"start_d1", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 1, 20},
        PerftCase{"start_d2", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 2, 400},
        PerftCase{"start_d3", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3, 8902},
        PerftCase{"start_d4", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4,
                  197281},
        PerftCase{"kiwipete_d1",
                  "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 1, 48},
        PerftCase{"kiwipete_d2",
                  "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2, 2039},
        PerftCase{"kiwipete_d3",
                  "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862},
        PerftCase{"kiwipete_d4",
                  "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4,
                  4085603},
        PerftCase{"position3_d4", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 43238},
        PerftCase{"position3_d5", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
        PerftCase{"position4_d3",
                  "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467},
        PerftCase{"position4_d4",
                  "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
        PerftCase{"position4_mirrored_d3",
                  "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 3, 9467},
        PerftCase{"position5_d3", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3,
                  62379},
        PerftCase{"position5_d4", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4,
                  2103487},
        PerftCase{"position6_d3",
                  "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3,
                  89890},
        PerftCase{"castling_d2", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 2, 568}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zorvathan

namespace zorvathan {
namespace {

// Positions of our own with the compound pieces and the variant sides' rules, counted by hand.
INSTANTIATE_TEST_SUITE_P(
    Variant, PublishedPerft,
    ::testing::Values(
        // White's e3 pawn is unmoved on a variant side: e4 or the free double step to e5, which
        // Black's f5 pawn may answer en passant (5 king moves x 4 replies + 5 + 5).
        PerftCase{"free_double_step_d1", "7k/8/8/5p2/8/4P3/8/4K3 w - - 0 1 V e3", 1, 7},
        PerftCase{"free_double_step_d2", "7k/8/8/5p2/8/4P3/8/4K3 w - - 0 1 V e3", 2, 30},
        // The same pawn on an orthodox side has moved: one step only.
        PerftCase{"orthodox_pawn_off_home_row_d1", "7k/8/8/5p2/8/4P3/8/4K3 w - - 0 1 -", 1, 6},
        // A variant side on a variant board promotes to any of seven pieces; the queen, rook,
        // chancellor and Zorvathan check along the eighth rank and leave Black two replies.
        PerftCase{"variant_promotion_d1", "7k/1P6/8/8/8/8/8/4K3 w - - 0 1 V -", 1, 12},
        PerftCase{"variant_promotion_d2", "7k/1P6/8/8/8/8/8/4K3 w - - 0 1 V -", 2, 32},
        // An orthodox side chooses among four, even when the other side plays the variant.
        PerftCase{"orthodox_promotion_d1", "7k/1P6/8/8/8/8/8/4K3 w - - 0 1 -", 1, 9},
        PerftCase{"orthodox_promotion_d2", "7k/1P6/8/8/8/8/8/4K3 w - - 0 1 -", 2, 25},
        PerftCase{"orthodox_promotion_beside_variant_d1", "7k/1P6/8/8/8/8/8/4K3 w - - 0 1 v -", 1,
                  9},
        // 26 with castling; a variant side never castles.
        PerftCase{"variant_side_castles_not_d1", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 V -", 1, 24},
        // Archbishop, chancellor and Zorvathan on d4 of an otherwise empty board, plus 5 king
        // moves: 13 + 8, 14 + 8 and 27 + 8.
        PerftCase{"archbishop_d1", "8/8/8/7k/3A4/8/8/4K3 w - - 0 1 V -", 1, 26},
        PerftCase{"chancellor_d1", "8/8/8/7k/3C4/8/8/4K3 w - - 0 1 V -", 1, 27},
        PerftCase{"zorvathan_d1", "8/8/8/7k/3Z4/8/8/4K3 w - - 0 1 V -", 1, 40},
        // The archbishop on e2 is pinned along a file it cannot move on: only the king moves.
        PerftCase{"pinned_archbishop_d1", "4c2k/8/8/8/8/8/4A3/4K3 w - - 0 1 Vv -", 1, 4}),
    [](const auto& info) { return info.param.name; });

TEST(PerftMoves, ListsCastlingOnceAndOnePromotionPerChoice) {
  auto [board, side] = boardFromFen("r3k2r/1P6/8/8/8/8/8/R3K2R w KQkq - 0 1 V -");
  const std::vector<Move> moves = rules_testing::perftMoves(board, side);
  const auto count = [&](int from, int to) { return std::ranges::count(moves, Move{from, to}); };
  EXPECT_EQ(count(9, 1), 7);    // b7-b8, seven choices
  EXPECT_EQ(count(9, 0), 7);    // b7xa8
  EXPECT_EQ(count(60, 63), 0);  // a variant side: no castling at all

  auto [orthodox, white] = boardFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  const std::vector<Move> orthodoxMoves = rules_testing::perftMoves(orthodox, white);
  EXPECT_EQ(std::ranges::count(orthodoxMoves, Move{60, 63}), 1);
  EXPECT_EQ(std::ranges::count(orthodoxMoves, Move{63, 60}), 0);
  EXPECT_EQ(std::ranges::count(orthodoxMoves, Move{60, 56}), 1);
}

TEST(PerftDivide, NamesMovesInCoordinateText) {
  auto [board, side] = boardFromFen("7k/1P6/8/8/8/8/8/4K3 w - - 0 1 -");
  const auto counts = rules_testing::perftDivide(board, side, 2);
  const auto find = [&](const std::string& text) {
    const auto it = std::ranges::find(counts, text, [](const auto& entry) { return entry.first; });
    return it == counts.end() ? std::uint64_t{0} : it->second;
  };
  EXPECT_EQ(find("b7b8q"), 2u);
  EXPECT_EQ(find("b7b8n"), 3u);
  EXPECT_EQ(find("e1d1"), 3u);
  EXPECT_EQ(counts.size(), 9u);
}

}  // namespace
}  // namespace zorvathan
