// The source tree's layering: each folder of src/ is one layer (or a part of one) and may only
// include folders of its own layer or of the layers below it; inside the core and the UI the
// folders are ordered the same way, and no screen includes another; the rules core includes
// nothing outside itself; no two folders include each other, directly or through others.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Include {
  std::string file;     // relative to src/
  std::string target;   // as written between the quotes
  bool system = false;  // <...>
};

std::vector<Include> scanIncludes(const fs::path& src) {
  static const std::regex pattern(R"re(^\s*#\s*include\s*([<"])([^>"]+)[>"])re");
  std::vector<Include> found;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    std::ifstream in(entry.path());
    std::string line;
    std::smatch match;
    while (std::getline(in, line)) {
      if (!std::regex_search(line, match, pattern)) continue;
      found.push_back({fs::relative(entry.path(), src).generic_string(), match[2].str(),
                       match[1].str() == "<"});
    }
  }
  return found;
}

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string layerOf(const std::string& folder) {
  return folder.substr(0, folder.find('/'));
}

// Bottom to top. The stand-in game server is a side branch on the core, ranked last so that
// nothing of the game may include it; what it may include is checked on its own below.
const std::vector<std::string> kLayers = {"rules", "l10n", "core",           "audio",
                                          "board", "ui",   "app", "stand_in_server"};

int rankOf(const std::string& layer) {
  const auto it = std::find(kLayers.begin(), kLayers.end(), layer);
  return it == kLayers.end() ? -1 : int(it - kLayers.begin());
}

// The folders inside a layer, bottom to top: a folder includes only its own and those below.
const std::map<std::string, std::vector<std::string>> kSubLayers = {
    {"core",
     {"platform", "settings", "engine_binding", "analysis", "persistence", "editor", "online",
      "game", "lan", "online_match"}},
    {"ui", {"shell", "kit", "update", "screens", "root"}},
};

// The folder below the layer's own (core/game/x.h: "game"); empty for a file of the layer's own
// folder.
std::string subLayerOf(const std::string& folder) {
  const auto first = folder.find('/');
  if (first == std::string::npos) return {};
  return folder.substr(first + 1, folder.find('/', first + 1) - first - 1);
}

int subRankOf(const std::string& layer, const std::string& subLayer) {
  const auto& order = kSubLayers.at(layer);
  const auto it = std::find(order.begin(), order.end(), subLayer);
  return it == order.end() ? -1 : int(it - order.begin());
}

// The screen a file belongs to (ui/screens/lan/x.h: "lan"); empty outside ui/screens/.
std::string screenOf(const std::string& folder) {
  static const std::string prefix = "ui/screens/";
  if (folder.rfind(prefix, 0) != 0) return {};
  return folder.substr(prefix.size(), folder.find('/', prefix.size()) - prefix.size());
}

class LayerRules : public ::testing::Test {
 protected:
  const fs::path src{ZORVATHAN_SOURCE_DIR "/src"};
  std::vector<Include> includes = scanIncludes(src);

  // Project includes only: the quoted ones that name a file of src/.
  std::vector<Include> projectIncludes() const {
    std::vector<Include> kept;
    for (const Include& include : includes) {
      if (!include.system && fs::exists(src / include.target)) kept.push_back(include);
    }
    return kept;
  }
};

TEST_F(LayerRules, EveryFolderBelongsToAKnownLayer) {
  ASSERT_FALSE(includes.empty());
  for (const Include& include : includes) {
    const std::string layer = layerOf(folderOf(include.file));
    if (layer.empty()) continue;
    EXPECT_GE(rankOf(layer), 0) << include.file << " is in no known layer";
  }
}

TEST_F(LayerRules, EveryFolderOfAnOrderedLayerHasItsPlace) {
  for (const Include& include : includes) {
    const std::string folder = folderOf(include.file);
    const std::string layer = layerOf(folder);
    if (!kSubLayers.contains(layer)) continue;
    EXPECT_GE(subRankOf(layer, subLayerOf(folder)), 0)
        << include.file << " is in no known folder of " << layer;
  }
}

