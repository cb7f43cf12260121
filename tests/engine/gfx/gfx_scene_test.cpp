// The scene graph without pixels: grid cells and flip bits, deck corner order and rotated
// pictures, tile texture rectangles, remapping, prop attributes and hit tests, layer order and
// window-to-world conversion.
#include <gtest/gtest.h>

#include <array>

#include "engine/gfx/deck_remapper.hpp"
#include "engine/gfx/grid.hpp"
#include "engine/gfx/internal/draw_context.hpp"
#include "engine/gfx/layer.hpp"
#include "engine/gfx/prop.hpp"
#include "engine/gfx/quad_deck.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "engine/gfx/tile_deck.hpp"
#include "engine/gfx/viewport.hpp"

namespace {

using eng::Grid;

TEST(GfxGrid, CellValuesKeepTileAndFlipsApart) {
  struct Case {
    std::uint32_t value;
    std::uint32_t tile;
    bool fx, fy;
  } cases[] = {
      {0, 0, false, false},
      {7, 7, false, false},
      {0x80000000u | 7, 7, true, false},  // the tile-map export's horizontal flip
      {0x40000000u | 7, 7, false, true},  // and its vertical flip
      {0xC0000000u | 1023, 1023, true, true},
      {0x3FFFFFFFu, 0x3FFFFFFFu, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Grid::tileOf(c.value), c.tile) << c.value;
    EXPECT_EQ(Grid::flipsX(c.value), c.fx) << c.value;
    EXPECT_EQ(Grid::flipsY(c.value), c.fy) << c.value;
    EXPECT_EQ(Grid::makeCell(c.tile, c.fx, c.fy), c.value);
  }
}

TEST(GfxGrid, RowsCountFromTheBottomAndRepeatWraps) {
  Grid g;
  g.setSize(3, 2, 10, 20);
  const std::uint32_t bottom[] = {1, 2, 3}, top[] = {4, 5, 6, 99};  // an extra value is ignored
  g.setRow(1, bottom);
  g.setRow(2, top);
  g.setFlips(2, 2, true, false);
  EXPECT_EQ(g.cell(1, 1), 1u);
  EXPECT_EQ(g.cell(3, 2), 6u);
  EXPECT_EQ(g.cell(2, 2), Grid::makeCell(5, true, false));
  EXPECT_EQ(g.cell(4, 1), 0u);  // outside, no repeat
  EXPECT_EQ(g.cell(0, 1), 0u);
  int col = 0, row = 0;
  g.cellAt(25, 5, col, row);  // model space: row 1 spans y 0..20
  EXPECT_EQ(col, 3);
  EXPECT_EQ(row, 1);
  g.setRepeat(true, false);
  EXPECT_EQ(g.cell(4, 1), 1u);
  EXPECT_EQ(g.cell(0, 1), 3u);
  EXPECT_EQ(g.cell(-3, 2), 6u);
  EXPECT_EQ(g.cell(1, 3), 0u);  // y does not repeat
  g.setRepeat(true, true);
  EXPECT_EQ(g.cell(1, 3), 1u);
  EXPECT_EQ(g.cell(1, 0), 4u);
}

TEST(GfxGrid, DrawsOnlyTheCellsThatCanShow) {
  Grid g;
  g.setSize(100, 100, 10, 10);
  for (int r = 1; r <= 100; ++r)
    for (int c = 1; c <= 100; ++c) g.setCell(c, r, 1);
  eng::TileDeck deck;  // no texture: counts cells without drawing
  deck.setSize(1, 1, 1, 1, 0, 0, 1, 1);
  eng::DrawContext dc;
  dc.toClip = {2.0 / 40, 0, 0, 2.0 / 40, -1, -1};  // sees model x and y from 0 to 40
  EXPECT_EQ(g.draw(dc, deck, nullptr), 16);
  dc.toClip.tx = 1 + 2 * 10.0 / 40;  // sees x from -60 to -20: left of the grid
  EXPECT_EQ(g.draw(dc, deck, nullptr), 0);
  g.setRepeat(true, false);
  EXPECT_EQ(g.draw(dc, deck, nullptr), 16);
}

TEST(GfxQuadListDeck, CornerOrderAndRotatedPictures) {
  eng::QuadListDeck deck;
  deck.reserveUVQuads(2);
  deck.setUVRect(1, 0.1, 0.2, 0.3, 0.6);
  deck.setUVRotatedRect(2, 0.5, 0.2, 0.9, 0.4);
  deck.reserveQuads(1);
  deck.setRect(1, -5, 10, 5, -10);  // top-left (-5, 10), bottom-right (5, -10)
  deck.reservePairs(2);
  deck.setPair(1, 1, 1);
  deck.setPair(2, 2, 1);
  deck.reserveLists(3);
  deck.setList(1, 1, 1);
  deck.setList(2, 2, 1);
  deck.setList(3, 3, 0);  // empty picture
  eng::QuadListDeck::Quad uv, pos;
  ASSERT_TRUE(deck.pairCorners(1, 0, uv, pos));
  // Bottom-left, bottom-right, top-right, top-left.
  const eng::Vec2 wantPos[4] = {{-5, -10}, {5, -10}, {5, 10}, {-5, 10}};
  const eng::Vec2 wantUV[4] = {{0.1, 0.6}, {0.3, 0.6}, {0.3, 0.2}, {0.1, 0.2}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pos[i].x, wantPos[i].x) << i;
    EXPECT_EQ(pos[i].y, wantPos[i].y) << i;
    EXPECT_EQ(uv[i].x, wantUV[i].x) << i;
    EXPECT_EQ(uv[i].y, wantUV[i].y) << i;
  }
  // Stored turned clockwise: the picture's bottom-left is the atlas rectangle's top-left, its
  // bottom edge runs down the rectangle's left side, its top-left is the top-right.
  ASSERT_TRUE(deck.pairCorners(2, 0, uv, pos));
  const eng::Vec2 wantRot[4] = {{0.5, 0.2}, {0.5, 0.4}, {0.9, 0.4}, {0.9, 0.2}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(uv[i].x, wantRot[i].x) << i;
    EXPECT_EQ(uv[i].y, wantRot[i].y) << i;
  }
  EXPECT_FALSE(deck.pairCorners(3, 0, uv, pos));
  EXPECT_FALSE(deck.bounds(3).has_value());
  EXPECT_FALSE(deck.bounds(0).has_value());
  const auto b = deck.bounds(1);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->xMin(), -5);
  EXPECT_EQ(b->yMax(), 10);
}

