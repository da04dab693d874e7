#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine_test_support.h"
#include "uci.h"

namespace zorvathan::engine {
namespace {

// Writing the FEN back gives the text that was read, rule fields included.
TEST(EngineFen, WritesBackWhatItReads) {
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 -",
      "r3k2r/8/8/8/4Pp2/8/8/R3K2R b Kq e3 0 12 -",
      "rnbzkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBAKBNR w - - 7 30 Vv a7b7c7d7e7f7g7h7a2b2c2d2e2f2g2h2",
      "4k3/8/8/8/4P3/8/2P5/4K3 b - - 0 1 V e4",
      "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/1NCZK2C w kq - 3 9 V -",
      "4k3/1p6/8/8/8/8/8/4K3 w - - 0 1 v b7",
  };
  for (const char* fen : fens) {
    auto pos = testing::positionFrom(fen, kVariant);
    ASSERT_TRUE(pos) << fen;
    EXPECT_EQ(pos->toFen(), fen);
  }
}

// A session that writes into a string. run() hands it the lines, lets a search finish as at
// the end of input, and returns what they wrote.
struct Conversation {
  std::ostringstream out;
  uci::Session session{out};

  std::string run(const std::string& commands) {
    const std::size_t from = out.str().size();
    std::istringstream in(commands);
    for (std::string line; std::getline(in, line);) session.handle(line);
    session.finish();
    return out.str().substr(from);
  }
};

// The move of the last "bestmove" line, without the ponder move after it.
std::string bestMoveOf(const std::string& output) {
  auto at = output.rfind("bestmove ");
  if (at == std::string::npos) return "";
  std::istringstream line(output.substr(at + 9, output.find('\n', at) - at - 9));
  std::string move;
  line >> move;
  return move;
}

TEST(EngineUci, Handshake) {
  std::ostringstream out;
  uci::Session session(out);
  EXPECT_TRUE(session.handle("uci"));
  EXPECT_TRUE(session.handle("isready"));
  EXPECT_NE(out.str().find("option name Level type spin default 5 min 1 max 5"), std::string::npos);
  EXPECT_NE(out.str().find("uciok\nreadyok\n"), std::string::npos);
  EXPECT_FALSE(session.handle("quit"));
}

// The position handed to the engine after "position" commands: moves on orthodox and
// variant boards with their rule fields, what is refused, and where an illegal move stops the
// moves (the position before it stands).
TEST(EngineUci, PositionsWithMovesAndRuleFields) {
  struct Case {
    const char* commands;
    const char* fen;  // "" when the position is refused
    bool told = false;  // an info string says what was refused
  };
  const Case cases[] = {
      {"position startpos moves e2e4 e7e5 g1f3",
       "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2 -"},
      {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1",
       "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 0 1 -"},
      // A variant pawn steps twice from its fourth row; the other listed pawn stays unmoved.
      {"position fen 4k3/8/8/8/4P3/8/2P5/4K3 w - - 0 1 V c2e4 moves e4e6",
       "4k3/8/4P3/8/8/8/2P5/4K3 b - e5 0 1 V c2"},
      {"position fen rnbzkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBAKBNR w - - 0 1 Vv "
       "a7b7c7d7e7f7g7h7a2b2c2d2e2f2g2h2 moves e2e4 g8f6 d1e2",
       "rnbzkb1r/pppppppp/5n2/8/4P3/8/PPPPAPPP/RNB1KBNR b - - 2 2 Vv a7b7c7d7e7f7g7h7a2b2c2d2f2g2h2"},
      {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 V - moves a7a8a",
       "A3k3/8/8/8/8/8/8/4K3 b - - 0 1 V -"},
      // GUIs also write the promotion letter in upper case.
      {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 V - moves a7a8A",
       "A3k3/8/8/8/8/8/8/4K3 b - - 0 1 V -"},
      {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 - moves a7a8Q",
       "Q3k3/8/8/8/8/8/8/4K3 b - - 0 1 -"},
      {"setoption name RulesProfile value standard\n"
       "position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 V - moves a7a8a",
       "4k3/P7/8/8/8/8/8/4K3 w - - 0 1 V -", true},
      {"position startpos moves e2e5", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 -",
       true},
      {"position startpos moves e2e4 e7e5 e1e3 g1f3",
       "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2 -", true},
      {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", "", true},
      {"position", "", true},
  };
  for (const Case& c : cases) {
    Conversation talk;
    std::string out = talk.run(c.commands);
    EXPECT_EQ(talk.session.fen(), c.fen) << c.commands;
    EXPECT_EQ(out.find("info string") != std::string::npos, c.told) << c.commands << "\n" << out;
  }
}

// A refused line is quoted back only in part, whatever its length.
TEST(EngineUci, RefusalsQuoteLongLinesShort) {
  const std::string junk(1 << 20, 'x');
  const std::string commands[] = {
      "position fen " + junk,
      "position startpos moves e2e4 " + junk,
      "setoption name " + junk + " value 1",
      "position startpos\ngo depth 1 searchmoves " + junk,
  };
  for (const std::string& command : commands) {
    Conversation talk;
    const std::string out = talk.run(command);
    EXPECT_NE(out.find("info string"), std::string::npos) << command.substr(0, 40);
    EXPECT_LT(out.size(), 1000u) << command.substr(0, 40);
  }
}

// A game longer than the position's history restarts from its FEN without losing the counts.
TEST(EngineUci, LongGameKeepsItsCounters) {
  std::string commands = "position startpos moves";
  for (int i = 0; i < 150; ++i) commands += " g1f3 g8f6 f3g1 f6g8";
  Conversation talk;
  talk.run(commands);
  EXPECT_EQ(talk.session.fen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 600 301 -");
}

TEST(EngineUci, GoAnswersALegalMove) {
  struct Case {
    const char* position;
    const char* go;
  };
  const Case cases[] = {
      {"position startpos moves e2e4", "go movetime 30"},
      {"position fen rnbzkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBAKBNR w - - 0 1 Vv "
       "a7b7c7d7e7f7g7h7a2b2c2d2e2f2g2h2 moves e2e4",
       "go wtime 2000 btime 1500 winc 10 binc 10"},
      {"setoption name Level value 1\nposition fen 4k3/8/8/8/4P3/8/8/4K3 w - - 0 1 V e4",
       "go movetime 30"},
      // A spent or overdrawn clock still gets a move.
      {"position startpos", "go wtime -500 btime 1000"},
      {"position startpos", "go wtime 0 btime 0"},
      {"position startpos", "go movetime 0"},
  };
  for (const Case& c : cases) {
    Conversation talk;
    talk.run(c.position);
    ASSERT_FALSE(talk.session.fen().empty()) << c.position;
    std::string move = bestMoveOf(talk.run(c.go));
    EXPECT_TRUE(testing::isLegalMoveText(talk.session.fen(), move)) << c.position << ": " << move;
  }
  Conversation talk;
  EXPECT_EQ(bestMoveOf(talk.run("go movetime 10")), "0000");  // no position
  EXPECT_EQ(bestMoveOf(talk.run("position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1\ngo movetime 10")),
            "(none)");  // mated
}

// The info lines of a search bounded by depth or nodes: one per finished depth, the last one
// at the depth asked for and its principal variation starting with the best move, node
// counts within the budget, every principal variation playable.
TEST(EngineUci, DepthAndNodeLimitsAndInfoLines) {
  struct Case {
    const char* go;
    int lastDepth;  // 0: whatever the budget allows
    std::uint64_t nodes;  // 0: no node budget
  };
  const Case cases[] = {
      {"go depth 1", 1, 0},
      {"go depth 5", 5, 0},
      {"go nodes 3000", 0, 3000},
      {"go depth 4 nodes 100000000", 4, 0},
  };
  for (const Case& c : cases) {
    Conversation talk;
    const std::string out = talk.run(std::string("position startpos moves e2e4\n") + c.go);
    std::istringstream lines(out);
    int depth = 0;
    std::uint64_t lastNodes = 0;
    std::string firstOfPv, line;
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      std::vector<std::string> w;
      for (std::string word; words >> word;) w.push_back(word);
      if (w.size() >= 3 && w[0] == "info" && w[1] == "depth") {
        EXPECT_EQ(std::stoi(w[2]), depth + 1) << c.go << ": " << line;
        depth = std::stoi(w[2]);
        for (const char* key : {"seldepth", "score", "nodes", "nps", "time", "pv"})
          EXPECT_NE(std::find(w.begin(), w.end(), key), w.end()) << key << " in " << line;
        auto pv = std::find(w.begin(), w.end(), "pv");
        ASSERT_TRUE(pv != w.end() && pv + 1 != w.end()) << line;
        auto pos = testing::positionFrom(talk.session.fen());
        ASSERT_TRUE(pos);
        for (auto m = pv + 1; m != w.end(); ++m) {
          const Move move = pos->moveFromText(*m);
          ASSERT_NE(move, kNoMove) << "unplayable " << *m << " in " << line;
          pos->doMove(move);
        }
        firstOfPv = *(pv + 1);
      }
      if (w.size() >= 3 && w[0] == "info" && w[1] == "nodes") lastNodes = std::stoull(w[2]);
    }
    // A search that ran out of nodes may have found a better move in its unfinished depth.
    if (c.lastDepth) {
      EXPECT_EQ(depth, c.lastDepth) << c.go;
      EXPECT_EQ(bestMoveOf(out), firstOfPv) << c.go;
    } else {
      EXPECT_TRUE(testing::isLegalMoveText(talk.session.fen(), bestMoveOf(out))) << c.go;
    }
    EXPECT_GT(depth, 0) << c.go;
    if (c.nodes) {
      EXPECT_LE(lastNodes, c.nodes) << c.go;
    }
    EXPECT_GT(lastNodes, 0u) << c.go;
  }
}

// "go mate n" searches until it has proved a mate in at most n moves, and plays it.
TEST(EngineUci, GoMate) {
  struct Case {
    const char* fen;
    const char* go;
    std::vector<std::string> moves;  // the mating first moves
  };
  const Case cases[] = {
      {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", "go mate 1", {"a1a8"}},
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "go mate 1",
       {"h5f7"}},
      // The king makes room for the rook: 1. Kb6 Kb8 2. Rh8 or 1. Kc7 Ka7 2. Ra1.
      {"k7/8/2K5/8/8/8/8/7R w - - 0 1", "go mate 2", {"c6b6", "c6c7"}},
  };
  for (const Case& c : cases) {
    Conversation talk;
    const std::string out = talk.run(std::string("position fen ") + c.fen + "\n" + c.go);
    // The depth that proved the mate is the last one searched.
    const std::string proof = std::string(" score mate ") + c.go[8] + " ";
    const std::size_t proved = out.find(proof);
    ASSERT_NE(proved, std::string::npos) << out;
    EXPECT_EQ(out.find("info depth", proved), std::string::npos) << out;
    EXPECT_NE(std::find(c.moves.begin(), c.moves.end(), bestMoveOf(out)), c.moves.end()) << out;
  }
}

// searchmoves narrows the choice to the listed legal moves; with none of them legal, every
// move may be chosen.
TEST(EngineUci, SearchMoves) {
  struct Case {
    const char* go;
    std::vector<std::string> allowed;  // empty: any legal move
  };
  const Case cases[] = {
      {"go depth 4 searchmoves a2a3 h2h3", {"a2a3", "h2h3"}},
      {"go searchmoves b1a3 depth 3", {"b1a3"}},
      {"go depth 3 searchmoves e2e5 a1a8", {}},
  };
  for (const Case& c : cases) {
    Conversation talk;
    const std::string played = bestMoveOf(talk.run(std::string("position startpos\n") + c.go));
    EXPECT_TRUE(testing::isLegalMoveText(talk.session.fen(), played)) << c.go << ": " << played;
    if (!c.allowed.empty()) {
      EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), played), c.allowed.end())
          << c.go << ": " << played;
    }
  }
}

