#pragma once
// The whole game run headless at 960 by 640 (UI scale 1) in a fresh working folder, driven by a
// script: a coroutine that runs inside the game's frame loop, waits for screens, taps in window
// pixels, captures frames and ends the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

#include "code/context.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/scene.hpp"
#include "code/res/resource_registry.hpp"
#include "code/util/util.hpp"
#include "engine/gfx/layer.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/host.hpp"
#include "engine/input/touch_sensor.hpp"
#include "shell/start/game.hpp"
#include "temp_dir.hpp"

namespace testsupport {

struct GameRun : ::testing::Test {
  std::filesystem::path source = std::filesystem::current_path();
  TempDir tmp{"run"};
  std::unique_ptr<eng::Host> host;
  std::unique_ptr<game::Game> game;

  GameRun() {
    namespace fs = std::filesystem;
    fs::create_directory_symlink(source / "resources", tmp.fsPath() / "resources");
    fs::copy_file(source / "default.config.lua", tmp.fsPath() / "config.lua");
    for (const char* d : {"game-worlds", "game-levels"})
      if (fs::exists(source / d)) fs::create_directory_symlink(source / d, tmp.fsPath() / d);
    fs::current_path(tmp.fsPath());
  }
  ~GameRun() override {
    game.reset();
    // The registry outlives the run: what it cached belongs to this run's GL context.
    game::res().runGarbageCollector();
    host.reset();
    std::filesystem::current_path(source);
  }
  // The game's test loop on one level: TEST_GAMEPLAY on with a list of that level alone, and the
  // level backgrounds in reach. Call before start().
  void playOnly(const std::string& level) {
    std::ifstream in(source / "default.config.lua");
    std::stringstream text;
    text << in.rdbuf();
    std::string cfg = std::regex_replace(text.str(), std::regex("TEST_GAMEPLAY = false"), "TEST_GAMEPLAY = true");
    cfg = std::regex_replace(cfg, std::regex("TEST_GAMEPLAY_LIST_FILE = \"[^\"]*\""),
                             "TEST_GAMEPLAY_LIST_FILE = \"list.lua\"");
    std::ofstream(tmp.fsPath() / "config.lua") << cfg;
    std::ofstream(tmp.fsPath() / "list.lua") << "return { \"" << level << "\" }\n";
    std::filesystem::create_directory_symlink(source / "game-backgrounds", tmp.fsPath() / "game-backgrounds");
  }
  // The game's world-map test: TEST_OVERWORLD on, so the game starts on the saved world's map,
  // with the level backgrounds in reach. Call before start().
  void mapOnly() {
    std::ifstream in(source / "default.config.lua");
    std::stringstream text;
    text << in.rdbuf();
    const auto cfg = std::regex_replace(text.str(), std::regex("TEST_OVERWORLD = false"), "TEST_OVERWORLD = true");
    std::ofstream(tmp.fsPath() / "config.lua") << cfg;
    std::ofstream(tmp.fsPath() / "default.config.lua") << cfg;
    std::filesystem::create_directory_symlink(source / "game-backgrounds", tmp.fsPath() / "game-backgrounds");
  }
  // Starts the game on the host profile; false when the start chain failed.
  bool start(const std::string& profile = "linux", std::uint64_t frames = 20000) {
    eng::HostOptions o;
    o.headless = true;
    o.host = profile;
    o.frames = frames;
    o.seed = 7;
    host = std::make_unique<eng::Host>(o);
    game = std::make_unique<game::Game>(*host);
    return game->start();
  }
  // Runs the script inside the frame loop; the run ends when it returns (or at the frame limit).
  void run(std::function<eng::Task<>()> script) {
    game::util::runInThread([](std::function<eng::Task<>()> s, eng::Host* h) -> eng::Task<> {
      co_await s();
      h->quit(0);
    }(std::move(script), host.get()));
    game->run();
  }

  game::Navigator& nav() { return *game->context().nav; }
  std::shared_ptr<game::Scene> current() { return nav().currentScene(); }

  // Waits frame by frame for the predicate, at most `frames` frames; the result says whether it held.
  static eng::Task<bool> until(std::function<bool()> pred, int frames = 1200) {
    for (int i = 0; i < frames; ++i) {
      if (pred()) co_return true;
      co_await eng::nextFrame();
    }
    co_return pred();
  }
  static eng::Task<> frames(int n) {
    for (int i = 0; i < n; ++i) co_await eng::nextFrame();
  }
  // The window pixel of a point in design units (origin at the screen's centre, y up), through
  // the UI scale and the main viewport: (x + 480, 320 - y) on a 960 by 640 screen.
  eng::Vec2 window(double x, double y) {
    const auto& c = game->context();
    eng::Layer l;
    l.setViewport(c.viewport);
    return l.worldToWnd(x * c.screen.logical.uiScaleX, y * c.screen.logical.uiScaleY);
  }
  eng::Task<> tap(double x, double y) {
    auto& t = host->touch();
    const auto w = window(x, y);
    t.queueTouch({eng::TouchEvent::Kind::Down, 1, w.x, w.y});
    co_await frames(3);
    t.queueTouch({eng::TouchEvent::Kind::Up, 1, w.x, w.y});
    co_await frames(3);
  }
  // Writes the frame the host draws at the end of this frame to out/NAME.png in the source tree.
  void capture(const std::string& name) {
    std::filesystem::create_directories(source / "out");
    host->captureFrame(host->frameNumber(), (source / "out" / (name + ".png")).string());
  }
};

}  // namespace testsupport
