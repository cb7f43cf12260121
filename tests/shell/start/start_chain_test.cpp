// The start chain run for real: configuration, host stage, the game stage's checks, and the order
// of the start-up lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "code/elements/layer_element.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/scene.hpp"
#include "engine/host.hpp"
#include "engine/input/touch_sensor.hpp"
#include "engine/log.hpp"
#include "engine/particles/particle_system.hpp"
#include "shell/game_state_store.hpp"
#include "shell/start/game.hpp"
#include "shell/state_texts.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

// Runs the test in a fresh working folder holding the shipped default configuration.
struct StartChain : ::testing::Test {
  fs::path old = fs::current_path();
  testsupport::TempDir tmp{"start"};
  fs::path dir = tmp.fsPath();
  StartChain() {
    // The generated content of the working copy (decks, fonts, sounds, resources/build).
    fs::create_directory_symlink(old / "resources", dir / "resources");
    // The world files: a first start cannot make a game state without them.
    fs::create_directory_symlink(old / "game-worlds", dir / "game-worlds");
    fs::copy_file(old / "default.config.lua", dir / "default.config.lua");
    fs::current_path(dir);
  }
  ~StartChain() override { fs::current_path(old); }
  void writeConfig(const std::string& body, double version) {
    std::ofstream(dir / "config.lua") << body << "\nreturn " << version << "\n";
  }
  static eng::HostOptions options(const std::string& host = "linux", std::uint64_t frames = 5) {
    eng::HostOptions o;
    o.headless = true;
    o.host = host;
    o.frames = frames;
    o.seed = 7;
    return o;
  }
};

TEST_F(StartChain, LogsTheStagesInOrderAndEndsCleanly) {
  eng::LogCapture log;
  eng::Host host(options("linux", 120));
  game::Game g(host);
  ASSERT_TRUE(g.start());
  EXPECT_EQ(g.run(), 0);
  std::vector<std::string> loads;
  for (const auto& l : log.lines())
    if (l.rfind("load:", 0) == 0) loads.push_back(l);
  EXPECT_EQ(loads,
            (std::vector<std::string>{"load:\trunning init.lua", "load:\trunning main.lua", "load:\trunning linux.lua",
                                      "load:\trunning game.lua", "load:\trunning game-full.lua"}));
  EXPECT_EQ(host.frameNumber(), 120u);
  EXPECT_NE(host.window(), nullptr);
}

TEST_F(StartChain, TheFullGameFileMakesTheGameStateFromTheWorldFiles) {
  eng::Host host(options("linux", 2));
  game::Game g(host);
  ASSERT_TRUE(g.start());
  const auto& gs = g.store().gamestate;
  ASSERT_TRUE(gs.has_value());
  ASSERT_EQ(gs->worlds.size(), 3u);
  for (const auto& [name, w] : gs->worlds) EXPECT_EQ(w.nodes.size(), 18u) << name;
  EXPECT_FALSE(gs->CAN_SHOW_PUSH);
  EXPECT_TRUE(g.context().canShowPush() == false);
}

// A first start whose world file cannot be read stops with an error naming it and writes no save.
TEST_F(StartChain, AFirstStartWithoutAWorldFileStops) {
  fs::remove(dir / "game-worlds");
  fs::create_directories(dir / "game-worlds");
  for (const char* w : {"forest.lua", "city.lua"}) fs::copy_file(old / "game-worlds" / w, dir / "game-worlds" / w);
  eng::LogCapture log;
  eng::Host host(options("linux", 2));
  game::Game g(host);
  EXPECT_FALSE(g.start());
  EXPECT_TRUE(log.contains("error: " + game::state::texts::newStateWithoutWorld("game-worlds/cave.lua")));
  EXPECT_FALSE(fs::exists(dir / "game-state.lua"));
}

TEST_F(StartChain, WithoutResourcesBuildTheChainEndsBeforeAnyWindow) {
  fs::remove_all(dir / "resources");
  eng::LogCapture log;
  eng::Host host(options());
  game::Game g(host);
  EXPECT_FALSE(g.start());
  EXPECT_TRUE(log.contains("error: WARNING: resources/build directory is missing"));
  EXPECT_TRUE(log.contains("stack traceback:"));
  EXPECT_FALSE(log.contains("running game.lua"));
  EXPECT_EQ(host.window(), nullptr);
}

TEST_F(StartChain, DesktopConfigurationRestore) {
  struct Case {
    const char* name;
    std::optional<std::string> config;  // nullopt: no config.lua
    double version;
    double expectWidth;  // window width the switches give
    bool replaced;
  };
  const std::vector<Case> cases = {
      {"missing: the default is copied", std::nullopt, 0, 960, true},
      {"older: replaced by the default", "BIG_PREVIEW = false", 3.5, 960, true},
      {"current: kept", "BIG_PREVIEW = false", 3.8, 480, false},
      {"no version: replaced", "BIG_PREVIEW = false", -1, 960, true},
  };
  for (const auto& c : cases) {
    fs::remove(dir / "config.lua");
    if (c.config) {
      if (c.version < 0)
        std::ofstream(dir / "config.lua") << *c.config << "\n";
      else
        writeConfig(*c.config, c.version);
    }
    eng::Host host(options());
    game::Game g(host);
    g.stageInit();
    g.stageMain();
    g.stageHost();
    EXPECT_EQ(g.context().screen.width, c.expectWidth) << c.name;
    std::ifstream in(dir / "config.lua");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.find("TEST_PARTICLES_FILE") != std::string::npos, c.replaced) << c.name;
  }
}

