#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "script_test_support.h"

namespace {

namespace fs = std::filesystem;

std::string run(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  pclose(pipe);
  return output;
}

using zorvathan::script_testing::writeScript;

// The name a package record of the package lists gives for `name`: the name itself for a real
// package, another one for a name that some package only provides, nothing for an unknown one.
std::string recordName(const std::string& name) {
  std::istringstream record(run("apt-cache show --no-all-versions '" + name + "' 2>/dev/null"));
  for (std::string line; std::getline(record, line);) {
    if (line.rfind("Package: ", 0) == 0) return line.substr(9);
  }
  return {};
}

// The dependency script asks the package manager only for what is missing, and only by names
// of real packages: a name that another package merely provides never counts as installed, and
// every later run would call the package manager (and ask for sudo) again. The package manager
// and sudo are stand-ins that write down what they were asked.
TEST(InstallDeps, AsksOnlyForMissingRealPackages) {
  const fs::path stubs = fs::temp_directory_path() / ("zorvathan-deps-" + std::to_string(getpid()));
  fs::create_directories(stubs);
  const fs::path log = stubs / "calls.log";
  writeScript(stubs / "apt-get", "echo \"$*\" >> '" + log.string() + "'\n");
  writeScript(stubs / "sudo", "exec \"$@\"\n");
  const std::string script = std::string(ZORVATHAN_SOURCE_DIR) + "/scripts/install-deps.sh";
  const int status = std::system(
      ("PATH='" + stubs.string() + "':\"$PATH\" bash '" + script + "' > /dev/null 2>&1").c_str());
  EXPECT_EQ(status, 0);

  std::vector<std::string> requested;
  std::ifstream calls(log);
  for (std::string line; std::getline(calls, line);) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word != "install") continue;
    while (words >> word) {
      if (word.rfind('-', 0) != 0) requested.push_back(word);
    }
  }
  fs::remove_all(stubs);
  if (requested.empty()) return;  // everything was there: nothing was run
  if (recordName("bash").empty()) GTEST_SKIP() << "no package lists to check the names against";
  for (const std::string& name : requested) {
    EXPECT_EQ(recordName(name), name) << "asked for " << name;
  }
}

}  // namespace
