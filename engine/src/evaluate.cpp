#include "evaluate.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "eval_weights.h"

namespace zorvathan::engine {

const int kSeeValue[kPieceTypeCount] = {100, 320, 330, 500, 980, 800, 870, 1300, 20000};

namespace {

using namespace weights;

constexpr int kPhaseWeight[kPieceTypeCount] = {0, 1, 1, 2, 4, 3, 4, 6, 0};
constexpr int kMaxPhase = 24;
constexpr int kTempo = 12;
constexpr int kMajorThreatMask = 1 << kRook | 1 << kQueen | 1 << kArchbishop | 1 << kChancellor;

Bitboard gForwardFiles[2][64];  // squares ahead on the same and adjacent files
Bitboard gAdjacentFiles[8];

void initTables() {
  for (int sq = 0; sq < 64; ++sq) {
    int f = fileOf(sq), r = rankOf(sq);
    for (Color c : {kWhite, kBlack}) {
      Bitboard b = 0;
      for (int rr = 0; rr < 8; ++rr) {
        if (c == kWhite ? rr <= r : rr >= r) continue;
        for (int ff = std::max(0, f - 1); ff <= std::min(7, f + 1); ++ff) b |= bit(rr * 8 + ff);
      }
      gForwardFiles[c][sq] = b;
    }
  }
  for (int f = 0; f < 8; ++f)
    gAdjacentFiles[f] = (f > 0 ? kFileA << (f - 1) : 0) | (f < 7 ? kFileA << (f + 1) : 0);
}

int distance(int a, int b) {
  return std::max(std::abs(fileOf(a) - fileOf(b)), std::abs(rankOf(a) - rankOf(b)));
}

int relativeRank(Color c, int sq) {
  return c == kWhite ? rankOf(sq) : 7 - rankOf(sq);
}

// Index into the square tables: the owner's rank, the file folded onto a-d.
int squareIndex(Color c, int sq) {
  int f = fileOf(sq);
  return relativeRank(c, sq) * 4 + (f < 4 ? f : 7 - f);
}

// A side's middle-game and end-game sums; with Traced, also how often each weight was used
// (Sign is +1 for White, -1 for Black, so that the trace holds White's count less Black's).
template <bool Traced>
struct Score {
  int mg = 0, eg = 0;
  EvalTrace* trace = nullptr;
  int sign = 1;
  void add(EvalPair w, int n, int* count) {
    mg += w.mg * n;
    eg += w.eg * n;
    if constexpr (Traced) *count += sign * n;
  }
  void add(EvalPair w, int n) { add(w, n, nullptr); }
};

// What one side's pass leaves for the look at both sides together.
template <bool Traced>
struct SideInfo {
  Score<Traced> score;
  Bitboard attacks = 0;       // every square a piece of the side attacks
  Bitboard minorAttacks = 0;  // squares knights and bishops attack
  Bitboard checks = 0;        // squares from which a piece of the side could give check
  int attackers = 0;
  int attackUnits = 0;
};

// The trace's counter, or nowhere when not tracing (never written then).
#define TRACE(field) (Traced ? &s.trace->field : nullptr)

template <Color Us, bool Traced>
void evaluateSide(const Position& pos, int& phase, SideInfo<Traced>& info) {
  constexpr Color Them = Us == kWhite ? kBlack : kWhite;
  auto& s = info.score;
  const Bitboard occ = pos.pieces();
  const Bitboard ours = pos.pieces(Us);
  const Bitboard ourPawns = pos.pieces(Us, kPawn);
  const Bitboard theirPawns = pos.pieces(Them, kPawn);
  const Bitboard theirPawnAttacks = pawnAttacksOf<Them>(theirPawns);
  const int theirKing = pos.kingSquare(Them);
  const Bitboard theirKingZone = gKingAttacks[theirKing] | bit(theirKing);
  const Bitboard knightChecks = gKnightAttacks[theirKing];
  const Bitboard diagonalChecks = bishopAttacks(theirKing, occ);
  const Bitboard straightChecks = rookAttacks(theirKing, occ);
  info.attacks = pawnAttacksOf<Us>(ourPawns) | gKingAttacks[pos.kingSquare(Us)];

  for (int t = kKnight; t <= kAmazon; ++t) {
    Bitboard b = pos.pieces(Us, PieceType(t));
    Bitboard heavier = 0;
    if (b && (kMajorThreatMask >> t & 1))
      for (int u = kKnight; u <= kAmazon; ++u)
        if (kSeeValue[u] > kSeeValue[t]) heavier |= pos.pieces(Them, PieceType(u));
    while (b) {
      int sq = popLsb(b);
      phase += kPhaseWeight[t];
      const int si = squareIndex(Us, sq);
      s.add(kMaterial[t], 1, TRACE(material[t]));
      s.add(kSquare[t][si], 1, TRACE(square[t][si]));
      Bitboard att = pieceAttacks(PieceType(t), sq, occ);
      info.attacks |= att;
      if (t == kKnight || t == kBishop) info.minorAttacks |= att;
      int mob = popcount(att & ~ours & ~theirPawnAttacks);
      s.add(kMobility[t], mob, TRACE(mobility[t]));
      if (Bitboard near = att & theirKingZone) {
        ++info.attackers;
        info.attackUnits += kKingAttackWeight[t] + popcount(near);
        if constexpr (Traced) {
          ++s.trace->kingAttackers[Us][t];
          s.trace->kingZoneHits[Us] += popcount(near);
        }
      }
      Bitboard checks = 0;
      if (kLeaperMask >> t & 1) checks |= knightChecks;
      if (kDiagonalMask >> t & 1) checks |= diagonalChecks;
      if (kStraightMask >> t & 1) checks |= straightChecks;
      info.checks |= att & checks & ~ours;
      // A rook or a compound piece that attacks a heavier piece wins material or tempo.
      if (heavier) s.add(kThreatByMajor, popcount(att & heavier), TRACE(threatByMajor));
      if (t == kRook || t == kChancellor) {
        Bitboard file = kFileA << fileOf(sq);
        if (!(file & ourPawns)) {
          if (file & theirPawns)
            s.add(kRookHalfOpenFile, 1, TRACE(rookHalfOpenFile));
          else
            s.add(kRookOpenFile, 1, TRACE(rookOpenFile));
        }
      }
    }
  }
  if (popcount(pos.pieces(Us, kBishop)) >= 2) s.add(kBishopPair, 1, TRACE(bishopPair));

  // Pawns: advancement, doubled, isolated and passed pawns.
  for (Bitboard b = ourPawns; b;) {
    int sq = popLsb(b);
    int f = fileOf(sq), rr = relativeRank(Us, sq);
    const int si = squareIndex(Us, sq);
    s.add(kMaterial[kPawn], 1, TRACE(material[kPawn]));
    s.add(kSquare[kPawn][si], 1, TRACE(square[kPawn][si]));
    Bitboard file = kFileA << f;
    if (popcount(file & ourPawns) > 1) s.add(kDoubled, 1, TRACE(doubled));
    if (!(gAdjacentFiles[f] & ourPawns)) s.add(kIsolated, 1, TRACE(isolated));
    if (!(gForwardFiles[Us][sq] & theirPawns)) {
      s.add(kPassed[rr], 1, TRACE(passed[rr]));
      // A passed pawn whose way is blocked is worth less, one with its whole way clear more.
      int front = Us == kWhite ? sq + 8 : sq - 8;
      if (front >= 0 && front < 64) {
        if (occ & bit(front))
          s.add(kPassedBlocked[rr], 1, TRACE(passedBlocked[rr]));
        else if (!(gForwardFiles[Us][sq] & file & occ))
          s.add(kPassedFree[rr], 1, TRACE(passedFree[rr]));
        // In the end game the kings race for the square in front: each step nearer for ours
        // or farther for theirs counts.
        const int race = distance(theirKing, front) - distance(pos.kingSquare(Us), front);
        s.add(kPassedKingRace[rr], race, TRACE(passedKingRace[rr]));
      }
    }
  }

  // King: placement (shelter in the middle game, activity in the end game) and pawn cover.
  const int ourKing = pos.kingSquare(Us);
  {
    const int si = squareIndex(Us, ourKing);
    s.add(kSquare[kKing][si], 1, TRACE(square[kKing][si]));
    Bitboard front1 = pawnPush<Us>(bit(ourKing));
    Bitboard span = front1 | ((front1 & ~kFileA) >> 1) | ((front1 & ~kFileH) << 1);
    Bitboard span2 = pawnPush<Us>(span);
    s.add(kShelterNear, popcount(span & ourPawns), TRACE(shelterNear));
    s.add(kShelterFar, popcount(span2 & ourPawns), TRACE(shelterFar));
  }
}

// King danger and threats need the other side's attacks: checks from squares it does not
// guard (a knight-compound's check often forks), pieces that a pawn or a minor piece attacks.
template <Color Us, bool Traced>
void evaluateThreats(const Position& pos, SideInfo<Traced>& ours, const SideInfo<Traced>& theirs) {
  constexpr Color Them = Us == kWhite ? kBlack : kWhite;
  auto& s = ours.score;
  const int safeChecks = popcount(ours.checks & ~theirs.attacks);
  if constexpr (Traced) s.trace->safeChecks[Us] = safeChecks;
  const int units = ours.attackUnits + kSafeCheckWeight * safeChecks;
  if (ours.attackers >= 2 || (ours.attackers && safeChecks))
    s.mg += std::min(units * units * 2, 800);

  const Bitboard theirPieces = pos.pieces(Them) & ~pos.pieces(kPawn) & ~pos.pieces(kKing);
  const Bitboard byPawn = pawnAttacksOf<Us>(pos.pieces(Us, kPawn)) & theirPieces;
  s.add(kThreatByPawn, popcount(byPawn), TRACE(threatByPawn));
  const Bitboard heavy = theirPieces & ~pos.pieces(kKnight) & ~pos.pieces(kBishop);
  const Bitboard byMinor = ours.minorAttacks & heavy & ~byPawn;
  s.add(kThreatByMinor, popcount(byMinor), TRACE(threatByMinor));
  const Bitboard hanging = theirPieces & ours.attacks & ~theirs.attacks & ~byPawn & ~byMinor;
  s.add(kHanging, popcount(hanging), TRACE(hanging));
}

#undef TRACE

template <bool Traced>
int evaluateAll(const Position& pos, EvalTrace* trace) {
  int phase = 0;
  SideInfo<Traced> info[2];
  info[kWhite].score.trace = info[kBlack].score.trace = trace;
  info[kBlack].score.sign = -1;
  evaluateSide<kWhite>(pos, phase, info[kWhite]);
  evaluateSide<kBlack>(pos, phase, info[kBlack]);
  evaluateThreats<kWhite>(pos, info[kWhite], info[kBlack]);
  evaluateThreats<kBlack>(pos, info[kBlack], info[kWhite]);
  const auto& white = info[kWhite].score;
  const auto& black = info[kBlack].score;
  int mg = white.mg - black.mg, eg = white.eg - black.eg;
  phase = std::min(phase, kMaxPhase);
  int score = (mg * phase + eg * (kMaxPhase - phase)) / kMaxPhase;

  // Without pawns, a side needs more than a minor piece's edge to win.
  int scaleDown = 1;
  Color strong = eg > 0 ? kWhite : kBlack;
  if (!pos.pieces(strong, kPawn)) {
    int strongMat = 0, weakMat = 0;
    for (int t = kKnight; t <= kAmazon; ++t) {
      strongMat += popcount(pos.pieces(strong, PieceType(t))) * kSeeValue[t];
      weakMat += popcount(pos.pieces(~strong, PieceType(t))) * kSeeValue[t];
    }
    if (strongMat - weakMat <= 350) scaleDown = 8;
  }
  score /= scaleDown;
  if constexpr (Traced) {
    trace->phase = phase;
    trace->scaleDown = scaleDown;
  }
  if (pos.sideToMove() == kBlack) score = -score;
  return score + kTempo;
}

}  // namespace

void initEvaluation() {
  static std::once_flag once;
  std::call_once(once, initTables);
}

int evaluate(const Position& pos) {
  return evaluateAll<false>(pos, nullptr);
}

int evaluateTraced(const Position& pos, EvalTrace& trace) {
  trace = EvalTrace{};
  return evaluateAll<true>(pos, &trace);
}

}  // namespace zorvathan::engine
