// The shipped level maps, as exported by the content build and read by the game's map loader,
// against the facts that the level sets fix: the mansions' headers, tilesets, layers and objects,
// the moon and cave maps' sizes and tileset orders, the cave start cannons' shots, the tilesets
// kept in their own files, the faded terrain, the first layers' names and the anchors and
// cannons that every definition's preview names.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "code/res/tiled.hpp"
#include "lua/runtime.hpp"

namespace {

using lua::Value;

// Both directories are relative, so the tests must run from the folder that holds resources/ and
// game-levels/. The trailing slash matters, because map names are appended directly.
const std::string kSmall = "resources/build/tilemap-lua-files/levels-small/";
const std::string kBig = "resources/build/tilemap-lua-files/levels-big/";

// Googletest builds a fresh fixture for each test, so no Lua state carries over from one test to
// the next.
struct Maps : ::testing::Test {
  lua::Runtime rt;
  game::tiled::LoadedMap load(const std::string& path) { return game::tiled::loadFile(rt, path); }

  // "name@firstgid" of every tileset in file order.
  static std::string tilesets(const game::tiled::LoadedMap& m) {
    // A space goes in before each entry but the first, giving text such as "cannons@1
    // objects@4097". The firstgid is cast to int because to_string on a floating-point number
    // would add decimals. One string comparison thus checks names, order and id ranges together.
    std::string s;
    for (const auto& t : m.tilesets)
      s += (s.empty() ? "" : " ") + t->source.field("name").asString() + "@" +
           std::to_string(static_cast<int>(t->source.field("firstgid").asNumber()));
    return s;
  }
  static std::string layers(const game::tiled::LoadedMap& m) {
    // This reads the raw layer list in the map's table, not m.layers, so hidden layers and object
    // layers appear too, in file order.
    std::string s;
    for (const auto& l : m.map.field("layers").asTable().array)
      s += (s.empty() ? "" : " | ") + l.field("name").asString() + (l.field("visible").asBoolean() ? "" : " (hidden)");
    return s;
  }
  // The shots of the cannon object with id 1 (3 when it gives none).
  static int startShots(const game::tiled::LoadedMap& m) {
    // The first match decides. A result of -1 means that no cannon has id 1, which keeps that case
    // apart from the default of 3.
    for (const auto& o : m.objects)
      if (o.field("type").asString() == "cannon" && o.field("properties").field("id").asString() == "1")
        return o.field("properties").field("uses").isString()
                   ? std::stoi(o.field("properties").field("uses").asString())
                   : 3;
    return -1;
  }
  static std::set<std::string> ids(const game::tiled::LoadedMap& m, const std::string& type) {
    // A set drops duplicates and order, so callers can test only whether an id is present, not how
    // often.
    std::set<std::string> out;
    for (const auto& o : m.objects)
      if (o.field("type").asString() == type) out.insert(o.field("properties").field("id").asString());
    return out;
  }
};

TEST_F(Maps, TheMansionMapsHaveTheirMaterialsHeadersTilesetsAndLayers) {
  struct Mansion {
    const char *name, *tilesets;
  };
  // Order is part of the check. The same three tilesets start with the material in
  // forest-mansion-stick but with cannons in cave-mansion-stick, and that shifts the ids stored in
  // the cells.
  const Mansion mansions[] = {
      {"forest-mansion-straw", "straw-mansion@1 cannons@257 straw-objects@513"},
      {"forest-mansion-stick", "stick-mansion@1 cannons@257 straw-objects@513"},
      {"forest-mansion-brick", "cannons@1 straw-objects@257 brick-mansion@513"},
      {"cave-mansion-straw", "straw-mansion@1 cannons@257 straw-objects@513"},
      {"cave-mansion-stick", "cannons@1 straw-objects@257 stick-mansion@513"},
      {"cave-mansion-brick", "cannons@1 straw-objects@257 brick-mansion@513"},
      {"city-mansion-straw", "straw-mansion@1 cannons@257 straw-objects@513"},
      {"city-mansion-stick", "cannons@1 stick-mansion@257 straw-objects@513"},
      {"city-mansion-brick", "cannons@1 brick-mansion@257 straw-objects@513"},
      {"moon-mansion-straw", "straw-mansion@1 cannons@257 straw-objects@513"},
      {"moon-mansion-stick", "stick-mansion@1 cannons@257 straw-objects@513"},
      {"moon-mansion-brick", "cannons@1 brick-mansion@257 straw-objects@513"},
  };
  // Width, height and layer list depend only on the material, so each row here serves four
  // mansions.
  const std::map<std::string, std::tuple<int, int, std::string>> materials = {
      {"brick", {40, 60, "bgTowers (hidden) | bgWindows | mg | fg | markers | object layer"}},
      {"stick", {60, 50, "bg (hidden) | bgWindows | wood panels | trees | levels | markers | Object Layer 1"}},
      {"straw", {48, 41, "bgTowers (hidden) | bgWindows | mg | pillars | fg | markers | objects"}},
  };
  for (const auto& m : mansions) {
    SCOPED_TRACE(m.name);
    auto map = load(kBig + m.name + ".lua");
    std::string name = m.name;
    // The material is whatever follows the last dash: "cave-mansion-brick" gives "brick". The
    // lookup below uses at(), which throws for a material without a row, so a new one must be
    // added to the table first.
    std::string mat = name.substr(name.rfind('-') + 1);
    auto [w, h, layerNames] = materials.at(mat);
    EXPECT_EQ(map.map.field("version").asString(), "1.1");
    EXPECT_EQ(map.map.field("orientation").asString(), "orthogonal");
    EXPECT_EQ(map.width(), w);
    EXPECT_EQ(map.height(), h);
    EXPECT_EQ(map.tileWidth(), 64);
    EXPECT_EQ(tilesets(map), m.tilesets);
    EXPECT_EQ(layers(map), layerNames);
    // An image 1024 wide with tiles of 64 gives 16 tiles per row.
    for (const auto& t : map.tilesets) {
      EXPECT_EQ(t->source.field("imagewidth").asNumber(), 1024);
      EXPECT_EQ(t->source.field("tilewidth").asNumber(), 64);
    }
    // The straw maps' cannons copy carries the two gems and the left-facing float.
    std::set<std::string> cannonKinds;
    for (const auto& t : map.tilesets)
      if (t->source.field("name").asString() == "cannons")
        for (const auto& e : t->source.field("tiles").asTable().array)
          cannonKinds.insert(e.field("properties").field("type").asString());
    // A set's count is 0 or 1, so these two lines check both ways: straw maps must have the kinds,
    // and stick and brick maps must not.
    EXPECT_EQ(cannonKinds.count("cannon-float-left"), mat == "straw" ? 1u : 0u);
    EXPECT_EQ(cannonKinds.count("gem-small"), mat == "straw" ? 1u : 0u);
    EXPECT_TRUE(ids(map, "cannon").count("1"));
    std::set<std::string> anchors = ids(map, "anchor");
    // Only the listed anchors are required; a map may hold more without failing.
    std::set<std::string> want =
        name == "cave-mansion-stick" ? std::set<std::string>{"1", "3", "7"} : std::set<std::string>{"1", "2"};
    for (const auto& a : want) EXPECT_TRUE(anchors.count(a)) << a;
  }
  // A few of the objects each map is known for.
  auto hasType = [&](const std::string& name, const std::string& type) {
    // Each call loads the map again. The loop keeps that temporary map alive only while objects is
    // a member held by value; a getter returning a reference would not give the same guarantee.
    for (const auto& o : load(kBig + name + ".lua").objects)
      if (o.field("type").asString() == type) return true;
    return false;
  };
  EXPECT_TRUE(hasType("forest-mansion-brick", "collision-poly-ceiling"));
  for (const char* n :
       {"city-mansion-straw", "city-mansion-stick", "moon-mansion-straw", "moon-mansion-stick", "moon-mansion-brick"})
    EXPECT_TRUE(hasType(n, "pig-walking")) << n;
  bool tutorial = false;
  // One cannon with id 1 whose tutorial1 is the string "7" is enough. Once found, the flag stays
  // true through the remaining objects.
  for (const auto& o : load(kBig + "moon-mansion-straw.lua").objects)
    tutorial =
        tutorial || (o.field("type").asString() == "cannon" && o.field("properties").field("id").asString() == "1" &&
                     o.field("properties").field("tutorial1").isString() &&
                     o.field("properties").field("tutorial1").asString() == "7");
  EXPECT_TRUE(tutorial);
}

TEST_F(Maps, MoonAndCaveMapsHaveTheirSizesTilesetOrdersAndStartShots) {
  // The usual order for the moon maps, used again below for new-cave-3-hard. The cannons have 4096
  // ids before the next tileset starts, and each terrain has 1024.
  const std::string moonA =
      "cannons@1 cave_terrain_tileset@4097 city_terrain@5121 forest_terrain_tileset@6145 objects@7169 objects2@8193";
  for (int n = 1; n <= 17; ++n) {
    auto m = load(kSmall + "moon-" + std::to_string(n) + ".lua");
    EXPECT_EQ(m.width(), 200) << n;
    EXPECT_EQ(m.height(), 160) << n;
    // Three maps differ from the usual order. In moon-1 and moon-2 the terrains come first, so
    // cannons start at 3073; 3073 + 4096 = 7169, which is why objects start at the same id in all
    // four orders.
    std::string want = n == 1    ? "cave_terrain_tileset@1 forest_terrain_tileset@1025 city_terrain@2049 cannons@3073 "
                                   "objects@7169 objects2@8193"
                       : n == 2  ? "cave_terrain_tileset@1 city_terrain@1025 forest_terrain_tileset@2049 cannons@3073 "
                                   "objects@7169 objects2@8193"
                       : n == 14 ? "cannons@1 city_terrain@4097 cave_terrain_tileset@5121 forest_terrain_tileset@6145 "
                                   "objects@7169 objects2@8193"
                                 : moonA;
    EXPECT_EQ(tilesets(m), want) << n;
    EXPECT_EQ(m.map.field("layers").asTable().array[0].field("name").asString(),
              n == 1 ? "Terrain Layer" : "terrain tiles");
  }
  // moon-1 keeps its cave and forest terrain in their own files.
  auto moon1 = load(kSmall + "moon-1.lua");
  // The indexes rely on the order checked above for moon-1: 0 is the cave terrain, 1 the forest
  // and 2 the city.
  EXPECT_TRUE(moon1.tilesets[0]->source.field("filename").isString());
  EXPECT_TRUE(moon1.tilesets[1]->source.field("filename").isString());
  EXPECT_FALSE(moon1.tilesets[2]->source.field("filename").isString());

  const std::string late =
      "cannons@1 objects@4097 cave_terrain_tileset@5121 city_terrain@6145 forest_terrain_tileset@7169 objects2@8193";
  const std::string early =
      "cannons@1 objects2@4097 objects@8193 cave_terrain_tileset@9217 city_terrain@10241 forest_terrain_tileset@11265";
  struct Cave {
    int level, width;
    // Indexed by difficulty in the order of diffs: easy, med, hard. Only values above 0 are
    // compared, so 0 and -1 both skip the check. A 3 also matches a cannon that gives no uses,
    // since startShots returns 3 then.
    int shots[3];  // 0: ours
  };
  const Cave caves[] = {{1, 225, {3, 0, 3}},  {2, 195, {3, 3, 3}},  {3, 175, {4, 3, 3}},  {4, 225, {4, -1, -1}},
                        {10, 225, {0, 0, 0}}, {11, 275, {0, 0, 0}}, {12, 275, {3, 3, 3}}, {13, 300, {3, 5, 5}},
                        {14, 285, {5, 4, 4}}, {15, 300, {0, 0, 0}}};
  const char* diffs[] = {"easy", "med", "hard"};
  // Levels 5 to 9 have no row in caves, so this set is the only check on their widths. A new width
  // in the table must be added here as well.
  const std::set<int> widths = {175, 195, 225, 275, 285, 300};
  for (int n = 1; n <= 15; ++n)
    for (int d = 0; d < 3; ++d) {
      std::string name = "new-cave-" + std::to_string(n) + "-" + diffs[d];
      SCOPED_TRACE(name);
      auto m = load(kSmall + name + ".lua");
      EXPECT_EQ(m.height(), 64);
      EXPECT_TRUE(widths.count(m.width()));
      EXPECT_EQ(m.map.field("layers").asTable().array[0].field("name").asString(), "Terrain Layer");
      EXPECT_EQ(m.map.field("layers").asTable().array[0].field("opacity").asNumber(), n == 1 && d == 2 ? 0.9 : 1.0);
      // The order of the conditions matters: new-cave-3-hard must be caught before the general n
      // == 3 case, which covers easy and med. Level 11 is set separately below. Levels 5 to 9 and
      // the med and hard versions of 4 match no condition, and their order is not compared.
      std::string want = n == 1 || n == 2 || n == 10 || (n == 4 && d == 0) ? early
                         : n == 3 && d == 2                                ? moonA
                         : n >= 12 || n == 3                               ? late
                                                                           : "";
      if (n == 11)
        want =
            "cannons@1 objects@4097 objects2@5121 cave_terrain_tileset@9217 city_terrain@10241 "
            "forest_terrain_tileset@11265";
      if (!want.empty()) {
        EXPECT_EQ(tilesets(m), want);
      }
      // The comparison works both ways: the forest terrain of level 3 must have a filename, and
      // every other tileset in the cave maps must have none.
      for (const auto& t : m.tilesets)
        EXPECT_EQ(t->source.field("filename").isString(),
                  n == 3 && t->source.field("name").asString() == "forest_terrain_tileset");
      for (const auto& c : caves)
        if (c.level == n) {
          // The table's width for level 4 holds for easy only; med and hard are checked just
          // against the set of known widths.
          if (!(n == 4 && d > 0)) {
            EXPECT_EQ(m.width(), c.width);
          }
          if (c.shots[d] > 0) {
            EXPECT_EQ(startShots(m), c.shots[d]);
          }
        }
    }
}

TEST_F(Maps, EveryDefinitionsPreviewFindsItsAnchorsAndCannonsInItsMap) {
  // The same environment is passed to every definition, so its globals are set once, before the
  // first one runs.
  lua::TableRef env = rt.newContentEnvironment();
  env.set("LEVEL_TYPE_SMALL", Value(0));
  env.set("LEVEL_TYPE_BIG", Value(1));
  env.set("LOW_END_DEVICE", Value(false));
  int checked = 0;
  for (const auto& f : std::filesystem::directory_iterator("game-levels")) {
    std::string p = f.path().generic_string();
    if (p.find("test-list") != std::string::npos) continue;
    // A definition file returns its table as the first result, and tiledFile in it is the full
    // path that load takes.
    Value d = rt.runFile(p, env)[0];
    auto m = load(d.field("tiledFile").asString());
    EXPECT_TRUE(ids(m, "cannon").count("1")) << p;
    // The check for cannon 1 comes first, so a definition without a preview still gets it but is
    // not counted.
    if (!d.field("previewGroup").isNumber()) continue;
    // Lua counts from 1 and the array from 0, so previewGroup 1 reads element 0. A number beyond
    // the groups makes at() throw instead of reading out of bounds.
    const Value& g =
        d.field("groups").asTable().array.at(static_cast<std::size_t>(d.field("previewGroup").asNumber()) - 1);
    auto anchors = ids(m, "anchor");
    // A group without an anchors table passes and still counts. Anchor numbers are turned into
    // text because the map stores its ids as strings: 2 becomes "2".
    if (g.field("anchors").isTable()) {
      for (const auto& a : g.field("anchors").asTable().array)
        EXPECT_TRUE(anchors.count(std::to_string(static_cast<int>(a.asNumber())))) << p << " anchor " << a.asNumber();
    }
    ++checked;
  }
  // The exact count catches definitions that drop out unnoticed. Adding or removing one with a
  // preview means changing this number.
  EXPECT_EQ(checked, 201);  // all but new-forest-1-new, which has no preview
}

// Every shipped map as the loader gives it, against a plain read of the same file (one value per
// entry, nothing packed) decoded cell by cell: the grids, flips and property tiles of every
// visible tile layer, and the objects.
TEST_F(Maps, EveryShippedMapLoadsAsAPlainReadOfItsCells) {
  int maps = 0;
  for (const std::string& dir : {kSmall, kBig})
    for (const auto& f : std::filesystem::directory_iterator(dir)) {
      const std::string path = f.path().generic_string();
      SCOPED_TRACE(path);
      const auto m = load(path);
      const Value plain = rt.readTableFile(path, rt.newEmptyEnvironment()).table;
      const auto w = static_cast<std::size_t>(plain.field("width").asNumber());
      const auto h = static_cast<std::size_t>(plain.field("height").asNumber());
      // These cursors run through the whole map and are not reset per layer, because the loader
      // keeps objects and property tiles in one list each. They therefore also check that the
      // order follows layers, then entries.
      std::size_t layer = 0, objects = 0, propertyTile = 0;
      for (const Value& l : plain.field("layers").asTable().array) {
        // Hidden layers advance no cursor, so a loader that kept one would fail the size checks at
        // the end.
        if (!l.field("visible").truthy()) continue;
        if (l.field("type").asString() == "objectgroup") {
          for (const Value& o : l.field("objects").asTable().array) {
            // ASSERT guards the index on the next line. It leaves the whole test, so the maps
            // after a failure here are not read.
            ASSERT_LT(objects, m.objects.size());
            EXPECT_EQ(m.objects[objects++].field("name").asString(), o.field("name").asString());
          }
          continue;
        }
        ASSERT_LT(layer, m.layers.size());
        const auto& ml = m.layers[layer++];
        EXPECT_EQ(ml.name, l.field("name").asString());
        const auto& cells = l.field("data").asTable().array;
        ASSERT_EQ(cells.size(), w * h);
        // Restarted for each layer, since the grids expected below depend on the tilesets that
        // this layer uses.
        std::vector<bool> used(m.tilesets.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
          const auto c = game::tiled::decodeCell(cells[i].asNumber());
          // The file lists cells from the top row down, while the loader's row 0 is the bottom. In
          // a map of 200 by 160, cell index 0 lands in row 159, column 0, and index 201 in row
          // 158, column 1.
          const std::size_t row = h - 1 - i / w, col = i % w;
          int holders = 0;
          for (const auto& g : ml.data) {
            // Grids keep the map-wide id, not one relative to the tileset. A cell belonging to
            // another tileset must read as 0 with both flips off.
            const bool here = g.tileset->contains(c.id) && c.id != 0;
            EXPECT_EQ(g.data[row][col], here ? c.id : 0u) << "cell " << i + 1;
            EXPECT_EQ(g.xFlipData[row][col], here && c.flipX) << "cell " << i + 1;
            EXPECT_EQ(g.yFlipData[row][col], here && c.flipY) << "cell " << i + 1;
            holders += here;
          }
          // Exactly one grid must hold a filled cell. An id outside every tileset gives 0 holders
          // and fails here.
          EXPECT_EQ(holders, c.id != 0 ? 1 : 0) << "cell " << i + 1;
          if (c.id == 0) continue;
          for (std::size_t t = 0; t < m.tilesets.size(); ++t)
            if (m.tilesets[t]->contains(c.id)) {
              used[t] = true;
              // Properties are looked up by the map-wide id too. Each cell with such a tile takes
              // the next entry in propertyTiles, so a tile used five times gives five entries.
              if (m.tilesets[t]->tileProperties.count(c.id)) {
                ASSERT_LT(propertyTile, m.propertyTiles.size());
                const auto& p = m.propertyTiles[propertyTile++];
                // Positions are column and row times the tile size, with the row counted from the
                // bottom: at a tile width of 64, column 3 gives x = 192.
                EXPECT_EQ(p.x, static_cast<double>(col) * m.tileWidth());
                EXPECT_EQ(p.y, static_cast<double>(row) * m.tileHeight());
              }
            }
        }
        // One grid per used tileset, in the tilesets' order.
        std::size_t next = 0;
        // If a layer uses tilesets 0 and 2, its grids 0 and 1 must point to them in that order.
        for (std::size_t t = 0; t < m.tilesets.size(); ++t)
          if (used[t]) {
            ASSERT_LT(next, ml.data.size());
            EXPECT_EQ(ml.data[next++].tileset, m.tilesets[t]);
          }
        // Catches a surplus grid, such as one for a tileset with no cell in this layer.
        EXPECT_EQ(next, ml.data.size());
      }
      // The cursors must end exactly at the list sizes; the asserts above catch only missing
      // entries, and these lines catch extra ones.
      EXPECT_EQ(layer, m.layers.size());
      EXPECT_EQ(objects, m.objects.size());
      EXPECT_EQ(propertyTile, m.propertyTiles.size());
      ++maps;
    }
  // Without this, empty or half-filled directories would let the loops pass with little or nothing
  // compared.
  EXPECT_GT(maps, 200);
}

}  // namespace
