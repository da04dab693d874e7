#include "search.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "evaluate.h"

namespace zorvathan::engine {

// The search is a principal-variation alpha-beta search in iterative deepening (run), with a
// quiescence search of captures at the leaves. Most of its speed comes from move ordering (the
// transposition table's move, good captures, killers, counter-moves, history) and from cutting
// the tree where a cut is very likely to be right: each margin below names such a bet and how
// much it risks. Scores are centipawns from the side to move's view.

namespace {

// Move ordering: the classes of moves, searched in this order. Within a class, captures go
// by victim first and attacker second, quiet moves by their history (which stays well inside
// the gaps between the classes).
constexpr int kOrderTTMove = 1 << 30;
constexpr int kOrderGoodCapture = 1000000;
constexpr int kOrderBestPromotion = 900000;
constexpr int kOrderKiller1 = 800000;
constexpr int kOrderKiller2 = 700000;
constexpr int kOrderCounterMove = 600000;
constexpr int kOrderBadCapture = -1000000;      // loses material by exchange: after the quiets
constexpr int kOrderMinorPromotion = -2000000;  // almost never better than the top piece

// History: the bonus of a move that refuted, growing with the square of the depth (a cut high
// in the tree saves more), and the bound that the entries approach but never pass.
constexpr int kHistoryBonusPerDepth2 = 16;
constexpr int kHistoryBonusMax = 4000;
constexpr int kHistoryLimit = 16384;
// Refuted quiet moves remembered per node to be punished in the history.
constexpr int kMaxQuietsTracked = 64;

// Quiescence delta pruning: a capture that cannot lift the stand-pat score to alpha even with
// this much positional gain on top of the victim is not searched.
constexpr int kDeltaMargin = 200;

// Reverse futility pruning: near the leaves, a static evaluation this far above beta per
// depth left is trusted to hold; an improving position needs a little less.
constexpr int kReverseFutilityMaxDepth = 7;
constexpr int kReverseFutilityPerDepth = 80;
constexpr int kReverseFutilityImproving = 40;

// Null move pruning: letting the opponent move twice and still failing high shows a position
// so good that a reduced search suffices. The reduction grows with depth and with the margin
// above beta. Never with pawns alone (zugzwang) nor twice in a row.
constexpr int kNullMoveMinDepth = 3;
constexpr int kNullMoveBaseReduction = 3;
constexpr int kNullMoveDepthDivisor = 4;
constexpr int kNullMoveEvalDivisor = 200;
constexpr int kNullMoveMaxEvalReduction = 3;

// Internal iterative reduction: a node the table knows no move for is searched one ply
// shallower; it is most likely new and not worth a full depth yet.
constexpr int kIirMinDepth = 4;

// Late move pruning: near the leaves, quiet moves that come this late in a well-ordered list
// almost never refute; the count grows with the square of the depth.
constexpr int kLateMovePruningMaxDepth = 6;
constexpr int kLateMovePruningBase = 3;

// Futility pruning: a quiet move cannot raise a static evaluation this far below alpha.
constexpr int kFutilityMaxDepth = 6;
constexpr int kFutilityBase = 100;
constexpr int kFutilityPerDepth = 100;

// Captures that lose more than this per depth left by static exchange are not searched.
constexpr int kSeePruningMaxDepth = 4;
constexpr int kSeePruningPerDepth = 120;

// Late move reductions: quiet moves and losing captures after the first few are searched
// shallower, by log(depth) * log(move number); a move that beats alpha anyway is searched
// again at full depth. History above this many points takes one ply off the reduction.
constexpr double kLmrBase = 0.75;
constexpr double kLmrDivisor = 2.25;
constexpr int kLmrMinDepth = 3;
constexpr int kLmrMinMoveNumber = 3;
constexpr int kLmrHistoryDivisor = 6000;
constexpr int kLmrRootMinMoveNumber = 4;

// Aspiration windows: from this depth on, the root searches a window around the previous
// iteration's score and widens it on the failing side until the score falls inside.
constexpr int kAspirationMinDepth = 5;
constexpr int kAspirationDelta = 20;

// Late-move reductions by depth and move number.
struct ReductionTable {
  int r[64][64];
  ReductionTable() {
    for (int d = 0; d < 64; ++d)
      for (int m = 0; m < 64; ++m)
        r[d][m] =
            (d && m) ? int(kLmrBase + std::log(double(d)) * std::log(double(m)) / kLmrDivisor) : 0;
  }
};
const ReductionTable kReductions;
int lateMoveReduction(int depth, int moveNumber) {
  return kReductions.r[std::min(depth, 63)][std::min(moveNumber, 63)];
}

// Mate scores are stored relative to the node, not the root, so that a table entry is right
// wherever the position comes up again.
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

// Attackers in the order the exchange uses them: the least valuable first.
constexpr PieceType kSeeOrder[kPieceTypeCount] = {kPawn,       kKnight, kBishop, kRook, kArchbishop,
                                                  kChancellor, kQueen,  kAmazon, kKing};

// A variant side promotes to a Zorvathan, an orthodox side to a queen.
PieceType bestPromotion(const Position& pos) {
  return pos.extendedPromotions(pos.sideToMove()) ? kAmazon : kQueen;
}

}  // namespace

int mateInMoves(int score) {
  if (score >= kMateBound) return (kMate - score + 1) / 2;
  if (score <= -kMateBound) return -((kMate + score) / 2);
  return 0;
}

// The capture sequence on the target, each side recapturing with its least valuable piece and
// free to stop when going on would lose; the gains are then folded back from the end.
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

Searcher::Searcher(SearchShared& shared, const Position& root, int threadId, QuietHistory& history)
    : _shared(shared), _pos(root), _threadId(threadId), _history(history.table) {
  std::memset(_killers, 0, sizeof(_killers));
  std::memset(_staticEval, 0, sizeof(_staticEval));
  std::memset(_afterNull, 0, sizeof(_afterNull));
  std::memset(_played, 0, sizeof(_played));
  std::memset(_counterMoves, 0, sizeof(_counterMoves));
}

// The node budget is checked at every node, the clock only every 1024 nodes: reading it costs
// more than a node.
bool Searcher::shouldStop() {
  if (_threadId == 0 && _nodes >= _shared.maxNodes)
    _shared.stop.store(true, std::memory_order_relaxed);
  if ((_nodes & 1023) == 0) {
    _shared.nodes.fetch_add(_nodes - _reportedNodes, std::memory_order_relaxed);
    _reportedNodes = _nodes;
    if (_threadId == 0 && ((_shared.timeMs > 0 && _shared.elapsedMs() >= _shared.timeMs) ||
                           (_shared.stopWhen && _shared.stopWhen())))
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
      s = kOrderTTMove;
    } else if (isCapture(m)) {
      PieceType victim = moveKind(m) == kEnPassant ? kPawn : typeOf(_pos.pieceOn(moveTo(m)));
      PieceType attacker = typeOf(_pos.pieceOn(moveFrom(m)));
      // Most valuable victim, least valuable attacker; the exchange is only worked out when
      // the attacker is worth more than its victim.
      s = (kSeeValue[victim] >= kSeeValue[attacker] || staticExchange(_pos, m) >= 0)
              ? kOrderGoodCapture + kSeeValue[victim] * 16 - kSeeValue[attacker] / 16
              : kOrderBadCapture + kSeeValue[victim];
      if (isPromotion(m)) s += kSeeValue[promotionType(m)];
    } else if (isPromotion(m)) {
      s = promotionType(m) == bestPromotion(_pos)
              ? kOrderBestPromotion
              : kOrderMinorPromotion + kSeeValue[promotionType(m)];
    } else if (m == _killers[ply][0]) {
      s = kOrderKiller1;
    } else if (m == _killers[ply][1]) {
      s = kOrderKiller2;
    } else if (m == counter) {
      s = kOrderCounterMove;
    } else {
      s = _history[us][moveFrom(m)][moveTo(m)];
    }
    scores[i] = s;
  }
}

