/*
 * Generates legal moves directly, with no make and unmake: king steps are tested with the king
 * lifted off the board, double check stops after the king, a single check narrows every other
 * piece to blocking or capturing, and pins are found from enemy sliders aimed at the king. One
 * template serves three modes, chosen at compile time: list every move, list only tactical moves,
 * or just count them. Pawns are handled set-wise, except pinned ones, which go one at a time.
 * perft uses counting at its last ply, so leaf positions are never made.
 */
#include "movegen.h"

namespace zorvathan::engine {

namespace {

// kGenCount writes nothing and only sums, so its callers pass a null output pointer.
enum GenMode { kGenAll, kGenTactical, kGenCount };

// The first four entries are the orthodox promotions; a side with extended promotions also gets
// the three compound pieces.
constexpr PieceType kPromotionOrder[7] = {kQueen,  kKnight,     kRook,      kBishop,
                                          kAmazon, kChancellor, kArchbishop};

template <Color Us, int Mode>
int generate(const Position& pos, Move* out) {
  constexpr Color Them = Us == kWhite ? kBlack : kWhite;
  constexpr int up = Us == kWhite ? 8 : -8;
  constexpr Bitboard promoRank = Us == kWhite ? kRank8 : kRank1;
  const Bitboard occ = pos.pieces();
  const Bitboard ours = pos.pieces(Us);
  const Bitboard theirs = pos.pieces(Them);
  const int ksq = pos.kingSquare(Us);
  // Only enemy pieces count as checkers, because attackersTo returns attackers of both colours.
  const Bitboard checkers = pos.attackersTo(ksq, occ) & theirs;
  // Every promoting destination yields this many moves in every mode.
  const int promoChoices = pos.extendedPromotions(Us) ? 7 : 4;
  int count = 0;
  Move* cur = out;

  // In counting mode, a popcount replaces the loop.
  auto emitAll = [&](int from, Bitboard targets) {
    if constexpr (Mode == kGenCount) {
      count += popcount(targets);
    } else {
      while (targets) *cur++ = makeMove(from, popLsb(targets));
    }
  };
  auto emitPromotions = [&](int from, int to) {
    if constexpr (Mode == kGenCount) {
      count += promoChoices;
    } else {
      for (int i = 0; i < promoChoices; ++i)
        *cur++ = makeMove(from, to, promoKind(kPromotionOrder[i]));
    }
  };

  // King steps: the destination must be safe with the king lifted off its square.
  {
    Bitboard targets = gKingAttacks[ksq] & ~ours;
    // When not in check, tactical mode keeps only king captures; when in check, every evasion is
    // kept.
    if (Mode == kGenTactical && !checkers) targets &= theirs;
    // Lifting the king stops it from shadowing its own square: with a rook on a1 and the king on
    // d1, e1 would otherwise look safe.
    const Bitboard occNoKing = occ ^ bit(ksq);
    while (targets) {
      int to = popLsb(targets);
      if (!(pos.attackersTo(to, occNoKing) & theirs)) {
        if constexpr (Mode == kGenCount)
          ++count;
        else
          *cur++ = makeMove(ksq, to);
      }
    }
  }
  // checkers & (checkers - 1) is nonzero when two or more bits are set; against a double check,
  // only the king moves already emitted can help.
  if (checkers & (checkers - 1)) return Mode == kGenCount ? count : int(cur - out);

  // In single check, a move must land between the king and the checker or on the checker itself;
  // otherwise, any square not holding our own piece will do.
  Bitboard target = checkers ? (gBetween[ksq][lsb(checkers)] | checkers) : ~ours;
  // Pawns keep the wider target, so that tactical mode still gets push promotions; their quiet
  // pushes are filtered out below.
  Bitboard pieceTarget = (Mode == kGenTactical && !checkers) ? (target & theirs) : target;

  Bitboard pinned = 0;
  {
    // Snipers are enemy sliders that would hit the king on an empty board; a sniper is counted as
    // diagonal or straight by the slider set it belongs to.
    Bitboard snipers = ((rookAttacks(ksq, 0) & pos.straightSliders()) |
                        (bishopAttacks(ksq, 0) & pos.diagonalSliders())) &
                       theirs;
    while (snipers) {
      Bitboard between = gBetween[ksq][popLsb(snipers)] & occ;
      // between & (between - 1) is zero only for a single bit, so a lone blocker that is ours is
      // pinned; two or more blockers pin nothing.
      if (between && !(between & (between - 1))) pinned |= between & ours;
    }
  }

  for (int t = kKnight; t <= kAmazon; ++t) {
    Bitboard b = pos.pieces(Us, PieceType(t));
    while (b) {
      int from = popLsb(b);
      Bitboard att = pieceAttacks(PieceType(t), from, occ) & pieceTarget;
      // gLine runs through the king and the pinned piece, so moves along the pin, including
      // capturing the pinner, survive.
      if (pinned & bit(from)) att &= gLine[ksq][from];
      emitAll(from, att);
    }
  }

  // Pawns: free ones set-wise, pinned ones one by one along their pin line.
  const Bitboard pawns = pos.pieces(Us, kPawn);
  const Bitboard empty = ~occ;
  const Bitboard unmoved = pos.unmovedPawns();
  auto pawnSet = [&](Bitboard movers, Bitboard mask) {
    Bitboard single = pawnPush<Us>(movers) & empty;
    // A double step starts only from a pawn in the unmoved set; both squares it crosses must be
    // empty, and only the landing square is masked.
    Bitboard dbl = pawnPush<Us>(pawnPush<Us>(movers & unmoved) & empty) & empty & mask;
    single &= mask;
    // White shifts by 7 and Black by 9 to capture toward the a-file, after excluding the a-file to
    // stop wrapping: a white pawn on e4 (28) lands on d5 (35).
    Bitboard capLeft =
        (Us == kWhite ? (movers & ~kFileA) << 7 : (movers & ~kFileA) >> 9) & theirs & mask;
    Bitboard capRight =
        (Us == kWhite ? (movers & ~kFileH) << 9 : (movers & ~kFileH) >> 7) & theirs & mask;
    constexpr int leftDelta = Us == kWhite ? 7 : -9;
    constexpr int rightDelta = Us == kWhite ? 9 : -7;
    if constexpr (Mode == kGenCount) {
      count += popcount(single & ~promoRank) + popcount(dbl & ~promoRank) +
               popcount(capLeft & ~promoRank) + popcount(capRight & ~promoRank);
      // A single pawn on the seventh row that can push and capture both ways, with four promotion
      // choices, counts 3 × 4 = 12.
      count += promoChoices * (popcount(single & promoRank) + popcount(dbl & promoRank) +
                               popcount(capLeft & promoRank) + popcount(capRight & promoRank));
    } else {
      Bitboard b;
      if (Mode == kGenAll) {
        b = single & ~promoRank;
        while (b) {
          int to = popLsb(b);
          *cur++ = makeMove(to - up, to);
        }
        b = dbl & ~promoRank;
        while (b) {
          int to = popLsb(b);
          *cur++ = makeMove(to - 2 * up, to, kDoublePush);
        }
      }
      b = capLeft & ~promoRank;
      while (b) {
        int to = popLsb(b);
        *cur++ = makeMove(to - leftDelta, to);
      }
      b = capRight & ~promoRank;
      while (b) {
        int to = popLsb(b);
        *cur++ = makeMove(to - rightDelta, to);
      }
      b = single & promoRank;
      while (b) {
        int to = popLsb(b);
        emitPromotions(to - up, to);
      }
      // A double step that lands on the last row promotes.
      b = dbl & promoRank;
      while (b) {
        int to = popLsb(b);
        emitPromotions(to - 2 * up, to);
      }
      b = capLeft & promoRank;
      while (b) {
        int to = popLsb(b);
        emitPromotions(to - leftDelta, to);
      }
      b = capRight & promoRank;
      while (b) {
        int to = popLsb(b);
        emitPromotions(to - rightDelta, to);
      }
    }
  };
  // The check and target masks apply to every pawn; a pinned pawn is masked further below.
  pawnSet(pawns & ~pinned, target);
  for (Bitboard b = pawns & pinned; b;) {
    int from = popLsb(b);
    // Each pinned pawn is passed alone, so that its own pin line can restrict its target.
    pawnSet(bit(from), target & gLine[ksq][from]);
  }

  // En passant: decided by looking at the board as it would be after the capture.
  const int ep = pos.epSquare();
  if (ep != kNoSquare) {
    // The captured pawn sits one row behind the en-passant square from the mover's view: for White
    // with ep on e6 (44), it is on e5 (36).
    const int capSq = ep - up;
    Bitboard candidates = gPawnAttacks[Them][ep] & pawns;
    while (candidates) {
      int from = popLsb(candidates);
      // Both pawns leave and the capturer lands on ep, which exposes a slider along the rank the
      // two pawns shared.
      Bitboard after = (occ ^ bit(from) ^ bit(capSq)) | bit(ep);
      // The captured pawn's bit is excluded because pieces are still read from the unchanged
      // position; this also clears a check given by that pawn.
      bool exposed = pos.attackersTo(ksq, after) & theirs & ~bit(capSq);
      if (!exposed) {
        if constexpr (Mode == kGenCount)
          ++count;
        else
          *cur++ = makeMove(from, ep, kEnPassant);
      }
    }
  }

  if (Mode != kGenTactical && !checkers) {
    // After the shift, bit 0 is this side's king-side right and bit 1 its queen-side right.
    const int rights = pos.castling() >> (Us == kWhite ? 0 : 2);
    // The castling squares must be empty and unattacked; the king's own square is safe because
    // checkers is empty here.
    if ((rights & 1) && !(occ & (bit(ksq + 1) | bit(ksq + 2))) &&
        !(pos.attackersTo(ksq + 1, occ) & theirs) && !(pos.attackersTo(ksq + 2, occ) & theirs)) {
      if constexpr (Mode == kGenCount)
        ++count;
      else
        *cur++ = makeMove(ksq, ksq + 2, kCastle);
    }
    // Queen side needs three empty squares but only the two the king crosses must be unattacked.
    if ((rights & 2) && !(occ & (bit(ksq - 1) | bit(ksq - 2) | bit(ksq - 3))) &&
        !(pos.attackersTo(ksq - 1, occ) & theirs) && !(pos.attackersTo(ksq - 2, occ) & theirs)) {
      if constexpr (Mode == kGenCount)
        ++count;
      else
        *cur++ = makeMove(ksq, ksq - 2, kCastle);
    }
  }
  return Mode == kGenCount ? count : int(cur - out);
}

}  // namespace

void generateLegal(const Position& pos, MoveList& list) {
  list.size = pos.sideToMove() == kWhite ? generate<kWhite, kGenAll>(pos, list.moves)
                                         : generate<kBlack, kGenAll>(pos, list.moves);
}

void generateTactical(const Position& pos, MoveList& list) {
  list.size = pos.sideToMove() == kWhite ? generate<kWhite, kGenTactical>(pos, list.moves)
                                         : generate<kBlack, kGenTactical>(pos, list.moves);
}

int countLegal(const Position& pos) {
  return pos.sideToMove() == kWhite ? generate<kWhite, kGenCount>(pos, nullptr)
                                    : generate<kBlack, kGenCount>(pos, nullptr);
}

// Counts leaf positions reachable in exactly depth plies; a depth of zero or below counts the
// current position as 1.
std::uint64_t perft(Position& pos, int depth) {
  if (depth <= 0) return 1;
  // At depth 1 the legal count equals the leaf count, so no moves are made.
  if (depth == 1) return std::uint64_t(countLegal(pos));
  MoveList list;
  generateLegal(pos, list);
  std::uint64_t nodes = 0;
  for (int i = 0; i < list.size; ++i) {
    pos.doMove(list.moves[i]);
    nodes += perft(pos, depth - 1);
    pos.undoMove(list.moves[i]);
  }
  return nodes;
}

}  // namespace zorvathan::engine