TEST_F(StartChain, SimulatedHostsSetTheirFlagsAndScreens) {
  struct Case {
    const char* host;
    bool device, ios, lowEnd;
    double unitsX, unitsY;
  };
  // The default configuration has LOW_END_DEVICE false; only the iPhone forces it on.
  for (Case c : {Case{"iphone", true, true, true, 960, 640}, Case{"ipad", true, true, false, 1024, 768},
                 Case{"osx", false, false, false, 960, 640}}) {
    fs::copy_file(dir / "default.config.lua", dir / "config.lua", fs::copy_options::overwrite_existing);
    eng::Host host(options(c.host));
    game::Game g(host);
    g.stageInit();
    g.stageMain();
    g.stageHost();
    const auto& ctx = g.context();
    EXPECT_EQ(ctx.flags.DEVICE, c.device) << c.host;
    EXPECT_EQ(ctx.flags.IOS, c.ios) << c.host;
    EXPECT_EQ(ctx.flags.LOW_END_DEVICE, c.lowEnd) << c.host;
    EXPECT_DOUBLE_EQ(ctx.screen.logical.unitsX, c.unitsX) << c.host;
    EXPECT_DOUBLE_EQ(ctx.screen.logical.unitsY, c.unitsY) << c.host;
  }
}

TEST_F(StartChain, DeviceHostWithoutConfigStops) {
  eng::LogCapture log;
  eng::Host host(options("android"));
  game::Game g(host);
  EXPECT_FALSE(g.start());
  EXPECT_TRUE(log.contains("error: WARNING: config.lua file is missing"));
  EXPECT_TRUE(log.contains("running DEAL"));
}

TEST_F(StartChain, SplashOnlyRebuildsTheSplashEveryFrameAndTouchesNoSave) {
  writeConfig("SPLASH_SCREEN_ONLY = true", 3.9);
  eng::Host host(options("linux", 10));
  game::Game g(host);
  ASSERT_TRUE(g.start());
  std::vector<const void*> seen;
  host.run([&] {
    if (auto s = g.context().nav->currentScene()) seen.push_back(s.get());
  });
  // A fresh splash every frame (a new scene each time the previous was made current).
  ASSERT_GE(seen.size(), 8u);
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]);
  EXPECT_FALSE(fs::exists(dir / "game-state.lua"));
}

TEST_F(StartChain, TestModesTakeOverInTheirOrder) {
  struct Case {
    const char* config;
    const char* expectLine;  // what the mode that runs logs or loads first; none: the map test
  };
  for (Case c : {Case{"TEST_PARTICLES = true TEST_GAMEPLAY = true", "particle test: rigs/particles-hay.lua"},
                 Case{"TEST_GAMEPLAY = true TEST_GAMEPLAY_LIST_FILE = 'list.lua'", "FIRST THREAD"},
                 Case{"TEST_GAMEPLAY = true TEST_OVERWORLD = true", nullptr}}) {
    std::ofstream(dir / "list.lua") << "return { 'game-levels/one.lua' }\n";
    writeConfig(c.config, 3.9);
    eng::LogCapture log;
    eng::Host host(options("linux", 3));
    game::Game g(host);
    ASSERT_TRUE(g.start()) << c.config;
    g.run();
    if (c.expectLine)
      EXPECT_TRUE(log.contains(c.expectLine)) << c.config;
    else  // the world-map test: the scene loop starts at the map
      EXPECT_EQ(g.mainLoop()->trail, std::vector<std::string>{"overworld"}) << c.config;
    EXPECT_FALSE(log.contains("scene-menu-main.lua")) << c.config;  // the title never came
    for (const auto& l : log.lines()) EXPECT_EQ(l.find("cannot open"), std::string::npos) << c.config << ": " << l;
  }
}

// The particle test plays the effect its switches name: bursts of it fill a particle system on
// the scene's layer; a tap ends the scene and the loop loads it again.
TEST_F(StartChain, TheParticleTestPlaysTheNamedEffectAndATapReloadsIt) {
  writeConfig("TEST_PARTICLES = true TEST_PARTICLES_FILE = 'rigs/particles-brick.lua' TEST_PARTICLES_RANDOM_LOC = true",
              3.9);
  eng::LogCapture log;
  eng::Host host(options("linux", 40));
  game::Game g(host);
  ASSERT_TRUE(g.start());
  std::size_t live = 0;
  std::shared_ptr<game::Scene> first;
  host.run([&] {
    auto s = g.context().nav->currentScene();
    if (!s) return;
    if (!first) first = s;
    if (host.frameNumber() == 20) {
      for (const auto& layer : s->getLayers())
        for (const auto& p : layer->props())
          if (auto* ps = dynamic_cast<eng::ParticleSystem*>(p.get())) live += ps->liveCount();
      host.touch().queueTouch({eng::TouchEvent::Kind::Down, 1, 10, 10, 1});
    }
    if (host.frameNumber() == 23) host.touch().queueTouch({eng::TouchEvent::Kind::Up, 1, 10, 10, 1});
  });
  EXPECT_TRUE(log.contains("particle test: rigs/particles-brick.lua"));
  EXPECT_GT(live, 0u);
  ASSERT_TRUE(first);
  EXPECT_NE(g.context().nav->currentScene(), first);  // loaded again after the tap
}

TEST_F(StartChain, ClampedFrameRateStepsThirtiethsOfASecond) {
  writeConfig("CLAMP_FRAME_RATE = true", 3.9);
  eng::Host host(options("linux", 30));
  game::Game g(host);
  ASSERT_TRUE(g.start());
  g.run();
  EXPECT_NEAR(host.engine().clock().elapsed(), 1.0, 1e-9);
}

}  // namespace
