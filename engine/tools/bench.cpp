// Developer tool: perft counts, a fixed search benchmark and matches between levels.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "movegen.h"
#include "threads.h"

namespace engine = zorvathan::engine;

namespace {

using Clock = std::chrono::steady_clock;

// Each string goes whole to setFromFen with kAutoDetect; one it refuses ends the benchmark with
// status 1.
const char* const kBenchPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1 -",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4 -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1 -",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBZKBNR w kq - 0 1 V a2b2c2d2e2f2g2h2",
    "rnbckbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBAKBNR w - - 0 1 Vv a2b2c2d2e2f2g2h2a7b7c7d7e7f7g7h7",
    "r1bzkb1r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R w KQ - 0 1 v a7b7c7f7g7h7",
    "4k3/pppppppp/8/8/8/8/PPPPPPPP/2CZK3 w - - 0 1 V a2b2c2d2e2f2g2h2",
};

// Keeps the Position on the heap, as principalVariation does, since a Position carries its whole
// history.
struct Allocated {
  std::unique_ptr<engine::Position> pos = std::make_unique<engine::Position>();
};

// main runs these before any FEN is parsed, as the UCI Session does in its constructor.
void initAll() {
  engine::initAttacks();
  engine::zobrist::init();
}

int runPerft(const char* fen, int depth, bool divide, int profile) {
  Allocated a;
  if (!a.pos->setFromFen(fen, profile)) {
    std::fprintf(stderr, "invalid FEN\n");
    return 1;
  }
  auto start = Clock::now();
  std::uint64_t total = 0;
  // Divide prints one count per root move, and their sum is the perft of the whole depth; a depth
  // of 0 falls through to a plain perft.
  if (divide && depth >= 1) {
    engine::MoveList list;
    engine::generateLegal(*a.pos, list);
    for (int i = 0; i < list.size; ++i) {
      a.pos->doMove(list.moves[i]);
      std::uint64_t n = engine::perft(*a.pos, depth - 1);
      a.pos->undoMove(list.moves[i]);
      // Printed after undoMove, so moveToText reads the move in the position where it is legal.
      std::printf("%s: %llu\n", a.pos->moveToText(list.moves[i]).c_str(), (unsigned long long)n);
      total += n;
    }
  } else {
    total = engine::perft(*a.pos, depth);
  }
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::printf("time_ms %.1f nps %.0f\n", ms, ms > 0 ? total / ms * 1000.0 : 0.0);
  std::printf("nodes %llu\n", (unsigned long long)total);
  return 0;
}

int runBench(int depth) {
  engine::TranspositionTable tt;
  tt.resize(16);
  std::uint64_t nodes = 0;
  auto start = Clock::now();
  for (const char* fen : kBenchPositions) {
    Allocated a;
    if (!a.pos->setFromFen(fen, engine::kAutoDetect)) {
      std::fprintf(stderr, "bad bench position %s\n", fen);
      return 1;
    }
    // Clearing the table per position, with a single thread, no time limit and no SearchMemory,
    // makes each node count depend only on the position and the depth.
    tt.clear();
    engine::SearchLimits limits;
    limits.maxDepth = depth;
    engine::SearchResult r = engine::runSearch(*a.pos, limits, 1, tt);
    std::printf("%-80s %s score %d nodes %llu\n", fen, a.pos->moveToText(r.bestMove).c_str(),
                r.score, (unsigned long long)r.nodes);
    nodes += r.nodes;
  }
  double s = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("nodes %llu nps %.0f\n", (unsigned long long)nodes, s > 0 ? nodes / s : 0.0);
  return 0;
}

