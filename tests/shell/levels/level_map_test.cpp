// The level frame and the two passes' plans, on the worked examples of a 200 x 160 small map.
#include "shell/levels/level_map.hpp"

#include <gtest/gtest.h>

#include "code/res/tiled.hpp"
#include "engine/log.hpp"
#include "shell/levels/level_definition.hpp"
#include "shell/levels/tile_kinds.hpp"

namespace {

using namespace game::levels;

// Gives the frame most tests here share: 160 rows of 16 pixels, 2560 in all, with the small
// level's object shift of 112. The tests pass hand-made objects and tiles through it and compare
// the points and plans that come out. In the file y runs down from the top, in the level it runs
// up: with these values a file y becomes 2560 - y - 224.
LevelFrame smallFrame(double screenY = 640) { return {160, 16, 112, screenY, 640}; }

MapObject object(std::string type, double x, double y, double w, double h,
                 std::map<std::string, std::string> props = {}, std::vector<eng::Vec2> poly = {}) {
  MapObject o;
  o.type = std::move(type);
  o.x = x, o.y = y, o.width = w, o.height = h;
  o.properties = std::move(props);
  o.isPolygon = !poly.empty();
  o.polygon = std::move(poly);
  return o;
}

game::tiled::PropertyTile tile(double x, double y, const std::string& kind) {
  auto props = lua::Table::make();
  props->set(std::string("type"), lua::Value(kind));
  game::tiled::PropertyTile t;
  t.x = x, t.y = y;
  t.properties = lua::Value(props);
  return t;
}

TEST(LevelFrame, WorkedExampleOfTheSmallMap) {
  for (double screenY : {640.0, 768.0}) {  // a taller screen changes no level point
    const LevelFrame f = smallFrame(screenY);
    const struct {
      MapObject o;
      eng::Vec2 centre;
    } cases[] = {
        {object("cannon", 176, 2176, 256, 320), {304, 0}},
        {object("anchor", 128, 1600, 16, 16), {136, 728}},
        {object("collision", 0, 2496, 64, 64), {32, -192}},
    };
    // The centre lies half the size right of and below the top-left corner: the cannon gives 176 +
    // 128 = 304 and 2560 - 2176 - 224 - 160 = 0.
    for (const auto& c : cases) {
      EXPECT_DOUBLE_EQ(c.o.centre(f).x, c.centre.x) << c.o.type;
      EXPECT_DOUBLE_EQ(c.o.centre(f).y, c.centre.y) << c.o.type << " on a screen " << screenY << " high";
    }
    // The marked cell of a 256 x 320 kind in column 11, row 136: its record has x 176, y 368.
    const auto plan = planTilePass({tile(176, 368, "cannon-stand")}, f);
    // A record's y counts up from the bottom row: 368 / 16 = 23, and 159 - 23 = 136 from the top.
    // Row 136 starts at file y 2176, the cannon object's corner, so both reach the same centre.
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].column, 11);
    EXPECT_EQ(plan[0].rowFromTop, 136);
    EXPECT_DOUBLE_EQ(plan[0].centre.x, 304);
    EXPECT_DOUBLE_EQ(plan[0].centre.y, 0);
  }
  EXPECT_DOUBLE_EQ(LevelFrame({60, 64, 80, 640, 640}).levelPoint(0, 0).y, 64 * 60 - 304);
}

TEST(LevelFrame, PolygonsReachTheWorldCounterClockwise) {
  const LevelFrame f = smallFrame();
  // The object's origin 432, 2560 lands at 432, -224, and a drawn y of -64 raises a point to -160.
  // In the first case the path goes up, right and down, which is clockwise, so the points come out
  // last to first. The result is flat, x and y in turn.
  const struct {
    std::vector<eng::Vec2> points;
    std::vector<double> world;
  } cases[] = {
      // Clockwise as drawn (y down): reversed.
      {{{0, 0}, {0, -64}, {1280, -64}, {1280, 0}}, {1712, -224, 1712, -160, 432, -160, 432, -224}},
      // Counter-clockwise as drawn: kept.
      {{{0, 0}, {0, -64}, {-432, -64}, {-432, 0}}, {432, -224, 432, -160, 0, -160, 0, -224}},
      // The first three points on one line: kept.
      {{{0, 0}, {10, 0}, {20, 0}, {10, -10}}, {432, -224, 442, -224, 452, -224, 442, -214}},
  };
  for (const auto& c : cases) {
    const auto o = object("collision-poly", 432, 2560, 0, 0, {}, c.points);
    EXPECT_EQ(polygonPoints(o, f), c.world);
  }
}

