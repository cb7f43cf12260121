// The TiledMap element: layer sprites per layer and tileset, ignored tilesets, opacity, flips,
// tile UVs on padded tilesets, the warning for tilesets exported by reference, and clean-up.
#include "code/kinds/tiled_map.hpp"

#include <gtest/gtest.h>

#include "code/elements/layer_element.hpp"
#include "code/error.hpp"
#include "code/log.hpp"
#include "code/res/resource_texts.hpp"
#include "engine/gfx/grid.hpp"
#include "engine/gfx/texture.hpp"
#include "engine/log.hpp"
#include "support/res_fixture.hpp"

namespace {

// 2 x 2 cells of 64 units. Tileset "sheet": 1024 by 1024 in 64-unit tiles (256 tiles) from 1;
// "small": 128 by 128 (4 tiles) from 257; "collision" from 261.
const char* kMap = R"(return {
  version = "1.1", luaversion = "5.1", orientation = "orthogonal", properties = {},
  width = 2, height = 2, tilewidth = 64, tileheight = 64,
  tilesets = {
    { name = "sheet", firstgid = 1, tilewidth = 64, tileheight = 64, spacing = 0, margin = 0,
      image = "resources/sheet.png", imagewidth = 1024, imageheight = 1024, properties = {}, tiles = {} },
    { name = "small", firstgid = 257, tilewidth = 64, tileheight = 64, spacing = 0, margin = 0,
      image = "../art/small.png", imagewidth = 128, imageheight = 128, properties = {}, tiles = {} },
    { name = "collision", firstgid = 261, tilewidth = 64, tileheight = 64, spacing = 0, margin = 0,
      image = "resources/collision.png", imagewidth = 64, imageheight = 64, properties = {},
      tiles = { { id = 0, properties = { type = "collision" } } } },
  },
  layers = {
    { type = "tilelayer", name = "back", x = 0, y = 0, width = 2, height = 2, visible = true, opacity = 1,
      properties = {}, encoding = "lua", data = { 16, 2147483905, 1073741841, 261 } },
    { type = "objectgroup", name = "objects", visible = true, opacity = 1, properties = {},
      objects = { { name = "", type = "cannon", x = 10, y = 20, width = 0, height = 0, properties = {} } } },
    { type = "tilelayer", name = "front", x = 0, y = 0, width = 2, height = 2, visible = true, opacity = 0.5,
      properties = {}, encoding = "lua", data = { 0, 0, 3221225730, 0 } },
  },
})";

// Writes Lua maps to files, loads them, lets makeProps build the grid sprites and checks cells,
// tile UVs and log lines against values worked out by hand. The callback from textureFor records
// each file name asked for and answers from the textures table, so a test can swap an image by
// replacing its entry before makeProps; a name without an entry gives a null texture. The callback
// holds the fixture's address and must not outlive it. The collision tileset has no texture here,
// so tests that load kMap ignore it first.
struct TiledMapEl : restest::ResFixture {
  std::map<std::string, std::shared_ptr<eng::Texture>> textures;
  std::vector<std::string> asked;
  game::TiledMap::TextureFor textureFor() {
    return [this](const std::string& file) {
      asked.push_back(file);
      return textures[file];
    };
  }
  TiledMapEl() {
    // The bled copies: 1 texel of border around every tile.
    textures["sheet.png"] = eng::Texture::fromFile(writePng("sheet.png", 1056, 1056));
    // Two 64-texel tiles a side, each with a border texel on both edges, make 2 x 66 = 132; the
    // sheet's 16 tiles a side make 16 x 66 = 1056.
    textures["small.png"] = eng::Texture::fromFile(writePng("small.png", 132, 132));
  }
};

