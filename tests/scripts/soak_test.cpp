/*
 * Runs scripts/soak.sh with a fake ctest first on PATH and checks the script's exit status, its
 * report of failed tests and the arguments it gave each ctest run. SetUp makes a per-process root
 * with a bin folder for the fake and a build folder holding a CTestTestfile.cmake. soak() writes
 * the fake for a list of run outputs and starts the script, and calls() reads back the one
 * argument line the fake appends per call. TearDown removes the whole root.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string output;
};

Outcome runShell(const std::string& command) {
  Outcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return outcome;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) outcome.output += buffer;
  // pclose returns a wait status. A normal exit gives the exit code; a shell ended by a signal
  // gives -1, the same as a failed popen.
  const int raw = pclose(pipe);
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return outcome;
}

// A stand-in ctest that writes down its arguments and prints, for its n-th call, the status
// lines of runs[n - 1] (or nothing and status 8 for "crash", as a ctest that died would).
class SoakScript : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(stubs);
    fs::create_directories(build);
    std::ofstream(build / "CTestTestfile.cmake") << "# stand-in\n";
  }
  void TearDown() override { fs::remove_all(root); }

  // The fake appends its arguments and then counts the lines of the calls file, so its n-th call
  // takes case n and prints runs[n - 1]. A call past the end matches no case and prints nothing
  // with status 0. arguments is pasted unquoted, so the shell splits it into separate words.
  // TMPDIR points inside root, so files the script makes there go away with TearDown.
  Outcome soak(const std::vector<std::string>& runs, const std::string& arguments) {
    std::ofstream ctest(stubs / "ctest");
    ctest << "#!/bin/sh\n"
          << "echo \"$*\" >> '" << (root / "calls").string() << "'\n"
          << "n=$(wc -l < '" << (root / "calls").string() << "')\n"
          << "case $n in\n";
    for (std::size_t i = 0; i < runs.size(); ++i) {
      ctest << (i + 1) << ")\n";
      if (runs[i] == "crash") {
        ctest << "  exit 8;;\n";
      } else {
        // The quoted EOF keeps the text literal. Each run must end in a newline so that EOF stands
        // on its own line.
        ctest << "  cat <<'EOF'\n" << runs[i] << "EOF\n  ;;\n";
      }
    }
    ctest << "esac\n";
    ctest.close();
    fs::permissions(stubs / "ctest", fs::perms::owner_all);
    const std::string script = std::string(ZORVATHAN_SOURCE_DIR) + "/scripts/soak.sh";
    return runShell("PATH='" + stubs.string() + "':\"$PATH\" ZORVATHAN_BUILD_DIR='" +
                    build.string() + "' TMPDIR='" + root.string() + "' bash '" + script + "' " +
                    arguments + " 2>&1");
  }

  std::vector<std::string> calls() const {
    std::vector<std::string> lines;
    std::ifstream in(root / "calls");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  const fs::path root = fs::temp_directory_path() / ("zorvathan-soak-" + std::to_string(getpid()));
  const fs::path stubs = root / "bin";
  const fs::path build = root / "build";
};

const std::string passing =
    "1/3 Test #1: Board.Moves ...........   Passed    0.10 sec\n"
    "2/3 Test #2: Hub.Reconnects ........   Passed    0.20 sec\n"
    "3/3 Test #3: Cases/Update.Ends/slow  # GetParam() = 8-byte object <00> ...   Passed    0.30 "
    "sec\n"
    "100% tests passed, 0 tests failed out of 3\n";

// Run 1 passes, run 2 has two failures, run 3 dies and run 4 times out. Each failing test gets one
// line listing its runs in order, and a test that only passed is never named.
TEST_F(SoakScript, NamesEveryTestThatFailedWithItsRunsAndFailsItself) {
  const std::string second =
      "1/3 Test #2: Hub.Reconnects ........***Exception: SegFault  0.20 sec\n"
      "2/3 Test #1: Board.Moves ...........   Passed    0.10 sec\n"
      "3/3 Test #3: Cases/Update.Ends/slow  # GetParam() = 8-byte object <00> ...***Failed    0.30 "
      "sec\n"
      "67% tests passed, 2 tests failed out of 3\n";
  const std::string fourth =
      "1/3 Test #3: Cases/Update.Ends/slow  # GetParam() = 8-byte object <00> ...***Timeout 600.01 "
      "sec\n"
      "2/3 Test #1: Board.Moves ...........   Passed    0.10 sec\n"
      "3/3 Test #2: Hub.Reconnects ........   Passed    0.20 sec\n"
      "67% tests passed, 1 tests failed out of 3\n";
  const Outcome outcome = soak({passing, second, "crash", fourth}, "4 --parallel 4 -R Hub");

  EXPECT_NE(outcome.status, 0);
  EXPECT_NE(outcome.output.find("Hub.Reconnects: run 2 Exception: SegFault\n"), std::string::npos)
      << outcome.output;
  EXPECT_NE(outcome.output.find("Cases/Update.Ends/slow: run 2 Failed, run 4 Timeout\n"),
            std::string::npos)
      << outcome.output;
  EXPECT_NE(outcome.output.find("(ctest): run 3 no summary, status 8\n"), std::string::npos)
      << outcome.output;
  EXPECT_EQ(outcome.output.find("Board.Moves"), std::string::npos) << outcome.output;

  // Every run is shuffled, never retried, and takes the caller's arguments after the defaults.
  const std::vector<std::string> made = calls();
  ASSERT_EQ(made.size(), 4u);
  for (const std::string& call : made) {
    EXPECT_NE(call.find("--schedule-random"), std::string::npos) << call;
    EXPECT_EQ(call.find("--repeat"), std::string::npos) << call;
    const std::size_t callers = call.find("--parallel 4 -R Hub");
    ASSERT_NE(callers, std::string::npos) << call;
    // The first --parallel must come before the caller's copy, which holds only if the script puts
    // its own default ahead of the caller's words.
    EXPECT_LT(call.find("--parallel "), callers) << call;
  }
}

// With no arguments the fake is given exactly ten passing outputs, so an eleventh call or a
// missing one shows in the call count.
TEST_F(SoakScript, TenCleanRunsByDefaultPass) {
  const Outcome outcome = soak(std::vector<std::string>(10, passing), "");
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_EQ(calls().size(), 10u);
  EXPECT_NE(outcome.output.find("10 runs, no test failed"), std::string::npos) << outcome.output;
}

}  // namespace
