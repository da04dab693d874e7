#include <gtest/gtest.h>

#include <sstream>
#include <string>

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

std::string run(uci::Session& session, const std::string& commands) {
  std::ostringstream out;
  std::istringstream in(commands);
  for (std::string line; std::getline(in, line);) session.handle(line, out);
  return out.str();
}

std::string bestMoveOf(const std::string& output) {
  auto at = output.rfind("bestmove ");
  return at == std::string::npos ? "" : output.substr(at + 9, output.find('\n', at) - at - 9);
}

TEST(EngineUci, Handshake) {
  uci::Session session;
  std::ostringstream out;
  EXPECT_TRUE(session.handle("uci", out));
  EXPECT_TRUE(session.handle("isready", out));
  EXPECT_NE(out.str().find("option name Level type spin default 5 min 1 max 5"), std::string::npos);
  EXPECT_NE(out.str().find("uciok\nreadyok\n"), std::string::npos);
  EXPECT_FALSE(session.handle("quit", out));
}

// The position handed to the engine after "position" commands: moves on orthodox and
// variant boards with their rule fields, and what is refused.
TEST(EngineUci, PositionsWithMovesAndRuleFields) {
  struct Case {
    const char* commands;
    const char* fen;  // "" when the position is refused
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
      {"setoption name RulesProfile value standard\n"
       "position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 V - moves a7a8a",
       ""},
      {"position startpos moves e2e5", ""},
      {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", ""},
      {"position", ""},
  };
  for (const Case& c : cases) {
    uci::Session session;
    std::string out = run(session, c.commands);
    EXPECT_EQ(session.fen(), c.fen) << c.commands;
    if (!*c.fen) {
      EXPECT_NE(out.find("info string"), std::string::npos) << c.commands;
    }
  }
}

// A game longer than the position's history restarts from its FEN without losing the counts.
TEST(EngineUci, LongGameKeepsItsCounters) {
  std::string commands = "position startpos moves";
  for (int i = 0; i < 150; ++i) commands += " g1f3 g8f6 f3g1 f6g8";
  uci::Session session;
  run(session, commands);
  EXPECT_EQ(session.fen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 600 301 -");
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
  };
  for (const Case& c : cases) {
    uci::Session session;
    run(session, c.position);
    ASSERT_FALSE(session.fen().empty()) << c.position;
    std::string move = bestMoveOf(run(session, c.go));
    EXPECT_TRUE(testing::isLegalMoveText(session.fen(), move)) << c.position << ": " << move;
  }
  uci::Session session;
  EXPECT_EQ(bestMoveOf(run(session, "go movetime 10")), "0000");  // no position
  EXPECT_EQ(bestMoveOf(run(session, "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1\ngo movetime 10")),
            "(none)");  // mated
}

TEST(EngineUci, ThinkTime) {
  struct Case {
    uci::GoParams go;
    bool white;
    int level;
    int ms;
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
  };
  for (const Case& c : cases)
    EXPECT_EQ(uci::thinkTimeMs(c.go, c.white, c.level), c.ms)
        << c.go.movetime << " " << c.go.wtime << " " << c.go.btime << " " << c.go.winc;
}

}  // namespace
}  // namespace zorvathan::engine
