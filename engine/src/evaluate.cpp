#include "evaluate.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace zorvathan::engine {

// The compound pieces sit between their parts' sum and the next heavier piece: an
// archbishop is worth a little less than a chancellor, the Zorvathan clearly more than a
// queen.
const int kPieceValueMg[kPieceTypeCount] = {100, 330, 340, 480, 980, 800, 860, 1290, 0};
const int kPieceValueEg[kPieceTypeCount] = {120, 310, 335, 530, 1000, 800, 880, 1320, 0};
const int kSeeValue[kPieceTypeCount] = {100, 320, 330, 500, 980, 800, 870, 1300, 20000};

namespace {

constexpr int kPhaseWeight[kPieceTypeCount] = {0, 1, 1, 2, 4, 3, 4, 6, 0};
constexpr int kMaxPhase = 24;

// Mobility per reachable square, middle game / end game.
constexpr int kMobilityMg[kPieceTypeCount] = {0, 4, 4, 3, 2, 3, 2, 1, 0};
constexpr int kMobilityEg[kPieceTypeCount] = {0, 4, 5, 5, 4, 4, 4, 3, 0};
// Weight of an attacker near the enemy king.
constexpr int kKingAttackWeight[kPieceTypeCount] = {0, 2, 2, 3, 5, 4, 5, 7, 0};
constexpr int kCentralityMg[kPieceTypeCount] = {0, 6, 3, 0, 1, 5, 3, 2, 0};
constexpr int kCentralityEg[kPieceTypeCount] = {0, 4, 3, 1, 3, 4, 3, 3, 0};
constexpr int kPassedMg[8] = {0, 5, 10, 18, 32, 55, 90, 0};
constexpr int kPassedEg[8] = {0, 10, 18, 32, 55, 90, 140, 0};

int gCentrality[64];
Bitboard gForwardFiles[2][64];  // squares ahead on the same and adjacent files
Bitboard gAdjacentFiles[8];

void initTables() {
  for (int sq = 0; sq < 64; ++sq) {
    int f = fileOf(sq), r = rankOf(sq);
    gCentrality[sq] = 6 - (std::abs(2 * f - 7) + std::abs(2 * r - 7)) / 2;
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

int relativeRank(Color c, int sq) {
  return c == kWhite ? rankOf(sq) : 7 - rankOf(sq);
}

struct Score {
  int mg = 0, eg = 0;
  void add(int m, int e) {
    mg += m;
    eg += e;
  }
};

// What one side's pass leaves for the look at both sides together.
struct SideInfo {
  Score score;
  Bitboard attacks = 0;       // every square a piece of the side attacks
  Bitboard minorAttacks = 0;  // squares knights and bishops attack
  Bitboard checks = 0;        // squares from which a piece of the side could give check
  int attackers = 0;
  int attackUnits = 0;
};

template <Color Us>
void evaluateSide(const Position& pos, int& phase, SideInfo& info) {
  constexpr Color Them = Us == kWhite ? kBlack : kWhite;
  Score& s = info.score;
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
    while (b) {
      int sq = popLsb(b);
      phase += kPhaseWeight[t];
      s.add(kPieceValueMg[t] + kCentralityMg[t] * gCentrality[sq],
            kPieceValueEg[t] + kCentralityEg[t] * gCentrality[sq]);
      Bitboard att = pieceAttacks(PieceType(t), sq, occ);
      info.attacks |= att;
      if (t == kKnight || t == kBishop) info.minorAttacks |= att;
      int mob = popcount(att & ~ours & ~theirPawnAttacks);
      s.add(kMobilityMg[t] * mob, kMobilityEg[t] * mob);
      if (Bitboard near = att & theirKingZone) {
        ++info.attackers;
        info.attackUnits += kKingAttackWeight[t] + popcount(near);
      }
      Bitboard checks = 0;
      if (kLeaperMask >> t & 1) checks |= knightChecks;
      if (kDiagonalMask >> t & 1) checks |= diagonalChecks;
      if (kStraightMask >> t & 1) checks |= straightChecks;
      info.checks |= att & checks & ~ours;
      if (t == kRook || t == kChancellor) {
        Bitboard file = kFileA << fileOf(sq);
        if (!(file & ourPawns)) s.add(file & theirPawns ? 10 : 22, 10);
      }
    }
  }
  if (popcount(pos.pieces(Us, kBishop)) >= 2) s.add(30, 50);

  // Pawns: advancement, doubled, isolated and passed pawns.
  for (Bitboard b = ourPawns; b;) {
    int sq = popLsb(b);
    int f = fileOf(sq), rr = relativeRank(Us, sq);
    s.add(kPieceValueMg[kPawn] + (f >= 2 && f <= 5 ? rr * 4 : rr * 2),
          kPieceValueEg[kPawn] + rr * 3);
    Bitboard file = kFileA << f;
    if (popcount(file & ourPawns) > 1) s.add(-8, -16);
    if (!(gAdjacentFiles[f] & ourPawns)) s.add(-10, -14);
    if (!(gForwardFiles[Us][sq] & theirPawns)) {
      s.add(kPassedMg[rr], kPassedEg[rr]);
      // A passed pawn whose way is blocked is worth less.
      int front = Us == kWhite ? sq + 8 : sq - 8;
      if (front >= 0 && front < 64 && (occ & bit(front)))
        s.add(-kPassedMg[rr] / 3, -kPassedEg[rr] / 3);
    }
  }

  // King: shelter in the middle game, activity in the end game.
  const int ourKing = pos.kingSquare(Us);
  {
    int rr = relativeRank(Us, ourKing);
    s.add(-gCentrality[ourKing] * 6 - rr * 12, gCentrality[ourKing] * 8);
    Bitboard front1 = pawnPush<Us>(bit(ourKing));
    Bitboard span = front1 | ((front1 & ~kFileA) >> 1) | ((front1 & ~kFileH) << 1);
    Bitboard span2 = pawnPush<Us>(span);
    s.add(12 * popcount(span & ourPawns) + 6 * popcount(span2 & ourPawns), 0);
  }
}

// King danger and threats need the other side's attacks: checks from squares it does not
// guard (a knight-compound's check often forks), pieces that a pawn or a minor piece attacks.
template <Color Us>
void evaluateThreats(const Position& pos, const SideInfo& ours, const SideInfo& theirs,
                     Score& s) {
  constexpr Color Them = Us == kWhite ? kBlack : kWhite;
  const int safeChecks = popcount(ours.checks & ~theirs.attacks);
  const int units = ours.attackUnits + 3 * safeChecks;
  if (ours.attackers >= 2 || (ours.attackers && safeChecks))
    s.add(std::min(units * units * 2, 800), 0);

  const Bitboard theirPieces = pos.pieces(Them) & ~pos.pieces(kPawn) & ~pos.pieces(kKing);
  const Bitboard byPawn = pawnAttacksOf<Us>(pos.pieces(Us, kPawn)) & theirPieces;
  s.add(60 * popcount(byPawn), 40 * popcount(byPawn));
  const Bitboard heavy = theirPieces & ~pos.pieces(kKnight) & ~pos.pieces(kBishop);
  const Bitboard byMinor = ours.minorAttacks & heavy & ~byPawn;
  s.add(40 * popcount(byMinor), 30 * popcount(byMinor));
  const Bitboard hanging = theirPieces & ours.attacks & ~theirs.attacks & ~byPawn & ~byMinor;
  s.add(25 * popcount(hanging), 20 * popcount(hanging));
}

}  // namespace

void initEvaluation() {
  static std::once_flag once;
  std::call_once(once, initTables);
}

int evaluate(const Position& pos) {
  int phase = 0;
  SideInfo info[2];
  evaluateSide<kWhite>(pos, phase, info[kWhite]);
  evaluateSide<kBlack>(pos, phase, info[kBlack]);
  evaluateThreats<kWhite>(pos, info[kWhite], info[kBlack], info[kWhite].score);
  evaluateThreats<kBlack>(pos, info[kBlack], info[kWhite], info[kBlack].score);
  const Score& white = info[kWhite].score;
  const Score& black = info[kBlack].score;
  int mg = white.mg - black.mg, eg = white.eg - black.eg;
  phase = std::min(phase, kMaxPhase);
  int score = (mg * phase + eg * (kMaxPhase - phase)) / kMaxPhase;

  // Without pawns, a side needs more than a minor piece's edge to win.
  Color strong = eg > 0 ? kWhite : kBlack;
  if (!pos.pieces(strong, kPawn)) {
    int strongMat = 0, weakMat = 0;
    for (int t = kKnight; t <= kAmazon; ++t) {
      strongMat += popcount(pos.pieces(strong, PieceType(t))) * kSeeValue[t];
      weakMat += popcount(pos.pieces(~strong, PieceType(t))) * kSeeValue[t];
    }
    if (strongMat - weakMat <= 350) score /= 8;
  }
  if (pos.sideToMove() == kBlack) score = -score;
  return score + 12;  // tempo
}

}  // namespace zorvathan::engine