TEST(LevelMapObjects, TheObjectPassPlansAnchorsBoxesPolygonsAndGems) {
  const std::vector<MapObject> objects = {
      object("anchor", 128, 1600, 16, 16, {{"id", "2"}}),
      object("collision-ceiling", 0, 0, 64, 32),
      object("collision-poly-ceiling", 432, 2560, 0, 0, {}, {{0, 0}, {0, -64}, {64, -64}}),
      object("gem-jumbo", 64, 2400, 64, 64),
      object("cannon", 176, 2176, 256, 320, {{"id", "1"}}),  // annotates: nothing in this pass
      object("", 0, 0, 10, 10),
  };
  // Each planned kind goes to its own list, while the cannon and the object with an empty type add
  // to none. The -ceiling ending of the type sets the flag on the box and the polygon alike.
  const auto p = planObjectPass(objects, smallFrame(), "m.lua");
  ASSERT_EQ(p.anchors.size(), 1u);
  EXPECT_EQ(p.anchors[0].id, 2);
  EXPECT_DOUBLE_EQ(p.anchors[0].halfWidth, 8);
  ASSERT_EQ(p.boxes.size(), 1u);
  EXPECT_TRUE(p.boxes[0].ceiling);
  EXPECT_DOUBLE_EQ(p.boxes[0].top - p.boxes[0].bottom, 32);
  ASSERT_EQ(p.polygons.size(), 1u);
  EXPECT_TRUE(p.polygons[0].ceiling);
  ASSERT_EQ(p.gems.size(), 1u);
  EXPECT_EQ(p.gems[0].rig, "gameplay-gem-jumbo");
}

// A property that is no number reads as no value, with a warning naming it: a setting keeps its
// default, and an anchor without a number id still cannot be placed.
TEST(LevelMapObjects, APropertyThatIsNoNumberReadsAsNoValueWithAWarning) {
  eng::LogCapture log;
  const MapObject cannon = object("cannon", 0, 0, 16, 16, {{"uses", "three"}, {"id", " 2 "}});
  EXPECT_FALSE(cannon.number("uses", "levels/m.lua"));
  EXPECT_EQ(cannon.number("id", "levels/m.lua"), 2);
  EXPECT_FALSE(cannon.number("direction", "levels/m.lua"));
  EXPECT_TRUE(log.contains("WARNING: levels/m.lua: object 0 (\"cannon\"): property 'uses' is not a number: \"three\""));
  // Spaces around a number are accepted and an absent property gives no value silently, so 'uses'
  // alone makes a line.
  EXPECT_EQ(log.lines().size(), 1u);

  const std::vector<MapObject> bad = {object("anchor", 0, 0, 16, 16, {{"id", "first"}})};
  try {
    planObjectPass(bad, smallFrame(), "levels/m.lua");
    // Reached only when nothing was thrown; without it a pass that accepts the anchor would leave
    // the test green.
    ADD_FAILURE();
  } catch (const LevelFileError& e) {
    EXPECT_STREQ(e.what(), "levels/m.lua: object 0 (\"anchor\"): an anchor needs its 'id'");
  }
}

TEST(LevelMapObjects, AMarkedCellTakesTheFirstObjectExactlyOnItsCorner) {
  std::vector<MapObject> objects = {
      object("cannon", 177, 2176, 256, 320, {{"id", "9"}}),  // one pixel off the grid
      object("cannon", 176, 2176, 256, 320, {{"id", "1"}}),
      object("cannon", 176, 2176, 256, 320, {{"id", "2"}}),
  };
  // Column 11 and row 136 of 16-pixel cells give the corner 176, 2176. The match is exact, so the
  // object at 177 is passed over. A match is also removed from the list: the second call gets the
  // next object on that corner and the third gets none.
  auto first = takeObjectAt(objects, 11, 136, 16, 16);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->properties["id"], "1");
  auto second = takeObjectAt(objects, 11, 136, 16, 16);  // a marked cell of another layer, same corner
  ASSERT_TRUE(second);
  EXPECT_EQ(second->properties["id"], "2");
  EXPECT_FALSE(takeObjectAt(objects, 11, 136, 16, 16));
  EXPECT_EQ(objects.size(), 1u);
}

