// Cost of one physics step with a pile of boxes resting and settling on the ground, as a level's
// house of blocks does after a shot: with no contact handler at all, and with a handler for the
// begin phase on every box, whose other phases' reports (pre- and post-solve, every step) reach
// no handler and must cost next to nothing.
#include <benchmark/benchmark.h>

#include "engine/physics/body.hpp"
#include "engine/physics/fixture.hpp"
#include "engine/physics/physics_world.hpp"

namespace {

void stepBoxPile(benchmark::State& state, bool withHandlers) {
  eng::PhysicsWorld world;
  world.setGravity(0, -6);
  auto ground = world.createBody(eng::BodyType::Static, 0, -10);
  ground->addRect(4000, 20);
  std::vector<std::shared_ptr<eng::Body>> boxes;
  const int n = static_cast<int>(state.range(0));
  int begins = 0;
  for (int i = 0; i < n; ++i) {
    auto b = world.createBody(eng::BodyType::Dynamic, (i % 20) * 42.0 - 400, 20 + (i / 20) * 42.0);
    auto f = b->addRect(40, 40);
    f->setDensity(1);
    if (withHandlers)
      f->setHandler([&begins](eng::ContactPhase, eng::Fixture&, eng::Fixture&, eng::Contact&) { ++begins; },
                    eng::ContactPhases{eng::ContactPhase::Begin});
    boxes.push_back(b);
  }
  for (auto _ : state) world.step(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * n);
  benchmark::DoNotOptimize(begins);
}

void BM_PhysicsStepBoxPile(benchmark::State& state) { stepBoxPile(state, false); }
BENCHMARK(BM_PhysicsStepBoxPile)->Arg(100)->Arg(400);

void BM_PhysicsStepBoxPileWithHandlers(benchmark::State& state) { stepBoxPile(state, true); }
BENCHMARK(BM_PhysicsStepBoxPileWithHandlers)->Arg(100)->Arg(400);

}  // namespace
