// Cost of one physics step with a pile of boxes resting and settling on the ground, as a level's
// house of blocks does after a shot.
#include <benchmark/benchmark.h>

#include "engine/physics/body.hpp"
#include "engine/physics/physics_world.hpp"

namespace {

void BM_PhysicsStepBoxPile(benchmark::State& state) {
  eng::PhysicsWorld world;
  world.setGravity(0, -6);
  auto ground = world.createBody(eng::BodyType::Static, 0, -10);
  ground->addRect(4000, 20);
  std::vector<std::shared_ptr<eng::Body>> boxes;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    auto b = world.createBody(eng::BodyType::Dynamic, (i % 20) * 42.0 - 400, 20 + (i / 20) * 42.0);
    b->addRect(40, 40)->setDensity(1);
    boxes.push_back(b);
  }
  for (auto _ : state) world.step(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PhysicsStepBoxPile)->Arg(100)->Arg(400);

}  // namespace
