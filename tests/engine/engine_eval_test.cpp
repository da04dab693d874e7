#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>
#include <string>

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

// The evaluation's trace of a position, or nothing when the text is not a position.
std::optional<EvalTrace> traceOf(const char* fen) {
  auto pos = testing::positionFrom(fen);
  if (!pos) return std::nullopt;
  EvalTrace t;
  evaluateTraced(*pos, t);
  return t;
}

// Orthodox and variant positions with every piece type, kings under attack, passed and
// blocked pawns, and a pawnless ending (scaled down).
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

// The tuner reads White's counts less Black's: exchanging the colours must negate every count
// and swap the king-attack parts, or the fitted weights would be fitted to the wrong side.
TEST(EngineEvaluation, TraceCountsTurnOverWithTheColours) {
  for (const char* fen : kPositions) {
    SCOPED_TRACE(fen);
    auto pos = testing::positionFrom(fen);
    auto mirrored = testing::positionFrom(colourMirror(fen));
    ASSERT_TRUE(pos && mirrored);
    EvalTrace a, b;
    EXPECT_EQ(evaluateTraced(*pos, a), evaluate(*pos));
    EXPECT_EQ(evaluateTraced(*mirrored, b), evaluate(*mirrored));
    for (int t = 0; t < kPieceTypeCount; ++t) {
      EXPECT_EQ(a.material[t], -b.material[t]);
      EXPECT_EQ(a.mobility[t], -b.mobility[t]);
      for (int i = 0; i < 32; ++i) EXPECT_EQ(a.square[t][i], -b.square[t][i]);
      EXPECT_EQ(a.kingAttackers[0][t], b.kingAttackers[1][t]);
      EXPECT_EQ(a.kingAttackers[1][t], b.kingAttackers[0][t]);
    }
    for (int r = 0; r < 8; ++r) {
      EXPECT_EQ(a.passed[r], -b.passed[r]);
      EXPECT_EQ(a.passedBlocked[r], -b.passedBlocked[r]);
      EXPECT_EQ(a.passedFree[r], -b.passedFree[r]);
      EXPECT_EQ(a.passedKingRace[r], -b.passedKingRace[r]);
    }
    EXPECT_EQ(a.threatByPawn, -b.threatByPawn);
    EXPECT_EQ(a.threatByMajor, -b.threatByMajor);
    EXPECT_EQ(a.hanging, -b.hanging);
    EXPECT_EQ(a.shelterNear, -b.shelterNear);
    EXPECT_EQ(a.kingZoneHits[0], b.kingZoneHits[1]);
    EXPECT_EQ(a.safeChecks[0], b.safeChecks[1]);
    EXPECT_EQ(a.phase, b.phase);
    EXPECT_EQ(a.scaleDown, b.scaleDown);
  }
}

// Counts that show each part is traced at all: White's extra material and pieces.
TEST(EngineEvaluation, TraceCountsWhatIsOnTheBoard) {
  auto t = traceOf("4k3/8/8/8/8/8/PPP5/1A2K2C w - - 0 1");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->material[kPawn], 3);
  EXPECT_EQ(t->material[kArchbishop], 1);
  EXPECT_EQ(t->material[kChancellor], 1);
  EXPECT_EQ(t->material[kQueen], 0);
  EXPECT_EQ(t->phase, 7);
  EXPECT_EQ(t->scaleDown, 1);
}

// A rook, queen or compound piece attacking a piece worth more, counted per attacker and
// target, White's less Black's; equal or lighter targets do not count.
TEST(EngineEvaluation, ThreatsByMajorPiecesCountOnlyHeavierTargets) {
  struct Case {
    const char* fen;
    int count;
  };
  const Case cases[] = {
      {"4k3/8/8/8/3q4/8/8/3RK3 w - - 0 1", 1},    // rook on queen, not back
      {"4k3/8/8/8/3r4/8/8/3RK3 w - - 0 1", 0},    // rook on rook
      {"4k3/8/8/8/8/2q5/8/A6K w - - 0 1", 1},     // archbishop on a queen
      {"4k3/8/8/8/8/2z5/8/1C5K w - - 0 1", 1},    // chancellor's knight jump on an amazon
      {"4k3/8/8/8/3c4/8/8/3QK3 w - - 0 1", -1},   // chancellor on a queen, not back
      {"4k3/8/8/8/8/8/8/C1a1K3 w - - 0 1", 0},    // chancellor on a lighter piece
      {"3rk3/8/8/8/3Q4/8/8/3RK3 b - - 0 1", -1},  // a defended queen still counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    auto t = traceOf(c.fen);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->threatByMajor, c.count);
  }
}

// A passed pawn by what lies ahead: blocked on the next square, a clear way to the last rank,
// or neither; and the kings' race to the square in front (theirs' distance less ours').
TEST(EngineEvaluation, PassedPawnsByTheirWayAndTheKingsRace) {
  struct Case {
    const char* fen;
    int rank;  // the pawn's rank from its owner's side, 0-based
    int blocked, free, race;
  };
  const Case cases[] = {
      {"4k3/8/8/3P4/8/8/8/4K3 w - - 0 1", 4, 0, 1, 2 - 5},
      {"3rk3/8/8/3P4/8/8/8/4K3 w - - 0 1", 4, 0, 0, 2 - 5},     // a rook further on its way
      {"4k3/8/3n4/3P4/8/8/8/4K3 w - - 0 1", 4, 1, 0, 2 - 5},    // a knight in front
      {"4k3/8/8/8/8/3p4/8/4K3 w - - 0 1", 5, 0, -1, -(1 - 6)},  // Black's pawn, Black's counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    auto t = traceOf(c.fen);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->passedBlocked[c.rank], c.blocked);
    EXPECT_EQ(t->passedFree[c.rank], c.free);
    EXPECT_EQ(t->passedKingRace[c.rank], c.race);
  }
}

}  // namespace
}  // namespace zorvathan::engine
