// The layers of src/ only ever include downwards: engine, lua, code, shell, rigs, scenes, and
// main.cpp on top. The main scene loop waits on the event numbers in shell/scene_events.hpp, so it
// needs no scene's header. Box2D
// stays inside the engine's physics folder, SDL, GLES and libcurl inside the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Layer {
  const char* prefix;  // a path under src/
  int rank;
};

const Layer kLayers[] = {
    {"engine/", 0}, {"lua/", 1}, {"code/", 2}, {"shell/", 3}, {"rigs/", 4}, {"scenes/", 5}, {"main.cpp", 6},
};

std::optional<int> rankOf(const std::string& path) {
  for (const Layer& l : kLayers)
    if (path.rfind(l.prefix, 0) == 0) return l.rank;
  return std::nullopt;
}

struct Include {
  std::string file;  // the including file, under src/
  int line;
  std::string target;
  bool angled;
};

std::vector<Include> includesOfSrc() {
  const fs::path src = fs::path(PELLOQUIN_SOURCE_DIR) / "src";
  const std::regex inc(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Include> out;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file()) continue;
    const auto ext = e.path().extension();
    if (ext != ".cpp" && ext != ".hpp" && ext != ".h") continue;
    std::ifstream in(e.path());
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
      ++n;
      std::smatch m;
      if (std::regex_search(line, m, inc))
        out.push_back({fs::relative(e.path(), src).generic_string(), n, m[2].str(), m[1].str() == "<"});
    }
  }
  return out;
}

std::string where(const Include& i) { return "src/" + i.file + ":" + std::to_string(i.line) + " includes " + i.target; }

}  // namespace

TEST(SourceLayers, EveryIncludeOfSrcRunsDownwards) {
  const auto all = includesOfSrc();
  ASSERT_GT(all.size(), 100u);
  for (const Include& i : all) {
    if (i.angled || i.target.rfind("generated/", 0) == 0) continue;
    const auto from = rankOf(i.file);
    ASSERT_TRUE(from) << "src/" << i.file << " is in no layer";
    const auto to = rankOf(i.target);
    ASSERT_TRUE(to) << where(i) << ", which is in no layer";
    EXPECT_LE(*to, *from) << where(i) << ": an arrow that runs up";
  }
}

// The rig families (rigs/<family>/) include each other along a tree: no family reaches itself
// again through the others. The level pieces every family plays on live in rigs/level/.
TEST(SourceLayers, RigFamiliesIncludeEachOtherWithoutACycle) {
  const auto familyOf = [](const std::string& path) -> std::optional<std::string> {
    if (path.rfind("rigs/", 0) != 0) return std::nullopt;
    const auto slash = path.find('/', 5);
    if (slash == std::string::npos) return std::nullopt;
    return path.substr(5, slash - 5);
  };
  std::map<std::string, std::map<std::string, std::string>> uses;  // family -> family -> one include
  for (const Include& i : includesOfSrc()) {
    if (i.angled) continue;
    const auto from = familyOf(i.file), to = familyOf(i.target);
    if (from && to && *from != *to) uses[*from].emplace(*to, where(i));
  }
  // A depth-first walk from every family: reaching a family still on the path closes a cycle.
  std::vector<std::string> path;
  std::function<void(const std::string&)> walk = [&](const std::string& f) {
    path.push_back(f);
    for (const auto& [next, why] : uses[f]) {
      const auto on = std::find(path.begin(), path.end(), next);
      if (on != path.end()) {
        std::string cycle;
        for (auto p = on; p != path.end(); ++p) cycle += *p + " -> ";
        ADD_FAILURE() << "rig families include in a cycle: " << cycle << next << " (" << why << ")";
        continue;
      }
      walk(next);
    }
    path.pop_back();
  };
  std::vector<std::string> families;
  for (const auto& [f, _] : uses) families.push_back(f);
  for (const auto& f : families) walk(f);
}

TEST(SourceLayers, PlatformLibrariesStayInTheirLayer) {
  struct Rule {
    std::regex header;
    const char* home;
  };
  const std::vector<Rule> rules = {
      {std::regex(R"(^box2d/)"), "engine/physics/"},
      {std::regex(R"(^(SDL|GLES|EGL|curl/))"), "engine/"},
  };
  for (const Include& i : includesOfSrc()) {
    for (const Rule& r : rules) {
      if (std::regex_search(i.target, r.header)) {
        EXPECT_EQ(i.file.rfind(r.home, 0), 0u) << where(i) << ": only src/" << r.home << " may";
      }
    }
    // The engine's internal/ headers (GL, the batch, the draw context, the mixer's core) are
    // private to the engine, and the wrapper's Box2D glue to its physics folder.
    if (i.target.rfind("engine/", 0) == 0 && i.target.find("/internal/") != std::string::npos) {
      const char* home = i.target.rfind("engine/physics/", 0) == 0 ? "engine/physics/" : "engine/";
      EXPECT_EQ(i.file.rfind(home, 0), 0u) << where(i) << ": a private header of src/" << home;
    }
  }
}

TEST(SourceLayers, TheFrameworkReachesTheEngineThroughTheContext) {
  const fs::path src = fs::path(PELLOQUIN_SOURCE_DIR) / "src";
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file()) continue;
    const auto rel = fs::relative(e.path(), src).generic_string();
    if (rel.rfind("engine/", 0) == 0) continue;
    std::ifstream in(e.path());
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
      ++n;
      EXPECT_EQ(line.find("Engine::instance()"), std::string::npos)
          << "src/" << rel << ":" << n << ": use ctx().engine, the one route to the engine";
    }
  }
}
