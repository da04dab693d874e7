#pragma once

#include "types.h"

namespace zorvathan::engine {

// Precomputed attack tables. initAttacks() fills them once per process; it is cheap to call
// again.
void initAttacks();

struct Magic {
  Bitboard mask;
  Bitboard magic;
  const Bitboard* attacks;
  int shift;
  int index(Bitboard occ) const { return int(((occ & mask) * magic) >> shift); }
};

extern Magic gBishopMagics[64];
extern Magic gRookMagics[64];
extern Bitboard gKnightAttacks[64];
extern Bitboard gKingAttacks[64];
extern Bitboard gPawnAttacks[2][64];
extern Bitboard gBetween[64][64];  // squares strictly between two aligned squares
extern Bitboard gLine[64][64];     // the whole line through two aligned squares

inline Bitboard bishopAttacks(int sq, Bitboard occ) {
  const Magic& m = gBishopMagics[sq];
  return m.attacks[m.index(occ)];
}
inline Bitboard rookAttacks(int sq, Bitboard occ) {
  const Magic& m = gRookMagics[sq];
  return m.attacks[m.index(occ)];
}

// A compound piece attacks what its parts attack.
inline Bitboard pieceAttacks(PieceType t, int sq, Bitboard occ) {
  switch (t) {
    case kKnight: return gKnightAttacks[sq];
    case kBishop: return bishopAttacks(sq, occ);
    case kRook: return rookAttacks(sq, occ);
    case kQueen: return bishopAttacks(sq, occ) | rookAttacks(sq, occ);
    case kArchbishop: return bishopAttacks(sq, occ) | gKnightAttacks[sq];
    case kChancellor: return rookAttacks(sq, occ) | gKnightAttacks[sq];
    case kAmazon: return bishopAttacks(sq, occ) | rookAttacks(sq, occ) | gKnightAttacks[sq];
    case kKing: return gKingAttacks[sq];
    default: return 0;
  }
}

template <Color C>
constexpr Bitboard pawnPush(Bitboard b) {
  return C == kWhite ? b << 8 : b >> 8;
}
template <Color C>
constexpr Bitboard pawnAttacksOf(Bitboard b) {
  return C == kWhite ? ((b & ~kFileA) << 7) | ((b & ~kFileH) << 9)
                     : ((b & ~kFileA) >> 9) | ((b & ~kFileH) >> 7);
}

}  // namespace zorvathan::engine