TEST(LevelMapTiles, KindsWithoutARowAndATileWithoutATypeAreMarkedWithoutARig) {
  const auto plan = planTilePass({tile(0, 0, "triangle-wood-right-vflip"), tile(16, 0, "brick")}, smallFrame());
  EXPECT_EQ(plan[0].row, nullptr);
  ASSERT_NE(plan[1].row, nullptr);
  EXPECT_EQ(plan[1].row->rig, "physics-brick");
  game::tiled::PropertyTile typeless;
  typeless.properties = lua::Value(lua::Table::make());
  // An untyped tile keeps its entry in the plan, so the tile after it is still found at index 1.
  const auto marked = planTilePass({typeless, tile(16, 0, "brick")}, smallFrame());
  ASSERT_EQ(marked.size(), 2u);
  EXPECT_FALSE(marked[0].typed);
  EXPECT_EQ(marked[0].row, nullptr);
  EXPECT_TRUE(marked[1].typed);
}

TEST(TileKinds, EveryMarkerHasARowOrIsOneOfTheTwoWoodenTurnsWithoutARig) {
  for (const auto& m : markerTiles()) {
    if (m.kind == "triangle-wood-right-vflip" || m.kind == "triangle-wood-right-bflip") continue;
    EXPECT_NE(findTileRig(m.kind), nullptr) << m.kind;
  }
  const struct {
    const char* kind;
    const char* rig;
    double w, h;
  } given[] = {{"cannon-stand", "gameplay-cannon-stand", 256, 320},
               {"cannon-float-beach", "gameplay-cannon-float-forest", 192, 128},
               {"movingcannon", "physics-movingcannon", 256, 192},
               {"cinderblock", "physics-cinderblock", 64, 112},
               {"horizontal-short-plank", "physics-plank-horizontal-short", 192, 33},
               {"propeller-steel", "physics-propeller2", 576, 64}};
  for (const auto& g : given) {
    const TileRigRow* r = findTileRig(g.kind);
    ASSERT_NE(r, nullptr) << g.kind;
    EXPECT_EQ(r->rig, g.rig);
    EXPECT_EQ(r->width, g.w);
    EXPECT_EQ(r->height, g.h);
  }
  // A 64-pixel marker and its 16-pixel counterpart share their top-left corner on cannons.png.
  for (const auto& m64 : markerTiles()) {
    if (m64.tileset != "cannons" || m64.tileSize != 64) continue;
    // The 64-pixel sheet has 16 tiles a row and the 16-pixel sheet 64, so one large tile spans 4
    // small columns and 4 small rows, which are 256 ids. Id 17, row 1 and column 1, gives 256 + 4
    // = 260, small row 4 and column 4: both start at pixel 64, 64.
    const int id16 = 256 * (m64.id / 16) + 4 * (m64.id % 16);
    bool found = false;
    for (const auto& m16 : markerTiles())
      if (m16.tileset == "cannons" && m16.tileSize == 16 && m16.id == id16) {
        EXPECT_EQ(m16.kind, m64.kind);
        found = true;
      }
    // The kinds left out here may lack a counterpart; where one exists, the loop above has still
    // required the same kind.
    if (m64.kind.substr(0, 3) != "gem" && m64.kind != "cannon-float-left" && m64.id != 80) {
      EXPECT_TRUE(found) << m64.kind;
    }
  }
}

TEST(LevelBounds, SmallAndBigLevels) {
  // Both tops are the last value plus the third: -420 + 2560 = 2140 and -300 + 3840 = 3540. The
  // small level's lower bound is 128 above the last value, the big level's is the value itself.
  const auto s = levelBounds(false, 3200, 2560, -420);
  EXPECT_EQ(s.lower, -292);
  EXPECT_EQ(s.top, 2140);
  const auto b = levelBounds(true, 2560, 3840, -300);
  EXPECT_EQ(b.lower, -300);
  EXPECT_EQ(b.top, 3540);
}

}  // namespace