namespace {
// Selection sort, one step at a time: after a cut the rest of the list is never sorted. The
// scan keeps its maximum without branches (conditional moves): which score beats the best so
// far is too random to predict, and the mispredictions cost more than the comparisons.
Move pickNext(MoveList& list, int* scores, int i) {
  int best = i, bestScore = scores[i];
  for (int j = i + 1; j < list.size; ++j) {
    const bool better = scores[j] > bestScore;
    best = better ? j : best;
    bestScore = better ? scores[j] : bestScore;
  }
  std::swap(list.moves[i], list.moves[best]);
  std::swap(scores[i], scores[best]);
  return list.moves[i];
}
}  // namespace

// A quiet move that caused a beta cut becomes a killer of its ply and the counter-move of the
// move before it; its history rises, and the quiet moves tried before it fall.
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
  int bonus = std::min(depth * depth * kHistoryBonusPerDepth2, kHistoryBonusMax);
  // The closer an entry is to the limit, the less a bonus moves it, so it never passes it.
  auto apply = [&](Move m, int b) {
    int& h = _history[us][moveFrom(m)][moveTo(m)];
    h += b - h * std::abs(b) / kHistoryLimit;
  };
  apply(best, bonus);
  for (int i = 0; i < quietCount; ++i)
    if (quiets[i] != best) apply(quiets[i], -bonus);
}

