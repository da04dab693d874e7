#include "bitboard.h"

#include <mutex>

namespace zorvathan::engine {

Magic gBishopMagics[64];
Magic gRookMagics[64];
Bitboard gKnightAttacks[64];
Bitboard gKingAttacks[64];
Bitboard gPawnAttacks[2][64];
Bitboard gBetween[64][64];
Bitboard gLine[64][64];

namespace {

Bitboard gRookTable[102400];
Bitboard gBishopTable[5248];

bool onBoard(int file, int rank) {
  return file >= 0 && file < 8 && rank >= 0 && rank < 8;
}

Bitboard slide(int sq, Bitboard occ, const int (*dirs)[2]) {
  Bitboard result = 0;
  for (int d = 0; d < 4; ++d) {
    int f = fileOf(sq) + dirs[d][0], r = rankOf(sq) + dirs[d][1];
    while (onBoard(f, r)) {
      result |= bit(r * 8 + f);
      if (occ & bit(r * 8 + f)) break;
      f += dirs[d][0];
      r += dirs[d][1];
    }
  }
  return result;
}

constexpr int kRookDirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int kBishopDirs[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// A fixed-seed generator: the magics come out the same in every run.
struct SparseRandom {
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  std::uint64_t next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 2685821657736338717ULL;
  }
  std::uint64_t sparse() { return next() & next() & next(); }
};

void initMagics(Magic* magics, Bitboard* table, const int (*dirs)[2]) {
  SparseRandom rng;
  Bitboard occupancy[4096], reference[4096];
  int epoch[4096] = {};
  int attempt = 0;
  Bitboard* next = table;
  for (int sq = 0; sq < 64; ++sq) {
    Bitboard edges =
        ((kRank1 | kRank8) & ~(rankOf(sq) == 0 ? kRank1 : 0) & ~(rankOf(sq) == 7 ? kRank8 : 0)) |
        ((kFileA | kFileH) & ~(fileOf(sq) == 0 ? kFileA : 0) & ~(fileOf(sq) == 7 ? kFileH : 0));
    Magic& m = magics[sq];
    m.mask = slide(sq, 0, dirs) & ~edges;
    m.shift = 64 - popcount(m.mask);
    m.attacks = next;
    int size = 0;
    Bitboard b = 0;
    do {  // every subset of the mask
      occupancy[size] = b;
      reference[size] = slide(sq, b, dirs);
      ++size;
      b = (b - m.mask) & m.mask;
    } while (b);
    Bitboard* slots = next;
    for (;;) {
      do m.magic = rng.sparse();
      while (popcount((m.mask * m.magic) >> 56) < 6);
      ++attempt;
      int i = 0;
      for (; i < size; ++i) {
        int idx = m.index(occupancy[i]);
        if (epoch[idx] < attempt) {
          epoch[idx] = attempt;
          slots[idx] = reference[i];
        } else if (slots[idx] != reference[i]) {
          break;
        }
      }
      if (i == size) break;
    }
    next += size;
  }
}

void initAll() {
  for (int sq = 0; sq < 64; ++sq) {
    int f = fileOf(sq), r = rankOf(sq);
    static constexpr int kKnightSteps[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                               {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    Bitboard n = 0, k = 0;
    for (auto& s : kKnightSteps)
      if (onBoard(f + s[0], r + s[1])) n |= bit((r + s[1]) * 8 + f + s[0]);
    for (int df = -1; df <= 1; ++df)
      for (int dr = -1; dr <= 1; ++dr)
        if ((df || dr) && onBoard(f + df, r + dr)) k |= bit((r + dr) * 8 + f + df);
    gKnightAttacks[sq] = n;
    gKingAttacks[sq] = k;
    gPawnAttacks[kWhite][sq] = pawnAttacksOf<kWhite>(bit(sq));
    gPawnAttacks[kBlack][sq] = pawnAttacksOf<kBlack>(bit(sq));
  }
  initMagics(gRookMagics, gRookTable, kRookDirs);
  initMagics(gBishopMagics, gBishopTable, kBishopDirs);
  for (int a = 0; a < 64; ++a) {
    for (int b = 0; b < 64; ++b) {
      gBetween[a][b] = gLine[a][b] = 0;
      if (a == b) continue;
      if (slide(a, 0, kRookDirs) & bit(b)) {
        gLine[a][b] = (slide(a, 0, kRookDirs) & slide(b, 0, kRookDirs)) | bit(a) | bit(b);
        gBetween[a][b] = slide(a, bit(b), kRookDirs) & slide(b, bit(a), kRookDirs);
      } else if (slide(a, 0, kBishopDirs) & bit(b)) {
        gLine[a][b] = (slide(a, 0, kBishopDirs) & slide(b, 0, kBishopDirs)) | bit(a) | bit(b);
        gBetween[a][b] = slide(a, bit(b), kBishopDirs) & slide(b, bit(a), kBishopDirs);
      }
    }
  }
}

}  // namespace

void initAttacks() {
  static std::once_flag once;
  std::call_once(once, initAll);
}

}  // namespace zorvathan::engine