// Option names and combo values in any case, names with blanks; what cannot be set is told.
TEST(EngineUci, Options) {
  struct Case {
    const char* commands;
    bool told;
  };
  const Case cases[] = {
      {"setoption name level value 3", false},
      {"setoption name THREADS value 2", false},
      {"setoption name Hash value 1", false},
      {"setoption name hash value 64", false},
      {"setoption name Move Overhead value 30", false},
      {"setoption name move overhead value 0", false},
      {"setoption name Ponder value true", false},
      {"setoption name RulesProfile value Variant", false},
      {"setoption name Level value high", true},
      {"setoption name RulesProfile value fancy", true},
      {"setoption name Contempt value 10", true},
      {"setoption value 10", true},
  };
  for (const Case& c : cases) {
    Conversation talk;
    const std::string out = talk.run(std::string(c.commands) + "\nposition startpos\ngo depth 2");
    EXPECT_EQ(out.find("info string") != std::string::npos, c.told) << c.commands << "\n" << out;
    EXPECT_TRUE(testing::isLegalMoveText(talk.session.fen(), bestMoveOf(out)))
        << c.commands;
  }
  // A combo value in another case takes effect: the standard rules refuse a compound promotion.
  Conversation talk;
  talk.run("setoption name rulesprofile value STANDARD\n"
           "position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 V - moves a7a8a");
  EXPECT_EQ(talk.session.fen(), "4k3/P7/8/8/8/8/8/4K3 w - - 0 1 V -");
}

