// Maps as Tiled writes them, in small fixtures of each kind: rotated tiles, tilesets cut by
// spacing, margin and columns at any firstgid, group layers, tile types, the forms the loader
// cannot read (with errors saying what to do), and numbers that do not fit their fields.
#include <gtest/gtest.h>

#include "code/error.hpp"
#include "code/kinds/tiled_map.hpp"
#include "code/res/resource_texts.hpp"
#include "code/res/tiled.hpp"
#include "engine/gfx/texture.hpp"
#include "engine/log.hpp"
#include "support/res_fixture.hpp"

namespace {

using game::tiled::loadFile;

// A map of w x h cells of 16 units with the given tileset and layer entries (Lua text).
std::string mapOf(int w, int h, const std::string& tilesets, const std::string& layers, const std::string& extra = "") {
  return "return { width = " + std::to_string(w) + ", height = " + std::to_string(h) +
         ", tilewidth = 16, tileheight = 16, " + extra + " tilesets = {" + tilesets + "}, layers = {" + layers + "} }";
}
std::string tileset(const std::string& name, int firstgid, const std::string& rest = "",
                    const std::string& tiles = "") {
  return "{ name = \"" + name + "\", firstgid = " + std::to_string(firstgid) +
         ", tilewidth = 16, tileheight = 16, image = \"resources/" + name +
         ".png\", imagewidth = 64, imageheight = 64, " + rest + " tiles = {" + tiles + "} },";
}
std::string layer(const std::string& name, const std::string& data, const std::string& rest = "") {
  return "{ type = \"tilelayer\", name = \"" + name + "\", visible = true, opacity = 1, properties = {}, " + rest +
         " data = {" + data + "} },";
}

std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

struct EditorMaps : restest::ResFixture {};

TEST_F(EditorMaps, RotatedTilesAreStrippedWithOneWarningPerLayer) {
  const double rot = 536870912.0;  // bit 30 (2^29)
  const std::string data = "5, " + std::to_string(static_cast<long long>(rot + 6)) + ", " +
                           std::to_string(static_cast<long long>(2147483648.0 + rot + 7)) + ", 0";
  eng::LogCapture log;
  const auto m =
      loadFile(lua, write("m.lua", mapOf(2, 2, tileset("a", 1), layer("walls", data) + layer("floor", data))));
  ASSERT_EQ(m.layers.size(), 2u);
  const auto& g = m.layers[0].data.at(0);
  EXPECT_EQ(g.data[1], (std::vector<std::uint32_t>{5, 6}));  // the top row
  EXPECT_EQ(g.data[0], (std::vector<std::uint32_t>{7, 0}));
  EXPECT_TRUE(g.xFlipData[0][0]);
  int warnings = 0;
  for (const auto& l : log.lines()) warnings += l.find("rotated tiles") != std::string::npos;
  EXPECT_EQ(warnings, 2);
  EXPECT_TRUE(log.contains(game::resource::texts::rotatedTiles(write("m.lua", "") + ": layer \"walls\"", 2, 1)));
}

TEST_F(EditorMaps, EachTilesetDrawsItsOwnTilesCutBySpacingMarginAndColumns) {
  // "a" from 1 (16 tiles of 16 in a 64 x 64 image); "b" at firstgid 20, which no multiple of its
  // count reaches, with a margin of 2, spacing of 1 and 3 columns in a 55 x 55 image.
  const std::string b =
      "{ name = \"b\", firstgid = 20, tilewidth = 16, tileheight = 16, image = \"resources/b.png\", "
      "imagewidth = 55, imageheight = 55, spacing = 1, margin = 2, columns = 3, tilecount = 9, tiles = {} },";
  auto map = game::makeTiledMap(env());
  map->load(lua, write("m.lua", mapOf(2, 1, tileset("a", 1) + b, layer("l", "6, 24"))));
  std::map<std::string, std::shared_ptr<eng::Texture>> tex{
      {"a.png", eng::Texture::fromFile(writePng("a.png", 64, 64))},
      {"b.png", eng::Texture::fromFile(writePng("b.png", 55, 55))}};
  const auto sprites = map->makeProps(false, [&](const std::string& f) { return tex[f]; });
  ASSERT_EQ(sprites.size(), 2u);
  auto* da = dynamic_cast<game::MapTileDeck*>(sprites[0]->deck().get());
  auto* db = dynamic_cast<game::MapTileDeck*>(sprites[1]->deck().get());
  ASSERT_TRUE(da && db);
  // A map that keeps the old rule draws as before: gid 6 is tile 6 of "a".
  EXPECT_EQ(da->wrap(6), 6u);
  auto uvA = da->tileUV(da->wrap(6));
  EXPECT_NEAR(uvA->x0, 16.0 / 64, 1e-12);
  EXPECT_NEAR(uvA->y0, 16.0 / 64, 1e-12);
  // gid 24 is tile 24 - 20 = 4 of "b" (from 0): column 1, row 1, past the margin and one spacing.
  EXPECT_EQ(db->tileCount(), 9u);
  EXPECT_EQ(db->wrap(24), 5u);
  auto uvB = db->tileUV(db->wrap(24));
  EXPECT_NEAR(uvB->x0, (2 + 17) / 55.0, 1e-12);
  EXPECT_NEAR(uvB->y0, (2 + 17) / 55.0, 1e-12);
  EXPECT_NEAR(uvB->x1, (2 + 17 + 16) / 55.0, 1e-12);
}

TEST_F(EditorMaps, GroupLayersAndTileTypes) {
  const std::string tiles =
      "{ id = 0, type = \"collision\" }, { id = 1, class = \"spikes\" }, "
      "{ id = 2, type = \"ignored\", properties = { type = \"own\" } }, { id = 3 }, "
      "{ id = 4, animation = { { tileid = 0, duration = 100 } } }";
  const std::string groups =
      layer("bottom", "1, 2") + "{ type = \"group\", name = \"g\", visible = true, layers = { " +
      layer("inner", "3, 4") +
      " { type = \"objectgroup\", name = \"o\", visible = true, objects = { { name = \"in group\" } } },"
      " { type = \"group\", name = \"hidden\", visible = false, layers = { " +
      layer("gone", "5, 5") + " } } } }," + layer("top", "5, 0");
  const auto m = loadFile(lua, write("m.lua", mapOf(2, 1, tileset("a", 1, "", tiles), groups)));
  std::vector<std::string> names;
  for (const auto& l : m.layers) names.push_back(l.name);
  EXPECT_EQ(names, (std::vector<std::string>{"bottom", "inner", "top"}));
  ASSERT_EQ(m.objects.size(), 1u);
  EXPECT_EQ(m.objects[0].field("name").asString(), "in group");
  // Property tiles: the tiles with properties or a type; a tile's own properties win.
  std::vector<std::string> types;
  for (const auto& p : m.propertyTiles) types.push_back(p.properties.field("type").asString());
  EXPECT_EQ(types, (std::vector<std::string>{"collision", "spikes", "own"}));
}

TEST_F(EditorMaps, FormsTheLoaderCannotReadSayWhatToDo) {
  const std::string path = write("m.lua", "");
  struct Case {
    const char* name;
    std::string map;
    std::string expected;
  } cases[] = {
      {"tileset by reference",
       mapOf(1, 1, "{ name = \"ext\", firstgid = 1, filename = \"ext.tsx\" },", layer("l", "1")),
       game::resource::texts::tilesetByReference(path, "ext")},
      {"base64 layer", mapOf(1, 1, tileset("a", 1), layer("l", "", "encoding = \"base64\", compression = \"zlib\",")),
       game::resource::texts::layerEncoding(path + ": layer \"l\"", "base64zlib")},
      {"infinite map", mapOf(1, 1, tileset("a", 1), layer("l", "1"), "infinite = true,"),
       game::resource::texts::infiniteMap(path)},
      {"chunked layer", mapOf(1, 1, tileset("a", 1), layer("l", "1", "chunks = {},")),
       game::resource::texts::infiniteMap(path + ": layer \"l\"")},
      {"negative width", mapOf(-3, 2, "", ""), path + ": width must be a whole number from 1 to 65536 (got -3)"},
      {"huge height", mapOf(2, 1e9, "", ""), path + ": height must be a whole number from 1 to 65536 (got 1000000000)"},
      {"too many cells", mapOf(60000, 60000, "", ""),
       path + ": a map of 60000 x 60000 cells is larger than 4000000 cells"},
      {"NaN cell", mapOf(1, 1, tileset("a", 1), layer("l", "0/0")),
       path + ": layer \"l\": cell 1 must be a whole number from -2147483648 to 4294967295 (got nan)"},
      {"bad cell after a tile no tileset covers", mapOf(2, 1, tileset("a", 5), layer("l", "1, 2.5")),
       path + ": layer \"l\": cell 2 must be a whole number from -2147483648 to 4294967295 (got 2.5)"},
      {"tile size 0",
       mapOf(1, 1, tileset("a", 1, "").replace(tileset("a", 1).find("tilewidth = 16"), 14, "tilewidth = 0"),
             layer("l", "1")),
       path + ": tileset \"a\" tilewidth must be a whole number from 1 to 65536 (got 0)"},
      {"fractional firstgid",
       mapOf(1, 1, tileset("a", 1).replace(tileset("a", 1).find("firstgid = 1"), 12, "firstgid = 1.5"),
             layer("l", "1")),
       path + ": tileset \"a\" firstgid must be a whole number from 1 to 536870911 (got 1.5)"},
  };
  for (const auto& c : cases) {
    write("m.lua", c.map);
    EXPECT_EQ(errorOf([&] { loadFile(lua, path); }), c.expected) << c.name;
  }
  // A layer of 64 cells and more is read packed: its cells are checked the same way.
  auto bigLayer = [](int at, const char* bad) {
    std::string cells;
    for (int i = 1; i <= 64; ++i) cells += (i == at ? std::string(bad) : std::string("1")) + (i < 64 ? ", " : "");
    return cells;
  };
  write("m.lua", mapOf(8, 8, tileset("a", 1), layer("l", bigLayer(10, "2.5"))));
  EXPECT_EQ(errorOf([&] { loadFile(lua, path); }),
            path + ": layer \"l\": cell 10 must be a whole number from -2147483648 to 4294967295 (got 2.5)");
  write("m.lua", mapOf(8, 8, tileset("a", 1), layer("l", bigLayer(64, "0/0"))));
  EXPECT_EQ(errorOf([&] { loadFile(lua, path); }),
            path + ": layer \"l\": cell 64 must be a whole number from -2147483648 to 4294967295 (got nan)");
  write("m.lua", mapOf(8, 8, tileset("a", 1), layer("l", bigLayer(3, "\"x\""))));
  EXPECT_EQ(errorOf([&] { loadFile(lua, path); }),
            path + ": layer \"l\": cell 3 must be a whole number from -2147483648 to 4294967295 (got a string)");

  // An image collection loads (its tiles may be objects) but is refused where it would be drawn.
  write("m.lua",
        mapOf(1, 1, "{ name = \"pics\", firstgid = 1, tiles = { { id = 0, image = \"p.png\" } } },", layer("l", "1")));
  auto map = game::makeTiledMap(env());
  map->load(lua, path);
  EXPECT_EQ(errorOf([&] { map->makeProps(false, {}); }),
            game::resource::texts::imageCollection(path + ": layer \"l\"", "pics"));
}

TEST_F(EditorMaps, TheTsxWarningIsOnlyForTilesetsWithoutTheirTiles) {
  // Tiled 1.x writes the file name of an external tileset and its whole content: nothing to warn of.
  const std::string ts =
      "{ name = \"ext\", firstgid = 1, filename = \"ext.tsx\", tilewidth = 16, tileheight = 16, "
      "image = \"resources/ext.png\", imagewidth = 64, imageheight = 64, tiles = {} },";
  auto map = game::makeTiledMap(env());
  map->load(lua, write("m.lua", mapOf(1, 1, ts, layer("l", "1"))));
  eng::LogCapture log;
  EXPECT_EQ(map->makeProps(false, {}).size(), 1u);
  EXPECT_FALSE(log.contains(game::resource::texts::kDashes));
}

}  // namespace
