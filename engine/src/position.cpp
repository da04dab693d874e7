/*
 * Holds a board position as a piece array, bitboards by type and colour, and an incrementally
 * updated network accumulator, changed only through put, remove and relocate so that all three
 * stay in step. setFromFen builds the position and its first state entry, including a Zobrist key
 * computed from scratch; doMove then pushes a state entry per move and updates that key
 * incrementally, while undoMove pops it and reverses the board changes. Text conversion runs both
 * ways through an extended FEN with variant-side and unmoved-pawn fields, and through coordinate
 * move notation, matched against the generated legal moves.
 */
#include "position.h"

#include <cstring>
#include <vector>

#include "movegen.h"

namespace zorvathan::engine {

namespace zobrist {
// Indexed by the Piece value itself, with room for 32 values.
Key gPieceSquare[32][64];
Key gSide;
// One key per whole 4-bit rights mask, so a change of rights is hashed out and back in.
Key gCastling[16];
// Only the file of the en-passant square is hashed.
Key gEpFile[8];
// Unmoved pawns are hashed by square, since a variant side's pawns can be unmoved off their home
// row.
Key gUnmoved[64];

// Fills every key from a fixed seed with a SplitMix64-style mixer, so keys are the same on every
// run.
void init() {
  std::uint64_t s = 0x2545F4914F6CDD1DULL;
  auto next = [&s] {
    s += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = s;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  };
  for (auto& row : gPieceSquare)
    for (auto& k : row) k = next();
  gSide = next();
  for (auto& k : gCastling) k = next();
  for (auto& k : gEpFile) k = next();
  for (auto& k : gUnmoved) k = next();
}
}  // namespace zobrist

namespace {

// Indexed by piece type; the king's letter is handled apart as 'k'.
constexpr const char* kPieceLetters = "pnbrqacz";  // by type, king apart

// Moving from or to one of these home squares (a1 = 0, h8 = 63) clears the rights listed for it.
int castlingMaskFor(int sq) {
  switch (sq) {
    case 4: return kWhiteKingSide | kWhiteQueenSide;
    case 7: return kWhiteKingSide;
    case 0: return kWhiteQueenSide;
    case 60: return kBlackKingSide | kBlackQueenSide;
    case 63: return kBlackKingSide;
    case 56: return kBlackQueenSide;
    default: return 0;
  }
}

bool letterToType(char c, PieceType& t) {
  // OR-ing with 0x20 lower-cases ASCII letters, so both colours share one table.
  switch (c | 0x20) {
    case 'p': t = kPawn; return true;
    case 'n': t = kKnight; return true;
    case 'b': t = kBishop; return true;
    case 'r': t = kRook; return true;
    case 'q': t = kQueen; return true;
    case 'k': t = kKing; return true;
    case 'a': t = kArchbishop; return true;
    case 'c': t = kChancellor; return true;
    case 'z': t = kAmazon; return true;
    default: return false;
  }
}

// Maps a file letter and rank digit to a1 = 0 … h8 = 63: "e3" gives 2 × 8 + 4 = 20.
bool parseSquare(const std::string& s, std::size_t at, int& sq) {
  if (at + 2 > s.size()) return false;
  char f = s[at], r = s[at + 1];
  if (f < 'a' || f > 'h' || r < '1' || r > '8') return false;
  sq = (r - '1') * 8 + (f - 'a');
  return true;
}

bool parseCount(const std::string& s, int& value) {
  // At most nine digits, so the value stays below 10^9 and fits in an int.
  if (s.empty() || s.size() > 9) return false;
  value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// How many moves a piece of each type can have at most, promotions included; used to
// refuse positions whose move lists could overflow.
constexpr int kMaxMovesOf[kPieceTypeCount] = {35, 8, 13, 14, 27, 21, 22, 35, 10};

}  // namespace

// Callers only put onto an empty square; the bitboards are OR-ed, not toggled.
void Position::put(Piece p, int sq) {
  _board[sq] = p;
  _byType[typeOf(p)] |= bit(sq);
  _byColor[colorOf(p)] |= bit(sq);
  _net.add(p, sq);
}

// Toggling with XOR requires a piece on sq.
void Position::remove(int sq) {
  Piece p = _board[sq];
  _byType[typeOf(p)] ^= bit(sq);
  _byColor[colorOf(p)] ^= bit(sq);
  _board[sq] = kNoPiece;
  _net.remove(p, sq);
}

void Position::relocate(int from, int to) {
  Piece p = _board[from];
  Bitboard fromTo = bit(from) | bit(to);
  // One XOR with both bits clears from and sets to.
  _byType[typeOf(p)] ^= fromTo;
  _byColor[colorOf(p)] ^= fromTo;
  _board[from] = kNoPiece;
  _board[to] = p;
  _net.move(p, from, to);
}

// Fields are placement, side, castling, en passant, halfmove, fullmove, variant sides and listed
// unmoved pawns; any missing trailing field gets its default. The position is overwritten before
// all checks pass, so it must not be used after a false return.
bool Position::setFromFen(const char* fen, int rulesProfile) {
  if (!fen) return false;
  if (rulesProfile < kAutoDetect || rulesProfile > kVariant) return false;
  std::vector<std::string> fields;
  {
    // strnlen stops at 4096, so unterminated or overlong input is refused without being read
    // further.
    std::size_t len = strnlen(fen, 4096);
    if (len >= 4096) return false;
    std::string cur;
    for (std::size_t i = 0; i < len; ++i) {
      char c = fen[i];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        if (!cur.empty()) fields.push_back(cur), cur.clear();
      } else {
        cur += c;
      }
    }
    if (!cur.empty()) fields.push_back(cur);
  }
  if (fields.empty() || fields.size() > 8) return false;

