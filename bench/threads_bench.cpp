// Frame cost of many waiting threads and many running anims (one engine step each iteration).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/anim/action_manager.hpp"
#include "engine/anim/anim.hpp"
#include "engine/engine.hpp"
#include "engine/transform.hpp"

namespace {

eng::Task<> waitForever(double seconds) {
  for (;;) co_await eng::waitSeconds(seconds);
}

void BM_ThreadsWaitingSeconds(benchmark::State& state) {
  eng::Engine engine;
  const int n = static_cast<int>(state.range(0));
  // Staggered waits so that some threads wake on most frames, as in a scene.
  for (int i = 0; i < n; ++i) engine.scheduler().start(waitForever(0.25 + 0.01 * (i % 50)));
  engine.step();
  for (auto _ : state) engine.step();
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ThreadsWaitingSeconds)->Arg(200);

void BM_RunningAnims(benchmark::State& state) {
  eng::Engine engine;
  eng::ActionManager actions(engine);
  const int n = static_cast<int>(state.range(0));
  auto curve = std::make_shared<eng::AnimCurve>();
  curve->addKey(0, 0, eng::Ease::EaseIn);
  curve->addKey(0.25, 6, eng::Ease::EaseOut);
  curve->addKey(0.5, 0);
  std::vector<std::shared_ptr<eng::Transform>> nodes;
  for (int i = 0; i < n; ++i) {
    nodes.push_back(std::make_shared<eng::Transform>());
    auto a = std::make_shared<eng::Anim>(actions);
    a->addLink(curve, nodes.back(), eng::Attr::YLoc, i % 2 == 0);  // half relative, half absolute
    a->addLink(curve, nodes.back(), eng::Attr::XScl);
    a->setMode(eng::PlayMode::Loop);
    a->start();
  }
  engine.step();
  for (auto _ : state) engine.step();
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RunningAnims)->Arg(200);

}  // namespace