TEST(GfxQuadListDeck, PictureBoundsCoverAllItsPairs) {
  eng::QuadListDeck deck;
  deck.reserveUVQuads(1);
  deck.setUVRect(1, 0, 0, 1, 1);
  deck.reserveQuads(2);
  deck.setRect(1, -10, 5, 0, -5);
  deck.setQuad(2, {eng::Vec2{0, -20}, eng::Vec2{30, -20}, eng::Vec2{30, 0}, eng::Vec2{0, 0}});
  deck.reservePairs(2);
  deck.setPair(1, 1, 1);
  deck.setPair(2, 1, 2);
  deck.reserveLists(1);
  deck.setList(1, 1, 2);
  const auto b = deck.bounds(1);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->xMin(), -10);
  EXPECT_EQ(b->xMax(), 30);
  EXPECT_EQ(b->yMin(), -20);
  EXPECT_EQ(b->yMax(), 5);
}

TEST(GfxTileDeck, TileRectanglesFollowTheSizeValues) {
  // As a padded 4 by 2 tileset of 32-texel tiles (1-texel bleed) in a 128 by 64 image, drawn on a
  // map whose tiles are 32 by 32.
  eng::TileDeck deck;
  deck.setSize(4, 2, 34.0 / 128, 34.0 / 64, 1.0 / 128, 1.0 / 64, 32.0 / 128, 32.0 / 64);
  EXPECT_EQ(deck.tileCount(), 8u);
  auto t6 = deck.tileUV(6);  // second row, second column
  ASSERT_TRUE(t6);
  EXPECT_DOUBLE_EQ(t6->x0, 34.0 / 128 + 1.0 / 128);
  EXPECT_DOUBLE_EQ(t6->y0, 34.0 / 64 + 1.0 / 64);
  EXPECT_DOUBLE_EQ(t6->x1 - t6->x0, 32.0 / 128);
  EXPECT_DOUBLE_EQ(t6->y1 - t6->y0, 32.0 / 64);
  EXPECT_FALSE(deck.tileUV(0));
  EXPECT_FALSE(deck.tileUV(9));
}