  std::memset(_board, kNoPiece, sizeof(_board));
  std::memset(_byType, 0, sizeof(_byType));
  std::memset(_byColor, 0, sizeof(_byColor));
  _net.reset();
  _stateIndex = 0;
  StateInfo& st = _states[0];
  st = StateInfo{0, 0, 0, kNoSquare, 0, kNoPiece};

  // Placement, rank 8 first.
  {
    const std::string& placement = fields[0];
    int rank = 7, file = 0;
    for (char c : placement) {
      if (c == '/') {
        // A slash is allowed only after exactly eight files, and never after the first rank.
        if (file != 8 || rank == 0) return false;
        --rank;
        file = 0;
      } else if (c >= '1' && c <= '8') {
        file += c - '0';
        if (file > 8) return false;
      } else {
        PieceType t;
        // A file index above 7 means the piece would fall past the h-file.
        if (!letterToType(c, t) || file > 7) return false;
        put(makePiece((c >= 'a') ? kBlack : kWhite, t), rank * 8 + file);
        ++file;
      }
    }
    if (rank != 0 || file != 8) return false;
  }
  // Exactly one king per side is required, since king squares are read later.
  if (popcount(pieces(kWhite, kKing)) != 1 || popcount(pieces(kBlack, kKing)) != 1) return false;

  _side = kWhite;
  if (fields.size() >= 2) {
    if (fields[1] == "w")
      _side = kWhite;
    else if (fields[1] == "b")
      _side = kBlack;
    else
      return false;
  }

  int castlingLetters = 0;
  if (fields.size() >= 3 && fields[2] != "-") {
    for (char c : fields[2]) {
      switch (c) {
        case 'K': castlingLetters |= kWhiteKingSide; break;
        case 'Q': castlingLetters |= kWhiteQueenSide; break;
        case 'k': castlingLetters |= kBlackKingSide; break;
        case 'q': castlingLetters |= kBlackQueenSide; break;
        default: return false;
      }
    }
  }

  int ep = kNoSquare;
  if (fields.size() >= 4 && fields[3] != "-") {
    if (fields[3].size() != 2 || !parseSquare(fields[3], 0, ep)) return false;
  }

  int halfmove = 0, fullmove = 1;
  if (fields.size() >= 5 && !parseCount(fields[4], halfmove)) return false;
  if (fields.size() >= 6 && !parseCount(fields[5], fullmove)) return false;

  bool haveSides = fields.size() >= 7;
  if (haveSides) {
    const std::string& f7 = fields[6];
    if (f7 == "-") {
      _variant[kWhite] = _variant[kBlack] = false;
    } else if (f7 == "V" || f7 == "v" || f7 == "Vv" || f7 == "vV") {
      _variant[kWhite] = f7.find('V') != std::string::npos;
      _variant[kBlack] = f7.find('v') != std::string::npos;
    } else {
      return false;
    }
  } else {
    // Without the side field a side counts as variant when it fields a compound piece.
    Bitboard compound = pieces(kArchbishop) | pieces(kChancellor) | pieces(kAmazon);
    _variant[kWhite] = (compound & pieces(kWhite)) != 0;
    _variant[kBlack] = (compound & pieces(kBlack)) != 0;
  }
  Bitboard listedPawns = 0;
  if (fields.size() >= 8 && fields[7] != "-") {
    const std::string& f8 = fields[7];
    if (f8.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < f8.size(); i += 2) {
      int sq;
      if (!parseSquare(f8, i, sq)) return false;
      listedPawns |= bit(sq);
    }
  }

