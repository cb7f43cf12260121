// The content checker on a small valid level and on copies of it with one fault each: every fault
// is reported with its file and what is at fault, and the valid level passes.
#include "lib/level_check.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.hpp"

namespace {

// A 40 x 30 small map: the six tilesets, a terrain layer, a layer of markers (a forest cannon at the
// top left, a pig at (20, 24)), and the cannon's object, anchors 1 and 2, a collision box and a
// polygon.
std::string map(const std::string& cannonProps = R"(["id"] = "1", ["uses"] = "3")", int brickColumn = -1) {
  // The size is in pixels and serves as both width and height, so it fixes how many gids a tileset
  // takes: 512 / 16 = 32 tiles a side, 1024 gids. The firstgids passed below follow on without
  // gaps, as 4097 + 1024 = 5121, so changing one size or firstgid shifts the ranges after it.
  auto tileset = [](const char* name, int firstgid, int size, const char* tiles) {
    return std::string("    { name = \"") + name + "\", firstgid = " + std::to_string(firstgid) +
           ", tilewidth = 16, tileheight = 16, spacing = 0, margin = 0, image = \"resources/" + name +
           ".png\", imagewidth = " + std::to_string(size) + ", imageheight = " + std::to_string(size) +
           ", properties = {}, tiles = {" + tiles + "} },\n";
  };
  // Both layers are filled in the same pass, row by row from the top, so cell (c, r) is entry r *
  // 40 + c counted from zero. The comma after the last entry is legal in a Lua table.
  std::string terrain, markers;
  for (int r = 0; r < 30; ++r)
    for (int c = 0; c < 40; ++c) {
      // Rows 28 and 29 are ground. Row 28 starts at y = 28 * 16 = 448, where the collision box of
      // object 4 also starts.
      terrain += (r >= 28 ? "11265" : "0") + std::string(",");
      // A painted cell holds the tileset's firstgid plus the tile id: the pig is 4097 + 76 = 4173,
      // and a brick, with id 0, is 4097 itself. The default brickColumn of -1 matches no column,
      // so the plain map has no brick. The pig is tested before the brick and keeps its cell if
      // both fall on column 20.
      int m = (r == 0 && c == 0)              ? 1 + 1560
              : (r == 24 && c == 20)          ? 4097 + 76
              : (r == 24 && c == brickColumn) ? 4097
                                              : 0;
      markers += std::to_string(m) + ",";
    }
  // The cases below edit this text by exact match, spaces included, so rewording a property, a
  // coordinate or a firstgid here means changing their search strings too. The map is 40 * 16 =
  // 640 pixels wide and 30 * 16 = 480 high, and the objects are placed in those pixels.
  return "return {\n  version = \"1.1\", luaversion = \"5.1\", orientation = \"orthogonal\",\n"
         "  width = 40, height = 30, tilewidth = 16, tileheight = 16, properties = {},\n  tilesets = {\n" +
         tileset("cannons", 1, 1024, "{ id = 1560, properties = { [\"type\"] = \"cannon-stand-forest\" } }") +
         tileset("objects", 4097, 512,
                 "{ id = 76, properties = { [\"type\"] = \"pig\" } }, { id = 0, properties = { [\"type\"] = \"brick\" "
                 "} }") +
         tileset("objects2", 5121, 1024, "") + tileset("cave_terrain_tileset", 9217, 512, "") +
         tileset("city_terrain", 10241, 512, "") + tileset("forest_terrain_tileset", 11265, 512, "") +
         "  },\n  layers = {\n"
         "    { type = \"tilelayer\", name = \"Terrain Layer\", x = 0, y = 0, width = 40, height = 30, visible = true, "
         "opacity = 1, properties = {}, encoding = \"lua\", data = {" +
         terrain +
         "} },\n"
         "    { type = \"tilelayer\", name = \"Objects\", x = 0, y = 0, width = 40, height = 30, visible = true, "
         "opacity = 1, properties = {}, encoding = \"lua\", data = {" +
         markers +
         "} },\n"
         "    { type = \"objectgroup\", name = \"Object Layer 1\", visible = true, opacity = 1, properties = {}, "
         "objects = {\n"
         "      { id = 1, name = \"\", type = \"cannon\", x = 0, y = 0, width = 192, height = 320, properties = {" +
         cannonProps +
         "} },\n"
         "      { id = 2, name = \"\", type = \"anchor\", x = 0, y = 0, width = 64, height = 64, properties = { "
         "[\"id\"] = \"1\" } },\n"
         "      { id = 3, name = \"\", type = \"anchor\", x = 320, y = 320, width = 64, height = 64, properties = { "
         "[\"id\"] = \"2\" } },\n"
         "      { id = 4, name = \"\", type = \"collision\", x = 0, y = 448, width = 640, height = 32, properties = {} "
         "},\n"
         "      { id = 5, name = \"\", type = \"collision-poly\", x = 320, y = 448, width = 0, height = 0, "
         "polygon = { { x = 0, y = 0 }, { x = 0, y = -32 }, { x = 64, y = -32 }, { x = 64, y = 0 } }, properties = {} "
         "},\n"
         "    } },\n  }\n}\n";
}

// The tiledFile and backgroundDataFile paths must stay the ones check() writes, and the group's
// anchors 1 and 2 are the ids of the map's two anchor objects.
const char* kDefinition = R"(return {
  levelType = LEVEL_TYPE_SMALL,
  tiledFile = "resources/build/tilemap-lua-files/levels-small/l.lua",
  backgroundDataFile = "game-backgrounds/forest.lua",
  groups = { { anchors = { 1, 2 } } },
  queue = { { powerup = "fire", amount = 1 } },
  previewGroup = 1,
  previewDuration = 2.5,
}
)";