// Plays games between two levels from a few openings, each opening with both colours.
// Prints the score of the first level.
int runMatch(int levelA, int levelB, int games, int ms) {
  const char* const openings[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 -",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBZKBNR w kq - 0 1 V a2b2c2d2e2f2g2h2",
      "rnbckbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBAKBNR w - - 0 1 Vv a2b2c2d2e2f2g2h2a7b7c7d7e7f7g7h7",
  };
  engine::TranspositionTable tt;
  tt.resize(16);
  std::mt19937_64 rng(12345);
  double scoreA = 0;
  int wins = 0, draws = 0, losses = 0;
  for (int g = 0; g < games; ++g) {
    // Games 0 and 1 use opening 0, games 2 and 3 opening 1, games 4 and 5 opening 2, and game 6
    // starts over at opening 0.
    const char* fen = openings[(g / 2) % 3];
    Allocated a;
    a.pos->setFromFen(fen, engine::kAutoDetect);
    // Two random plies per opening pair so that games differ.
    std::mt19937_64 openingRng(1000 + g / 2);
    for (int p = 0; p < 2; ++p) {
      engine::MoveList list;
      engine::generateLegal(*a.pos, list);
      a.pos->doMove(list.moves[openingRng() % list.size]);
    }
    // In even games level A plays the side to move after the random plies; in odd games it plays
    // the other side.
    const engine::Color aColor = (g % 2 == 0) ? a.pos->sideToMove() : ~a.pos->sideToMove();
    double result = 0.5;  // from level A's view
    // A game that reaches 300 plies ends and keeps the 0.5 draw score.
    for (int ply = 0; ply < 300; ++ply) {
      engine::MoveList list;
      engine::generateLegal(*a.pos, list);
      if (list.size == 0) {
        // With no legal move, a side in check is mated and loses; otherwise it is stalemate, a
        // draw.
        result = a.pos->inCheck() ? (a.pos->sideToMove() == aColor ? 0.0 : 1.0) : 0.5;
        break;
      }
      if (a.pos->isDrawByRule(1)) break;
      int level = a.pos->sideToMove() == aColor ? levelA : levelB;
      engine::SearchLimits limits = engine::limitsForLevel(level, ms);
      // Seeds come from one generator started at 12345, so every run hands the searches the same
      // sequence of seeds.
      limits.seed = rng();
      // Each move is searched from an empty table, so neither level gains from the other's
      // searches.
      tt.clear();
      engine::SearchResult r = engine::runSearch(*a.pos, limits, 1, tt);
      a.pos->doMove(r.bestMove);
    }
    scoreA += result;
    if (result == 1.0)
      ++wins;
    else if (result == 0.0)
      ++losses;
    else
      ++draws;
  }
  std::printf("level %d vs level %d: +%d =%d -%d score %.1f/%d\n", levelA, levelB, wins, draws,
              losses, scoreA, games);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  initAll();
  if (argc >= 4 && std::strcmp(argv[1], "perft") == 0) {
    bool divide = false;
    int profile = engine::kAutoDetect;
    // Options start after FEN and DEPTH; --profile takes the next argument as its number.
    for (int i = 4; i < argc; ++i) {
      if (std::strcmp(argv[i], "--divide") == 0)
        divide = true;
      else if (std::strcmp(argv[i], "--profile") == 0 && i + 1 < argc)
        profile = std::atoi(argv[++i]);
    }
    return runPerft(argv[2], std::atoi(argv[3]), divide, profile);
  }
  if (argc >= 2 && std::strcmp(argv[1], "bench") == 0)
    return runBench(argc >= 3 ? std::atoi(argv[2]) : 11);
  if (argc >= 4 && std::strcmp(argv[1], "match") == 0)
    return runMatch(std::atoi(argv[2]), std::atoi(argv[3]), argc >= 5 ? std::atoi(argv[4]) : 10,
                    argc >= 6 ? std::atoi(argv[5]) : 100);
  std::fprintf(stderr,
               "usage: zorvathan-engine-bench perft FEN DEPTH [--divide] [--profile 0|1|2]\n"
               "       zorvathan-engine-bench bench [DEPTH]\n"
               "       zorvathan-engine-bench match LEVEL_A LEVEL_B [GAMES] [MS_PER_MOVE]\n");
  // Status 2 marks a usage error, apart from the 1 returned for a bad FEN.
  return 2;
}
