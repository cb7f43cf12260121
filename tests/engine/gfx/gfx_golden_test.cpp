// Frames rendered headless and compared with golden images: rotated atlas pictures, flipped grid
// cells, premultiplied opacity and blend modes, repeating textures and grids.
#include <gtest/gtest.h>

#include "engine/gfx/grid.hpp"
#include "engine/gfx/prop.hpp"
#include "engine/gfx/quad_deck.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "engine/gfx/texture.hpp"
#include "engine/gfx/tile_deck.hpp"
#include "support/gfx_test_support.hpp"

namespace {

using gfxtest::px;

struct Frame : ::testing::Test {
  eng::Window* win = nullptr;
  std::unique_ptr<eng::Renderer> renderer;
  void SetUp() override {
    win = gfxtest::window(128, 128);
    ASSERT_NE(win, nullptr);
    renderer = std::make_unique<eng::Renderer>(win);
    renderer->setClearColor({0, 0, 0, 1});
  }
  eng::Image render() {
    renderer->drawFrame();
    return win->readPixels();
  }
  static std::shared_ptr<eng::Prop> quadProp(std::shared_ptr<eng::Texture> tex, double x0, double y0, double x1,
                                             double y1) {
    auto deck = std::make_shared<eng::QuadDeck>();
    deck->setTexture(std::move(tex));
    deck->setRect(x0, y0, x1, y1);
    auto prop = std::make_shared<eng::Prop>();
    prop->setDeck(deck);
    return prop;
  }
};

void expectPixel(const eng::Image& img, int x, int y, int r, int g, int b, int tol = 3) {
  const auto* p = img.at(x, y);
  EXPECT_TRUE(std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol)
      << "pixel " << x << "," << y << " is " << px(img, x, y) << ", expected " << r << "," << g << "," << b;
}

// A 12 by 20 picture that shows which way is up and which is left: red top half, blue bottom half,
// a green stripe down the left edge.
eng::Image uprightPicture() {
  eng::Image pic(12, 20);
  pic.fillRect(0, 0, 12, 10, 255, 0, 0, 255);
  pic.fillRect(0, 10, 12, 20, 0, 0, 255, 255);
  pic.fillRect(0, 0, 3, 20, 0, 255, 0, 255);
  return pic;
}

// The picture turned 90 degrees clockwise, as an atlas tool stores a rotated picture.
eng::Image turnedClockwise(const eng::Image& src) {
  eng::Image dst(src.height, src.width);
  for (int y = 0; y < dst.height; ++y)
    for (int x = 0; x < dst.width; ++x) {
      const auto* p = src.at(y, src.height - 1 - x);
      dst.set(x, y, p[0], p[1], p[2], p[3]);
    }
  return dst;
}

void blit(eng::Image& dst, const eng::Image& src, int ox, int oy) {
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x) {
      const auto* p = src.at(x, y);
      dst.set(ox + x, oy + y, p[0], p[1], p[2], p[3]);
    }
}

TEST_F(Frame, RotatedAtlasPictureDrawsUprightLikeItsUnrotatedCopy) {
  const eng::Image pic = uprightPicture();
  eng::Image atlas(64, 64);
  blit(atlas, pic, 2, 2);
  blit(atlas, turnedClockwise(pic), 20, 2);  // 20 wide, 12 high
  auto tex = eng::Texture::fromImage(atlas);
  tex->setFilter(eng::TextureFilter::Nearest);

  auto deck = std::make_shared<eng::QuadListDeck>();
  deck->setTexture(tex);
  deck->reserveUVQuads(2);
  deck->setUVRect(1, 2 / 64.0, 2 / 64.0, 14 / 64.0, 22 / 64.0);
  deck->setUVRotatedRect(2, 20 / 64.0, 2 / 64.0, 40 / 64.0, 14 / 64.0);
  deck->reserveQuads(1);
  deck->setRect(1, -12, 20, 12, -20);  // as the loader gives a file rectangle (-12, -20, 12, 20)
  deck->reservePairs(2);
  deck->setPair(1, 1, 1);
  deck->setPair(2, 2, 1);
  deck->reserveLists(2);
  deck->setList(1, 1, 1);
  deck->setList(2, 2, 1);

  auto layer = gfxtest::pixelLayer();
  for (unsigned i = 1; i <= 2; ++i) {
    auto p = std::make_shared<eng::Prop>();
    p->setDeck(deck);
    p->setIndex(i);
    p->setLoc(i == 1 ? -30 : 30, 0);
    layer->insertProp(p);
  }
  renderer->addRenderPass(layer);
  const eng::Image img = render();

  // Prop 1 covers window x 22..45, prop 2 x 82..105, both y 44..83.
  expectPixel(img, 40, 50, 255, 0, 0);  // top red
  expectPixel(img, 40, 78, 0, 0, 255);  // bottom blue
  expectPixel(img, 24, 60, 0, 255, 0);  // left green stripe
  for (int y = 40; y < 88; ++y)
    for (int x = 18; x < 50; ++x)
      ASSERT_EQ(px(img, x, y), px(img, x + 60, y)) << "rotated copy differs at " << x << "," << y;
  EXPECT_TRUE(gfxtest::matchesGolden(img, "rotated_picture"));
}