// Quiescence search: only captures and the top promotion (every move when in check), until the
// position is quiet, so that no leaf is scored in the middle of an exchange.
int Searcher::qsearch(int alpha, int beta, int ply) {
  if (shouldStop()) return 0;
  ++_nodes;
  _selDepth = std::max(_selDepth, ply);
  if (_pos.isDrawByRule(ply)) return 0;
  if (ply >= kMaxPly - 1) return evaluate(_pos);
  const bool inCheck = _pos.inCheck();

  // Any stored result that decides this window will do: quiescence has no depth.
  TTHit hit;
  const bool ttHit = _shared.tt->probe(_pos.key(), hit);
  if (ttHit) {
    int s = scoreFromTT(hit.score, ply);
    if ((hit.bound == kBoundExact) || (hit.bound == kBoundLower && s >= beta) ||
        (hit.bound == kBoundUpper && s <= alpha))
      return s;
  }

  // Stand pat: the side to move may decline every capture, so the static evaluation is a lower
  // bound. In check there is no such choice.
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
        if (standPat + kSeeValue[victim] + kDeltaMargin < alpha) continue;
        if (scores[i] < 0) continue;  // losing exchange
      }
    }
    _played[ply] = m;
    _pos.doMove(m);
    _shared.tt->prefetch(_pos.key());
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

