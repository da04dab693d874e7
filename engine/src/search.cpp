#include "search.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "evaluate.h"

namespace zorvathan::engine {

namespace {

// Late-move reductions by depth and move number.
struct ReductionTable {
  int r[64][64];
  ReductionTable() {
    for (int d = 0; d < 64; ++d)
      for (int m = 0; m < 64; ++m)
        r[d][m] = (d && m) ? int(0.75 + std::log(double(d)) * std::log(double(m)) / 2.25) : 0;
  }
};
const ReductionTable kReductions;

int scoreToTT(int s, int ply) {
  if (s >= kMateBound) return s + ply;
  if (s <= -kMateBound) return s - ply;
  return s;
}
int scoreFromTT(int s, int ply) {
  if (s >= kMateBound) return s - ply;
  if (s <= -kMateBound) return s + ply;
  return s;
}

constexpr PieceType kSeeOrder[kPieceTypeCount] = {kPawn,       kKnight, kBishop, kRook, kArchbishop,
                                                  kChancellor, kQueen,  kAmazon, kKing};

PieceType bestPromotion(const Position& pos) {
  return pos.extendedPromotions(pos.sideToMove()) ? kAmazon : kQueen;
}

}  // namespace

int mateInMoves(int score) {
  if (score >= kMateBound) return (kMate - score + 1) / 2;
  if (score <= -kMateBound) return -((kMate + score) / 2);
  return 0;
}

int staticExchange(const Position& pos, Move m) {
  if (moveKind(m) == kCastle) return 0;
  const int from = moveFrom(m), to = moveTo(m);
  Color side = colorOf(pos.pieceOn(from));
  int gain[40];
  int d = 0;
  Bitboard occ = pos.pieces() ^ bit(from);
  if (moveKind(m) == kEnPassant) {
    gain[0] = kSeeValue[kPawn];
    occ ^= bit(side == kWhite ? to - 8 : to + 8);
  } else {
    gain[0] = pos.pieceOn(to) == kNoPiece ? 0 : kSeeValue[typeOf(pos.pieceOn(to))];
  }
  PieceType onSquare = typeOf(pos.pieceOn(from));
  Bitboard attackers = pos.attackersTo(to, occ) & occ;
  side = ~side;
  while (d < 38) {
    Bitboard mine = attackers & pos.pieces(side);
    if (!mine) break;
    PieceType next = kKing;
    for (PieceType t : kSeeOrder)
      if (mine & pos.pieces(t)) {
        next = t;
        break;
      }
    ++d;
    gain[d] = kSeeValue[onSquare] - gain[d - 1];
    if (std::max(-gain[d - 1], gain[d]) < 0) break;
    // The king may only take last.
    if (next == kKing && (attackers & pos.pieces(~side) & ~pos.pieces(side))) {
      Bitboard rest = attackers & occ & ~bit(lsb(mine & pos.pieces(kKing)));
      if (rest & pos.pieces(~side)) {
        --d;
        break;
      }
    }
    occ ^= bit(lsb(mine & pos.pieces(next)));
    attackers = pos.attackersTo(to, occ) & occ;
    onSquare = next;
    side = ~side;
  }
  while (d > 0) {
    gain[d - 1] = -std::max(-gain[d - 1], gain[d]);
    --d;
  }
  return gain[0];
}

void QuietHistory::age() {
  for (auto& side : table)
    for (auto& from : side)
      for (int& h : from) h /= 2;
}

Searcher::Searcher(SearchShared& shared, const Position& root, int threadId,
                   QuietHistory& history)
    : _shared(shared), _pos(root), _threadId(threadId), _history(history.table) {
  std::memset(_killers, 0, sizeof(_killers));
  std::memset(_staticEval, 0, sizeof(_staticEval));
  std::memset(_afterNull, 0, sizeof(_afterNull));
  std::memset(_played, 0, sizeof(_played));
  std::memset(_counterMoves, 0, sizeof(_counterMoves));
}

bool Searcher::shouldStop() {
  if (_threadId == 0 && _nodes >= _shared.maxNodes)
    _shared.stop.store(true, std::memory_order_relaxed);
  if ((_nodes & 1023) == 0) {
    _shared.nodes.fetch_add(_nodes - _reportedNodes, std::memory_order_relaxed);
    _reportedNodes = _nodes;
    if (_threadId == 0 && _shared.timeMs > 0 && _shared.elapsedMs() >= _shared.timeMs)
      _shared.stop.store(true, std::memory_order_relaxed);
  }
  return _shared.stop.load(std::memory_order_relaxed);
}

void Searcher::scoreMoves(const MoveList& list, int* scores, Move ttMove, int ply) const {
  const Color us = _pos.sideToMove();
  const Move counter = counterMove(ply);
  for (int i = 0; i < list.size; ++i) {
    Move m = list.moves[i];
    int s;
    if (m == ttMove) {
      s = 1 << 30;
    } else if (isCapture(m)) {
      PieceType victim = moveKind(m) == kEnPassant ? kPawn : typeOf(_pos.pieceOn(moveTo(m)));
      PieceType attacker = typeOf(_pos.pieceOn(moveFrom(m)));
      s = (kSeeValue[victim] >= kSeeValue[attacker] || staticExchange(_pos, m) >= 0)
              ? 1000000 + kSeeValue[victim] * 16 - kSeeValue[attacker] / 16
              : -1000000 + kSeeValue[victim];
      if (isPromotion(m)) s += kSeeValue[promotionType(m)];
    } else if (isPromotion(m)) {
      s = promotionType(m) == bestPromotion(_pos) ? 900000 : -2000000 + kSeeValue[promotionType(m)];
    } else if (m == _killers[ply][0]) {
      s = 800000;
    } else if (m == _killers[ply][1]) {
      s = 700000;
    } else if (m == counter) {
      s = 600000;
    } else {
      s = _history[us][moveFrom(m)][moveTo(m)];
    }
    scores[i] = s;
  }
}

namespace {
Move pickNext(MoveList& list, int* scores, int i) {
  int best = i;
  for (int j = i + 1; j < list.size; ++j)
    if (scores[j] > scores[best]) best = j;
  std::swap(list.moves[i], list.moves[best]);
  std::swap(scores[i], scores[best]);
  return list.moves[i];
}
}  // namespace

void Searcher::updateQuietStats(Move best, const Move* quiets, int quietCount, int depth, int ply) {
  const Color us = _pos.sideToMove();
  if (_killers[ply][0] != best) {
    _killers[ply][1] = _killers[ply][0];
    _killers[ply][0] = best;
  }
  if (ply > 0 && _played[ply - 1] != kNoMove) {
    const int to = moveTo(_played[ply - 1]);
    const Piece moved = _pos.pieceOn(to);
    _counterMoves[colorOf(moved)][typeOf(moved)][to] = best;
  }
  int bonus = std::min(depth * depth * 16, 4000);
  auto apply = [&](Move m, int b) {
    int& h = _history[us][moveFrom(m)][moveTo(m)];
    h += b - h * std::abs(b) / 16384;
  };
  apply(best, bonus);
  for (int i = 0; i < quietCount; ++i)
    if (quiets[i] != best) apply(quiets[i], -bonus);
}

int Searcher::qsearch(int alpha, int beta, int ply) {
  if (shouldStop()) return 0;
  ++_nodes;
  if (_pos.isDrawByRule(ply)) return 0;
  if (ply >= kMaxPly - 1) return evaluate(_pos);
  const bool inCheck = _pos.inCheck();

  TTHit hit;
  const bool ttHit = _shared.tt->probe(_pos.key(), hit);
  if (ttHit) {
    int s = scoreFromTT(hit.score, ply);
    if ((hit.bound == kBoundExact) || (hit.bound == kBoundLower && s >= beta) ||
        (hit.bound == kBoundUpper && s <= alpha))
      return s;
  }

  int standPat = -kInfinite;
  int bestScore = -kInfinite;
  if (!inCheck) {
    standPat = ttHit ? hit.eval : evaluate(_pos);
    if (standPat >= beta) return standPat;
    if (standPat > alpha) alpha = standPat;
    bestScore = standPat;
  }

  MoveList list;
  if (inCheck)
    generateLegal(_pos, list);
  else
    generateTactical(_pos, list);
  if (inCheck && list.size == 0) return -kMate + ply;

  int scores[kMaxMoves];
  scoreMoves(list, scores, ttHit ? hit.move : kNoMove, ply);
  Move bestMove = kNoMove;
  const PieceType topPromotion = bestPromotion(_pos);
  for (int i = 0; i < list.size; ++i) {
    Move m = pickNext(list, scores, i);
    if (!inCheck) {
      if (isPromotion(m) && promotionType(m) != topPromotion) continue;
      if (isCapture(m) && !isPromotion(m)) {
        PieceType victim = moveKind(m) == kEnPassant ? kPawn : typeOf(_pos.pieceOn(moveTo(m)));
        if (standPat + kSeeValue[victim] + 200 < alpha) continue;
        if (scores[i] < 0) continue;  // losing exchange
      }
    }
    _played[ply] = m;
    _pos.doMove(m);
    int s = -qsearch(-beta, -alpha, ply + 1);
    _pos.undoMove(m);
    if (_shared.stop.load(std::memory_order_relaxed)) return 0;
    if (s > bestScore) {
      bestScore = s;
      if (s > alpha) {
        bestMove = m;
        alpha = s;
        if (s >= beta) break;
      }
    }
  }
  int bound = bestScore >= beta ? kBoundLower : kBoundUpper;
  _shared.tt->store(_pos.key(), bestMove, scoreToTT(bestScore, ply),
                    standPat == -kInfinite ? 0 : standPat, 0, bound);
  return bestScore;
}

int Searcher::search(int alpha, int beta, int depth, int ply, bool cutNode) {
  if (depth <= 0) return qsearch(alpha, beta, ply);
  if (shouldStop()) return 0;
  ++_nodes;
  const bool pvNode = beta - alpha > 1;
  if (_pos.isDrawByRule(ply)) return 0;
  alpha = std::max(alpha, -kMate + ply);
  beta = std::min(beta, kMate - ply - 1);
  if (alpha >= beta) return alpha;
  if (ply >= kMaxPly - 1) return evaluate(_pos);

  const Color us = _pos.sideToMove();
  const bool inCheck = _pos.inCheck();
  TTHit hit;
  const bool ttHit = _shared.tt->probe(_pos.key(), hit);
  const Move ttMove = ttHit ? hit.move : kNoMove;
  const int ttScore = ttHit ? scoreFromTT(hit.score, ply) : 0;
  if (!pvNode && ttHit && hit.depth >= depth &&
      ((hit.bound == kBoundExact) || (hit.bound == kBoundLower && ttScore >= beta) ||
       (hit.bound == kBoundUpper && ttScore <= alpha)))
    return ttScore;

  int eval = 0, rawEval = 0;
  if (!inCheck) {
    rawEval = eval = ttHit ? hit.eval : evaluate(_pos);
    if (ttHit && ((hit.bound == kBoundLower && ttScore > eval) ||
                  (hit.bound == kBoundUpper && ttScore < eval)))
      eval = ttScore;
  }
  _staticEval[ply] = inCheck ? -kInfinite : eval;
  const bool improving = !inCheck && ply >= 2 && eval > _staticEval[ply - 2];

  if (!pvNode && !inCheck && std::abs(beta) < kMateBound) {
    if (depth <= 7 && eval - 80 * depth + (improving ? 40 : 0) >= beta) return eval;
    if (depth >= 3 && eval >= beta && _pos.hasNonPawnMaterial(us) && !_afterNull[ply]) {
      int r = 3 + depth / 4 + std::min(3, (eval - beta) / 200);
      _pos.doNullMove();
      _played[ply] = kNoMove;
      _afterNull[ply + 1] = true;
      int s = -search(-beta, -beta + 1, depth - r, ply + 1, !cutNode);
      _afterNull[ply + 1] = false;
      _pos.undoNullMove();
      if (_shared.stop.load(std::memory_order_relaxed)) return 0;
      if (s >= beta) return s >= kMateBound ? beta : s;
    }
  }

  if (depth >= 4 && ttMove == kNoMove && (pvNode || cutNode)) --depth;

  MoveList list;
  generateLegal(_pos, list);
  if (list.size == 0) return inCheck ? -kMate + ply : 0;
  int scores[kMaxMoves];
  scoreMoves(list, scores, ttMove, ply);
  _killers[ply + 1][0] = _killers[ply + 1][1] = kNoMove;

  int bestScore = -kInfinite;
  Move bestMove = kNoMove;
  Move quiets[64];
  int quietCount = 0;
  const int originalAlpha = alpha;
  for (int i = 0; i < list.size; ++i) {
    Move m = pickNext(list, scores, i);
    const bool capture = isCapture(m);
    const bool quiet = !capture && !isPromotion(m);
    const int moveNumber = i + 1;

    if (!pvNode && !inCheck && bestScore > -kMateBound) {
      if (quiet) {
        int lmpLimit = (3 + depth * depth) / (improving ? 1 : 2);
        if (depth <= 6 && moveNumber > lmpLimit + 1) continue;
        if (depth <= 6 && eval + 100 + 100 * depth <= alpha) continue;
      } else if (depth <= 4 && scores[i] < 0 && staticExchange(_pos, m) < -120 * depth) {
        continue;
      }
    }

    _played[ply] = m;
    _pos.doMove(m);
    const bool givesCheck = _pos.inCheck();
    const int extension = (givesCheck && ply < 2 * _rootDepth) ? 1 : 0;
    const int newDepth = depth - 1 + extension;
    int s;
    if (moveNumber == 1) {
      s = -search(-beta, -alpha, newDepth, ply + 1, false);
    } else {
      int r = 0;
      if (depth >= 3 && moveNumber > 2 && (quiet || scores[i] < 0)) {
        r = kReductions.r[std::min(depth, 63)][std::min(moveNumber, 63)];
        if (!pvNode) ++r;
        if (improving) --r;
        if (givesCheck) --r;
        if (m == _killers[ply][0] || m == _killers[ply][1]) --r;
        if (quiet) r -= _history[us][moveFrom(m)][moveTo(m)] / 6000;
        r = std::clamp(r, 0, newDepth - 1);
      }
      s = -search(-alpha - 1, -alpha, newDepth - r, ply + 1, true);
      if (s > alpha && r > 0) s = -search(-alpha - 1, -alpha, newDepth, ply + 1, !cutNode);
      if (s > alpha && pvNode) s = -search(-beta, -alpha, newDepth, ply + 1, false);
    }
    _pos.undoMove(m);
    if (_shared.stop.load(std::memory_order_relaxed)) return 0;

    if (s > bestScore) {
      bestScore = s;
      if (s > alpha) {
        bestMove = m;
        alpha = s;
        if (s >= beta) {
          if (quiet) updateQuietStats(m, quiets, quietCount, depth, ply);
          break;
        }
      }
    }
    if (quiet && quietCount < 64) quiets[quietCount++] = m;
  }
  if (bestScore == -kInfinite) bestScore = alpha;  // every move pruned
  int bound = bestScore >= beta ? kBoundLower : (alpha > originalAlpha ? kBoundExact : kBoundUpper);
  _shared.tt->store(_pos.key(), bestMove, scoreToTT(bestScore, ply), rawEval, depth, bound);
  return bestScore;
}

int Searcher::rootSearch(int alpha, int beta, int depth) {
  int bestScore = -kInfinite;
  for (int i = 0; i < _rootMoves.size; ++i) {
    Move m = _rootMoves.moves[i];
    _played[0] = m;
    _pos.doMove(m);
    ++_nodes;
    const int newDepth = depth - 1 + (_pos.inCheck() ? 1 : 0);
    int s;
    if (i == 0) {
      s = -search(-beta, -alpha, newDepth, 1, false);
    } else {
      s = -search(-alpha - 1, -alpha, newDepth, 1, true);
      if (s > alpha && s < beta) s = -search(-beta, -alpha, newDepth, 1, false);
    }
    _pos.undoMove(m);
    if (_shared.stop.load(std::memory_order_relaxed)) break;
    if (s > bestScore) {
      bestScore = s;
      if (s > alpha) {
        alpha = s;
        // Keep the best move first for the next iteration.
        for (int j = i; j > 0; --j) std::swap(_rootMoves.moves[j], _rootMoves.moves[j - 1]);
        if (s >= beta) break;
      }
    }
  }
  return bestScore;
}

int Searcher::rootSearchNoisy(int depth) {
  int bestNoisy = -2 * kInfinite, bestIndex = 0;
  for (int i = 0; i < _rootMoves.size; ++i) {
    Move m = _rootMoves.moves[i];
    _played[0] = m;
    _pos.doMove(m);
    ++_nodes;
    int s = -search(-kInfinite, kInfinite, depth - 1, 1, false);
    _pos.undoMove(m);
    if (_shared.stop.load(std::memory_order_relaxed)) return -kInfinite;
    _rootScores[i] = s;
    int noisy = std::abs(s) >= kMateBound ? s : s + _rootNoise[i];
    if (noisy > bestNoisy) {
      bestNoisy = noisy;
      bestIndex = i;
    }
  }
  std::swap(_rootMoves.moves[0], _rootMoves.moves[bestIndex]);
  std::swap(_rootNoise[0], _rootNoise[bestIndex]);
  std::swap(_rootScores[0], _rootScores[bestIndex]);
  return _rootScores[0];
}

void Searcher::run(const SearchLimits& limits, SearchResult& result) {
  generateLegal(_pos, _rootMoves);
  result = SearchResult{};
  if (_rootMoves.size == 0) return;
  {
    int scores[kMaxMoves];
    scoreMoves(_rootMoves, scores, kNoMove, 0);
    for (int i = 0; i < _rootMoves.size; ++i) pickNext(_rootMoves, scores, i);
  }
  std::uint64_t seed = limits.seed * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL;
  for (int i = 0; i < _rootMoves.size; ++i) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    _rootNoise[i] = limits.rootNoise
                        ? int(seed % std::uint64_t(2 * limits.rootNoise + 1)) - limits.rootNoise
                        : 0;
  }
  result.bestMove = _rootMoves.moves[0];
  int previous = 0;
  for (int depth = 1 + (_threadId & 1); depth <= limits.maxDepth; ++depth) {
    _rootDepth = depth;
    int score;
    if (limits.rootNoise) {
      score = rootSearchNoisy(depth);
    } else if (depth >= 5 && std::abs(previous) < kMateBound) {
      int delta = 20;
      int alpha = std::max(previous - delta, -kInfinite),
          beta = std::min(previous + delta, kInfinite);
      for (;;) {
        score = rootSearch(alpha, beta, depth);
        if (_shared.stop.load(std::memory_order_relaxed)) break;
        if (score <= alpha) {
          beta = (alpha + beta) / 2;
          alpha = std::max(score - delta, -kInfinite);
        } else if (score >= beta) {
          beta = std::min(score + delta, kInfinite);
        } else {
          break;
        }
        delta += delta / 2 + 10;
      }
    } else {
      score = rootSearch(-kInfinite, kInfinite, depth);
    }
    bool stopped = _shared.stop.load(std::memory_order_relaxed);
    if (stopped) {
      // A move that beat the previous best with a full search stays valid.
      if (!limits.rootNoise && depth > 1) result.bestMove = _rootMoves.moves[0];
      break;
    }
    previous = score;
    result.bestMove = _rootMoves.moves[0];
    result.score = score;
    result.depth = depth;
    if (_threadId == 0) {
      if (std::abs(score) >= kMateBound && depth >= 2 * (kMate - std::abs(score)) + 2) break;
      if (_rootMoves.size == 1 && depth >= 4) break;
    }
  }
  _shared.nodes.fetch_add(_nodes - _reportedNodes, std::memory_order_relaxed);
  _reportedNodes = _nodes;
}

}  // namespace zorvathan::engine