TEST(EngineUci, GoParameters) {
  struct Case {
    const char* args;
    uci::GoParams expected;
  };
  const Case cases[] = {
      {"wtime 1000 btime -50 winc 10 binc 20 movestogo 7",
       {.wtime = 1000, .btime = -50, .winc = 10, .binc = 20, .movestogo = 7}},
      {"movetime 99999999999", {.movetime = 2147483647}},
      {"depth 6 nodes 10000", {.depth = 6, .nodes = 10000}},
      {"mate 3 movetime 500", {.movetime = 500, .mate = 3}},
      {"nodes -5", {.nodes = 1}},
      {"infinite", {.infinite = true}},
      {"ponder wtime 500 btime 600", {.wtime = 500, .btime = 600, .ponder = true}},
      {"searchmoves e2e4 d2d4 depth 3", {.depth = 3, .searchMoves = {"e2e4", "d2d4"}}},
      {"depth x movetime", {}},
      {"depth wtime 100", {.wtime = 100}},
  };
  for (const Case& c : cases) {
    const uci::GoParams go = uci::parseGo(c.args);
    EXPECT_EQ(go.movetime, c.expected.movetime) << c.args;
    EXPECT_EQ(go.wtime, c.expected.wtime) << c.args;
    EXPECT_EQ(go.btime, c.expected.btime) << c.args;
    EXPECT_EQ(go.winc, c.expected.winc) << c.args;
    EXPECT_EQ(go.binc, c.expected.binc) << c.args;
    EXPECT_EQ(go.movestogo, c.expected.movestogo) << c.args;
    EXPECT_EQ(go.depth, c.expected.depth) << c.args;
    EXPECT_EQ(go.mate, c.expected.mate) << c.args;
    EXPECT_EQ(go.nodes, c.expected.nodes) << c.args;
    EXPECT_EQ(go.infinite, c.expected.infinite) << c.args;
    EXPECT_EQ(go.ponder, c.expected.ponder) << c.args;
    EXPECT_EQ(go.searchMoves, c.expected.searchMoves) << c.args;
  }
}