TEST(GfxDeckRemapper, SlotsRedirectAndAreAttributes) {
  eng::DeckRemapper r;
  r.reserve(4);
  EXPECT_EQ(r.remap(3), 3u);
  EXPECT_EQ(r.remap(9), 9u);  // beyond the slots: unchanged
  EXPECT_TRUE(r.setAttr(eng::remapSlot(3), 7.0));
  EXPECT_EQ(r.remap(3), 7u);
  double v = 0;
  EXPECT_TRUE(r.getAttr(eng::remapSlot(3), v));
  EXPECT_EQ(v, 7.0);
  EXPECT_FALSE(r.setAttr(eng::remapSlot(5), 1.0));
  EXPECT_FALSE(r.setAttr(eng::remapSlot(0), 1.0));
  EXPECT_FALSE(r.setAttr(eng::Attr::XLoc, 1.0));
}

std::shared_ptr<eng::Prop> boxProp(double w, double h) {
  auto deck = std::make_shared<eng::QuadDeck>();
  deck->setRect(-w / 2, -h / 2, w / 2, h / 2);
  auto p = std::make_shared<eng::Prop>();
  p->setDeck(deck);
  return p;
}

TEST(GfxProp, AttributesAndIndexZeroDrawsNothing) {
  auto p = boxProp(10, 10);
  EXPECT_TRUE(p->setAttr(eng::Attr::Red, 0.25));
  EXPECT_TRUE(p->setAttr(eng::Attr::Alpha, 0.5));
  EXPECT_TRUE(p->setAttr(eng::Attr::XLoc, 3));
  EXPECT_TRUE(p->setAttr(eng::Attr::Index, 2.9999999));  // an eased index lands on whole numbers
  EXPECT_EQ(p->index(), 3u);
  EXPECT_FLOAT_EQ(p->color().r, 0.25f);
  EXPECT_FLOAT_EQ(p->color().a, 0.5f);
  EXPECT_EQ(p->getLoc().x, 3);
  p->setIndex(0);
  EXPECT_FALSE(p->getBounds());
  EXPECT_FALSE(p->inside(3, 0));
}

TEST(GfxProp, InsideTestsWorldPointsThroughParentsAndFrames) {
  auto parent = std::make_shared<eng::Transform>();
  parent->setLoc(100, 0);
  parent->setScl(2, 2);
  auto p = boxProp(10, 20);  // -5..5 by -10..10
  p->setParent(parent);
  p->setRot(90);
  EXPECT_TRUE(p->inside(100, 0));
  EXPECT_TRUE(p->inside(100 + 19, 0));  // the long side now lies along x, doubled
  EXPECT_FALSE(p->inside(100, 11));
  EXPECT_TRUE(p->inside(100, 11, 2));          // padded
  auto field = std::make_shared<eng::Prop>();  // no deck: a touch field's frame
  field->setFrame({-30, -10, 30, 10});
  EXPECT_TRUE(field->inside(29, -9));
  EXPECT_FALSE(field->inside(31, 0));
}

TEST(GfxProp, ColourSourceMultipliesTheDrawnColour) {
  auto node = std::make_shared<eng::ColorNode>(0.5f, 1, 1, 1);
  auto mask = std::make_shared<eng::ColorNode>(0.1f, 0, 0, 0);
  auto p = boxProp(1, 1);
  p->setColor(1, 0.5f, 1, 1);
  p->setColorSource(node);
  EXPECT_EQ(p->drawColor(), (eng::Color{0.5f, 0.5f, 1, 1}));
  node->setAttr(eng::Attr::Green, 0.5);
  EXPECT_EQ(p->drawColor(), (eng::Color{0.5f, 0.25f, 1, 1}));
  // A clear colour that is the ambient colour times its own plus a mask.
  auto clear = std::make_shared<eng::ColorNode>(0.4f, 0.4f, 0.4f, 1);
  clear->setMultiplySource(node);
  clear->setAddSource(mask);
  const eng::Color c = clear->value();
  EXPECT_FLOAT_EQ(c.r, 0.4f * 0.5f + 0.1f);
  EXPECT_FLOAT_EQ(c.g, 0.4f * 0.5f);
}

