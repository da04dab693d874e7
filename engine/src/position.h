#pragma once

#include <string>

#include "bitboard.h"
#include "network.h"
#include "types.h"

namespace zorvathan::engine {

// What a move changes beyond the pieces; one record per ply, restored by undo.
struct StateInfo {
  Key key;
  Bitboard unmovedPawns;  // pawns that may still make a double step
  int castling;
  int epSquare;  // the square a double-stepping pawn skipped, or kNoSquare
  int halfmoveClock;
  Piece captured;
};

enum RulesProfile : int { kAutoDetect = 0, kStandard = 1, kVariant = 2 };

class Position {
 public:
  static constexpr int kMaxStates = 1024;

  // Reads an extended FEN; false (and the position undefined) when the text is malformed or
  // the position impossible.
  bool setFromFen(const char* fen, int rulesProfile);

  void doMove(Move m);
  void undoMove(Move m);
  void doNullMove();
  void undoNullMove();

  Color sideToMove() const { return _side; }
  Piece pieceOn(int sq) const { return _board[sq]; }
  Bitboard pieces() const { return _byColor[0] | _byColor[1]; }
  Bitboard pieces(Color c) const { return _byColor[c]; }
  Bitboard pieces(PieceType t) const { return _byType[t]; }
  Bitboard pieces(Color c, PieceType t) const { return _byColor[c] & _byType[t]; }
  Bitboard piecesOfMask(int typeMask) const {
    Bitboard b = 0;
    for (int t = kKnight; t <= kAmazon; ++t)
      if (typeMask >> t & 1) b |= _byType[t];
    return b;
  }
  Bitboard diagonalSliders() const {
    return _byType[kBishop] | _byType[kQueen] | _byType[kArchbishop] | _byType[kAmazon];
  }
  Bitboard straightSliders() const {
    return _byType[kRook] | _byType[kQueen] | _byType[kChancellor] | _byType[kAmazon];
  }
  Bitboard leapers() const {
    return _byType[kKnight] | _byType[kArchbishop] | _byType[kChancellor] | _byType[kAmazon];
  }
  int kingSquare(Color c) const { return lsb(pieces(c, kKing)); }

  const StateInfo& state() const { return _states[_stateIndex]; }
  Key key() const { return state().key; }
  int castling() const { return state().castling; }
  int epSquare() const { return state().epSquare; }
  Bitboard unmovedPawns() const { return state().unmovedPawns; }
  bool variantSide(Color c) const { return _variant[c]; }
  // Archbishop, chancellor and Zorvathan promotions: a variant side on a variant board only.
  bool extendedPromotions(Color c) const { return _extendedPromotions[c]; }

  Bitboard attackersTo(int sq, Bitboard occ) const;
  bool attacked(int sq, Color by, Bitboard occ) const {
    return attackersTo(sq, occ) & _byColor[by];
  }
  Bitboard checkers() const { return attackersTo(kingSquare(_side), pieces()) & _byColor[~_side]; }
  bool inCheck() const { return checkers() != 0; }
  bool givesCheckAfterDo() const { return inCheck(); }

  // Draw by repetition inside the search (twice since the last irreversible move) or by the
  // half-move rule.
  bool isDrawByRule(int plyFromRoot) const;
  bool hasNonPawnMaterial(Color c) const {
    return (pieces(c) & ~pieces(kPawn) & ~pieces(kKing)) != 0;
  }
  int plyCount() const { return _stateIndex; }
  // The learned evaluation of this position, from the side to move's view.
  int networkScore() const {
    return popcount(pieces()) <= kNetExactPieces ? _net.evaluate(_side)
                                                 : netEvaluateFresh(_board, _side);
  }

  // The extended FEN of the position, rule fields included (field 7 always written).
  std::string toFen() const;
  std::string moveToText(Move m) const;
  Move moveFromText(const std::string& text) const;  // kNoMove when not a legal move

 private:
  void put(Piece p, int sq);
  void remove(int sq);
  void relocate(int from, int to);

  Piece _board[64];
  Bitboard _byType[kPieceTypeCount];
  Bitboard _byColor[2];
  Color _side = kWhite;
  bool _variant[2] = {false, false};
  bool _extendedPromotions[2] = {false, false};
  int _stateIndex = 0;
  int _startPly = 0;  // game plies before the FEN's position, for the move number
  StateInfo _states[kMaxStates];
  NetAccumulator _net;
};

namespace zobrist {
extern Key gPieceSquare[32][64];
extern Key gSide;
extern Key gCastling[16];
extern Key gEpFile[8];
extern Key gUnmoved[64];
void init();
}  // namespace zobrist

}  // namespace zorvathan::engine
