// Two costs of a level played headless without drawing, on the real gameplay scene:
//  - one game frame of the heaviest fixture level during a shot (every body kept awake) against a
//    bare Box2D world holding the same bodies, stepped the same way in the same run (goal: the game
//    frame at most 1.2 times the bare step; the counter `ratio`);
//  - a whole level, from its load through the preview and a shot to its end, against the simulated
//    time it covers (goal: at least 40 times real time; the counter `x_real_time`).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "code/content/content_factories.hpp"
#include "code/context.hpp"
#include "code/elements/navigator.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "code/res/resource_registry.hpp"
#include "code/res/sprite_decks.hpp"
#include "engine/anim/action_manager.hpp"
#include "engine/engine.hpp"
#include "engine/input/touch_sensor.hpp"
#include "engine/physics/raw_world_copy.hpp"
#include "lua/runtime.hpp"
#include "rigs/gameplay/cannon_aim.hpp"
#include "rigs/gameplay/gameplay_camera.hpp"
#include "rigs/gameplay/gameplay_cannon.hpp"
#include "rigs/physics/gameplay_world.hpp"
#include "scenes/gameplay/play_machine.hpp"
#include "scenes/gameplay/scene_gameplay.hpp"
#include "shell/constants/game_constants_lua.hpp"
#include "shell/shell_context.hpp"
#include "shell/start/dev_switches.hpp"
#include "support/gameplay_stand_ins.hpp"

namespace {

using Play = game::PlayMachine::Play;
using Clock = std::chrono::steady_clock;

// The gameplay scene of a fixture level with the engine pieces it needs, no window.
struct Level {
  eng::Engine engine;
  eng::ActionManager actions{engine};
  eng::TouchSensor touch{engine};
  lua::Runtime lua;
  game::GameContext ctx;
  game::ShellContext shell;
  std::shared_ptr<game::Navigator> nav = std::make_shared<game::Navigator>();
  std::shared_ptr<game::GameplayScene> s;

  explicit Level(const char* path) {
    std::filesystem::current_path(PELLOQUIN_SOURCE_DIR);
    testsupport::registerRealCannonStandIn();
    eng::Engine::setInstance(&engine);
    engine.clock().setMode(eng::StepMode::Fixed60);
    ctx.engine = &engine;
    ctx.actions = &actions;
    ctx.touch = &touch;
    ctx.lua = &lua;
    ctx.nav = nav;
    ctx.screen.logical.unitsY = 640;
    game::GameContext::setCurrent(&ctx);
    shell.config = std::make_shared<game::DevSwitches>();
    shell.config->TEST_GAMEPLAY = true;
    game::ShellContext::setCurrent(&shell);
    game::installGameConstants(lua);
    game::installContentGlobals(lua);
    game::registerFontsAndSpriteDecks();
    game::installSpriteIndices(lua);
    s = std::static_pointer_cast<game::GameplayScene>(nav->loadScene("scene-gameplay", {lua::Value(path)}));
    nav->gotoScene(s);
    s->restartLevel();
  }
  ~Level() {
    nav->clearStack();
    if (s) s->cleanUp();
    game::res().runGarbageCollector();
    game::ShellContext::setCurrent(nullptr);
    game::GameContext::setCurrent(nullptr);
    eng::Engine::setInstance(nullptr);
  }
  // Steps until the cannon takes touches, then drags and releases a shot at `degrees`.
  void shoot(double degrees, double power) {
    for (int i = 0; i < 3600 && !(s->playMachine->state() == Play::InCannon &&
                                  s->playCamera->fitter->getFitDistance() < 15);
         ++i)
      engine.step();
    for (int i = 0; i < 3; ++i) engine.step();
    auto cannon = std::dynamic_pointer_cast<game::GameplayCannon>(s->currentCannon);
    const auto b = cannon->barrel->getWorldLoc();
    const auto p = cannon->plunger->getWorldLoc();
    const double a = degrees * std::numbers::pi / 180;
    const double d = game::cannon::kRestDistance + power * game::cannon::kMaxPull;
    touch.queueTouch({eng::TouchEvent::Kind::Down, 1, p.x, p.y, 1});
    engine.step();
    engine.step();
    touch.queueTouch({eng::TouchEvent::Kind::Move, 1, b.x - d * std::cos(a), b.y - d * std::sin(a), 1});
    engine.step();
    engine.step();
    touch.queueTouch({eng::TouchEvent::Kind::Up, 1, b.x - d * std::cos(a), b.y - d * std::sin(a), 1});
    engine.step();
    engine.step();
  }
};

void BM_LevelFrameAgainstRawStep(benchmark::State& state) {
  Level level("tests/fixtures/levels/heavy-level.lua");
  level.shoot(20, 1.0);
  for (int i = 0; i < 20; ++i) level.engine.step();  // the wolf is in the houses
  eng::RawWorldCopy raw(*level.s->world);
  double game = 0, bare = 0;
  for (auto _ : state) {
    eng::RawWorldCopy::wakeAll(*level.s->world);
    auto t0 = Clock::now();
    level.engine.step();
    auto t1 = Clock::now();
    raw.wakeAll();
    raw.step(1.0 / 60);
    auto t2 = Clock::now();
    game += std::chrono::duration<double>(t1 - t0).count();
    bare += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["game_us"] = game / n * 1e6;
  state.counters["raw_us"] = bare / n * 1e6;
  state.counters["ratio"] = bare > 0 ? game / bare : 0;
  state.counters["bodies"] = raw.bodyCount();
}
BENCHMARK(BM_LevelFrameAgainstRawStep)->Iterations(600)->Unit(benchmark::kMicrosecond);

void BM_WholeLevelHeadless(benchmark::State& state) {
  double simulated = 0, wall = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    Level level("tests/fixtures/levels/heavy-level.lua");
    level.shoot(20, 1.0);
    int frames = 0;
    for (; frames < 3600 && level.s->playMachine->state() != Play::NextShot &&
           level.s->playMachine->state() != Play::End;
         ++frames)
      level.engine.step();
    simulated += level.engine.clock().elapsed();
    wall += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  state.counters["simulated_s"] = simulated / static_cast<double>(state.iterations());
  state.counters["x_real_time"] = wall > 0 ? simulated / wall : 0;
}
BENCHMARK(BM_WholeLevelHeadless)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
