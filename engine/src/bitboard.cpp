/*
 * Builds the lookup tables that attack generation reads: knight, king and pawn attacks for each
 * square, rook and bishop attacks found by magic indexing into two shared tables, and the between
 * and line masks for every pair of squares. initAttacks runs the whole build once per process, and
 * it must run before any of these global tables is read. initMagics fills the sliders' tables. It
 * first tries a stored magic number for each square and searches for a new one only when that
 * number maps two occupancies with different attacks to one slot.
 */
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

// Each must hold the sum over all squares of 2^(mask bits), because initMagics packs every
// square's slice one after another.
Bitboard gRookTable[102400];
Bitboard gBishopTable[5248];

bool onBoard(int file, int rank) {
  return file >= 0 && file < 8 && rank >= 0 && rank < 8;
}

// Walks four directions to the edge, including the first occupied square met. For example, a rook
// on a1 with b1 occupied attacks b1 but not c1.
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

// Magic numbers found once by the search below; it runs again only if one of them fails.
constexpr std::uint64_t kRookMagicNumbers[64] = {
    0x0080001020804000ULL, 0x0340100020004004ULL, 0x0200081340812200ULL, 0x0100080700201000ULL,
    0x0100080002100500ULL, 0x0280010200800400ULL, 0x0400100081021824ULL, 0x0200070683220144ULL,
    0x0000800040008020ULL, 0x1a01402000401002ULL, 0x4000808020001000ULL, 0x0402803000480080ULL,
    0x104600200a001004ULL, 0x0000808002000400ULL, 0x2004004104881002ULL, 0x0060800080006100ULL,
    0x1000208000401080ULL, 0x8020024030004000ULL, 0x0008410010200100ULL, 0x0000210010050008ULL,
    0x0101010008000410ULL, 0x1080808004000200ULL, 0x0218040002086110ULL, 0xc000220001008044ULL,
    0x01a1020200208048ULL, 0x0120002040401000ULL, 0x0080260200104080ULL, 0x0000100080080082ULL,
    0x2008040080800800ULL, 0x0222000200100508ULL, 0xa845081400120110ULL, 0x0008010200008074ULL,
    0x8080002002400040ULL, 0x5150002002404001ULL, 0x0310002000808010ULL, 0x4200400812002200ULL,
    0x0200800400800800ULL, 0x2220800400800200ULL, 0x0908084204000190ULL, 0x0003058b22000844ULL,
    0x0000208040008001ULL, 0x000150002000c004ULL, 0x4020080010004040ULL, 0x0080100008008080ULL,
    0x02a8008004018028ULL, 0xa082000805020010ULL, 0x4000628118040010ULL, 0x00004400618e0001ULL,
    0x000500a841800100ULL, 0x34a0002080400180ULL, 0x2504104820010100ULL, 0x0640080010008080ULL,
    0x0090800800040080ULL, 0x0480040002008080ULL, 0x2048210210880400ULL, 0x2489000040820100ULL,
    0x010c201100c08001ULL, 0x0088201040008101ULL, 0x000020014100100dULL, 0x24000900300020a5ULL,
    0x2102000460508802ULL, 0x040a004804019002ULL, 0x0000280081221004ULL, 0x0000005100240082ULL,
};
constexpr std::uint64_t kBishopMagicNumbers[64] = {
    0x102101100a004040ULL, 0x002002908200848aULL, 0x0004280081010040ULL, 0x41440410804040e0ULL,
    0x10611040061a0802ULL, 0x004a069a20040002ULL, 0x0000484808088a80ULL, 0x0004110090100800ULL,
    0x0100040404380205ULL, 0x0e42458408020020ULL, 0x280a080800408800ULL, 0x0820242418844800ULL,
    0x8002020210100000ULL, 0x0200484808240012ULL, 0x8100b06202202108ULL, 0x80488101080202c1ULL,
    0x08a0001002222804ULL, 0x001000a204414404ULL, 0x0802009010304100ULL, 0x0028040092004080ULL,
    0x0484020280a04c20ULL, 0x804881050080c000ULL, 0x020a00040a490400ULL, 0x1002001882110110ULL,
    0x0004400490108101ULL, 0x00c8080604811804ULL, 0x1204480001120401ULL, 0x020a040020110020ULL,
    0xa8b0840010802010ULL, 0x0046118034100080ULL, 0x00c880809c044440ULL, 0x0004042020808400ULL,
    0x024422600108a041ULL, 0xc001282000080100ULL, 0x0004040408020020ULL, 0x0040404800518200ULL,
    0x1410020010220104ULL, 0x04020043000a0480ULL, 0x080a040100046801ULL, 0x0014104080304404ULL,
    0x0010822010822000ULL, 0x6000841002280800ULL, 0x6001002510000100ULL, 0x0009001044002020ULL,
    0x0100400109040202ULL, 0x2081304100400200ULL, 0x81040800a4040104ULL, 0x0184480040401101ULL,
    0x8040410420200010ULL, 0x0121040101080400ULL, 0x0800004414043a00ULL, 0x0090011020880000ULL,
    0x0401028410442404ULL, 0x02206060024a2040ULL, 0x13093021720c0080ULL, 0x0260040400504800ULL,
    0x8800208414884000ULL, 0x0a40238404010501ULL, 0x8021000209008801ULL, 0x0484012104411080ULL,
    0x2c0420002022440aULL, 0x2002020802682200ULL, 0x0000400484188600ULL, 0x2810022094040a40ULL,
};