TEST(EngineUci, ThinkTime) {
  struct Case {
    uci::GoParams go;
    bool white;
    int level;
    int ms;
    int overheadMs = 5;
  };
  const Case cases[] = {
      {{.movetime = 250}, true, 5, 250},
      {{.movetime = 250, .wtime = 100}, true, 5, 250},  // movetime wins
      {{}, true, 3, 3000},                              // the game's time for the level
      {{.wtime = 30000, .btime = 6000}, true, 5, 995},
      {{.wtime = 30000, .btime = 6000}, false, 5, 195},
      {{.wtime = 30000, .winc = 400}, true, 5, 1295},
      {{.wtime = 30000, .movestogo = 5}, true, 5, 5995},
      {{.wtime = 300, .winc = 1000}, true, 5, 95},  // at most a third of the clock
      {{.wtime = 0}, true, 5, 1},
      // An overdrawn clock or a zero move time is a minimal search, not the game's time.
      {{.wtime = -200}, true, 5, 1},
      {{.movetime = -1}, true, 5, 1},
      {{.wtime = 30000, .btime = 6000}, true, 5, 900, 100},
      {{.wtime = 30000, .btime = 6000}, true, 5, 1000, 0},
      {{.wtime = 20, .winc = 1000}, true, 5, 1, 10},  // less than the overhead
      {{.wtime = 2000000000, .winc = 2000000000}, true, 5, 666666661},  // no overflow
  };
  for (const Case& c : cases)
    EXPECT_EQ(uci::thinkTimeMs(c.go, c.white, c.level, c.overheadMs), c.ms)
        << c.go.movetime.value_or(-1) << " " << c.go.wtime.value_or(-1) << " "
        << c.go.btime.value_or(-1) << " " << c.go.winc << " overhead " << c.overheadMs;
}

