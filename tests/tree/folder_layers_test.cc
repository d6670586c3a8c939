// The folders of src/ form layers: a folder may include from folders below
// it, never from one that (through others) includes from it. A chain that
// leads back to its start means two areas can no longer be built, tested or
// replaced apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/build_paths.h"

namespace quarvel {
namespace {

namespace fs = std::filesystem;

// Folder -> folders it includes from, with one example include each.
using FolderGraph = std::map<std::string, std::map<std::string, std::string>>;

FolderGraph ReadFolderGraph(const fs::path& src) {
  FolderGraph graph;
  const std::regex include(R"re(#include "([a-z_]+)/[^"]+")re");
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const fs::path rel = fs::relative(entry.path(), src);
    if (rel.begin() == rel.end() || std::next(rel.begin()) == rel.end()) continue;  // top files
    const std::string folder = rel.begin()->string();
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string body = text.str();
    for (std::sregex_iterator m(body.begin(), body.end(), include), end; m != end; ++m) {
      const std::string target = (*m)[1];
      if (target != folder && fs::is_directory(src / target))
        graph[folder].emplace(target, rel.string() + " -> " + (*m)[0].str());
    }
  }
  return graph;
}

// A chain of folders from `start` back to itself, or empty.
std::vector<std::string> CycleFrom(const FolderGraph& graph, const std::string& start) {
  std::vector<std::string> path{start};
  std::set<std::string> seen;
  std::function<bool(const std::string&)> walk = [&](const std::string& at) {
    auto it = graph.find(at);
    if (it == graph.end()) return false;
    for (const auto& [next, example] : it->second) {
      path.push_back(next + "   (" + example + ")");
      if (next == start) return true;
      if (seen.insert(next).second && walk(next)) return true;
      path.pop_back();
    }
    return false;
  };
  return walk(start) ? path : std::vector<std::string>{};
}

TEST(FolderLayers, NoChainOfIncludesLeadsBackToItsStart) {
  const FolderGraph graph = ReadFolderGraph(testing::SourceDir() / "src");
  ASSERT_FALSE(graph.empty());
  for (const auto& [folder, targets] : graph) {
    const std::vector<std::string> cycle = CycleFrom(graph, folder);
    std::string shown;
    for (const auto& step : cycle) shown += "\n  " + step;
    EXPECT_TRUE(cycle.empty()) << "folders include each other:" << shown;
  }
}

TEST(FolderLayers, FindsAChainWhenThereIsOne) {
  const FolderGraph graph{{"app", {{"companions", "a"}}},
                          {"companions", {{"net", "b"}, {"app", "c"}}},
                          {"net", {{"core", "d"}}}};
  EXPECT_EQ(CycleFrom(graph, "app").size(), 3u);
  EXPECT_TRUE(CycleFrom(graph, "net").empty());
}

}  // namespace
}  // namespace quarvel
