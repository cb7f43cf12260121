// Every scene the main scene loop loads and every rig the world files load is registered under the
// name they use. Names whose scene or rig is still to be written are listed, and leave the list as
// soon as they resolve.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "code/elements/registry.hpp"
#include "shell/loop/main_loop.hpp"

namespace fs = std::filesystem;

namespace {

// Not written yet; remove a name here when its scene or rig lands.
const std::set<std::string> kScenesToCome = {};
const std::set<std::string> kRigsToCome = {};

void expectResolves(const std::string& name, bool found, const std::set<std::string>& toCome, const char* what) {
  if (toCome.count(game::shortName(name)))
    EXPECT_FALSE(found) << what << " " << name << " is registered now: take it off the list of those to come";
  else
    EXPECT_TRUE(found) << what << " " << name << " is not registered";
}

TEST(LoadedNames, EverySceneTheLoopLoadsIsRegistered) {
  const game::LoopScenes s;
  const auto& reg = game::Registry::instance();
  for (const std::string& name : {s.splash, s.main, s.world, s.loading, s.overworld, s.gameplay, s.particleTest})
    expectResolves(name, reg.findScene(name) != nullptr, kScenesToCome, "scene");
}

TEST(LoadedNames, EveryRigTheWorldFilesLoadIsRegistered) {
  const std::regex call(R"re(loadRig\s*\(\s*"([^"]+)")re");
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(fs::path(PELLOQUIN_SOURCE_DIR) / "game-worlds")) {
    if (e.path().extension() != ".lua") continue;
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string body = text.str();
    for (std::sregex_iterator it(body.begin(), body.end(), call), end; it != end; ++it) names.insert((*it)[1].str());
  }
  ASSERT_FALSE(names.empty());
  const auto& reg = game::Registry::instance();
  for (const std::string& name : names) expectResolves(name, reg.findRig(name) != nullptr, kRigsToCome, "rig");
}

}  // namespace
