// What the renderer leaves out because nothing of it could show: tiles under later opaque tiles,
// and, with drawing off, every picture (not even decoded). The pixels stay those of drawing it all.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/gfx/grid.hpp"
#include "engine/gfx/prop.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "engine/gfx/texture.hpp"
#include "engine/gfx/tile_deck.hpp"
#include "support/gfx_test_support.hpp"
#include "support/temp_dir.hpp"

namespace {

using gfxtest::px;

// How a grid's cells get their picture: a tile deck, or a quad deck (as content scripts make them)
// whose picture is one quad, or the same quad drawn twice.
enum class CellDeck { Tile, OneQuad, TwoQuads };

std::shared_ptr<eng::Deck> deckOf(eng::Image picture, CellDeck kind) {
  auto texture = eng::Texture::fromImage(std::move(picture));
  if (kind == CellDeck::Tile) {
    auto deck = std::make_shared<eng::TileDeck>();
    deck->setTexture(texture);
    deck->setSize(1, 1, 1, 1, 0, 0, 1, 1);
    return deck;
  }
  const std::size_t pairs = kind == CellDeck::OneQuad ? 1 : 2;
  auto deck = std::make_shared<eng::QuadListDeck>();
  deck->setTexture(texture);
  deck->reserveUVQuads(1);
  deck->setUVRect(1, 0, 0, 1, 1);
  deck->reserveQuads(1);
  deck->setRect(1, 0, 0, 8, 8);
  deck->reservePairs(pairs);
  for (std::size_t k = 1; k <= pairs; ++k) deck->setPair(k, 1, 1);
  deck->reserveLists(1);
  deck->setList(1, 1, pairs);
  return deck;
}

// A 4 by 4 grid of 32-unit cells over the whole 128-pixel window, every cell showing picture 1 of a
// one-picture deck on `picture`.
std::shared_ptr<eng::Prop> gridProp(eng::Image picture, CellDeck kind = CellDeck::Tile) {
  auto deck = deckOf(std::move(picture), kind);
  auto grid = std::make_shared<eng::Grid>();
  grid->setSize(4, 4, 32, 32);
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 4; ++c) grid->setCell(c, r, 1);
  auto prop = std::make_shared<eng::Prop>();
  prop->setDeck(deck);
  prop->setGrid(grid);
  prop->setLoc(-64, -64);
  return prop;
}