TEST_F(TiledMapEl, MakesOneGridSpritePerLayerAndTileset) {
  auto map = game::makeTiledMap(env());
  map->addIgnoredTextures({"resources/collision.png"});
  map->load(lua, write("map.lua", kMap));
  // Only the two tile layers count here; the object group is reached through getMapObjects.
  EXPECT_EQ(map->getMapLayers().size(), 2u);
  EXPECT_EQ(map->getMapObjects().size(), 1u);
  // The one tile with properties belongs to the collision tileset, so ignoring a texture keeps its
  // sprites from being made but not its tile properties from being read.
  EXPECT_EQ(map->getTilesWithProperties().size(), 1u);
  EXPECT_EQ(map->getMap().field("tilewidth").asNumber(), 64);

  const auto sprites = map->makeProps(true, textureFor());
  // back: sheet and small (collision ignored); front: small. The textures by file name.
  ASSERT_EQ(sprites.size(), 3u);
  // The callback is asked once per sprite, in sprite order, with the folder cut off:
  // "../art/small.png" becomes "small.png", and it is asked for again for the front layer.
  EXPECT_EQ(asked, (std::vector<std::string>{"sheet.png", "small.png", "small.png"}));
  EXPECT_EQ(sprites[0]->mapLayer->name, "back");
  EXPECT_EQ(sprites[2]->mapLayer->name, "front");
  for (const auto& s : sprites) {
    EXPECT_EQ(s->getGroup(), map);
    // makeProps puts the sprites in the map's group but on no layer; that is left to the caller.
    EXPECT_FALSE(s->getLayer());
    ASSERT_TRUE(s->grid());
    EXPECT_EQ(s->grid()->width(), 2);
    EXPECT_EQ(s->grid()->cellWidth(), 64);
  }
  EXPECT_EQ(map->children().size(), 3u);

  // Cells: row 1 is the bottom; flips from the cell values.
  const auto& sheet = *sprites[0]->grid();
  // The data lists the top row first, so its first value, 16, lands at column 1, row 2.
  EXPECT_EQ(eng::Grid::tileOf(sheet.cell(1, 2)), 16u);
  // The third value is 1073741841 = 2^30 + 17: tile 17 with the bit that flips it in y.
  EXPECT_EQ(eng::Grid::tileOf(sheet.cell(1, 1)), 17u);
  EXPECT_TRUE(eng::Grid::flipsY(sheet.cell(1, 1)));
  EXPECT_FALSE(eng::Grid::flipsX(sheet.cell(1, 1)));
  // This cell holds a tile of the other tileset, so the sheet's grid has 0 there; each sprite
  // carries only its own tileset's tiles.
  EXPECT_EQ(sheet.cell(2, 2), 0u);
  const auto& small = *sprites[1]->grid();
  // The second value is 2147483905 = 2^31 + 257: tile 257 flipped in x. The grid keeps the
  // map-wide id, and the deck turns it into a local one when asked.
  EXPECT_EQ(eng::Grid::tileOf(small.cell(2, 2)), 257u);
  EXPECT_TRUE(eng::Grid::flipsX(small.cell(2, 2)));
  const auto& front = *sprites[2]->grid();
  // 3221225730 = 2^31 + 2^30 + 258, so both flip bits are set on tile 258.
  EXPECT_TRUE(eng::Grid::flipsX(front.cell(1, 1)) && eng::Grid::flipsY(front.cell(1, 1)));

  // Opacity 0.5 gives the colour (0.5, 0.5, 0.5, 0.5); opacity 1 leaves it white.
  EXPECT_EQ(sprites[2]->color().a, 0.5f);
  EXPECT_EQ(sprites[2]->color().r, 0.5f);
  EXPECT_EQ(sprites[0]->color().a, 1.0f);

  // Tile UVs are fractions of the bled texture: the last column ends inside the image.
  auto* deck = dynamic_cast<game::MapTileDeck*>(sprites[0]->deck().get());
  ASSERT_NE(deck, nullptr);
  // The count follows the 1024-texel size given in the map, 16 x 16 = 256, although the texture
  // itself is 1056 wide.
  EXPECT_EQ(deck->tileCount(), 256u);
  // A tile starts at 66 x (column - 1) + 1 and is 64 texels wide. Tile 16 is the last of the first
  // row: 15 x 66 + 1 = 991, ending at 1055. Tile 256 has the same numbers in both directions, and
  // v grows with the row.
  struct Case {
    unsigned tile;
    double u0, v0, u1, v1;
  } cases[] = {
      {1, 1.0 / 1056, 1.0 / 1056, 65.0 / 1056, 65.0 / 1056},
      {16, 991.0 / 1056, 1.0 / 1056, 1055.0 / 1056, 65.0 / 1056},
      {256, 991.0 / 1056, 991.0 / 1056, 1055.0 / 1056, 1055.0 / 1056},
  };
  for (const auto& c : cases) {
    auto uv = deck->tileUV(c.tile);
    // Stops the test on an empty result, since the lines below dereference it.
    ASSERT_TRUE(uv);
    EXPECT_NEAR(uv->x0, c.u0, 1e-12) << c.tile;
    EXPECT_NEAR(uv->y0, c.v0, 1e-12) << c.tile;
    EXPECT_NEAR(uv->x1, c.u1, 1e-12) << c.tile;
    EXPECT_NEAR(uv->y1, c.v1, 1e-12) << c.tile;
  }
  // A later tileset's global ids land on its own tiles.
  auto* smallDeck = dynamic_cast<game::MapTileDeck*>(sprites[1]->deck().get());
  // The deck subtracts the tileset's first id and counts from 1: 257 - 257 + 1 = 1, and 260 gives
  // 4, the tileset's last tile.
  EXPECT_EQ(smallDeck->wrap(257), 1u);
  EXPECT_EQ(smallDeck->wrap(260), 4u);

  // The sprite hands the two flags on to its grid, one per axis.
  sprites[0]->setRepeat(true, false);
  EXPECT_TRUE(sprites[0]->grid()->repeatsX());
  EXPECT_FALSE(sprites[0]->grid()->repeatsY());
}

