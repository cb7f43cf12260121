// Custom shaders with linked colours (the layer mask shader of the effects), and what a broken
// shader or a missing image does: a log line and nothing drawn, never a crash.
#include <gtest/gtest.h>

#include "engine/gfx/prop.hpp"
#include "engine/gfx/quad_deck.hpp"
#include "engine/gfx/shader.hpp"
#include "engine/gfx/texture.hpp"
#include "engine/log.hpp"
#include "support/gfx_test_support.hpp"

namespace {

// Drawn colour = texel * vertex colour + mask colour * texel alpha; positions arrive in clip space.
const char* kMaskFragment = R"(#version 300 es
precision mediump float;
in mediump vec2 vUV;
in lowp vec4 vColor;
uniform vec4 maskColor;
uniform sampler2D sampler;
out vec4 fragColor;
void main() {
  vec4 s = texture(sampler, vUV);
  fragColor = s * vColor + maskColor * s.a;
}
)";

struct ShaderFrame : ::testing::Test {
  eng::Window* win = nullptr;
  std::shared_ptr<eng::Layer> layer;
  std::unique_ptr<eng::Renderer> renderer;
  void SetUp() override {
    win = gfxtest::window(128, 128);
    ASSERT_NE(win, nullptr);
    layer = gfxtest::pixelLayer();
    renderer = std::make_unique<eng::Renderer>(win);
    renderer->setClearColor({0, 0, 0.5f, 1});
    renderer->addRenderPass(layer);
  }
  std::shared_ptr<eng::Prop> halfOpaqueProp() {
    eng::Image img(8, 8);
    img.fillRect(0, 0, 4, 8, 100, 50, 25, 255);  // left half opaque, right half transparent
    auto deck = std::make_shared<eng::QuadDeck>();
    deck->setTexture(eng::Texture::fromImage(img));
    deck->setRect(-64, -64, 64, 64);
    auto p = std::make_shared<eng::Prop>();
    p->setDeck(deck);
    layer->insertProp(p);
    return p;
  }
  std::string at(int x, int y) {
    renderer->drawFrame();
    return gfxtest::px(win->readPixels(), x, y);
  }
};

TEST_F(ShaderFrame, MaskShaderAddsItsLinkedColourWhereTheTextureIsOpaque) {
  auto prop = halfOpaqueProp();
  auto mask = std::make_shared<eng::ColorNode>(0, 0, 0, 0);
  auto shader = std::make_shared<eng::Shader>(eng::kDefaultVertexSource, kMaskFragment, "mask-modulate");
  shader->declareTransform("transform");
  shader->linkColor("maskColor", mask);
  prop->setShader(shader);
  EXPECT_EQ(at(16, 64), "100,50,25,255");  // mask (0,0,0,0): texel times vertex colour
  EXPECT_EQ(at(112, 64), "0,0,128,255");
  mask->set(1, 1, 1, 0);                     // a flash, seen from the next frame without touching the shader
  EXPECT_EQ(at(16, 64), "255,255,255,255");  // saturated
  EXPECT_EQ(at(112, 64), "0,0,128,255");     // transparent texels stay transparent
  mask->set(0.2f, 0, 0, 0);
  prop->setColor(0.5f, 0.5f, 0.5f, 1);  // a dimmed shade colour, then the mask on top
  EXPECT_EQ(at(16, 64), "101,25,12,255");
}

TEST_F(ShaderFrame, BrokenShaderIsLoggedOnceAndDrawsNothing) {
  auto prop = halfOpaqueProp();
  eng::LogCapture log;
  prop->setShader(std::make_shared<eng::Shader>(eng::kDefaultVertexSource, "#version 300 es\nnot glsl", "broken"));
  EXPECT_EQ(at(16, 64), "0,0,128,255");
  EXPECT_EQ(at(16, 64), "0,0,128,255");
  int lines = 0;
  for (const auto& l : log.lines()) lines += l.find("shader \"broken\": compile failed") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST_F(ShaderFrame, MissingImageIsLoggedWithItsPathAndDrawsNothing) {
  eng::LogCapture log;
  auto tex = eng::Texture::fromFile("resources/no-such-image.png");
  EXPECT_TRUE(tex->empty());
  EXPECT_TRUE(log.contains("texture: cannot load \"resources/no-such-image.png\""));
  auto deck = std::make_shared<eng::QuadDeck>();
  deck->setTexture(tex);
  deck->setRect(-64, -64, 64, 64);
  auto p = std::make_shared<eng::Prop>();
  p->setDeck(deck);
  layer->insertProp(p);
  EXPECT_EQ(at(64, 64), "0,0,128,255");
}

}  // namespace