TEST(GfxCover, TilesUnderOpaqueTilesAreLeftOutAndThePixelsStayTheSame) {
  struct Case {
    const char* name;
    bool holeInTop;  // one clear texel in the top tile
    float topAlpha;  // the top grid's colour alpha
    eng::BlendMode topBlend;
    CellDeck topDeck;
    int quads;  // drawn in the second frame
    bool redShowsAtHole;
  } cases[] = {
      {"opaque cover", false, 1, eng::BlendMode::Normal, CellDeck::Tile, 16, false},
      {"cover with a clear texel", true, 1, eng::BlendMode::Normal, CellDeck::Tile, 32, true},
      {"cover drawn half transparent", false, 0.5f, eng::BlendMode::Normal, CellDeck::Tile, 32, false},
      {"cover drawn additively", false, 1, eng::BlendMode::Add, CellDeck::Tile, 32, false},
      {"opaque cover of one quad a cell", false, 1, eng::BlendMode::Normal, CellDeck::OneQuad, 16, false},
      {"cover of one quad with a clear texel", true, 1, eng::BlendMode::Normal, CellDeck::OneQuad, 32, true},
      {"cover of two quads a cell", false, 1, eng::BlendMode::Normal, CellDeck::TwoQuads, 48, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Window* win = gfxtest::window(128, 128);
    ASSERT_NE(win, nullptr);
    eng::Renderer renderer(win);
    renderer.setClearColor({0, 1, 0, 1});
    auto bottom = gfxtest::pixelLayer(), top = gfxtest::pixelLayer();
    bottom->insertProp(gridProp(gfxtest::solid(8, 8, 255, 0, 0)));
    eng::Image blue = gfxtest::solid(8, 8, 0, 0, 255);
    if (c.holeInTop) blue.set(4, 4, 0, 0, 0, 0);
    auto cover = gridProp(blue, c.topDeck);
    cover->setColor(c.topAlpha, c.topAlpha, c.topAlpha, c.topAlpha);
    cover->setBlendMode(c.topBlend);
    top->insertProp(cover);
    renderer.addRenderPass(bottom);
    renderer.addRenderPass(top);
    renderer.drawFrame();  // builds the shader: only then does the renderer trust its opacity
    const eng::Image first = win->readPixels();
    const int all = c.topDeck == CellDeck::TwoQuads ? 48 : 32;
    EXPECT_EQ(renderer.lastFrame().quads, all);
    renderer.drawFrame();
    const eng::Image second = win->readPixels();
    EXPECT_EQ(renderer.lastFrame().quads, c.quads);
    EXPECT_EQ(first.pixels, second.pixels);
    // The hole (in every cell) shows the red below; nothing else is red.
    bool red = false;
    for (int y = 0; y < second.height; ++y)
      for (int x = 0; x < second.width; ++x) red = red || second.at(x, y)[0] > second.at(x, y)[2] + 40;
    EXPECT_EQ(red, c.redShowsAtHole) << px(second, 64, 64);
  }
}

// Opaque tiles are drawn first, from the last to the first, and hide by depth what lies under
// them down to the pixel; what shows must be what drawing everything in order paints. The top grid
// is shifted by half a cell, so the bottom grid's first column is only partly covered.
TEST(GfxCover, PartlyCoveredTilesShowOnlyWhereNothingOpaqueLiesOverThem) {
  // One texture of two tiles, red then blue, so both grids draw in one run when nothing parts them.
  eng::Image redBlue = gfxtest::solid(16, 8, 255, 0, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 8; x < 16; ++x) redBlue.set(x, y, 0, 0, 255, 255);
  auto texture = eng::Texture::fromImage(std::move(redBlue));
  auto grid = [&](unsigned tile, double shift) {
    auto deck = std::make_shared<eng::TileDeck>();
    deck->setTexture(texture);
    deck->setSize(2, 1, 0.5, 1, 0, 0, 0.5, 1);
    auto prop = gridProp(gfxtest::solid(8, 8, 0, 0, 0));
    prop->setDeck(deck);
    for (int r = 1; r <= 4; ++r)
      for (int c = 1; c <= 4; ++c) prop->grid()->setCell(c, r, tile);
    prop->setLoc(-64 + shift, -64);
    return prop;
  };
  // A half-transparent veil over the whole window.
  auto veil = [](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    auto prop = gridProp(gfxtest::solid(8, 8, r, g, b));
    prop->setColor(0.5, 0.5, 0.5, 0.5);
    return prop;
  };
  struct Case {
    const char* name;
    bool whiteBetween;  // a white veil between the grids (it parts their run)
    // Expected red, green, blue left of the top grid (x 8) and under it (x 24, and x 40 over a
    // bottom cell covered whole).
    int left[3], under[3];
    // Pixels the quads cover: the first column of what lies under the top grid (the rest is left
    // out), the top grid inside the window (its last column half out), the green veil whole.
    double fill;
  } cases[] = {
      {"one run", false, {128, 128, 0}, {0, 128, 128}, 4 * 1024 + 14336 + 16384},
      {"a veil between", true, {128, 191, 64}, {0, 128, 128}, 2 * 4 * 1024 + 14336 + 16384},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Window* win = gfxtest::window(128, 128);
    ASSERT_NE(win, nullptr);
    eng::Renderer renderer(win);
    renderer.setClearColor({0, 0, 0, 1});
    auto layer = gfxtest::pixelLayer();
    layer->insertProp(grid(1, 0));
    if (c.whiteBetween) layer->insertProp(veil(255, 255, 255));
    layer->insertProp(grid(2, 16));
    layer->insertProp(veil(0, 255, 0));
    renderer.addRenderPass(layer);
    renderer.drawFrame();  // builds the shader: only then does the renderer trust its opacity
    renderer.drawFrame();
    EXPECT_DOUBLE_EQ(renderer.lastFrame().fill, c.fill);
    const eng::Image frame = win->readPixels();
    for (int x : {8, 24, 40}) {
      const int* want = x == 8 ? c.left : c.under;
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(frame.at(x, 64)[k], want[k], 2) << "x " << x << ": " << px(frame, x, 64);
    }
  }
}

TEST(GfxCover, APictureFileIsDecodedOnlyWhenFirstDrawn) {
  testsupport::TempDir tmp{"lazy-texture"};
  const std::string path = (tmp.fsPath() / "pic.png").string();
  ASSERT_TRUE(eng::savePng(gfxtest::solid(6, 4, 10, 20, 30), path));
  auto texture = eng::Texture::fromFile(path);
  EXPECT_FALSE(texture->decoded());
  EXPECT_EQ(texture->width(), 6);  // the size comes from the file's header
  EXPECT_EQ(texture->height(), 4);

  // A renderer that does not draw walks nothing and decodes nothing.
  auto deck = std::make_shared<eng::TileDeck>();
  deck->setTexture(texture);
  deck->setSize(1, 1, 1, 1, 0, 0, 1, 1);
  auto prop = std::make_shared<eng::Prop>();
  prop->setDeck(deck);
  auto layer = gfxtest::pixelLayer();
  layer->insertProp(prop);
  eng::Renderer blind(nullptr);
  blind.addRenderPass(layer);
  blind.drawFrame();
  EXPECT_FALSE(texture->decoded());

  EXPECT_TRUE(texture->opaque(0, 0, 6, 4));  // asking about its texels decodes it
  EXPECT_TRUE(texture->decoded());

  // A file that is no picture beyond its header draws nothing, and says so when first needed.
  const std::string broken = (tmp.fsPath() / "broken.png").string();
  {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(broken, std::ios::binary) << bytes.substr(0, 33) << "not the rest of a picture";
  }
  auto bad = eng::Texture::fromFile(broken);
  EXPECT_FALSE(bad->empty());
  EXPECT_FALSE(bad->opaque(0, 0, 1, 1));
  EXPECT_TRUE(bad->empty());
}

}  // namespace
