// Two costs of a level played headless without drawing, on the real gameplay scene:
//  - game frames of a level during a shot, from the wolf reaching the houses on, against a bare
//    Box2D world holding a copy of the same bodies (the heaviest fixture level and three real
//    levels, goal: at most 1.2 times the bare step). The game wakes bodies the bare world never
//    would: taking the wolf out of the houses for the next shot wakes what it touched (Box2D wakes
//    both bodies of a touching contact it destroys) and with them their piles, and breaking blocks
//    throws awake debris in. So each frame the bare world is copied afresh from the game's, stepped
//    twice to build its contacts and timed on the third step: both step the same awake bodies.
//    Counters: `ratio`, the game's physics step (Box2D's step with the contact handlers it calls,
//    the deferred changes and the nodes) over the bare step; `median_ratio`, the median over the
//    frames of each frame's game step over the bare step timed just before it, which a loaded
//    machine moves far less; `frame_ratio`, the whole game frame
//    (threads, actions, camera and physics) over the bare step; `free_ratio`, the whole frame over
//    a bare copy taken once and left to run on its own, with `awake` and `free_awake` the mean
//    awake bodies of the game and of that copy;
//  - a whole level, from its load through the preview and a shot to its end, against the simulated
//    time it covers (goal: at least 40 times real time; the counter `x_real_time`).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include "code/kinds/camera_fitter.hpp"
#include "rigs/level/gameplay_camera.hpp"
#include "rigs/level/gameplay_world.hpp"
#include "scenes/gameplay/play_machine.hpp"
#include "scenes/gameplay/scene_gameplay.hpp"
#include "support/play_level.hpp"
#include "support/raw_world_copy.hpp"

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

// The seconds of one bare step of the world's bodies as they are now, on a fresh copy whose first
// two steps build its contacts.
double bareStepOf(eng::PhysicsWorld& world) {
  eng::RawWorldCopy copy(world);
  copy.step(1.0 / 60);
  copy.step(1.0 / 60);
  const auto t0 = Clock::now();
  copy.step(1.0 / 60);
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Each iteration loads the level, shoots, and from the wolf reaching the houses on plays 600
// frames, setting each against the bare steps.
void levelFrameAgainstRawStep(benchmark::State& state, const char* path, double degrees) {
  double frame = 0, physics = 0, bare = 0, freeBare = 0, awake = 0, freeAwake = 0, frames = 0;
  int bodies = 0;
  // Each frame's game step over the bare step timed just before it: a load that hits the machine
  // for a while hits both, so their median stays put where the sums' ratio swings.
  std::vector<double> frameRatios;
  for (auto _ : state) {
    state.PauseTiming();
    Level level(path);
    level.shoot(degrees, 1.0);
    for (int i = 0; i < 20; ++i) level.engine.step();  // the wolf is in the houses
    eng::PhysicsWorld& world = *level.s->world;
    eng::RawWorldCopy freeCopy(world);
    bodies = freeCopy.bodyCount();
    state.ResumeTiming();
    for (int f = 0; f < 600; ++f) {
      const double bareStep = bareStepOf(world);
      bare += bareStep;
      const double physics0 = world.stepSeconds();
      auto t0 = Clock::now();
      level.engine.step();
      auto t1 = Clock::now();
      freeCopy.step(1.0 / 60);
      auto t2 = Clock::now();
      frame += std::chrono::duration<double>(t1 - t0).count();
      physics += world.stepSeconds() - physics0;
      if (bareStep > 0) frameRatios.push_back((world.stepSeconds() - physics0) / bareStep);
      freeBare += std::chrono::duration<double>(t2 - t1).count();
      awake += eng::RawWorldCopy::awakeCount(world);
      freeAwake += freeCopy.awakeCount();
      frames += 1;
    }
  }
  const auto perFrame = [&](double s) { return frames > 0 ? s / frames * 1e6 : 0; };
  state.counters["frame_us"] = perFrame(frame);
  state.counters["physics_us"] = perFrame(physics);
  state.counters["raw_us"] = perFrame(bare);
  state.counters["ratio"] = bare > 0 ? physics / bare : 0;
  if (!frameRatios.empty()) state.counters["median_ratio"] = eng::medianOf(std::move(frameRatios));
  state.counters["frame_ratio"] = bare > 0 ? frame / bare : 0;
  state.counters["free_ratio"] = freeBare > 0 ? frame / freeBare : 0;
  state.counters["bodies"] = bodies;
  state.counters["awake"] = frames > 0 ? awake / frames : 0;
  state.counters["free_awake"] = frames > 0 ? freeAwake / frames : 0;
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