// A quad cut to a clip box: inside it stays, outside it goes, a square quad across an edge is cut
// with its texture coordinates following; a turned quad across an edge is drawn whole.
TEST(GfxClip, QuadsAreCutToTheBoxWithTheirTextureFollowing) {
  auto quad = [](float x0, float y0, float x1, float y1) {
    std::array<eng::Vertex, 4> v{{{x0, y0, 0, 0, 1, 1, 1, 1},
                                  {x1, y0, 1, 0, 1, 1, 1, 1},
                                  {x1, y1, 1, 1, 1, 1, 1, 1},
                                  {x0, y1, 0, 1, 1, 1, 1, 1}}};
    return v;
  };
  const eng::Rect box{-0.5, -0.5, 0.5, 0.5};
  auto inside = quad(-0.25f, -0.25f, 0.25f, 0.25f);
  EXPECT_TRUE(eng::clipQuad(inside.data(), box));
  EXPECT_FLOAT_EQ(inside[2].x, 0.25f);
  EXPECT_FLOAT_EQ(inside[2].u, 1);
  auto outside = quad(0.6f, -0.25f, 0.9f, 0.25f);
  EXPECT_FALSE(eng::clipQuad(outside.data(), box));
  // The lower half of a quad from y -1.5 to 0.5 lies below the box: it keeps its upper half, and
  // its texture from v 0.5 to 1.
  auto across = quad(-0.25f, -1.5f, 0.25f, 0.5f);
  EXPECT_TRUE(eng::clipQuad(across.data(), box));
  EXPECT_FLOAT_EQ(across[0].y, -0.5f);
  EXPECT_FLOAT_EQ(across[0].v, 0.5f);
  EXPECT_FLOAT_EQ(across[3].y, 0.5f);
  EXPECT_FLOAT_EQ(across[3].v, 1);
  EXPECT_FLOAT_EQ(across[1].u, 1);
  std::array<eng::Vertex, 4> turned{{{0, -1, 0, 0, 1, 1, 1, 1},
                                     {0.3f, -0.7f, 1, 0, 1, 1, 1, 1},
                                     {0, -0.4f, 1, 1, 1, 1, 1, 1},
                                     {-0.3f, -0.7f, 0, 1, 1, 1, 1, 1}}};
  EXPECT_TRUE(eng::clipQuad(turned.data(), box));
  EXPECT_FLOAT_EQ(turned[0].y, -1);
}

TEST(GfxLayer, DrawOrderIsPriorityThenInsertion) {
  eng::Layer layer;
  auto a = boxProp(1, 1), b = boxProp(1, 1), c = boxProp(1, 1);
  a->setPriority(5);
  b->setPriority(1);
  c->setPriority(5);
  layer.insertProp(a);
  layer.insertProp(b);
  layer.insertProp(c);
  layer.insertProp(a);  // already there: keeps its place
  EXPECT_EQ(layer.size(), 3u);
  EXPECT_EQ(layer.props(), (std::vector<std::shared_ptr<eng::Prop>>{b, a, c}));
  b->setPriority(9);
  EXPECT_EQ(layer.props(), (std::vector<std::shared_ptr<eng::Prop>>{a, c, b}));
  layer.removeProp(a.get());
  layer.insertProp(a);  // re-inserted: now the latest among equals
  EXPECT_EQ(layer.props(), (std::vector<std::shared_ptr<eng::Prop>>{c, a, b}));
}

TEST(GfxLayer, WindowToWorldThroughViewportCameraAndParallax) {
  auto vp = std::make_shared<eng::Viewport>();
  vp->setSize(960, 640);
  vp->setScale(480, 320);  // 2 pixels per unit
  eng::Layer layer;
  layer.setViewport(vp);
  auto cam = std::make_shared<eng::Transform>();
  cam->setLoc(100, 50);
  layer.setCamera(cam);
  eng::Vec2 w = layer.wndToWorld(480, 320);  // the window's centre
  EXPECT_NEAR(w.x, 100, 1e-9);
  EXPECT_NEAR(w.y, 50, 1e-9);
  w = layer.wndToWorld(0, 0);  // top-left: y grows upward in the world
  EXPECT_NEAR(w.x, 100 - 240, 1e-9);
  EXPECT_NEAR(w.y, 50 + 160, 1e-9);
  layer.setParallax(0.5, 0);
  w = layer.wndToWorld(480, 320);
  EXPECT_NEAR(w.x, 50, 1e-9);
  EXPECT_NEAR(w.y, 0, 1e-9);
  const eng::Vec2 back = layer.worldToWnd(w.x + 10, w.y);
  EXPECT_NEAR(back.x, 500, 1e-9);
  EXPECT_NEAR(back.y, 320, 1e-9);
  cam->setScl(2, 2);  // zoomed out: each window pixel is twice the world
  layer.setParallax(1, 1);
  w = layer.wndToWorld(0, 320);
  EXPECT_NEAR(w.x, 100 - 480, 1e-9);
}

}  // namespace
