// Two costs of a level played headless without drawing, on the real gameplay scene:
//  - game frames of a level during a shot against a bare Box2D world holding a copy of the same
//    bodies taken as the wolf reaches the houses, both stepped on naturally from there (bodies
//    fall asleep as they settle, in each world by its own account), interleaved frame by frame in
//    the same run: the heaviest fixture level and three real levels (goal: the game frame at most
//    1.2 times the bare step; the counter `ratio`; `awake` and `raw_awake` are the mean numbers of
//    awake bodies, which tell when the game keeps bodies awake that the bare copy lets sleep);
//  - a whole level, from its load through the preview and a shot to its end, against the simulated
//    time it covers (goal: at least 40 times real time; the counter `x_real_time`).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "code/kinds/camera_fitter.hpp"
#include "engine/physics/raw_world_copy.hpp"
#include "rigs/gameplay/gameplay_camera.hpp"
#include "rigs/physics/gameplay_world.hpp"
#include "scenes/gameplay/play_machine.hpp"
#include "scenes/gameplay/scene_gameplay.hpp"
#include "support/play_level.hpp"

namespace {

using Play = game::PlayMachine::Play;
using Clock = std::chrono::steady_clock;

// Content paths are relative to the source tree, from before the level's set-up on.
struct InSourceTree {
  InSourceTree() { std::filesystem::current_path(PELLOQUIN_SOURCE_DIR); }
};

// The gameplay scene of a fixture level with its own cannon, no window.
struct Level : InSourceTree, testsupport::PlayLevel {
  explicit Level(const char* path) { load(path, Cannon::FromMap); }
  // Steps until the cannon takes touches, then drags and releases a shot at `degrees`.
  void shoot(double degrees, double power) {
    until([this] { return s->playMachine->state() == Play::InCannon && s->playCamera->fitter->getFitDistance() < 15; },
          3600);
    frames(3);
    shootAt(degrees, power);
  }
};

// Each iteration loads the level, shoots, copies the world when the wolf reaches the houses and
// then steps both for 600 frames.
void levelFrameAgainstRawStep(benchmark::State& state, const char* path, double degrees) {
  double game = 0, bare = 0, awake = 0, rawAwake = 0, frames = 0;
  int bodies = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Level level(path);
    level.shoot(degrees, 1.0);
    for (int i = 0; i < 20; ++i) level.engine.step();  // the wolf is in the houses
    eng::RawWorldCopy raw(*level.s->world);
    bodies = raw.bodyCount();
    state.ResumeTiming();
    for (int f = 0; f < 600; ++f) {
      auto t0 = Clock::now();
      level.engine.step();
      auto t1 = Clock::now();
      raw.step(1.0 / 60);
      auto t2 = Clock::now();
      game += std::chrono::duration<double>(t1 - t0).count();
      bare += std::chrono::duration<double>(t2 - t1).count();
      awake += eng::RawWorldCopy::awakeCount(*level.s->world);
      rawAwake += raw.awakeCount();
      frames += 1;
    }
  }
  state.counters["game_us"] = frames > 0 ? game / frames * 1e6 : 0;
  state.counters["raw_us"] = frames > 0 ? bare / frames * 1e6 : 0;
  state.counters["ratio"] = bare > 0 ? game / bare : 0;
  state.counters["bodies"] = bodies;
  state.counters["awake"] = frames > 0 ? awake / frames : 0;
  state.counters["raw_awake"] = frames > 0 ? rawAwake / frames : 0;
}
BENCHMARK_CAPTURE(levelFrameAgainstRawStep, heavy_fixture, "tests/fixtures/levels/heavy-level.lua", 20)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(levelFrameAgainstRawStep, city_mansion_brick, "game-levels/city-mansion-brick.lua", 26)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(levelFrameAgainstRawStep, scale_test_4, "game-levels/scale-test-4.lua", 20)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(levelFrameAgainstRawStep, new_city_15_hard, "game-levels/new-city-15-hard.lua", 20)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

void BM_WholeLevelHeadless(benchmark::State& state) {
  double simulated = 0, wall = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    Level level("tests/fixtures/levels/heavy-level.lua");
    level.shoot(20, 1.0);
    int frames = 0;
    for (;
         frames < 3600 && level.s->playMachine->state() != Play::NextShot && level.s->playMachine->state() != Play::End;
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
