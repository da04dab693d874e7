// The UCI front-end as a GUI runs it: its executable, commands written to its input while it
// searches, answers read line by line from its output.
#include <gtest/gtest.h>

#include <QProcess>
#include <algorithm>
#include <string>
#include <vector>

#include "engine_test_support.h"

namespace zorvathan::engine {
namespace {

// Only a hung or dead front-end takes this long; no answer is timed.
constexpr int kHangMs = 60000;

class UciProcess {
 public:
  UciProcess() {
    _process.setProgram(QStringLiteral(ZORVATHAN_UCI_PATH));
    _process.setProcessChannelMode(QProcess::SeparateChannels);
    _process.start();
    _process.waitForStarted(kHangMs);
  }
  ~UciProcess() {
    if (_process.state() == QProcess::NotRunning) return;
    _process.kill();
    _process.waitForFinished(kHangMs);
  }

  void send(const std::string& line) {
    _process.write(QByteArray::fromStdString(line + "\n"));
    _process.waitForBytesWritten(kHangMs);
  }
  void closeInput() { _process.closeWriteChannel(); }

  // The lines up to and including the first that starts with `prefix`; the last one is empty
  // when the front-end ended or hung first.
  std::vector<std::string> readUntil(const std::string& prefix) {
    std::vector<std::string> lines;
    for (;;) {
      while (!_process.canReadLine()) {
        if (!_process.waitForReadyRead(kHangMs)) {
          lines.emplace_back();
          return lines;
        }
      }
      lines.push_back(_process.readLine().trimmed().toStdString());
      if (lines.back().starts_with(prefix)) return lines;
    }
  }

  bool exitsCleanly() {
    return _process.waitForFinished(kHangMs) && _process.exitStatus() == QProcess::NormalExit &&
           _process.exitCode() == 0;
  }

 private:
  QProcess _process;
};

bool answered(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.starts_with(prefix); });
}

std::string bestMoveOf(const std::vector<std::string>& lines) {
  const std::string& last = lines.back();
  if (!last.starts_with("bestmove ")) return "";
  return last.substr(9, last.find(' ', 9) - 9);
}

constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 -";
// White mates with a1a8; the search finds it at once and has nothing left to do.
constexpr const char* kMateInOneFen = "7k/8/6K1/8/8/8/8/R7 w - - 0 1 -";

// An infinite search is answered only after "stop", also when it has finished early; while it
// runs, "isready" is answered.
TEST(EngineUciProcess, InfiniteSearchAnswersOnlyAfterStop) {
  struct Case {
    const char* fen;
    const char* expected;  // "": any legal move
  };
  const Case cases[] = {{kStartFen, ""}, {kMateInOneFen, "a1a8"}};
  for (const Case& c : cases) {
    UciProcess uci;
    uci.send(std::string("position fen ") + c.fen);
    uci.send("go infinite");
    std::vector<std::string> lines = uci.readUntil("info depth 4 ");
    ASSERT_FALSE(lines.back().empty()) << c.fen;
    uci.send("isready");
    const std::vector<std::string> more = uci.readUntil("readyok");
    lines.insert(lines.end(), more.begin(), more.end());
    ASSERT_FALSE(lines.back().empty()) << c.fen;
    EXPECT_FALSE(answered(lines, "bestmove")) << c.fen;

    uci.send("stop");
    const std::string move = bestMoveOf(uci.readUntil("bestmove"));
    EXPECT_TRUE(testing::isLegalMoveText(c.fen, move)) << c.fen << ": " << move;
    if (*c.expected) {
      EXPECT_EQ(move, c.expected);
    }
    uci.send("quit");
    EXPECT_TRUE(uci.exitsCleanly());
  }
}

// A search on a long clock ends on "stop" with a legal move.
TEST(EngineUciProcess, StopEndsAClockSearch) {
  UciProcess uci;
  uci.send("position startpos moves d2d4");
  uci.send("go wtime 3600000 btime 3600000 movestogo 1");
  ASSERT_FALSE(uci.readUntil("info depth 3 ").back().empty());
  uci.send("stop");
  const std::string move = bestMoveOf(uci.readUntil("bestmove"));
  EXPECT_TRUE(testing::isLegalMoveText(
      "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1 -", move))
      << move;
}

// A ponder search waits for the ponderhit, then thinks on its clock and answers.
TEST(EngineUciProcess, PonderAnswersAfterThePonderhit) {
  UciProcess uci;
  uci.send("position startpos moves e2e4");
  uci.send("go ponder wtime 3000 btime 3000");
  std::vector<std::string> lines = uci.readUntil("info depth 3 ");
  ASSERT_FALSE(lines.back().empty());
  uci.send("isready");
  const std::vector<std::string> more = uci.readUntil("readyok");
  lines.insert(lines.end(), more.begin(), more.end());
  ASSERT_FALSE(lines.back().empty());
  EXPECT_FALSE(answered(lines, "bestmove"));
  uci.send("ponderhit");
  const std::string move = bestMoveOf(uci.readUntil("bestmove"));
  EXPECT_TRUE(testing::isLegalMoveText(
      "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1 -", move))
      << move;
}

// "quit" ends the process whatever the search was told.
TEST(EngineUciProcess, QuitDuringASearch) {
  const char* searches[] = {"go infinite", "go wtime 3600000 btime 3600000 movestogo 1",
                            "go ponder wtime 1000 btime 1000", "go depth 60"};
  for (const char* go : searches) {
    UciProcess uci;
    uci.send("position startpos");
    uci.send(go);
    ASSERT_FALSE(uci.readUntil("info depth 2 ").back().empty()) << go;
    uci.send("quit");
    EXPECT_TRUE(uci.exitsCleanly()) << go;
  }
}

// At the end of its input a bounded search still completes; one that only a GUI could end
// is stopped. Either way the move is written and the process ends.
TEST(EngineUciProcess, EndOfInput) {
  struct Case {
    const char* go;
    const char* lastInfo;  // "": whatever depth it reached
  };
  const Case cases[] = {{"go depth 6", "info depth 6 "}, {"go infinite", ""}};
  for (const Case& c : cases) {
    UciProcess uci;
    uci.send("position startpos");
    uci.send(c.go);
    uci.closeInput();
    const std::vector<std::string> lines = uci.readUntil("bestmove");
    EXPECT_TRUE(testing::isLegalMoveText(kStartFen, bestMoveOf(lines))) << c.go;
    if (*c.lastInfo) {
      EXPECT_TRUE(answered(lines, c.lastInfo)) << c.go;
    }
    EXPECT_TRUE(uci.exitsCleanly()) << c.go;
  }
}

}  // namespace
}  // namespace zorvathan::engine
