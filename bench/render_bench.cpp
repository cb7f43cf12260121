// Frame cost of a scene of 2,000 props on one layer: with drawing on (headless GL, software
// rasteriser) and with drawing off (the scene-graph walk only: ordering, transforms, culling).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/gfx/layer.hpp"
#include "engine/gfx/prop.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/gfx/texture.hpp"
#include "engine/gfx/viewport.hpp"
#include "engine/gfx/window.hpp"

namespace {

constexpr int kProps = 2000;

struct Scene {
  std::shared_ptr<eng::Layer> layer = std::make_shared<eng::Layer>();
  std::vector<std::shared_ptr<eng::Prop>> props;

  Scene() {
    eng::Image atlas(64, 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) atlas.set(x, y, static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4), 128, 255);
    auto deck = std::make_shared<eng::QuadListDeck>();
    deck->setTexture(eng::Texture::fromImage(atlas));
    deck->reserveUVQuads(4);
    deck->reserveQuads(4);
    deck->reservePairs(4);
    deck->reserveLists(4);
    for (int i = 1; i <= 4; ++i) {
      const double u = (i - 1) % 2 * 0.5, v = (i - 1) / 2 * 0.5;
      deck->setUVRect(static_cast<std::size_t>(i), u, v, u + 0.5, v + 0.5);
      deck->setRect(static_cast<std::size_t>(i), -16, 16, 16, -16);
      deck->setPair(static_cast<std::size_t>(i), static_cast<std::size_t>(i), static_cast<std::size_t>(i));
      deck->setList(static_cast<std::size_t>(i), static_cast<std::size_t>(i), 1);
    }
    auto vp = std::make_shared<eng::Viewport>();
    vp->setSize(480, 320);
    vp->setScale(960, 640);
    layer->setViewport(vp);
    for (int i = 0; i < kProps; ++i) {
      auto p = std::make_shared<eng::Prop>();
      p->setDeck(deck);
      p->setIndex(static_cast<unsigned>(i % 4 + 1));
      p->setLoc((i * 37) % 960 - 480, (i * 53) % 640 - 320);
      p->setRot(i % 360);
      p->setPriority(i % 7);
      layer->insertProp(p);
      props.push_back(p);
    }
  }
  // Something moves every frame, as in play.
  void move(int frame) {
    for (std::size_t i = 0; i < props.size(); i += 10) props[i]->setRot(frame + static_cast<double>(i));
  }
};

void BM_FrameDrawing(benchmark::State& state) {
  auto window = eng::Window::open({480, 320, "bench", true});
  if (!window) {
    state.SkipWithError("no GL window");
    return;
  }
  Scene scene;
  eng::Renderer renderer(window.get());
  renderer.addRenderPass(scene.layer);
  int frame = 0;
  for (auto _ : state) {
    scene.move(frame++);
    renderer.drawFrame();
    window->swap();
  }
  state.counters["drawCalls"] = renderer.lastFrame().drawCalls;
  state.counters["quads"] = renderer.lastFrame().quads;
}
BENCHMARK(BM_FrameDrawing)->Unit(benchmark::kMillisecond);

void BM_FrameTraversalOnly(benchmark::State& state) {
  Scene scene;
  eng::Renderer renderer(nullptr);  // no window: the walk only
  renderer.addRenderPass(scene.layer);
  int frame = 0;
  for (auto _ : state) {
    scene.move(frame++);
    renderer.drawFrame();
    benchmark::DoNotOptimize(renderer.lastFrame().propsVisited);
  }
  state.counters["props"] = renderer.lastFrame().propsVisited;
}
BENCHMARK(BM_FrameTraversalOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
