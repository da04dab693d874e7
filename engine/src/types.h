/*
 * Basic types of the engine: bitboards hold one bit per square, a Piece packs colour and type into
 * a byte, and a Move packs from, to and kind into 16 bits, all read back with shifts and masks.
 * Piece types go beyond chess with three compound pieces, and the masks at the end group types by
 * how they move, so a type is tested with one shift.
 */
#pragma once

#include <bit>
#include <cstdint>

namespace zorvathan::engine {

using Bitboard = std::uint64_t;
using Key = std::uint64_t;

// Squares run a1 = 0 .. h8 = 63.
enum Color : int { kWhite = 0, kBlack = 1 };
// Colours are 0 and 1, so xor with 1 gives the other side.
constexpr Color operator~(Color c) {
  return Color(c ^ 1);
}

enum PieceType : int {
  kPawn,
  kKnight,
  kBishop,
  kRook,
  kQueen,
  kArchbishop,
  kChancellor,
  kAmazon,
  kKing,
  kPieceTypeCount
};

using Piece = std::uint8_t;  // color << 4 | type
constexpr Piece kNoPiece = 0xFF;
// For example makePiece(kBlack, kQueen) is 1 << 4 | 4 = 20; typeOf gives 20 & 15 = 4 and colorOf
// gives 20 >> 4 = 1.
constexpr Piece makePiece(Color c, PieceType t) {
  return Piece(c << 4 | t);
}
constexpr PieceType typeOf(Piece p) {
  return PieceType(p & 15);
}
constexpr Color colorOf(Piece p) {
  return Color(p >> 4);
}

constexpr int kNoSquare = 64;
constexpr int fileOf(int sq) {
  return sq & 7;
}
constexpr int rankOf(int sq) {
  return sq >> 3;
}
constexpr Bitboard bit(int sq) {
  return Bitboard(1) << sq;
}

constexpr Bitboard kRank1 = 0xFFULL;
constexpr Bitboard kRank8 = kRank1 << 56;
constexpr Bitboard kFileA = 0x0101010101010101ULL;
constexpr Bitboard kFileH = kFileA << 7;

inline int popcount(Bitboard b) {
  return std::popcount(b);
}
inline int lsb(Bitboard b) {
  return std::countr_zero(b);
}
// On an empty board countr_zero gives 64, which is kNoSquare, and b stays 0.
inline int popLsb(Bitboard& b) {
  int s = std::countr_zero(b);
  b &= b - 1;
  return s;
}

// A move in 16 bits: from (6), to (6), kind (4).
using Move = std::uint16_t;
constexpr Move kNoMove = 0;
enum MoveKind : int { kNormal = 0, kDoublePush = 1, kCastle = 2, kEnPassant = 3, kPromoBase = 4 };
constexpr Move makeMove(int from, int to, int kind = kNormal) {
  return Move(from | to << 6 | kind << 12);
}
constexpr int moveFrom(Move m) {
  return m & 63;
}
constexpr int moveTo(Move m) {
  return (m >> 6) & 63;
}
constexpr int moveKind(Move m) {
  return m >> 12;
}
constexpr bool isPromotion(Move m) {
  return moveKind(m) >= kPromoBase;
}
// Promotion kinds are kPromoBase + (type - kKnight) for knight .. amazon.
constexpr PieceType promotionType(Move m) {
  // Kind 5 gives 5 - 4 + 1 = kBishop; promotion kinds run from 4 (knight) to 10 (amazon), within
  // the four kind bits.
  return PieceType(moveKind(m) - int(kPromoBase) + int(kKnight));
}
constexpr int promoKind(PieceType t) {
  return int(kPromoBase) + int(t) - int(kKnight);
}

enum CastlingRight : int {
  kWhiteKingSide = 1,
  kWhiteQueenSide = 2,
  kBlackKingSide = 4,
  kBlackQueenSide = 8
};

constexpr int kMaxMoves = 1024;
constexpr int kMaxPly = 128;

// Pieces that move like a bishop, a rook or a knight, in whole or in part.
constexpr int kDiagonalMask = 1 << kBishop | 1 << kQueen | 1 << kArchbishop | 1 << kAmazon;
constexpr int kStraightMask = 1 << kRook | 1 << kQueen | 1 << kChancellor | 1 << kAmazon;
constexpr int kLeaperMask = 1 << kKnight | 1 << kArchbishop | 1 << kChancellor | 1 << kAmazon;

}  // namespace zorvathan::engine
