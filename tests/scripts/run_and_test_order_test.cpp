#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "script_test_support.h"

namespace {

namespace fs = std::filesystem;

using zorvathan::script_testing::writeScript;

std::vector<std::string> readLines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Order {
  const char* name;
  std::vector<std::string> scripts;
};

// scripts/run.sh and scripts/test.sh share one build folder. Whichever ran before, run.sh must
// build and start the game and test.sh must find the tests: a setting one of them left in the
// folder's cache once made test.sh find no test and still exit 0. CMake configures the real
// source tree (a couple of seconds); the build itself and CTest's run are stand-ins that write
// down what they were asked, and CTest's stand-in counts the tests the real one would run.
TEST(RunAndTestScripts, EachWorksAfterTheOtherInOneBuildFolder) {
  const std::string realCmake = CMAKE_COMMAND_PATH;
  const std::string realCtest = CTEST_COMMAND_PATH;
  const std::vector<Order> orders = {
      {"run then test", {"run", "test"}},
      {"test then run then test", {"test", "run", "test"}},
  };
  for (const Order& order : orders) {
    SCOPED_TRACE(order.name);
    const fs::path work = fs::temp_directory_path() /
                          ("zorvathan-order-" + std::to_string(getpid()) + "-" +
                           std::to_string(order.scripts.size()));
    fs::remove_all(work);
    const fs::path stubs = work / "bin";
    const fs::path build = work / "build";
    const fs::path log = work / "calls.log";
    fs::create_directories(stubs);
    writeScript(stubs / "apt-get", "echo \"apt-get $*\" >> '" + log.string() + "'\n");
    writeScript(stubs / "sudo", "exec \"$@\"\n");
    writeScript(stubs / "cmake",
                "if [ \"$1\" = --build ]; then\n"
                "  target=all previous=\n"
                "  for word in \"$@\"; do\n"
                "    if [ \"$previous\" = --target ]; then target=\"$word\"; fi\n"
                "    previous=\"$word\"\n"
                "  done\n"
                "  echo \"build $target\" >> '" + log.string() + "'\n"
                "  mkdir -p \"$2/src/app\"\n"
                "  printf '#!/bin/sh\\necho game started >> \"%s\"\\n' '" + log.string() +
                    "' > \"$2/src/app/zorvathan\"\n"
                "  chmod +x \"$2/src/app/zorvathan\"\n"
                "  exit 0\n"
                "fi\n"
                "exec '" + realCmake + "' \"$@\" > /dev/null\n");
    writeScript(stubs / "ctest",
                "echo \"tests $('" + realCtest +
                    "' -N | sed -n 's/^Total Tests: //p')\" >> '" + log.string() + "'\n");

    for (const std::string& script : order.scripts) {
      fs::remove(log);
      const std::string command = "PATH='" + stubs.string() + "':\"$PATH\" CI=true " +
                                  "ZORVATHAN_BUILD_DIR='" + build.string() + "' bash '" +
                                  ZORVATHAN_SOURCE_DIR + "/scripts/" + script +
                                  ".sh' > /dev/null 2>&1";
      EXPECT_EQ(std::system(command.c_str()), 0) << script << ".sh failed";
      const std::vector<std::string> calls = readLines(log);
      if (script == "run") {
        EXPECT_EQ(calls, (std::vector<std::string>{"build zorvathan", "game started"}));
      } else {
        ASSERT_EQ(calls.size(), 2u) << script << ".sh";
        EXPECT_EQ(calls[0], "build all");
        ASSERT_EQ(calls[1].rfind("tests ", 0), 0u) << calls[1];
        EXPECT_GT(std::stoi(calls[1].substr(6)), 0) << "test.sh found no test after "
                                                   << order.name;
      }
    }
    fs::remove_all(work);
  }
}

}  // namespace
