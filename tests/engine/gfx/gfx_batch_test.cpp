// The draw batch's vertex ring: frames write their vertices one after another into one buffer,
// wrap around to its start and grow it for a bigger frame, and every frame still draws its own.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/gfx/prop.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "engine/gfx/texture.hpp"
#include "support/gfx_test_support.hpp"

namespace {

// `count` white dots of 2 by 2 pixels, scattered by `phase`, on a layer of the whole window.
std::shared_ptr<eng::Layer> dots(int count, int phase) {
  auto deck = std::make_shared<eng::QuadListDeck>();
  deck->setTexture(eng::Texture::fromImage(gfxtest::solid(1, 1, 255, 255, 255)));
  deck->reserveUVQuads(1), deck->reserveQuads(1), deck->reservePairs(1), deck->reserveLists(1);
  deck->setUVRect(1, 0, 0, 1, 1);
  deck->setRect(1, -1, 1, 1, -1);
  deck->setPair(1, 1, 1);
  deck->setList(1, 1, 1);
  auto layer = gfxtest::pixelLayer();
  for (int i = 0; i < count; ++i) {
    auto p = std::make_shared<eng::Prop>();
    p->setDeck(deck);
    p->setLoc((i * 7 + phase * 13) % 120 - 60, (i * 11 + phase * 29) % 120 - 60);
    p->setColor({static_cast<float>((i + phase) % 5) / 4, 1, 1, 1});
    layer->insertProp(p);
  }
  return layer;
}

TEST(GfxBatch, EveryFrameDrawsItsOwnVerticesWhileTheRingWrapsAndGrows) {
  eng::Window* w = gfxtest::window();
  if (!w) GTEST_SKIP() << "no GL";
  // Two frames of 3,000 quads (384 KB of vertices: the ring of 4 MB wraps about every ten
  // frames) and one of 12,000 (more than a third of the ring, which then grows).
  const std::vector<std::shared_ptr<eng::Layer>> scenes = {dots(3000, 0), dots(3000, 1), dots(12000, 2)};
  // Each scene's pixels drawn by a renderer of its own, whose ring starts empty.
  std::vector<eng::Image> expected;
  for (const auto& scene : scenes) {
    eng::Renderer fresh(w);
    fresh.addRenderPass(scene);
    fresh.drawFrame();
    expected.push_back(w->readPixels());
    w->swap();
  }
  ASSERT_NE(expected[0].pixels, expected[1].pixels);
  eng::Renderer renderer(w);
  std::vector<int> order;
  for (int f = 0; f < 24; ++f) order.push_back(f % 2);
  order.push_back(2);
  for (int f = 0; f < 40; ++f) order.push_back(f % 2);
  for (std::size_t f = 0; f < order.size(); ++f) {
    renderer.setRenderPasses({scenes[static_cast<std::size_t>(order[f])]});
    renderer.drawFrame();
    // Every other frame is read back; the rest are still being drawn when the next one writes.
    if (f % 2 == 0 || order[f] == 2) {
      ASSERT_EQ(w->readPixels().pixels, expected[static_cast<std::size_t>(order[f])].pixels) << "frame " << f;
    }
    w->swap();
  }
}

}  // namespace
