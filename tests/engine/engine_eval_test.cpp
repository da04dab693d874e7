#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine_test_support.h"

namespace zorvathan::engine {
namespace {

// The same position with the colours exchanged: ranks reversed, cases swapped, the other side
// to move. Six fields only, castling and en passant dropped; the evaluation reads neither.
std::string colourMirror(const std::string& fen) {
  std::istringstream in(fen);
  std::string placement, side;
  in >> placement >> side;
  std::vector<std::string> ranks;
  std::istringstream rows(placement);
  for (std::string r; std::getline(rows, r, '/');) ranks.push_back(r);
  std::reverse(ranks.begin(), ranks.end());
  std::string out;
  for (const std::string& r : ranks) {
    if (!out.empty()) out += '/';
    for (char c : r)
      out += std::isupper(static_cast<unsigned char>(c))
                 ? char(std::tolower(static_cast<unsigned char>(c)))
                 : char(std::toupper(static_cast<unsigned char>(c)));
  }
  return out + (side == "w" ? " b" : " w") + " - - 0 1";
}

// Orthodox and variant positions with every piece type, from the opening to the ending,
// kings under attack and pawns about to promote.
const char* const kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w - - 0 8",
    "1qc1kcca/8/8/8/8/8/8/QZRQK1B1 w - - 0 1",
    "nrcaknrc/6p1/8/8/8/7N/PPPPPPPP/NNCNKRNB b - - 0 1",
    "r3k2r/1pp2ppp/p1n5/3Z4/2A1c3/5N2/PP3PPP/2KR3R b - - 0 14",
    "6k1/5ppp/8/1P6/8/p7/5PPP/6K1 w - - 0 30",
    "8/3k4/8/2a5/8/4C3/3K4/8 w - - 0 60",
    "4k3/1P6/3p4/3P4/8/7z/8/4K3 b - - 0 50",
    "2r1k3/8/8/2a2Q2/8/1q4C1/8/R3K2R w - - 0 20",
};

TEST(EngineEvaluation, ExchangingTheColoursKeepsTheValueForTheSideToMove) {
  for (const char* fen : kPositions) {
    SCOPED_TRACE(fen);
    auto pos = testing::positionFrom(fen);
    auto mirrored = testing::positionFrom(colourMirror(fen));
    ASSERT_TRUE(pos && mirrored);
    EXPECT_EQ(evaluate(*pos), evaluate(*mirrored));
  }
}

// The network's sums are kept up by every piece a move puts, takes or moves (castling, en
// passant and promotions to every piece included) and by taking moves back: a drift would
// make the search's values depend on the way it reached a position. They also equal a
// reading of the whole board in 32 bits.
TEST(EngineEvaluation, NetworkFollowsMovesAndTakeBacks) {
  const char* const starts[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1 -",
      "rnbckbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBAKBNR w - - 0 1 Vv a2b2c2d2e2f2g2h2a7b7c7d7e7f7g7h7",
      "4k3/1P6/3p4/3P4/8/7z/8/4K3 b - - 0 50",
      "4k3/pppppppp/8/8/8/8/PPPPPPPP/2CZK3 w - - 0 1 V a2b2c2d2e2f2g2h2",
      // More pieces than the 16-bit sums are exact for: read afresh until captures thin it.
      "rnbqkbnr/pppppppp/1p1p1p1p/8/8/P1P1P1P1/PPPPPPPP/RNBQKBNR w - - 0 1",
  };
  std::mt19937 rng(7);
  for (const char* fen : starts) {
    SCOPED_TRACE(fen);
    auto pos = testing::positionFrom(fen);
    ASSERT_TRUE(pos);
    const int atStart = evaluate(*pos);
    for (int game = 0; game < 40; ++game) {
      std::vector<Move> made;
      for (int ply = 0; ply < 60; ++ply) {
        MoveList list;
        generateLegal(*pos, list);
        if (list.size == 0) break;
        const Move m = list.moves[rng() % unsigned(list.size)];
        pos->doMove(m);
        made.push_back(m);
        auto fresh = testing::positionFrom(pos->toFen());
        ASSERT_TRUE(fresh);
        ASSERT_EQ(evaluate(*pos), evaluate(*fresh)) << pos->toFen();
        Piece board[64];
        for (int sq = 0; sq < 64; ++sq) board[sq] = pos->pieceOn(sq);
        ASSERT_EQ(evaluate(*pos), netEvaluateFresh(board, pos->sideToMove())) << pos->toFen();
      }
      for (auto m = made.rbegin(); m != made.rend(); ++m) pos->undoMove(*m);
      ASSERT_EQ(evaluate(*pos), atStart);
    }
  }
}

// The hidden sums are kept in 16 bits and must not wrap for any kNetExactPieces pieces on
// their own squares: the bound takes each square's heaviest weight of any piece.
TEST(EngineEvaluation, NetworkSumsFitSixteenBits) {
  for (int i = 0; i < kNetHidden; ++i) {
    std::vector<int> heaviest(64, 0);
    for (int f = 0; f < kNetInputs; ++f)
      heaviest[f % 64] =
          std::max(heaviest[f % 64], std::abs(int(kNetFeatureWeights[f * kNetHidden + i])));
    std::sort(heaviest.rbegin(), heaviest.rend());
    int top = std::abs(int(kNetHiddenBias[i]));
    for (int k = 0; k < kNetExactPieces; ++k) top += heaviest[k];
    EXPECT_LE(top, 32767) << "hidden unit " << i;
  }
}

// A side a heavy piece up is well ahead whichever side is to move: catches the two sides'
// halves of the network or the board mirror for Black read the wrong way round.
TEST(EngineEvaluation, ExtraHeavyPieceIsSeenFromBothSides) {
  struct Case {
    const char* fen;
    int atLeast;  // for White, whoever is to move
  };
  const Case cases[] = {
      {"rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", 400},
      {"rnbqkbn1/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", 250},
      {"4k3/pppppppp/8/8/8/8/PPPPPPPP/2CZK3 w - - 0 1", 1000},
      {"rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBAKBNR w - - 0 1", 400},
      {"r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RCBQKBNR w - - 0 1", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    std::string blackToMove = c.fen;
    blackToMove.replace(blackToMove.find(" w "), 3, " b ");
    auto white = testing::positionFrom(c.fen);
    auto black = testing::positionFrom(blackToMove);
    ASSERT_TRUE(white && black);
    EXPECT_GE(evaluate(*white), c.atLeast);
    EXPECT_LE(evaluate(*black), -c.atLeast);
  }
}

}  // namespace
}  // namespace zorvathan::engine