// One folder serves a whole test, so successive check() calls overwrite the same three files
// rather than start from an empty folder.
struct LevelCheck : ::testing::Test {
  testsupport::TempDir dir;
  void write(const std::string& rel, const std::string& text) {
    std::filesystem::path p = dir.path() + "/" + rel;
    std::filesystem::create_directories(p.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the checker opens the file. Opening it also drops what an earlier case wrote.
    std::ofstream(p) << text;
  }
  // The faults of the definition and map given, one line each.
  std::string check(const std::string& mapText, const std::string& definition = kDefinition) {
    write("game-backgrounds/forest.lua", "return {}\n");
    // The map goes to this path whatever the definition says, which is how a definition naming
    // none.lua comes to point at a file that does not exist.
    write("resources/build/tilemap-lua-files/levels-small/l.lua", mapText);
    write("game-levels/l.lua", definition);
    // A new checker for each call keeps the faults of one case out of the report of the next.
    levelcheck::Checker c(dir.path());
    c.checkDefinition("game-levels/l.lua");
    std::string out;
    for (const auto& f : c.report().faults) out += f.line() + "\n";
    return out;
  }
};

// Changes only the first occurrence, in its own copy of the text. A search string that is not
// found fails the test and returns the text unchanged, so a stale case cannot pass unnoticed.
// EXPECT is used because ASSERT cannot return from a function that gives back a value.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
  auto at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// An empty string means not one fault was reported, so this also guards the base text that the
// cases below are cut from.
TEST_F(LevelCheck, AValidLevelPasses) { EXPECT_EQ(check(map()), ""); }

TEST_F(LevelCheck, EachFaultIsReportedWithItsFileAndWhatIsWrong) {
  const std::string m = map();
  const std::string mapFile = "resources/build/tilemap-lua-files/levels-small/l.lua: ";
  struct Case {
    // Names the case in a failure message and plays no part in the check.
    const char* what;
    std::string map, definition, expected;
  };
  // Some rows mark the near side of a limit and expect no fault: 5 shots pass where 7 do not, and
  // a brick at column 24, four cells from the pig, passes where one at column 21 overlaps it. The
  // dragon takes tile id 0, which no cell of the plain map paints.
  const Case cases[] = {
      {"no cannon id", map(R"(["uses"] = "3")"), kDefinition,
       mapFile + "cell (0, 0) cannon-stand-forest: its cannon object has no id"},
      {"a number that is none", map(R"(["id"] = "1", ["uses"] = "three")"), kDefinition,
       mapFile + "object 1 (cannon): property uses is not a number"},
      {"more shots than a cannon holds", map(R"(["id"] = "1", ["uses"] = "7")"), kDefinition,
       mapFile +
           "cell (0, 0) cannon-stand-forest: its cannon object asks for 7 shots and gets 5: a cannon holds 1 to 5"},
      {"no shots", map(R"(["id"] = "1", ["uses"] = "0")"), kDefinition,
       mapFile + "cell (0, 0) cannon-stand-forest: its cannon object asks for 0 shots and gets 5"},
      {"the most shots a cannon holds", map(R"(["id"] = "1", ["uses"] = "5")"), kDefinition, ""},
      {"no enemy", replaced(m, "[\"type\"] = \"pig\"", "[\"type\"] = \"crate-small\""), kDefinition,
       mapFile + "no enemy: the level is won before its first shot"},
      {"a kind without a rig",
       replaced(m, "\"pig\" } }", "\"pig\" } }, { id = 0, properties = { [\"type\"] = \"dragon\" } }"), kDefinition,
       ""},  // a kind nobody paints is fine
      {"a painted kind without a rig",
       replaced(m, "{ id = 76, properties = { [\"type\"] = \"pig\" } }",
                "{ id = 76, properties = { [\"type\"] = \"triangle-wood-right-vflip\" } }"),
       kDefinition, mapFile + "cell (20, 24) triangle-wood-right-vflip: kind \"triangle-wood-right-vflip\" has no rig"},
      {"concave polygon", replaced(m, "{ x = 64, y = -32 }", "{ x = 32, y = -8 }, { x = 64, y = -32 }"), kDefinition,
       mapFile + "object 5 (collision-poly): is not a convex shape"},
      {"object outside", replaced(m, "x = 0, y = 448, width = 640", "x = 0, y = 448, width = 960"), kDefinition,
       mapFile + "object 4 (collision): lies outside the map"},
      {"off the grid", replaced(m, "x = 320, y = 320", "x = 321, y = 320"), kDefinition,
       mapFile + "object 3 (anchor): is not on the cell grid"},
      {"misaligned drawn tileset", replaced(m, "firstgid = 11265", "firstgid = 11266"), kDefinition,
       mapFile + "tileset \"forest_terrain_tileset\": firstgid 11266 where the ranges say 11265"},
      {"missing anchor", replaced(m, "[\"id\"] = \"2\"", "[\"id\"] = \"5\""), kDefinition,
       "game-levels/l.lua: groups: its preview names anchor 2, which "
       "resources/build/tilemap-lua-files/levels-small/l.lua lacks"},
      {"missing map", m, replaced(kDefinition, "levels-small/l.lua", "levels-small/none.lua"),
       "game-levels/l.lua: tiledFile: could not find tiledFile "
       "resources/build/tilemap-lua-files/levels-small/none.lua"},
      {"bad cheat mode", m, replaced(kDefinition, "previewGroup = 1,", "previewGroup = 1, cheatMode = \"cheap\","),
       "game-levels/l.lua: cheatMode: \"cheap\" is none of on, mansion, free, special, off"},
      {"bodies inside each other", map(R"(["id"] = "1")", 21), kDefinition,
       mapFile + "cell (20, 24) pig: its body starts inside the body of cell (21, 24) brick"},
      {"a brick beside the pig", map(R"(["id"] = "1")", 24), kDefinition, ""},
      {"preview group missing", m, replaced(kDefinition, "previewGroup = 1,", "previewGroup = 2,"),
       "game-levels/l.lua: previewGroup: names no entry of groups"},
  };
  for (const auto& c : cases) {
    std::string got = check(c.map, c.definition);
    // An empty expectation demands a report without faults. Any other needs only to appear
    // somewhere in the report, so a case may raise further faults and may leave off the end of a
    // message.
    if (c.expected.empty()) {
      EXPECT_EQ(got, "") << c.what;
    } else {
      EXPECT_NE(got.find(c.expected), std::string::npos) << c.what << ":\n" << got;
    }
  }
}

}  // namespace