TEST_F(LayerRules, RulesCoreUsesOnlyTheStandardLibraryAndItself) {
  for (const Include& include : includes) {
    if (layerOf(folderOf(include.file)) != "rules") continue;
    if (include.system) {
      // Standard headers are lower-case names with no extension and no folder.
      EXPECT_EQ(include.target.find_first_not_of("abcdefghijklmnopqrstuvwxyz_"), std::string::npos)
          << include.file << " includes <" << include.target << ">";
    } else {
      EXPECT_EQ(layerOf(folderOf(include.target)), "rules")
          << include.file << " includes \"" << include.target << "\"";
    }
  }
}

TEST_F(LayerRules, NoFolderIncludesALayerAboveIt) {
  for (const Include& include : projectIncludes()) {
    const int from = rankOf(layerOf(folderOf(include.file)));
    const int to = rankOf(layerOf(folderOf(include.target)));
    EXPECT_LE(to, from) << include.file << " includes \"" << include.target << "\"";
  }
}

TEST_F(LayerRules, NoFolderIncludesAFolderAboveItInsideItsLayer) {
  for (const Include& include : projectIncludes()) {
    const std::string from = folderOf(include.file);
    const std::string to = folderOf(include.target);
    const std::string layer = layerOf(from);
    if (!kSubLayers.contains(layer) || layerOf(to) != layer) continue;
    EXPECT_LE(subRankOf(layer, subLayerOf(to)), subRankOf(layer, subLayerOf(from)))
        << include.file << " includes \"" << include.target << "\"";
  }
}

// A screen opens another through the shell's page functions (ui/shell/screen_pages.h), and
// what several screens show lives in the kit.
TEST_F(LayerRules, NoScreenIncludesAnotherScreen) {
  for (const Include& include : projectIncludes()) {
    const std::string from = screenOf(folderOf(include.file));
    const std::string to = screenOf(folderOf(include.target));
    if (from.empty() || to.empty()) continue;
    EXPECT_EQ(to, from) << include.file << " includes \"" << include.target << "\"";
  }
}

TEST_F(LayerRules, TheStandInServerUsesOnlyTheCoreAndWhatIsBelowIt) {
  const std::set<std::string> allowed = {"rules", "l10n", "core", "stand_in_server"};
  for (const Include& include : projectIncludes()) {
    if (layerOf(folderOf(include.file)) != "stand_in_server") continue;
    EXPECT_TRUE(allowed.contains(layerOf(folderOf(include.target))))
        << include.file << " includes \"" << include.target << "\"";
  }
}

TEST_F(LayerRules, NoIncludeCircleBetweenFolders) {
  std::map<std::string, std::set<std::string>> edges;
  for (const Include& include : projectIncludes()) {
    const std::string from = folderOf(include.file);
    const std::string to = folderOf(include.target);
    if (from != to) edges[from].insert(to);
  }
  // Depth-first search; a folder met again while still on the path closes a circle.
  std::map<std::string, int> state;  // 0 unseen, 1 on the path, 2 done
  std::vector<std::string> path;
  std::function<void(const std::string&)> visit = [&](const std::string& folder) {
    state[folder] = 1;
    path.push_back(folder);
    for (const std::string& next : edges[folder]) {
      if (state[next] == 1) {
        std::string circle;
        for (auto it = std::find(path.begin(), path.end(), next); it != path.end(); ++it) {
          circle += *it + " -> ";
        }
        ADD_FAILURE() << "include circle: " << circle << next;
      } else if (state[next] == 0) {
        visit(next);
      }
    }
    path.pop_back();
    state[folder] = 2;
  };
  for (const auto& [folder, targets] : edges) {
    if (state[folder] == 0) visit(folder);
  }
}

}  // namespace