// The main search. A PV node has an open window (beta - alpha > 1) and is searched exactly;
// every other node only has to prove a bound. cutNode: the node is expected to fail high.
int Searcher::search(int alpha, int beta, int depth, int ply, bool cutNode) {
  if (depth <= 0) return qsearch(alpha, beta, ply);
  if (shouldStop()) return 0;
  ++_nodes;
  _selDepth = std::max(_selDepth, ply);
  const bool pvNode = beta - alpha > 1;
  if (_pos.isDrawByRule(ply)) return 0;
  // Mate distance pruning: no line from here can beat a mate already found nearer the root.
  alpha = std::max(alpha, -kMate + ply);
  beta = std::min(beta, kMate - ply - 1);
  if (alpha >= beta) return alpha;
  if (ply >= kMaxPly - 1) return evaluate(_pos);

  const Color us = _pos.sideToMove();
  const bool inCheck = _pos.inCheck();
  // Transposition table: a result at least as deep as this search that decides the window is
  // returned at once (not at PV nodes, whose line should come from the search itself).
  TTHit hit;
  const bool ttHit = _shared.tt->probe(_pos.key(), hit);
  const Move ttMove = ttHit ? hit.move : kNoMove;
  const int ttScore = ttHit ? scoreFromTT(hit.score, ply) : 0;
  if (!pvNode && ttHit && hit.depth >= depth &&
      ((hit.bound == kBoundExact) || (hit.bound == kBoundLower && ttScore >= beta) ||
       (hit.bound == kBoundUpper && ttScore <= alpha)))
    return ttScore;

  // Static evaluation, sharpened by the table's score when that bound lies on the right side.
  // improving: better than two plies ago, so cuts may be bolder and reductions smaller.
  int eval = 0, rawEval = 0;
  if (!inCheck) {
    rawEval = eval = ttHit ? hit.eval : evaluate(_pos);
    if (ttHit && ((hit.bound == kBoundLower && ttScore > eval) ||
                  (hit.bound == kBoundUpper && ttScore < eval)))
      eval = ttScore;
  }
  _staticEval[ply] = inCheck ? -kInfinite : eval;
  const bool improving = !inCheck && ply >= 2 && eval > _staticEval[ply - 2];

  // Node pruning, only where a wrong cut cannot lose the principal line or miss a mate.
  if (!pvNode && !inCheck && std::abs(beta) < kMateBound) {
    // Reverse futility pruning.
    if (depth <= kReverseFutilityMaxDepth &&
        eval - kReverseFutilityPerDepth * depth + (improving ? kReverseFutilityImproving : 0) >=
            beta)
      return eval;
    // Null move pruning; a mate found this way is not trusted (the null move is no real move).
    if (depth >= kNullMoveMinDepth && eval >= beta && _pos.hasNonPawnMaterial(us) &&
        !_afterNull[ply]) {
      int r = kNullMoveBaseReduction + depth / kNullMoveDepthDivisor +
              std::min(kNullMoveMaxEvalReduction, (eval - beta) / kNullMoveEvalDivisor);
      _pos.doNullMove();
      _shared.tt->prefetch(_pos.key());
      _played[ply] = kNoMove;
      _afterNull[ply + 1] = true;
      int s = -search(-beta, -beta + 1, depth - r, ply + 1, !cutNode);
      _afterNull[ply + 1] = false;
      _pos.undoNullMove();
      if (_shared.stop.load(std::memory_order_relaxed)) return 0;
      if (s >= beta) return s >= kMateBound ? beta : s;
    }
  }

  if (depth >= kIirMinDepth && ttMove == kNoMove && (pvNode || cutNode)) --depth;

  MoveList list;
  generateLegal(_pos, list);
  if (list.size == 0) return inCheck ? -kMate + ply : 0;
  int scores[kMaxMoves];
  scoreMoves(list, scores, ttMove, ply);
  _killers[ply + 1][0] = _killers[ply + 1][1] = kNoMove;

  // The moves, best first.
  int bestScore = -kInfinite;
  Move bestMove = kNoMove;
  Move quiets[kMaxQuietsTracked];
  int quietCount = 0;
  const int originalAlpha = alpha;
  for (int i = 0; i < list.size; ++i) {
    Move m = pickNext(list, scores, i);
    const bool capture = isCapture(m);
    const bool quiet = !capture && !isPromotion(m);
    const int moveNumber = i + 1;

    // Move pruning, once some move has kept the side out of a mate: late quiet moves, quiet
    // moves that cannot reach alpha, and captures that lose too much.
    if (!pvNode && !inCheck && bestScore > -kMateBound) {
      if (quiet) {
        int lmpLimit = (kLateMovePruningBase + depth * depth) / (improving ? 1 : 2);
        if (depth <= kLateMovePruningMaxDepth && moveNumber > lmpLimit + 1) continue;
        if (depth <= kFutilityMaxDepth && eval + kFutilityBase + kFutilityPerDepth * depth <= alpha)
          continue;
      } else if (depth <= kSeePruningMaxDepth && scores[i] < 0 &&
                 staticExchange(_pos, m) < -kSeePruningPerDepth * depth) {
        continue;
      }
    }

    _played[ply] = m;
    _pos.doMove(m);
    _shared.tt->prefetch(_pos.key());
    // Check extension, bounded so that a chain of checks cannot run the search away.
    const bool givesCheck = _pos.inCheck();
    const int extension = (givesCheck && ply < 2 * _rootDepth) ? 1 : 0;
    const int newDepth = depth - 1 + extension;
    int s;
    // Principal variation search: the first move with the full window, the others with a null
    // window (reduced when late), searched again only when they beat alpha.
    if (moveNumber == 1) {
      s = -search(-beta, -alpha, newDepth, ply + 1, false);
    } else {
      int r = 0;
      if (depth >= kLmrMinDepth && moveNumber >= kLmrMinMoveNumber && (quiet || scores[i] < 0)) {
        // Less for moves likely to matter, more where no exact score is needed.
        r = lateMoveReduction(depth, moveNumber);
        if (!pvNode) ++r;
        if (improving) --r;
        if (givesCheck) --r;
        if (m == _killers[ply][0] || m == _killers[ply][1]) --r;
        if (quiet) r -= _history[us][moveFrom(m)][moveTo(m)] / kLmrHistoryDivisor;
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
    if (quiet && quietCount < kMaxQuietsTracked) quiets[quietCount++] = m;
  }
  if (bestScore == -kInfinite) bestScore = alpha;  // every move pruned
  // Exact when a move landed inside the window, else the bound that the search proved.
  int bound = bestScore >= beta ? kBoundLower : (alpha > originalAlpha ? kBoundExact : kBoundUpper);
  _shared.tt->store(_pos.key(), bestMove, scoreToTT(bestScore, ply), rawEval, depth, bound);
  return bestScore;
}

// The root: every legal move, the best of the last iteration first.
int Searcher::rootSearch(int alpha, int beta, int depth) {
  int bestScore = -kInfinite;
  for (int i = 0; i < _rootMoves.size; ++i) {
    Move m = _rootMoves.moves[i];
    const bool quiet = !isCapture(m) && !isPromotion(m);
    _played[0] = m;
    _pos.doMove(m);
    ++_nodes;
    const bool givesCheck = _pos.inCheck();
    const int newDepth = depth - 1 + (givesCheck ? 1 : 0);
    int s;
    if (i == 0) {
      s = -search(-beta, -alpha, newDepth, 1, false);
    } else {
      // Late quiet root moves are reduced as in the tree, a ply less: the root needs exact
      // scores and the list is ordered by the last iteration's results.
      int r = 0;
      const int moveNumber = i + 1;
      if (depth >= kLmrMinDepth && moveNumber >= kLmrRootMinMoveNumber && quiet &&
          !givesCheck)
        r = std::clamp(lateMoveReduction(depth, moveNumber) - 1, 0, newDepth - 1);
      s = -search(-alpha - 1, -alpha, newDepth - r, 1, true);
      if (s > alpha && r > 0) s = -search(-alpha - 1, -alpha, newDepth, 1, false);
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

// The weaker levels' root: every move searched with a full window, so that each has an exact
// score, and the random preference added before the best is chosen.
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

// Iterative deepening: each depth orders the next one's root moves and fills the table; the
// result of the last finished depth stands. Helper threads start at alternate depths, so
// that they fill the shared table ahead of the main thread instead of copying it.
void Searcher::run(const SearchLimits& limits, SearchResult& result) {
  generateLegal(_pos, _rootMoves);
  if (!limits.rootMoves.empty()) {
    int kept = 0;
    for (int i = 0; i < _rootMoves.size; ++i)
      if (std::find(limits.rootMoves.begin(), limits.rootMoves.end(), _rootMoves.moves[i]) !=
          limits.rootMoves.end())
        _rootMoves.moves[kept++] = _rootMoves.moves[i];
    _rootMoves.size = kept;
  }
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
    } else if (depth >= kAspirationMinDepth && std::abs(previous) < kMateBound) {
      // Aspiration window; a fail low also pulls beta down, as the old score is now suspect.
      int delta = kAspirationDelta;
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
    if (_threadId == 0 && _shared.onIteration) {
      IterationReport report;
      report.depth = depth;
      report.selDepth = _selDepth;
      report.score = score;
      report.nodes = _shared.nodes.load(std::memory_order_relaxed) + _nodes - _reportedNodes;
      report.elapsedMs = _shared.elapsedMs();
      report.pv.push_back(result.bestMove);
      _shared.onIteration(report);
    }
    // A mate proved with room to spare, or a single legal move, needs no deeper search.
    if (_threadId == 0) {
      if (std::abs(score) >= kMateBound && depth >= 2 * (kMate - std::abs(score)) + 2) break;
      if (_rootMoves.size == 1 && depth >= 4) break;
      // The caller may have what it wanted from this depth's report.
      if (_shared.stopWhen && _shared.stopWhen()) break;
    }
  }
  _shared.nodes.fetch_add(_nodes - _reportedNodes, std::memory_order_relaxed);
  _reportedNodes = _nodes;
}

}  // namespace zorvathan::engine