  bool standardBoard = rulesProfile == kStandard ||
                       (rulesProfile == kAutoDetect && !_variant[kWhite] && !_variant[kBlack]);
  // Extended promotions need both a variant side and a board not treated as standard.
  for (Color c : {kWhite, kBlack}) _extendedPromotions[c] = _variant[c] && !standardBoard;

  // Unmoved pawns: an orthodox side's pawns on their home row, a variant side's listed ones.
  Bitboard unmoved = 0;
  for (Color c : {kWhite, kBlack}) {
    Bitboard pawns = pieces(c, kPawn);
    if (_variant[c])
      unmoved |= pawns & listedPawns;
    else
      unmoved |= pawns & (c == kWhite ? (kRank1 << 8) : (kRank8 >> 8));
  }

  // Castling survives only for an orthodox side with its king and rook at home: "KQ" with no rook
  // on h1 keeps just Q.
  int castling = 0;
  if (!_variant[kWhite] && pieceOn(4) == makePiece(kWhite, kKing)) {
    if ((castlingLetters & kWhiteKingSide) && pieceOn(7) == makePiece(kWhite, kRook))
      castling |= kWhiteKingSide;
    if ((castlingLetters & kWhiteQueenSide) && pieceOn(0) == makePiece(kWhite, kRook))
      castling |= kWhiteQueenSide;
  }
  if (!_variant[kBlack] && pieceOn(60) == makePiece(kBlack, kKing)) {
    if ((castlingLetters & kBlackKingSide) && pieceOn(63) == makePiece(kBlack, kRook))
      castling |= kBlackKingSide;
    if ((castlingLetters & kBlackQueenSide) && pieceOn(56) == makePiece(kBlack, kRook))
      castling |= kBlackQueenSide;
  }

  // An en-passant square counts only behind a pawn that can just have stepped over it.
  if (ep != kNoSquare) {
    // The side that just moved owns the pawn that stepped over ep; an en-passant square that does
    // not fit is dropped rather than rejected.
    Color mover = ~_side;
    int pawnSq = mover == kWhite ? ep + 8 : ep - 8;
    int epRank = rankOf(ep);
    bool rankOk = mover == kWhite ? (epRank >= 1 && epRank <= 5) : (epRank >= 2 && epRank <= 6);
    if (!rankOk || pieceOn(pawnSq) != makePiece(mover, kPawn) || pieceOn(ep) != kNoPiece)
      ep = kNoSquare;
  }

  // Fullmove 10 with Black to move gives 2 × 9 + 1 = 19, which toFen turns back into 19 / 2 + 1 =
  // 10.
  _startPly = 2 * (fullmove > 0 ? fullmove - 1 : 0) + (_side == kBlack ? 1 : 0);
  st.castling = castling;
  st.epSquare = ep;
  // The halfmove clock is capped at 1000.
  st.halfmoveClock = halfmove > 1000 ? 1000 : halfmove;
  st.unmovedPawns = unmoved;
  // The key is built from scratch here and must match what doMove's incremental updates produce.
  Key k = 0;
  for (Bitboard b = pieces(); b;) {
    int sq = popLsb(b);
    k ^= zobrist::gPieceSquare[_board[sq]][sq];
  }
  for (Bitboard b = unmoved; b;) k ^= zobrist::gUnmoved[popLsb(b)];
  k ^= zobrist::gCastling[castling];
  if (ep != kNoSquare) k ^= zobrist::gEpFile[fileOf(ep)];
  if (_side == kBlack) k ^= zobrist::gSide;
  st.key = k;

  // The side that just moved cannot be in check.
  if (attackersTo(kingSquare(~_side), pieces()) & pieces(_side)) return false;

