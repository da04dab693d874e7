// How asynchronous work is written in src/: the forms that lose a failure or run on freed
// memory are refused, each outside the one file that offers the sound form (if any).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

// Coroutine lambdas called where they stand as a statement of their own, so that nobody holds
// or awaits the task: "[...](...) -> QCoro::Task<...> { ... }(...);" after ; { } ) or else.
std::vector<std::string> findCalledCoroutineLambdas(const std::vector<Source>& sources,
                                                    const std::string& allowedFile) {
  static const std::regex coroutineLambda(
      R"(\]\s*(\([^()]*(\([^()]*\)[^()]*)*\))?\s*(mutable\s*)?->\s*QCoro::Task<[^{;]*>\s*\{)");
  std::vector<std::string> found;
  for (const Source& source : sources) {
    if (source.file == allowedFile) continue;
    const std::string& code = source.code;
    for (auto it = std::sregex_iterator(code.begin(), code.end(), coroutineLambda);
         it != std::sregex_iterator(); ++it) {
      const std::size_t close = std::size_t(it->position());
      // The lambda's opening bracket, and what stands before it.
      int depth = 0;
      std::size_t open = close;
      for (std::size_t i = close + 1; i-- > 0;) {
        if (code[i] == ']') ++depth;
        if (code[i] == '[' && --depth == 0) {
          open = i;
          break;
        }
      }
      std::size_t before = open;
      while (before > 0 && std::isspace(static_cast<unsigned char>(code[before - 1]))) --before;
      const bool standsAlone = before == 0 ||
                               std::string(";{})").find(code[before - 1]) != std::string::npos ||
                               (before >= 4 && code.compare(before - 4, 4, "else") == 0);
      if (!standsAlone) continue;
      // The body's closing brace, and whether a call follows it.
      std::size_t end = std::size_t(it->position() + it->length());
      for (int braces = 1; end < code.size() && braces > 0; ++end) {
        if (code[end] == '{') ++braces;
        if (code[end] == '}') --braces;
      }
      while (end < code.size() && std::isspace(static_cast<unsigned char>(code[end]))) ++end;
      if (end >= code.size() || code[end] != '(') continue;
      std::ostringstream where;
      where << source.file << ':' << lineAt(code, open) << ": a coroutine lambda called in place";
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

// Work nobody awaits starts through runRecorded, which records its failure; a task kept only
// to be dropped, a coroutine lambda called where it stands, or a starter of one's own (each of
// the earlier ones wrapped such a lambda) loses it.
TEST_F(AsyncForms, UnawaitedWorkStartsOnlyThroughRunRecorded) {
  ASSERT_FALSE(sources.empty());
  const std::string allowed = "core/platform/recorded_task.h";
  static const std::regex keptToDrop(R"(\[\[maybe_unused\]\]\s*(const\s+)?(QCoro::Task\b|auto\b))");
  // A function that takes a started task and gives nothing back can only drop it.
  static const std::regex ownStarter(R"(\bvoid\s+\w+\s*\(\s*QCoro::Task<[^>]*>\s*\w*\s*[,)])");
  std::vector<std::string> found = findForms(sources, keptToDrop, allowed);
  const auto starters = findForms(sources, ownStarter, allowed);
  found.insert(found.end(), starters.begin(), starters.end());
  const auto lambdas = findCalledCoroutineLambdas(sources, allowed);
  found.insert(found.end(), lambdas.begin(), lambdas.end());
  EXPECT_TRUE(found.empty()) << "start it with runRecorded (core/platform/recorded_task.h):"
                             << listed(found);
}

// GCC 12 destroys a lambda written inside an awaited expression twice (a heap-use-after-free
// with a captured shared_ptr); the task is named first and the name awaited. The case is shown
// in tests/services/coroutine_temporaries_test.cpp.
TEST_F(AsyncForms, NoLambdaIsWrittenInsideAnAwaitedExpression) {
  ASSERT_FALSE(sources.empty());
  static const std::regex lambdaInAwait(
      R"(\bco_await\b[^;{}]*[(,]\s*\[[^\[\]]*\]\s*(?:\([^()]*\))?\s*(?:mutable\s*)?)"
      R"((?:->\s*[\w:<>]+\s*)?\{)");
  const auto found = findForms(sources, lambdaInAwait, "");
  EXPECT_TRUE(found.empty()) << "name the task, then await the name:" << listed(found);
}

}  // namespace