// An output buffer that notes each thread that writes to it or flushes it.
class WriterRecordingBuffer : public std::stringbuf {
 public:
  bool touchedBy(std::thread::id thread) {
    std::lock_guard lock(_mutex);
    return std::find(_threads.begin(), _threads.end(), thread) != _threads.end();
  }

 protected:
  int sync() override {
    note();
    return std::stringbuf::sync();
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    note();
    return std::stringbuf::xsputn(text, count);
  }
  int_type overflow(int_type c) override {
    note();
    return std::stringbuf::overflow(c);
  }

 private:
  void note() {
    std::lock_guard lock(_mutex);
    _threads.push_back(std::this_thread::get_id());
  }
  std::mutex _mutex;
  std::vector<std::thread::id> _threads;
};

// The input of the program is tied to its output, as std::cin is to std::cout. Reading must
// not flush the output from the reading thread: the search thread writes to it meanwhile, and
// that race once sent a best move twice, the copy taken as the answer to the next position.
// Positions and searches write only from the search thread, so the reader touches nothing.
TEST(EngineUci, ReadingInputLeavesTheOutputToTheSession) {
  WriterRecordingBuffer buffer;
  std::ostream out(&buffer);
  std::istringstream in(
      "position startpos\ngo depth 3\nposition startpos moves e2e4\ngo depth 3\n"
      "position startpos moves e2e4 e7e5\ngo nodes 2000\n");
  in.tie(&out);
  uci::serve(in, out);
  EXPECT_FALSE(buffer.touchedBy(std::this_thread::get_id()));
  // Each search answered once.
  std::istringstream lines(buffer.str());
  int answers = 0;
  for (std::string line; std::getline(lines, line);) answers += line.starts_with("bestmove ");
  EXPECT_EQ(answers, 3);
}

}  // namespace
}  // namespace zorvathan::engine
