// The wall torch in a scene stepped frame by frame: its group and sprites, the looping flame, the
// glow that always shows one of its frames, flares after pauses of 0.1 s to 2.0 s, the flicker's
// square wave, independent torches, the clean-up, and a capture under out/effects/.
#include "rigs/background/background_torch.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "code/content/content_factories.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/sprite.hpp"
#include "code/mixins/flash_anim.hpp"
#include "engine/gfx/blend_mode.hpp"
#include "support/gfx_test_support.hpp"
#include "support/res_fixture.hpp"

namespace {

struct TorchTest : restest::ResFixture {
  restest::InRoot root;
  std::shared_ptr<game::Layer> layer = game::makeLayer(env());
  void SetUp() override {
    if (!restest::haveGeneratedContent()) GTEST_SKIP() << "resources/build is missing";
  }
  static std::set<unsigned> ids(const game::Sprite& s) {
    std::set<unsigned> out;
    for (const auto& f : s.flash->frames()) out.insert(f.id);
    return out;
  }
};

TEST_F(TorchTest, BuiltByNameWithALayerOnlyItStandsAtTheOriginAtTwiceItsSize) {
  auto out = game::loadRig(env(), "background-torch", {lua::Value(game::contentHandle(layer))});
  auto group = out.at(0).asHandle().as<game::Group>("Group");
  ASSERT_TRUE(group);
  EXPECT_EQ(group->getLoc().x, 0);
  EXPECT_EQ(group->getLoc().y, 0);
  EXPECT_EQ(group->getScl().x, 2);
  ASSERT_EQ(group->children().size(), 2u);
  EXPECT_THROW(game::loadRig(env(), "background-torch", {}), std::exception);
}

TEST_F(TorchTest, FlameLoopsGlowFlaresAfterPausesAndFlickers) {
  auto torch = game::loadTorch(env(), {layer, 120, -40});
  EXPECT_EQ(torch.flame->priority(), 1);
  EXPECT_EQ(torch.glow->priority(), 2);
  EXPECT_EQ(torch.glow->blendMode(), eng::BlendMode::Add);
  EXPECT_EQ(torch.flame->blendMode(), eng::BlendMode::Normal);
  EXPECT_NEAR(torch.glow->getWorldLoc().x, 120, 1e-9);
  EXPECT_TRUE(layer->contains(torch.flame.get()) && layer->contains(torch.glow.get()));
  const auto glowIds = ids(*torch.glow), flameIds = ids(*torch.flame);
  ASSERT_EQ(glowIds.size(), 3u);
  const unsigned firstGlow = torch.glow->flash->frames().front().id;

  std::set<unsigned> flameSeen;
  std::vector<int> holds;  // frames the glow held its first picture before each flare
  int run = 0, flares = 0;
  float lastAlpha = torch.glow->color().a;
  int sinceFlip = 0;
  std::vector<int> flips;
  for (int f = 0; f < 60 * 30; ++f) {
    steps(1);
    const unsigned g = torch.glow->index();
    ASSERT_TRUE(glowIds.count(g)) << "glow picture " << g << " at frame " << f;
    flameSeen.insert(torch.flame->index());
    if (g == firstGlow) {
      ++run;
    } else if (run) {
      holds.push_back(run), run = 0, ++flares;
    }
    const float a = torch.glow->color().a;
    ASSERT_TRUE(std::fabs(a - 0.25f) < 1e-4 || std::fabs(a - 0.2f) < 1e-4) << a;
    ++sinceFlip;
    if (std::fabs(a - lastAlpha) > 1e-4) flips.push_back(sinceFlip), sinceFlip = 0, lastAlpha = a;
  }
  EXPECT_EQ(flameSeen, flameIds);  // every flame picture shows as it loops
  EXPECT_GT(flares, 10);
  // A hold is the pause (0.1 s to 2.0 s) plus the frame before it and the first frame played.
  for (int h : holds) {
    EXPECT_GE(h, 6) << h;
    EXPECT_LE(h, 120 + 8) << h;
  }
  // The flicker: a flat step every 0.1 s (6 frames), so a square wave of 0.2 s.
  ASSERT_GT(flips.size(), 100u);
  for (std::size_t i = 1; i < flips.size(); ++i) EXPECT_EQ(flips[i], 6) << i;
}

TEST_F(TorchTest, TorchesFlareIndependentlyAndCleanUpEndsThem) {
  auto a = game::loadTorch(env(), {layer, -100, 0});
  auto b = game::loadTorch(env(), {layer, 100, 0});
  int differ = 0;
  for (int f = 0; f < 600; ++f) {
    steps(1);
    differ += a.glow->index() != b.glow->index();
  }
  EXPECT_GT(differ, 0);
  scene->cleanUp();
  EXPECT_FALSE(layer->contains(a.flame.get()) || layer->contains(b.glow.get()));
  steps(120);  // the loops have ended with their threads
}

TEST_F(TorchTest, CaptureOfThreeTorches) {
  auto* win = gfxtest::window(256, 256);
  if (!win) GTEST_SKIP() << "no GL";
  auto vp = std::make_shared<eng::Viewport>();
  vp->setSize(256, 256);
  vp->setScale(512, 512);
  layer->setViewport(vp);
  for (double x : {-160.0, 0.0, 160.0}) game::loadTorch(env(), {layer, x, 0});
  steps(37);
  eng::Renderer renderer(win);
  renderer.setClearColor({0.2f, 0.12f, 0.1f, 1});
  renderer.addRenderPass(layer);
  renderer.drawFrame();
  EXPECT_TRUE(eng::savePng(win->readPixels(), "out/effects/background-torch.png"));
}

}  // namespace