// Tile 1: dark grey with a white marker in its top-left corner and a red one in its bottom-right;
// tile 2: green top half, magenta bottom half. 16 by 16 texels each.
std::shared_ptr<eng::Texture> markerTileset() {
  eng::Image img(32, 16);
  img.fillRect(0, 0, 16, 16, 40, 40, 40, 255);
  img.fillRect(0, 0, 6, 6, 255, 255, 255, 255);
  img.fillRect(10, 10, 16, 16, 255, 0, 0, 255);
  img.fillRect(16, 0, 32, 8, 0, 255, 0, 255);
  img.fillRect(16, 8, 32, 16, 255, 0, 255, 255);
  auto tex = eng::Texture::fromImage(img);
  tex->setFilter(eng::TextureFilter::Nearest);
  return tex;
}

std::shared_ptr<eng::TileDeck> markerDeck() {
  auto deck = std::make_shared<eng::TileDeck>();
  deck->setTexture(markerTileset());
  deck->setSize(2, 1, 0.5, 1, 0, 0, 0.5, 1);
  return deck;
}

TEST_F(Frame, GridCellsFlipByTheirFlagsAndRowOneIsTheBottom) {
  using G = eng::Grid;
  auto grid = std::make_shared<G>();
  grid->setSize(4, 2, 32, 32);
  const std::uint32_t bottom[4] = {1, 1 | G::FlipX, 1 | G::FlipY, 1 | G::FlipX | G::FlipY};
  const std::uint32_t top[4] = {2, 2 | G::FlipY, 0, 1};
  grid->setRow(1, bottom);
  grid->setRow(2, top);
  auto prop = std::make_shared<eng::Prop>();
  prop->setDeck(markerDeck());
  prop->setGrid(grid);
  prop->setLoc(-64, -32);
  auto layer = gfxtest::pixelLayer();
  layer->insertProp(prop);
  renderer->addRenderPass(layer);
  const eng::Image img = render();

  // Bottom row: window y 64..95. Markers are 12 by 12 pixels (6 texels at 2 pixels each).
  expectPixel(img, 5, 69, 255, 255, 255);    // plain: white top-left
  expectPixel(img, 26, 90, 255, 0, 0);       //        red bottom-right
  expectPixel(img, 58, 69, 255, 255, 255);   // flip x: white top-right
  expectPixel(img, 37, 90, 255, 0, 0);       //         red bottom-left
  expectPixel(img, 69, 90, 255, 255, 255);   // flip y: white bottom-left
  expectPixel(img, 122, 90, 255, 255, 255);  // both: white bottom-right
  expectPixel(img, 101, 69, 255, 0, 0);      //       red top-left
  // Top row: window y 32..63.
  expectPixel(img, 16, 36, 0, 255, 0);    // tile 2: green on top
  expectPixel(img, 48, 36, 255, 0, 255);  // tile 2 flipped: magenta on top
  expectPixel(img, 80, 48, 0, 0, 0);      // empty cell: the clear colour
  EXPECT_TRUE(gfxtest::matchesGolden(img, "flipped_grid"));
}

TEST_F(Frame, PremultipliedOpacityAndBlendModes) {
  auto layer = gfxtest::pixelLayer();
  auto blue = quadProp(eng::Texture::fromImage(gfxtest::solid(4, 4, 0, 0, 255)), -64, 0, 64, 64);
  auto grey = quadProp(eng::Texture::fromImage(gfxtest::solid(4, 4, 200, 200, 200)), -64, -64, 64, 0);
  layer->insertProp(blue);
  layer->insertProp(grey);
  auto red = eng::Texture::fromImage(gfxtest::solid(4, 4, 255, 0, 0));
  auto square = [&](std::shared_ptr<eng::Texture> tex, double cx, double cy) {
    auto p = quadProp(std::move(tex), -12, -12, 12, 12);
    p->setLoc(cx, cy);
    p->setPriority(1);
    layer->insertProp(p);
    return p;
  };
  square(red, -44, 32)->setColor(0.5f, 0.5f, 0.5f, 0.5f);  // faded by half
  square(red, 0, 32)->setColor(1, 1, 1, 0.5f);             // full colour, half cover
  auto add = square(red, 44, 32);
  add->setColor(1, 1, 1, 0.5f);
  add->setBlendMode(eng::BlendMode::Add);
  square(eng::Texture::fromImage(gfxtest::solid(4, 4, 255, 0, 0, 128)), -44, -32);  // half-transparent texels
  auto mul = square(eng::Texture::fromImage(gfxtest::solid(4, 4, 255, 128, 0)), 0, -32);
  mul->setBlendMode(eng::BlendMode::Multiply);
  renderer->addRenderPass(layer);
  const eng::Image img = render();

  expectPixel(img, 20, 32, 128, 0, 128);    // red*0.5 + blue*0.5
  expectPixel(img, 64, 32, 255, 0, 128);    // red + blue*0.5
  expectPixel(img, 108, 32, 128, 0, 255);   // blue + red*0.5
  expectPixel(img, 20, 96, 228, 100, 100);  // (128,0,0) premultiplied + grey*0.5
  expectPixel(img, 64, 96, 200, 100, 0);    // grey times (1, 0.5, 0)
  EXPECT_TRUE(gfxtest::matchesGolden(img, "premultiplied_opacity"));
}

