#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "movegen.h"
#include "position.h"
#include "tt.h"

namespace zorvathan::engine {

constexpr int kInfinite = 32001;
constexpr int kMate = 32000;
constexpr int kMateBound = kMate - kMaxPly;

// What the first thread tells after each iteration it finished.
struct IterationReport {
  int depth = 0;
  int selDepth = 0;  // the deepest ply the first thread reached so far
  int score = 0;
  std::uint64_t nodes = 0;  // all threads
  std::int64_t elapsedMs = 0;
  std::vector<Move> pv;  // the best move, then the replies the table expects
};

struct SearchLimits {
  int timeMs = 0;  // 0: no time limit
  int maxDepth = kMaxPly - 1;
  std::uint64_t maxNodes = 0;  // 0: no node limit; counted by the first thread
  int rootNoise = 0;  // centipawns of random preference between root moves (weaker levels)
  std::uint64_t seed = 1;
  std::vector<Move> rootMoves;  // the root moves to choose from; empty: every legal move
  // Asked by the first thread every 1024 nodes and after each finished depth: true ends the
  // search as a spent clock does, so that another thread can stop it.
  std::function<bool()> stopWhen;
  // Called on the first thread after each iteration it finished.
  std::function<void(const IterationReport&)> onIteration;
};

struct SearchResult {
  Move bestMove = kNoMove;
  int score = 0;
  int depth = 0;
  std::uint64_t nodes = 0;
};

// Quiet moves' history, kept by one thread from one search to the next: the previous move's
// search has already sorted most of this one's moves.
struct QuietHistory {
  int table[2][64][64] = {};
  // Halves every entry, so that what the last searches learnt counts more.
  void age();
};

// What all threads of one search share.
struct SearchShared {
  TranspositionTable* tt = nullptr;
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> nodes{0};
  std::chrono::steady_clock::time_point start;
  int timeMs = 0;
  std::uint64_t maxNodes = ~std::uint64_t(0);
  std::function<bool()> stopWhen;
  std::function<void(const IterationReport&)> onIteration;
  std::int64_t elapsedMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
  }
};

// One search thread: its own copy of the position and its own ordering tables.
class Searcher {
 public:
  Searcher(SearchShared& shared, const Position& root, int threadId, QuietHistory& history);
  void run(const SearchLimits& limits, SearchResult& result);

 private:
  int rootSearch(int alpha, int beta, int depth);
  int rootSearchNoisy(int depth);
  int search(int alpha, int beta, int depth, int ply, bool cutNode);
  int qsearch(int alpha, int beta, int ply);
  bool shouldStop();
  void scoreMoves(const MoveList& list, int* scores, Move ttMove, int ply) const;
  void updateQuietStats(Move best, const Move* quiets, int quietCount, int depth, int ply);
  bool isCapture(Move m) const {
    return moveKind(m) == kEnPassant || _pos.pieceOn(moveTo(m)) != kNoPiece;
  }

  SearchShared& _shared;
  Position _pos;
  int _threadId;
  int _rootDepth = 0;
  int _selDepth = 0;
  std::uint64_t _nodes = 0;
  std::uint64_t _reportedNodes = 0;
  MoveList _rootMoves;
  int _rootNoise[kMaxMoves];
  int _rootScores[kMaxMoves];
  Move _killers[kMaxPly + 2][2];
  int (*_history)[64][64];  // the thread's QuietHistory table
  Move _played[kMaxPly + 2];  // the move made at each ply (kNoMove for a null move)
  // The quiet reply that last refuted a move, by the moved piece and its target.
  Move _counterMoves[2][kPieceTypeCount][64];
  Move counterMove(int ply) const {
    if (ply == 0 || _played[ply - 1] == kNoMove) return kNoMove;
    const int to = moveTo(_played[ply - 1]);
    const Piece moved = _pos.pieceOn(to);
    return _counterMoves[colorOf(moved)][typeOf(moved)][to];
  }
  int _staticEval[kMaxPly + 2];
  bool _afterNull[kMaxPly + 2];
};

// Static exchange evaluation: the material balance of the capture sequence on the target.
int staticExchange(const Position& pos, Move m);

// Mate distance in moves for a search score (positive: the side to move mates), 0 otherwise.
int mateInMoves(int score);

}  // namespace zorvathan::engine
