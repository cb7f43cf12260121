// The world map in the real game, headless: the world-map test mode on a fresh save, through the
// scene loop, with scripted taps; and a captured frame of each world map under out/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "code/elements/environment.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/state_machine.hpp"
#include "engine/engine.hpp"
#include "engine/gfx/image.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/host.hpp"
#include "engine/input/touch_sensor.hpp"
#include "rigs/overworld/overworld_flag.hpp"
#include "scenes/overworld/scene_overworld.hpp"
#include "shell/game_state_store.hpp"
#include "shell/start/game.hpp"

namespace fs = std::filesystem;

namespace {

// What the stand-in level scene was loaded with.
std::vector<std::vector<lua::Value>> g_levelLoads;

const bool registered = [] {
  game::Registry::instance().addScene<game::Scene>("test-map-loading", [](game::Scene&, const game::Args&) {});
  game::Registry::instance().addScene<game::Scene>("test-map-level", [](game::Scene& s, const game::Args& a) {
    g_levelLoads.push_back(a);
    s.navEvent(game::events::LOADED);
  });
  return true;
}();

// A working folder with the generated content, the world files and a configuration that starts
// the world-map test on the given world.
struct MapRun : ::testing::Test {
  fs::path old = fs::current_path();
  fs::path dir;
  MapRun() {
    dir = fs::temp_directory_path() / ("pelloquin-map-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_directory_symlink(old / "resources", dir / "resources");
    fs::copy(old / "game-worlds", dir / "game-worlds", fs::copy_options::recursive);
    fs::current_path(dir);
    g_levelLoads.clear();
  }
  ~MapRun() override {
    fs::current_path(old);
    fs::remove_all(dir);
  }
  void configure(const std::string& world) {
    std::ifstream in(old / "default.config.lua");
    std::stringstream text;
    text << in.rdbuf();
    std::string cfg = std::regex_replace(text.str(), std::regex("TEST_OVERWORLD = false"), "TEST_OVERWORLD = true");
    cfg = std::regex_replace(cfg, std::regex("TEST_OVERWORLD_NAME = \"forest\""), "TEST_OVERWORLD_NAME = \"" + world + "\"");
    std::ofstream(dir / "default.config.lua") << cfg;
    std::ofstream(dir / "config.lua") << cfg;
  }
  static eng::HostOptions options(std::uint64_t frames) {
    eng::HostOptions o;
    o.headless = true;
    o.frames = frames;
    o.seed = 7;
    return o;
  }
};

std::shared_ptr<game::OverworldScene> mapOf(game::Game& g) {
  return std::dynamic_pointer_cast<game::OverworldScene>(g.mainLoop()->overworld);
}

bool idling(const std::shared_ptr<game::OverworldScene>& m) {
  return m && m->machine && m->machine->getState() == m->stIdle;
}

TEST_F(MapRun, AFreshForestOpensNodeOneAndItsFlagStartsTheTutorial) {
  configure("forest");
  eng::Host host(options(1500));
  game::Game g(host);
  ASSERT_TRUE(g.start());
  g.mainLoop()->scenes.loading = "test-map-loading";
  g.mainLoop()->scenes.gameplay = "test-map-level";
  // Once the map idles, a tap on the play flag of node 1.
  int idleFrames = 0;
  bool tapped = false;
  eng::TouchSensor& touch = host.touch();
  host.engine().addHook(eng::Phase::Late, [&](double) {
    auto m = mapOf(g);
    if (!idling(m) || tapped) return;
    if (++idleFrames < 30) return;
    const auto flag = m->playFlag->touch->getWorldLoc();
    const auto w = m->objectLayer->worldToWnd(flag.x, flag.y);
    if (idleFrames == 30) touch.queueTouch({eng::TouchEvent::Kind::Down, 1, w.x, w.y});
    if (idleFrames == 33) {
      touch.queueTouch({eng::TouchEvent::Kind::Up, 1, w.x, w.y});
      tapped = true;
    }
  });
  EXPECT_EQ(g.run(), 0);
  ASSERT_TRUE(tapped) << "the map never became idle";
  ASSERT_EQ(g_levelLoads.size(), 1u);
  const auto& args = g_levelLoads.front();
  ASSERT_GE(args.size(), 3u);
  EXPECT_EQ(args[0].asString(), "game-levels/new-forest-new-tutorial.lua");
  EXPECT_TRUE(args[1].isNil());
  EXPECT_EQ(args[2].asString(), "Learning to Pelloquin");
  // The visit saved: the fly-in and the first-visit mark are gone, node 1 is no longer new.
  const auto& forest = g.store().gamestate->worlds.at("forest");
  EXPECT_FALSE(forest.flyIn);
  EXPECT_FALSE(forest.isNew);
  EXPECT_FALSE(forest.nodes.at(0).isNew);
  EXPECT_EQ(g.mainLoop()->mapRecord.worldName, "forest");
}

class WorldFrames : public MapRun, public ::testing::WithParamInterface<const char*> {};

TEST_P(WorldFrames, EachWorldMapIsCapturedOnceTheMapIdles) {
  const std::string world = GetParam();
  configure(world);
  const std::string out = (old / "out" / ("overworld-" + world + ".png")).string();
  fs::create_directories(old / "out");
  fs::remove(out);
  eng::HostOptions o = options(2000);
  eng::Host host(o);
  game::Game g(host);
  ASSERT_TRUE(g.start());
  g.mainLoop()->scenes.loading = "test-map-loading";
  g.mainLoop()->scenes.gameplay = "test-map-level";
  int idleFrames = 0;
  host.engine().addHook(eng::Phase::Late, [&](double) {
    if (idling(mapOf(g)) && ++idleFrames == 45) host.quit(0);
  });
  g.run();
  ASSERT_EQ(idleFrames, 45) << world << " never became idle";
  ASSERT_TRUE(host.renderer());
  host.renderer()->drawFrame();
  ASSERT_TRUE(host.renderer()->capturePng(out));
  EXPECT_TRUE(fs::exists(out));
  auto m = mapOf(g);
  EXPECT_EQ(m->nodes.size(), 18u);
  EXPECT_EQ(m->mansions.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Live, WorldFrames, ::testing::Values("forest", "cave", "city"));

}  // namespace