constexpr int kRookDirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int kBishopDirs[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// A fixed-seed generator: the magics come out the same in every run.
struct SparseRandom {
  std::uint64_t state;
  std::uint64_t next() {
    state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // ANDing three draws leaves few bits set, which gives sparse magic candidates.
  std::uint64_t sparse() { return next() & next() & next(); }
};

void initMagics(Magic* magics, Bitboard* table, const int (*dirs)[2], const std::uint64_t* known) {
  Bitboard occupancy[4096], reference[4096];
  int epoch[4096] = {};
  int attempt = 0;
  Bitboard* next = table;
  for (int sq = 0; sq < 64; ++sq) {
    // A blocker on the last square of a ray never changes the attacks, so edge squares are left
    // out of the mask. The square's own edges stay in, so a rook on a1 masks b1–g1 and a2–a7,
    // which is 12 bits.
    Bitboard edges =
        ((kRank1 | kRank8) & ~(rankOf(sq) == 0 ? kRank1 : 0) & ~(rankOf(sq) == 7 ? kRank8 : 0)) |
        ((kFileA | kFileH) & ~(fileOf(sq) == 0 ? kFileA : 0) & ~(fileOf(sq) == 7 ? kFileH : 0));
    SparseRandom rng{std::uint64_t(sq) * 7919 + 17};
    Magic& m = magics[sq];
    m.mask = slide(sq, 0, dirs) & ~edges;
    // The index uses the top popcount(mask) bits of mask·magic.
    m.shift = 64 - popcount(m.mask);
    m.attacks = next;
    int size = 0;
    Bitboard b = 0;
    // Each step gives the next subset, (b − mask) & mask, until it wraps back to 0. For n mask
    // bits that is 2^n occupancies, each with its attacks computed by slide.
    do {  // every subset of the mask
      occupancy[size] = b;
      reference[size] = slide(sq, b, dirs);
      ++size;
      b = (b - m.mask) & m.mask;
    } while (b);
    Bitboard* slots = next;
    // The stored number is tried first. Random candidates follow only if it fails.
    for (bool first = true;; first = false) {
      if (first) {
        m.magic = known[sq];
      } else {
        do m.magic = rng.sparse();
        while (popcount((m.mask * m.magic) >> 56) < 6);
      }
      ++attempt;
      int i = 0;
      for (; i < size; ++i) {
        int idx = m.index(occupancy[i]);
        // A slot counts as filled only if it was written during this attempt, so the table never
        // needs clearing between tries. Sharing a slot is accepted when the attacks are equal.
        if (epoch[idx] < attempt) {
          epoch[idx] = attempt;
          slots[idx] = reference[i];
        } else if (slots[idx] != reference[i]) {
          break;
        }
      }
      if (i == size) break;
    }
    // The next square's slice starts right after this one's 2^bits entries.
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
  initMagics(gRookMagics, gRookTable, kRookDirs, kRookMagicNumbers);
  initMagics(gBishopMagics, gBishopTable, kBishopDirs, kBishopMagicNumbers);
  // For squares on one rank, file or diagonal, gLine is the whole line through both, ends
  // included, and gBetween is the squares strictly between. For example, a1 and a4 give a2 and a3.
  // Other pairs stay 0.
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

// call_once runs the build once, and concurrent first callers wait for it to finish.
void initAttacks() {
  static std::once_flag once;
  std::call_once(once, initAll);
}

}  // namespace zorvathan::engine