TEST_F(TiledMapEl, UnpaddedTilesetsUseWholeCells) {
  auto map = game::makeTiledMap(env());
  map->addIgnoredTexture("resources/collision.png");
  map->load(lua, write("map.lua", kMap));
  // Has to replace the bordered image before makeProps asks for it; this one is exactly 16 x 64
  // texels a side.
  textures["sheet.png"] = eng::Texture::fromFile(writePng("plain.png", 1024, 1024));
  const auto sprites = map->makeProps(false, textureFor());
  auto uv = dynamic_cast<game::MapTileDeck*>(sprites[0]->deck().get())->tileUV(16);
  // Without borders tile 16 starts at 15 x 64 = 960 and ends on the image's edge, 1024 / 1024 = 1.
  EXPECT_NEAR(uv->x0, 960.0 / 1024, 1e-12);
  EXPECT_NEAR(uv->x1, 1.0, 1e-12);
}

TEST_F(TiledMapEl, TilesetsExportedByReferenceWarn) {
  auto map = game::makeTiledMap(env());
  map->load(lua, write("tsx.lua", R"(return { width = 1, height = 1, tilewidth = 16, tileheight = 16,
    tilesets = { { name = "props", firstgid = 1, filename = "props.tsx", tiles = {} } },
    layers = { { type = "tilelayer", name = "l", visible = true, opacity = 1, properties = {}, data = { 1 } } } })"));
  // Capturing starts after load, so index 0 below is the first line makeProps writes.
  eng::LogCapture log;
  EXPECT_THROW(map->makeProps(true, textureFor()), std::exception);  // the tileset has no image
  // Guards the three indexed reads that follow: the warning stands between two rules of 64 dashes.
  ASSERT_GE(log.lines().size(), 3u);
  EXPECT_EQ(log.lines()[0], std::string(64, '-'));
  EXPECT_EQ(log.lines()[1],
            "WARNING: it looks like the tileset \"props\" was not imported in Tiled before you exported "
            "to Lua. That's probably what is causing the following error.");
  EXPECT_EQ(log.lines()[2], std::string(64, '-'));
}

TEST_F(TiledMapEl, VisibilityAndCleanUp) {
  auto map = game::makeTiledMap(env());
  map->addIgnoredTexture("resources/collision.png");
  map->load(lua, write("map.lua", kMap));
  const auto sprites = map->makeProps(true, textureFor());
  auto layer = game::makeLayer(env());
  map->setLayer(layer);
  // The sprites came without a layer, so each is placed by itself beside the map prop.
  for (const auto& s : sprites) s->setLayer(layer);
  map->setVisible(false);  // the map prop leaves the layer, its layer sprites stay
  EXPECT_FALSE(layer->contains(map.get()));
  for (const auto& s : sprites) EXPECT_TRUE(layer->contains(s.get()));

  // Turned on only now, because the comparison below is with the whole log and not with single
  // lines in it.
  game::log::setResLogsEnabled(true);
  eng::LogCapture log;
  map->cleanUp();
  game::log::setResLogsEnabled(false);
  // The map's own part, then GroupChild and VisibleObject; the children stay.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"res:\tcleanUp tiledMap", "res:\t\tcleanUp decorateAsGroupChild",
                                                   "res:\t\tcleanUp decorateAsVisibleObject"}));
  EXPECT_EQ(map->children().size(), sprites.size());
  // Clean-up drops the loaded Lua table, the objects and the tiles with properties, yet the list
  // of map layers stays readable.
  EXPECT_TRUE(map->getMap().isNil());
  EXPECT_TRUE(map->getMapObjects().empty());
  EXPECT_TRUE(map->getTilesWithProperties().empty());
  EXPECT_EQ(map->getMapLayers().size(), 2u);
  EXPECT_FALSE(layer->contains(map.get()));
}

}  // namespace
