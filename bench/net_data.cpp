// Self-play positions for training the learned evaluation (bench/train_net.cpp): games of
// fixed-node searches from openings drawn at random, each followed by a few random plies. Every
// quiet position (best move neither a capture nor a promotion, side to move not in check,
// |score| <= 3000) becomes a 68-byte record: the 64 squares (colour << 4 | type, 0xFF empty),
// the side to move, the game's result for White (-1, 0, 1) and the search score (side to move's
// view, int16). Records are appended, a game at a time, so the file can be read while written.
//
//   net_data OPENINGS_FILE OUT_FILE GAMES NODES SEED      (built by bench/train_net.sh)

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "movegen.h"
#include "threads.h"

namespace engine = zorvathan::engine;

namespace {

#pragma pack(push, 1)
struct Record {
  std::uint8_t board[64];
  std::uint8_t stm;
  std::int8_t result;
  std::int16_t score;
};
#pragma pack(pop)
static_assert(sizeof(Record) == 68);

constexpr const char* kOrthodox = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
// A short search must find the opening about level, or the game teaches little.
constexpr std::uint64_t kOpeningNodes = 3000;
constexpr int kOpeningMargin = 250;
// Larger scores are mates or lost causes, which the evaluation need not fit.
constexpr int kMaxRecordScore = 3000;
constexpr int kMaxPlies = 400;
// A game is decided when one side's score stays this high for this many plies, and drawn
// after the opening when the score stays this close to zero.
constexpr int kWinScore = 1500, kWinPlies = 6;
constexpr int kDrawFromPly = 60, kDrawScore = 15, kDrawPlies = 12;

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "net_data: %s\n", message.c_str());
  std::exit(2);
}

std::uint64_t number(const char* text, const char* what, std::uint64_t min) {
  std::uint64_t value = 0;
  const char* end = text + std::char_traits<char>::length(text);
  auto [at, ec] = std::from_chars(text, end, value);
  if (ec != std::errc() || at != end || value < min) fail(std::string("bad ") + what + ": " + text);
  return value;
}

std::vector<std::string> read_openings(const char* path) {
  std::ifstream in(path);
  if (!in) fail(std::string("cannot read ") + path);
  std::vector<std::string> openings;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') openings.push_back(line);
  if (openings.empty()) fail(std::string("no openings in ") + path);
  // Checked before any game, so that a bad line does not stop a long run midway.
  auto pos = std::make_unique<engine::Position>();
  for (const auto& fen : openings)
    if (!pos->setFromFen(fen.c_str(), engine::kAutoDetect)) fail("bad opening " + fen);
  return openings;
}

// Sets pos to a random opening and a few random plies, searched to be roughly level.
void start_game(engine::Position& pos, const std::vector<std::string>& openings,
                std::mt19937_64& rng, engine::TranspositionTable& tt) {
  for (;;) {
    const std::string& fen = openings[rng() % openings.size()];
    pos.setFromFen(fen.c_str(), engine::kAutoDetect);
    // The orthodox start is one position, so it needs more random plies to vary.
    const bool orthodox = fen.rfind(kOrthodox, 0) == 0;
    const int plies = orthodox ? 6 + int(rng() % 5) : 2 + int(rng() % 4);
    bool ok = true;
    for (int p = 0; p < plies && ok; ++p) {
      engine::MoveList list;
      engine::generateLegal(pos, list);
      if (list.size == 0)
        ok = false;
      else
        pos.doMove(list.moves[rng() % list.size]);
    }
    if (!ok) continue;
    engine::MoveList list;
    engine::generateLegal(pos, list);
    if (list.size == 0) continue;
    tt.clear();
    engine::SearchLimits limits;
    limits.maxNodes = kOpeningNodes;
    if (std::abs(engine::runSearch(pos, limits, 1, tt).score) <= kOpeningMargin) return;
  }
}

// Plays one game from pos and returns its records, labelled with the result.
std::vector<Record> play_game(engine::Position& pos, std::uint64_t nodes, std::mt19937_64& rng,
                              engine::TranspositionTable& tt) {
  tt.clear();
  std::vector<Record> records;
  int result = 0;  // White's view
  int winStreak = 0, drawStreak = 0;
  for (int ply = 0; ply < kMaxPlies; ++ply) {
    engine::MoveList list;
    engine::generateLegal(pos, list);
    if (list.size == 0) {
      if (pos.inCheck()) result = pos.sideToMove() == engine::kWhite ? -1 : 1;
      break;
    }
    if (pos.isDrawByRule(1)) break;
    engine::SearchLimits limits;
    limits.maxNodes = nodes;
    limits.seed = rng();
    const engine::SearchResult r = engine::runSearch(pos, limits, 1, tt);
    const engine::Move m = r.bestMove;
    const int white = pos.sideToMove() == engine::kWhite ? r.score : -r.score;
    const int kind = engine::moveKind(m);
    const bool quiet =
        kind == engine::kCastle || (kind != engine::kEnPassant && kind < engine::kPromoBase &&
                                    pos.pieceOn(engine::moveTo(m)) == engine::kNoPiece);
    if (!pos.inCheck() && quiet && std::abs(r.score) <= kMaxRecordScore) {
      Record rec;
      for (int sq = 0; sq < 64; ++sq) rec.board[sq] = pos.pieceOn(sq);
      rec.stm = std::uint8_t(pos.sideToMove());
      rec.result = 0;
      rec.score = std::int16_t(r.score);
      records.push_back(rec);
    }
    winStreak = std::abs(white) >= kWinScore ? winStreak + 1 : 0;
    if (winStreak >= kWinPlies) {
      result = white > 0 ? 1 : -1;
      break;
    }
    drawStreak = ply >= kDrawFromPly && std::abs(white) <= kDrawScore ? drawStreak + 1 : 0;
    if (drawStreak >= kDrawPlies) break;
    pos.doMove(m);
  }
  for (Record& rec : records) rec.result = std::int8_t(result);
  return records;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr,
                 "usage: net_data OPENINGS_FILE OUT_FILE GAMES NODES SEED\n"
                 "  Plays GAMES self-play games of NODES-node searches from the openings (one\n"
                 "  FEN a line, '#' lines skipped) and appends their quiet positions to\n"
                 "  OUT_FILE as 68-byte records. The same openings and SEED give the same\n"
                 "  games.\n");
    return 2;
  }
  const long games = long(number(argv[3], "GAMES", 1));
  const std::uint64_t nodes = number(argv[4], "NODES", 1);
  std::mt19937_64 rng(number(argv[5], "SEED", 0));
  engine::initAttacks();
  engine::zobrist::init();
  const std::vector<std::string> openings = read_openings(argv[1]);
  FILE* out = std::fopen(argv[2], "ab");
  if (!out) fail(std::string("cannot write ") + argv[2]);

  engine::TranspositionTable tt;
  if (!tt.resize(16)) fail("cannot allocate the transposition table");
  auto pos = std::make_unique<engine::Position>();
  long total = 0;
  for (long g = 0; g < games; ++g) {
    start_game(*pos, openings, rng, tt);
    const std::vector<Record> records = play_game(*pos, nodes, rng, tt);
    if (std::fwrite(records.data(), sizeof(Record), records.size(), out) != records.size() ||
        std::fflush(out) != 0)
      fail(std::string("cannot write ") + argv[2]);
    total += long(records.size());
    if ((g + 1) % 50 == 0) std::fprintf(stderr, "%ld games %ld records\n", g + 1, total);
  }
  if (std::fclose(out) != 0) fail(std::string("cannot write ") + argv[2]);
  return 0;
}