TEST_F(Frame, RepeatedTextureAndWrappingGridTileBeyondTheirExtent) {
  // Left half: one quad whose texture coordinates run to 4 across and 8 down on a repeating
  // 8 by 8 checker with a yellow corner texel.
  eng::Image checker(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool on = ((x / 4) + (y / 4)) % 2 == 0;
      checker.set(x, y, on ? 255 : 30, on ? 255 : 30, on ? 255 : 90, 255);
    }
  checker.set(0, 0, 255, 255, 0, 255);
  auto tex = eng::Texture::fromImage(checker);
  tex->setFilter(eng::TextureFilter::Nearest);
  tex->setWrap(true);
  auto quad = std::make_shared<eng::QuadDeck>();
  quad->setTexture(tex);
  quad->setRect(-64, -64, 0, 64);
  quad->setUVRect(0, 8, 4, 0);
  auto left = std::make_shared<eng::Prop>();
  left->setDeck(quad);
  auto leftLayer = gfxtest::pixelLayer();
  leftLayer->insertProp(left);

  // Right half: its own viewport, a 2 by 1 grid of 16-unit cells repeating both ways, seen
  // through a camera far from the grid's one period.
  auto vp = std::make_shared<eng::Viewport>();
  vp->setSize(64, 0, 128, 128);
  vp->setScale(64, 128);
  auto rightLayer = std::make_shared<eng::Layer>();
  rightLayer->setViewport(vp);
  auto cam = std::make_shared<eng::Transform>();
  cam->setLoc(1000 + 8, -504);
  rightLayer->setCamera(cam);
  auto grid = std::make_shared<eng::Grid>();
  grid->setSize(2, 1, 16, 16);
  const std::uint32_t row[2] = {1, 2};
  grid->setRow(1, row);
  grid->setRepeat(true, true);
  auto tiles = std::make_shared<eng::Prop>();
  tiles->setDeck(markerDeck());
  tiles->setGrid(grid);
  rightLayer->insertProp(tiles);

  renderer->addRenderPass(leftLayer);
  renderer->addRenderPass(rightLayer);
  const eng::Image img = render();
  // 8 texels per 16 pixels: the yellow corner texel repeats every 16 pixels across and down.
  expectPixel(img, 0, 0, 255, 255, 0);
  expectPixel(img, 16, 16, 255, 255, 0);
  expectPixel(img, 48, 112, 255, 255, 0);
  // The grid's texels are 1 pixel here; tiles alternate every 16 pixels in x and repeat in y.
  for (int y = 0; y < 128; y += 16) {
    EXPECT_EQ(px(img, 67, y + 3), px(img, 99, y + 3)) << "row " << y;
    EXPECT_NE(px(img, 67, y + 3), px(img, 83, y + 3)) << "row " << y;
  }
  EXPECT_TRUE(gfxtest::matchesGolden(img, "repeat_texture"));
}

}  // namespace

namespace {

// Mipmaps are made only for textures that sample them, once, when they are first bound.
TEST(GfxTexture, OnlyTrilinearTexturesGetMipmaps) {
  if (!gfxtest::window()) GTEST_SKIP() << "no GL";
  auto linear = eng::Texture::fromImage(gfxtest::solid(64, 64, 255, 0, 0));
  auto trilinear = eng::Texture::fromImage(gfxtest::solid(64, 64, 0, 255, 0));
  trilinear->setFilter(eng::TextureFilter::Trilinear);
  ASSERT_TRUE(linear->bind());
  ASSERT_TRUE(trilinear->bind());
  EXPECT_FALSE(linear->hasMipmaps());
  EXPECT_TRUE(trilinear->hasMipmaps());
  linear->setFilter(eng::TextureFilter::Trilinear);  // a texture that starts sampling them gets them
  ASSERT_TRUE(linear->bind());
  EXPECT_TRUE(linear->hasMipmaps());
}

}  // namespace
