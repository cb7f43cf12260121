// The layer mask shader read back from the screen against its formula,
//   out = texel * colour + mask * texel.a   (saturated),
// over texels of four opacities, with the masks the cheats flash; and the flash's timing.
#include "rigs/effects/shader_mask_modulate.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "code/elements/environment.hpp"
#include "engine/anim/action_manager.hpp"
#include "engine/engine.hpp"
#include "engine/gfx/prop.hpp"
#include "engine/gfx/quad_deck.hpp"
#include "engine/gfx/texture.hpp"
#include "support/gfx_test_support.hpp"

namespace {

// Columns of the texture: one colour at four opacities (straight alpha).
constexpr std::uint8_t kAlpha[4] = {255, 191, 128, 0};
constexpr std::uint8_t kTexel[3] = {200, 100, 40};

struct MaskCase {
  const char* name;
  eng::Color colour;  // the prop's (premultiplied) colour: the scene's shade colour
  eng::Color mask;
};

class MaskShader : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskShader, DrawsTexelTimesColourPlusMaskTimesTexelAlpha) {
  auto* win = gfxtest::window(128, 128);
  if (!win) GTEST_SKIP() << "no GL";
  const MaskCase& c = GetParam();
  eng::Image img(8, 8);
  for (int col = 0; col < 4; ++col)
    img.fillRect(col * 2, 0, col * 2 + 2, 8, kTexel[0], kTexel[1], kTexel[2], kAlpha[col]);
  auto deck = std::make_shared<eng::QuadDeck>();
  deck->setTexture(eng::Texture::fromImage(img));
  deck->setRect(-64, -64, 64, 64);
  auto prop = std::make_shared<eng::Prop>();
  prop->setDeck(deck);
  prop->setColor(c.colour);
  auto mask = std::make_shared<eng::ColorNode>(0, 0, 0, 0);
  game::Environment env;
  prop->setShader(game::loadMaskShader(env, mask));
  auto layer = gfxtest::pixelLayer();
  layer->insertProp(prop);
  eng::Renderer renderer(win);
  renderer.setClearColor({0, 0, 0, 0});  // so the read-back is the drawn colour itself
  renderer.addRenderPass(layer);
  mask->set(c.mask);  // set after the shader is built: the node is read when a frame is drawn
  renderer.drawFrame();
  const eng::Image shot = win->readPixels();

  // The formula, in premultiplied terms, as the expected image.
  eng::Image expected(128, 128);
  const float cm[4] = {c.colour.r, c.colour.g, c.colour.b, c.colour.a};
  const float mm[4] = {c.mask.r, c.mask.g, c.mask.b, c.mask.a};
  for (int col = 0; col < 4; ++col) {
    const float a = kAlpha[col] / 255.0f;
    const float s[4] = {kTexel[0] / 255.0f * a, kTexel[1] / 255.0f * a, kTexel[2] / 255.0f * a, a};
    std::uint8_t out[4];
    for (int k = 0; k < 4; ++k)
      out[k] = static_cast<std::uint8_t>(std::lround(std::clamp(s[k] * cm[k] + mm[k] * s[3], 0.0f, 1.0f) * 255));
    expected.fillRect(col * 32, 0, col * 32 + 32, 128, out[0], out[1], out[2], out[3]);
  }
  for (int col = 0; col < 4; ++col)
    for (int y : {8, 64, 120}) {
      const int x = col * 32 + 16;
      for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(shot.at(x, y)[k], expected.at(x, y)[k], 3)
            << c.name << " column " << col << " channel " << k << ": " << gfxtest::px(shot, x, y) << " vs "
            << gfxtest::px(expected, x, y);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Masks, MaskShader,
    ::testing::Values(MaskCase{"none", {1, 1, 1, 1}, {0, 0, 0, 0}},
                      MaskCase{"dimmedShade", {0.5f, 0.6f, 0.7f, 1}, {0, 0, 0, 0}},
                      MaskCase{"lightningNear", {1, 1, 1, 1}, game::kLightningMask.nearMask},
                      MaskCase{"lightningSkySaturates", {1, 1, 1, 1}, game::kLightningMask.skyMask},
                      MaskCase{"deathBackOnDimmed", {0.6f, 0.6f, 0.6f, 1}, game::kDeathMask.backMask},
                      MaskCase{"maskAlphaRaisesAlpha", {1, 1, 1, 1}, {0.1f, 0.2f, 0.3f, 0.5f}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(MaskFlash, SetsTheMasksHoldsThenEasesBackToNone) {
  eng::Engine engine;
  eng::Engine::setInstance(&engine);
  engine.clock().setMode(eng::StepMode::Fixed60);
  eng::ActionManager actions{engine};
  game::MaskNodes masks{std::make_shared<eng::ColorNode>(0, 0, 0, 0), std::make_shared<eng::ColorNode>(0, 0, 0, 0),
                        std::make_shared<eng::ColorNode>(0, 0, 0, 0)};
  bool done = false;
  auto t = engine.scheduler().start([](eng::ActionManager& a, game::MaskNodes m, bool& d) -> eng::Task<> {
    co_await game::flashMasks(a, m, game::kLightningMask, game::kLightningHoldSeconds);
    d = true;
  }(actions, masks, done));
  for (int i = 0; i < 6; ++i) engine.step();  // 0.1 s: still held
  EXPECT_EQ(masks.skyMask->own(), game::kLightningMask.skyMask);
  EXPECT_EQ(masks.nearMask->own(), game::kLightningMask.nearMask);
  for (int i = 0; i < 18; ++i) engine.step();  // 0.4 s: fading
  EXPECT_LT(masks.skyMask->own().r, 1.0f);
  EXPECT_GT(masks.skyMask->own().r, 0.0f);
  for (int i = 0; i < 24; ++i) engine.step();  // 0.8 s: back to none
  EXPECT_NEAR(masks.skyMask->own().r, 0, 1e-6);
  EXPECT_NEAR(masks.backMask->own().b, 0, 1e-6);
  EXPECT_TRUE(done);
  eng::Engine::setInstance(nullptr);
}

}  // namespace
