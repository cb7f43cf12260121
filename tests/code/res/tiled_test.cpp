// The tile-map loader: both export forms, cell decoding, bottom-up rows, layers split per tileset,
// property tiles, object layers, invisible layers and the unknown-tile error.
#include "code/res/tiled.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "code/error.hpp"
#include "support/res_fixture.hpp"

namespace {

using game::tiled::loadFile;

struct Tileset {
  int firstgid;
  std::string tiles = "";  // Lua text of the `tiles` array's entries
};

struct Layer {
  std::string type = "tilelayer";
  std::string visible = "";  // empty: visible in the file's own form
  std::vector<double> data;
  std::string objects;  // object groups: Lua text of the entries
  std::string name = "ground";
  double opacity = 1;
};

Layer tiles(std::vector<double> data, std::string visible = "", std::string name = "ground", double opacity = 1) {
  Layer l;
  l.data = std::move(data);
  l.visible = std::move(visible);
  l.name = std::move(name);
  l.opacity = opacity;
  return l;
}
Layer objects(std::string entries, std::string visible = "") {
  Layer l;
  l.type = "objectgroup";
  l.objects = std::move(entries);
  l.visible = std::move(visible);
  return l;
}

// A map file in the form of export 0.71 (sets `map`) or 0.8 (returns the map).
std::string mapText(bool v08, int w, int h, const std::vector<Tileset>& tilesets, const std::vector<Layer>& layers,
                    int tile = 16) {
  std::ostringstream s;
  s.precision(17);
  s << (v08 ? "return {\n" : "map = {\n");
  // The chunk runs in an empty environment: no game or library globals are in reach.
  s << "  version = \"1.1\", luaversion = \"5.1\", orientation = \"orthogonal\", properties = {},\n";
  s << "  width = " << w << ", height = (print == nil and type == nil) and " << h << " or -1,\n";
  s << "  tilewidth = " << tile << ", tileheight = " << tile << ",\n  tilesets = {\n";
  for (const auto& t : tilesets)
    s << "    { name = \"ts" << t.firstgid << "\", firstgid = " << t.firstgid
      << ", tilewidth = 16, tileheight = 16, spacing = 0, margin = 0, image = \"resources/ts" << t.firstgid
      << ".png\", imagewidth = 160, imageheight = 160, properties = {}, tiles = {" << t.tiles << "} },\n";
  s << "  },\n  layers = {\n";
  for (const auto& l : layers) {
    const std::string vis = l.visible.empty() ? (v08 ? "true" : "1") : l.visible;
    s << "    { type = \"" << l.type << "\", name = \"" << l.name << "\", x = 0, y = 0, width = " << w
      << ", height = " << h << ", visible = " << vis << ", opacity = " << l.opacity << ", properties = { k = \"v\" },";
    if (l.type == "tilelayer") {
      s << " encoding = \"lua\", data = {";
      for (double v : l.data) s << static_cast<long long>(v) << ",";
      s << "} },\n";
    } else {
      s << " objects = {" << l.objects << "} },\n";
    }
  }
  s << "  },\n}\n";
  return s.str();
}

using Rows = std::vector<std::vector<std::uint32_t>>;

struct Tiled : restest::ResFixture {};

TEST_F(Tiled, DecodesCellsOfBothExportForms) {
  const double b32 = 2147483648.0, b31 = 1073741824.0;
  struct Case {
    bool v08;
    double value;
    std::uint32_t id;
    bool fx, fy;
  } cases[] = {
      {false, -2147483554, 94, true, false},   // 0.71 writes signed numbers
      {true, b32 + 94, 94, true, false},       // 0.8 writes them unsigned
      {false, -b32 + b31 + 5, 5, true, true},  // both flags, signed
      {true, b32 + b31 + 5, 5, true, true},    // both flags, unsigned
      {false, b31 + 7, 7, false, true},       {true, b31 + 7, 7, false, true},      {false, 12, 12, false, false},
      {true, 12, 12, false, false},           {true, -2147483554, 94, true, false},  // a signed number in a 0.8 file
                                                                                     // decodes as well
  };
  for (const auto& c : cases) {
    const auto path = write("m.lua", mapText(c.v08, 1, 1, {{1}}, {tiles({c.value})}));
    const auto m = loadFile(lua, path);
    EXPECT_EQ(m.returned, c.v08);
    EXPECT_EQ(game::tiled::lastVersion(), c.v08 ? 0.8 : 0.71);
    ASSERT_EQ(m.layers.size(), 1u);
    ASSERT_EQ(m.layers[0].data.size(), 1u) << c.value;
    const auto& g = m.layers[0].data[0];
    EXPECT_EQ(g.data[0][0], c.id) << c.value;
    EXPECT_EQ(g.xFlipData[0][0], c.fx) << c.value;
    EXPECT_EQ(g.yFlipData[0][0], c.fy) << c.value;
  }
}

TEST_F(Tiled, RowsCountFromTheBottomAndLayersSplitPerTileset) {
  struct Case {
    const char* name;
    std::vector<double> data;  // 2 x 2, top row first
    std::vector<int> grids;    // firstgid of each grid, in tileset order
    std::vector<Rows> rows;    // per grid, rows from the bottom
  } cases[] = {
      {"one tileset", {1, 2, 3, 4}, {1}, {Rows{{3, 4}, {1, 2}}}},
      {"two tilesets", {1, 101, 0, 2}, {1, 101}, {Rows{{0, 2}, {1, 0}}, Rows{{0, 0}, {0, 101}}}},
      // The layer has no tile of the first tileset: its empty cells are 0 in every grid.
      {"only the second tileset", {0, 101, 0, 0}, {101}, {Rows{{0, 0}, {0, 101}}}},
      {"no tiles", {0, 0, 0, 0}, {}, {}},
  };
  for (const auto& c : cases) {
    const auto path = write("m.lua", mapText(true, 2, 2, {{1}, {101}}, {tiles(c.data)}));
    const auto m = loadFile(lua, path);
    ASSERT_EQ(m.layers.size(), 1u) << c.name;
    const auto& layer = m.layers[0];
    EXPECT_EQ(layer.name, "ground");
    EXPECT_EQ(layer.properties.field("k").asString(), "v");
    ASSERT_EQ(layer.data.size(), c.grids.size()) << c.name;
    for (std::size_t i = 0; i < c.grids.size(); ++i) {
      EXPECT_EQ(layer.data[i].tileset->firstIndex, static_cast<std::uint32_t>(c.grids[i])) << c.name;
      EXPECT_EQ(layer.data[i].data, c.rows[i]) << c.name;
    }
  }
  // The ranges: each tileset up to the next one's firstgid minus 1, the last without an end.
  const auto m = loadFile(lua, write("m.lua", mapText(true, 1, 1, {{1}, {101}}, {})));
  EXPECT_EQ(m.tilesets[0]->lastIndex, 100u);
  EXPECT_FALSE(m.tilesets[1]->lastIndex.has_value());
}

TEST_F(Tiled, PropertyTilesSitAtTheirBottomUpCorners) {
  // 2 cells wide, 64 high; tile 3 of the tileset at firstgid 1 has properties (its id 2).
  std::vector<double> data(2 * 64, 0);
  data[0] = 3;           // top-left cell
  data[63 * 2] = 3;      // bottom-left cell
  data[63 * 2 + 1] = 1;  // a tile without properties
  const auto path =
      write("m.lua", mapText(false, 2, 64, {{1, "{ id = 2, properties = { type = \"collision\" } }"}}, {tiles(data)}));
  const auto m = loadFile(lua, path);
  ASSERT_EQ(m.propertyTiles.size(), 2u);
  EXPECT_EQ(m.propertyTiles[0].x, 0);
  EXPECT_EQ(m.propertyTiles[0].y, 1008);
  EXPECT_EQ(m.propertyTiles[1].x, 0);
  EXPECT_EQ(m.propertyTiles[1].y, 0);
  EXPECT_EQ(m.propertyTiles[0].properties.field("type").asString(), "collision");
  EXPECT_EQ(m.propertyTiles[0].map.field("height").asNumber(), 64);
}

TEST_F(Tiled, InvisibleLayersGiveNothingAndObjectsKeepFileOrder) {
  for (bool v08 : {false, true}) {
    const std::string hidden = v08 ? "false" : "0";
    const auto path = write(
        "m.lua", mapText(v08, 1, 1, {{1, "{ id = 0, properties = { type = \"p\" } }"}},
                         {objects("{ name = \"a\", type = \"anchor\", x = 1, y = 2 }, { name = \"b\" }"),
                          tiles({1}, hidden), objects("{ name = \"hidden\" }", hidden), tiles({0}, "", "sky", 0.5),
                          objects("{ name = \"c\", polygon = { { x = 0, y = 0 }, { x = 4, y = 0 } } }")}));
    const auto m = loadFile(lua, path);
    ASSERT_EQ(m.layers.size(), 1u);
    EXPECT_EQ(m.layers[0].name, "sky");
    EXPECT_EQ(m.layers[0].opacity, 0.5);
    EXPECT_TRUE(m.propertyTiles.empty());  // the only property tile is on the hidden layer
    ASSERT_EQ(m.objects.size(), 3u);
    EXPECT_EQ(m.objects[0].field("name").asString(), "a");
    EXPECT_EQ(m.objects[0].field("type").asString(), "anchor");
    EXPECT_EQ(m.objects[1].field("name").asString(), "b");
    EXPECT_EQ(m.objects[2].field("polygon").at(2).field("x").asNumber(), 4);
  }
}

TEST_F(Tiled, ErrorsNameTheUnknownTileAndTheBrokenFile) {
  const auto path = write("m.lua", mapText(true, 2, 1, {{10}}, {tiles({0, 5})}));
  try {
    loadFile(lua, path);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "could not find tileset for tileId 5");
  }
  EXPECT_THROW(loadFile(lua, (dir / "missing.lua").generic_string()), std::exception);
  EXPECT_THROW(loadFile(lua, write("bad.lua", "return {")), std::exception);
}

}  // namespace
