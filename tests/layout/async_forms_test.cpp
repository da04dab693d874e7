// How asynchronous work is written in src/: the forms that lose a failure or run on freed
// memory are refused, each outside the one file that offers the sound form.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Source {
  std::string file;  // relative to src/
  std::string code;  // line comments blanked, line breaks kept
};

std::vector<Source> readSources(const fs::path& src) {
  std::vector<Source> sources;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    std::ifstream in(entry.path());
    std::string line;
    std::string code;
    while (std::getline(in, line)) {
      const auto comment = line.find("//");
      code += line.substr(0, comment) + '\n';
    }
    sources.push_back({fs::relative(entry.path(), src).generic_string(), code});
  }
  std::sort(sources.begin(), sources.end(),
            [](const Source& a, const Source& b) { return a.file < b.file; });
  return sources;
}

int lineAt(const std::string& code, std::size_t offset) {
  return 1 + int(std::count(code.begin(), code.begin() + std::ptrdiff_t(offset), '\n'));
}

// Every match of `pattern` outside `allowedFile`, as "file:line: text".
std::vector<std::string> findForms(const std::vector<Source>& sources, const std::regex& pattern,
                                   const std::string& allowedFile) {
  std::vector<std::string> found;
  for (const Source& source : sources) {
    if (source.file == allowedFile) continue;
    for (auto it = std::sregex_iterator(source.code.begin(), source.code.end(), pattern);
         it != std::sregex_iterator(); ++it) {
      std::string text = it->str();
      std::replace(text.begin(), text.end(), '\n', ' ');
      std::ostringstream where;
      where << source.file << ':' << lineAt(source.code, std::size_t(it->position())) << ": "
            << text;
      found.push_back(where.str());
    }
  }
  return found;
}

std::string listed(const std::vector<std::string>& found) {
  std::string text;
  for (const std::string& line : found) text += "\n  " + line;
  return text;
}

class AsyncForms : public ::testing::Test {
 protected:
  std::vector<Source> sources = readSources(fs::path(ZORVATHAN_SOURCE_DIR "/src"));
};

// QCoro 0.8's signal wait with a limit queues its call without a receiver of its own: an
// emission queued when the limit ends the wait later runs on the freed awaiter.
TEST_F(AsyncForms, ASignalIsAwaitedWithALimitOnlyThroughSignalWait) {
  ASSERT_FALSE(sources.empty());
  static const std::regex limitedSignalWait(
      R"(\bqCoro\s*\((?:[^;,()]|\([^()]*\))*,\s*&[\w:]+\s*,)");
  const auto found = findForms(sources, limitedSignalWait, "core/platform/signal_wait.h");
  EXPECT_TRUE(found.empty()) << "use SignalWait (core/platform/signal_wait.h):" << listed(found);
}

}  // namespace