  // Summing each piece's maximum move count gives an upper bound that must fit in a MoveList.
  for (Color c : {kWhite, kBlack}) {
    int bound = 0;
    for (int t = 0; t < kPieceTypeCount; ++t)
      bound += popcount(pieces(c, PieceType(t))) * kMaxMovesOf[t];
    if (bound > kMaxMoves) return false;
  }
  return true;
}

Bitboard Position::attackersTo(int sq, Bitboard occ) const {
  // Attackers of both colours are returned; a pawn table for one colour seen from sq finds pawns
  // of the other colour that attack sq.
  return (gPawnAttacks[kWhite][sq] & pieces(kBlack, kPawn)) |
         (gPawnAttacks[kBlack][sq] & pieces(kWhite, kPawn)) | (gKnightAttacks[sq] & leapers()) |
         (gKingAttacks[sq] & pieces(kKing)) | (bishopAttacks(sq, occ) & diagonalSliders()) |
         (rookAttacks(sq, occ) & straightSliders());
}

// Pushes a new state, copied from the previous one where it carries over, and updates the key by
// XOR rather than recomputing it.
void Position::doMove(Move m) {
  const StateInfo& prev = _states[_stateIndex];
  StateInfo& st = _states[++_stateIndex];
  int from = moveFrom(m), to = moveTo(m), kind = moveKind(m);
  Color us = _side;
  Piece pc = _board[from];
  Key k = prev.key ^ zobrist::gSide;
  st.castling = prev.castling;
  st.unmovedPawns = prev.unmovedPawns;
  st.halfmoveClock = prev.halfmoveClock + 1;
  st.epSquare = kNoSquare;
  st.captured = kNoPiece;
  // The previous en-passant file is hashed out first; a double push hashes its own file back in.
  if (prev.epSquare != kNoSquare) k ^= zobrist::gEpFile[fileOf(prev.epSquare)];

  if (kind == kCastle) {
    // The king-side rook starts three files right of the king and the queen-side rook four files
    // left.
    int rookFrom = to > from ? from + 3 : from - 4;
    int rookTo = to > from ? from + 1 : from - 1;
    Piece rook = _board[rookFrom];
    relocate(from, to);
    relocate(rookFrom, rookTo);
    k ^= zobrist::gPieceSquare[pc][from] ^ zobrist::gPieceSquare[pc][to] ^
         zobrist::gPieceSquare[rook][rookFrom] ^ zobrist::gPieceSquare[rook][rookTo];
    st.halfmoveClock = 0;  // the rules treat castling as landing on a piece
  } else {
    // En passant removes the pawn behind to, not a piece on to.
    int capSq = kind == kEnPassant ? (us == kWhite ? to - 8 : to + 8) : to;
    Piece captured = _board[capSq];
    // The capture is removed before relocate, which would otherwise overwrite the captured piece.
    if (captured != kNoPiece) {
      k ^= zobrist::gPieceSquare[captured][capSq];
      remove(capSq);
      st.captured = captured;
      st.halfmoveClock = 0;
      // A captured unmoved pawn leaves the unmoved set and the key.
      if (st.unmovedPawns & bit(capSq)) {
        st.unmovedPawns ^= bit(capSq);
        k ^= zobrist::gUnmoved[capSq];
      }
    }
    relocate(from, to);
    k ^= zobrist::gPieceSquare[pc][from] ^ zobrist::gPieceSquare[pc][to];
    if (typeOf(pc) == kPawn) {
      st.halfmoveClock = 0;
      if (st.unmovedPawns & bit(from)) {
        st.unmovedPawns ^= bit(from);
        k ^= zobrist::gUnmoved[from];
      }
      if (kind == kDoublePush) {
        // The midpoint of the double step: e2 (12) to e4 (28) gives e3 (20).
        st.epSquare = (from + to) / 2;
        k ^= zobrist::gEpFile[fileOf(st.epSquare)];
      } else if (kind >= kPromoBase) {
        Piece promoted = makePiece(us, promotionType(m));
        remove(to);
        put(promoted, to);
        k ^= zobrist::gPieceSquare[pc][to] ^ zobrist::gPieceSquare[promoted][to];
      }
    }
  }
  // Any move touching a king or rook home square drops those rights, and the key XORs the old mask
  // out and the new one in.
  int lost = castlingMaskFor(from) | castlingMaskFor(to);
  if (st.castling & lost) {
    k ^= zobrist::gCastling[st.castling];
    st.castling &= ~lost;
    k ^= zobrist::gCastling[st.castling];
  }
  st.key = k;
  _side = ~us;
}

// Pops the state entry, which already holds the earlier key and rights, then reverses the board
// changes in the opposite order to doMove.
void Position::undoMove(Move m) {
  const StateInfo& st = _states[_stateIndex--];
  _side = ~_side;
  Color us = _side;
  int from = moveFrom(m), to = moveTo(m), kind = moveKind(m);
  if (kind == kCastle) {
    int rookFrom = to > from ? from + 3 : from - 4;
    int rookTo = to > from ? from + 1 : from - 1;
    relocate(to, from);
    relocate(rookTo, rookFrom);
    return;
  }
  // The promoted piece reverts to a pawn before it moves back.
  if (kind >= kPromoBase) {
    remove(to);
    put(makePiece(us, kPawn), to);
  }
  relocate(to, from);
  if (st.captured != kNoPiece) {
    // The captured piece is put back only after the mover has left to.
    int capSq = kind == kEnPassant ? (us == kWhite ? to - 8 : to + 8) : to;
    put(st.captured, capSq);
  }
}

// Passes the turn: the state is copied whole, and only the side key and en passant change.
void Position::doNullMove() {
  const StateInfo& prev = _states[_stateIndex];
  StateInfo& st = _states[++_stateIndex];
  st = prev;
  st.key ^= zobrist::gSide;
  if (prev.epSquare != kNoSquare) st.key ^= zobrist::gEpFile[fileOf(prev.epSquare)];
  st.epSquare = kNoSquare;
  st.captured = kNoPiece;
  ++st.halfmoveClock;
  _side = ~_side;
}

void Position::undoNullMove() {
  --_stateIndex;
  _side = ~_side;
}

// Reports the fifty-move rule at 100 halfmoves, or any single repetition. The scan goes back only
// as far as the halfmove clock, since no earlier position can repeat across a capture or pawn
// move, and it checks every second ply from four back, so that the side to move matches.
bool Position::isDrawByRule(int plyFromRoot) const {
  const StateInfo& st = state();
  if (st.halfmoveClock >= 100) return true;
  int back = st.halfmoveClock < _stateIndex ? st.halfmoveClock : _stateIndex;
  (void)plyFromRoot;
  for (int i = 4; i <= back; i += 2)
    if (_states[_stateIndex - i].key == st.key) return true;
  return false;
}

std::string Position::toFen() const {
  std::string s;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      Piece p = _board[rank * 8 + file];
      if (p == kNoPiece) {
        ++empty;
        continue;
      }
      // A run of empty squares is written as one digit before the next piece.
      if (empty) s += char('0' + empty), empty = 0;
      char c = typeOf(p) == kKing ? 'k' : kPieceLetters[typeOf(p)];
      s += colorOf(p) == kWhite ? char(c - 0x20) : c;
    }
    if (empty) s += char('0' + empty);
    if (rank) s += '/';
  }
  s += _side == kWhite ? " w " : " b ";
  const int rights = castling();
  if (!rights) s += '-';
  if (rights & kWhiteKingSide) s += 'K';
  if (rights & kWhiteQueenSide) s += 'Q';
  if (rights & kBlackKingSide) s += 'k';
  if (rights & kBlackQueenSide) s += 'q';
  s += ' ';
  if (epSquare() == kNoSquare) {
    s += '-';
  } else {
    s += char('a' + fileOf(epSquare()));
    s += char('1' + rankOf(epSquare()));
  }
  const int ply = _startPly + _stateIndex;
  s += ' ' + std::to_string(state().halfmoveClock) + ' ' + std::to_string(ply / 2 + 1) + ' ';
  // With no variant side, the seventh field is "-" and the eighth is left off.
  if (!_variant[kWhite] && !_variant[kBlack]) return s + '-';
  if (_variant[kWhite]) s += 'V';
  if (_variant[kBlack]) s += 'v';
  s += ' ';
  Bitboard listed = 0;
  for (Color c : {kWhite, kBlack})
    if (_variant[c]) listed |= unmovedPawns() & pieces(c, kPawn);
  if (!listed) return s + '-';
  // Listed pawns are written from rank 8 down, in the order setFromFen reads them.
  for (int rank = 7; rank >= 0; --rank)
    for (int file = 0; file < 8; ++file)
      if (listed & bit(rank * 8 + file)) {
        s += char('a' + file);
        s += char('1' + rank);
      }
  return s;
}

// Coordinate notation, with a lower-case promotion letter from kPieceLetters.
std::string Position::moveToText(Move m) const {
  std::string s;
  int from = moveFrom(m), to = moveTo(m);
  s += char('a' + fileOf(from));
  s += char('1' + rankOf(from));
  s += char('a' + fileOf(to));
  s += char('1' + rankOf(to));
  if (isPromotion(m)) s += kPieceLetters[promotionType(m)];
  return s;
}

// Returns kNoMove for text that matches no legal move, malformed text included.
Move Position::moveFromText(const std::string& text) const {
  MoveList list;
  generateLegal(*this, list);
  for (int i = 0; i < list.size; ++i)
    if (moveToText(list.moves[i]) == text) return list.moves[i];
  return kNoMove;
}

}  // namespace zorvathan::engine
