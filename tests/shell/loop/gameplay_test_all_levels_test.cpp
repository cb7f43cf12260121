// The level-list test mode over a list of all 202 shipped definitions, headless: every level loads
// through the real scene with the real rigs of its tile kinds, becomes current, and is then ended
// (a loss) so the loop moves on; no line of the whole run is an error or a warning. Until every
// rig a level can ask for exists the test is skipped, naming the rigs still missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "code/elements/navigator.hpp"
#include "code/elements/registry.hpp"
#include "code/util/util.hpp"
#include "engine/host.hpp"
#include "engine/log.hpp"
#include "lib/autoplay_search.hpp"
#include "scenes/gameplay/play_machine.hpp"
#include "scenes/gameplay/scene_gameplay.hpp"
#include "shell/levels/tile_kinds.hpp"
#include "shell/start/game.hpp"
#include "support/temp_dir.hpp"

namespace {
namespace fs = std::filesystem;

std::vector<std::string> shippedDefinitions(const fs::path& source) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(source / "game-levels")) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() == ".lua" && name.rfind("test-list", 0) != 0) out.push_back("game-levels/" + name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The run is split into shards of every eighth level, so the shards run side by side.
constexpr std::size_t kShards = 8;
struct GameplayTestAllLevels : testing::TestWithParam<std::size_t> {};

TEST_P(GameplayTestAllLevels, EveryDefinitionBuildsWithNoErrorOrWarningLine) {
  std::set<std::string> missing;
  for (const auto& row : game::levels::tileRigTable())
    if (!game::Registry::instance().findRig(row.rig)) missing.insert(std::string(row.rig));
  for (const char* rig : {"menu-store-oval", "tutorial", "gameplay-hud-queue", "gameplay-pausemenu",
                          "gameplay-success-popup", "gameplay-failure-popup"})
    if (!game::Registry::instance().findRig(rig)) missing.insert(rig);
  if (!missing.empty()) {
    std::string names;
    for (const auto& m : missing) names += " " + m;
    FAIL() << "rigs not registered:" << names;
  }
  const fs::path source = fs::current_path();
  const auto all = shippedDefinitions(source);
  ASSERT_EQ(all.size(), 202u);
  std::vector<std::string> levels;
  for (std::size_t i = GetParam(); i < all.size(); i += kShards) levels.push_back(all[i]);
  testsupport::TempDir tmp{"all-levels-" + std::to_string(GetParam())};
  autoplay::prepareWorkFolder(tmp.fsPath(), source, levels);
  fs::current_path(tmp.fsPath());
  std::vector<std::string> built;
  {
    eng::LogCapture log;
    eng::HostOptions o;
    o.headless = true;
    o.draw = false;
    o.seed = 1;
    o.frames = 300 * static_cast<int>(levels.size());
    eng::Host host(o);
    game::Game g(host);
    ASSERT_TRUE(g.start());
    game::util::runInThread(
        [](game::Game* game, eng::Host* h, std::vector<std::string>* done, std::size_t count) -> eng::Task<> {
          while (done->size() < count) {
            co_await eng::nextFrame();
            auto s = std::dynamic_pointer_cast<game::GameplayScene>(game->context().nav->currentScene());
            if (!s || !s->playMachine || s->playMachine->state() == game::PlayMachine::Play::End) continue;
            if (!done->empty() && done->back() == s->levelName) continue;
            for (int i = 0; i < 10; ++i) co_await eng::nextFrame();  // the first frames of play
            done->push_back(s->levelName);
            s->playMachine->go(game::PlayMachine::Play::End, false);
          }
          h->quit(0);
        }(&g, &host, &built, levels.size()));
    g.run();
    for (const auto& line : log.lines())
      EXPECT_TRUE(line.find("WARNING") == std::string::npos && line.find("error") == std::string::npos) << line;
  }
  fs::current_path(source);
  EXPECT_EQ(built, levels);
}

INSTANTIATE_TEST_SUITE_P(Shards, GameplayTestAllLevels, testing::Range<std::size_t>(0, kShards));

}  // namespace
