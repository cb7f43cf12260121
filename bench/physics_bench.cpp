// Cost of one physics step with a pile of boxes resting and settling on the ground, as a level's
// house of blocks does after a shot: with no contact handler at all, and with a handler for the
// begin phase on every box, whose other phases' reports (pre- and post-solve, every step) reach
// no handler and must cost next to nothing. At 1,600 boxes, the same world's step against a bare
// Box2D copy of its bodies stepped the same way, interleaved step by step (goal: the counter
// `median_ratio`, the median over steps of the game step over the bare step beside it, at most
// 1.05; `ratio` sets the sums against each other).
#include <benchmark/benchmark.h>

#include <chrono>
#include <utility>
#include <vector>

#include "engine/physics/body.hpp"
#include "engine/physics/fixture.hpp"
#include "engine/physics/physics_world.hpp"
#include "support/raw_world_copy.hpp"

namespace {

std::vector<std::shared_ptr<eng::Body>> buildBoxPile(eng::PhysicsWorld& world, int n, bool withHandlers, int& begins) {
  world.setGravity(0, -6);
  auto ground = world.createBody(eng::BodyType::Static, 0, -10);
  ground->addRect(4000, 20);
  std::vector<std::shared_ptr<eng::Body>> boxes;
  for (int i = 0; i < n; ++i) {
    auto b = world.createBody(eng::BodyType::Dynamic, (i % 20) * 42.0 - 400, 20 + (i / 20) * 42.0);
    auto f = b->addRect(40, 40);
    f->setDensity(1);
    if (withHandlers)
      f->setHandler([&begins](eng::ContactPhase, eng::Fixture&, eng::Fixture&, eng::Contact&) { ++begins; },
                    eng::ContactPhases{eng::ContactPhase::Begin});
    boxes.push_back(b);
  }
  return boxes;
}

void stepBoxPile(benchmark::State& state, bool withHandlers) {
  eng::PhysicsWorld world;
  const int n = static_cast<int>(state.range(0));
  int begins = 0;
  const auto boxes = buildBoxPile(world, n, withHandlers, begins);
  for (auto _ : state) world.step(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * n);
  benchmark::DoNotOptimize(begins);
}

void BM_PhysicsStepBoxPile(benchmark::State& state) { stepBoxPile(state, false); }
BENCHMARK(BM_PhysicsStepBoxPile)->Arg(100)->Arg(400);

void BM_PhysicsStepBoxPileWithHandlers(benchmark::State& state) { stepBoxPile(state, true); }
BENCHMARK(BM_PhysicsStepBoxPileWithHandlers)->Arg(100)->Arg(400);

// Both worlds settle from the same start on their own, as a level's houses do; the pile is wide
// enough that most boxes stay in contact with neighbours throughout.
void BM_PhysicsStepAgainstRawCopy(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  eng::PhysicsWorld world;
  const int n = static_cast<int>(state.range(0));
  int begins = 0;
  const auto boxes = buildBoxPile(world, n, true, begins);
  eng::RawWorldCopy raw(world);
  double game = 0, bare = 0;
  std::vector<double> stepRatios;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    world.step(1.0 / 60);
    const auto t1 = Clock::now();
    raw.step(1.0 / 60);
    const auto t2 = Clock::now();
    const double g = std::chrono::duration<double>(t1 - t0).count();
    const double b = std::chrono::duration<double>(t2 - t1).count();
    game += g;
    bare += b;
    if (b > 0) stepRatios.push_back(g / b);
  }
  state.counters["ratio"] = bare > 0 ? game / bare : 0;
  state.counters["median_ratio"] = eng::medianOf(std::move(stepRatios));
  state.counters["awake"] = eng::RawWorldCopy::awakeCount(world);
  state.counters["raw_awake"] = raw.awakeCount();
  benchmark::DoNotOptimize(begins);
}
BENCHMARK(BM_PhysicsStepAgainstRawCopy)->Arg(1600)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
