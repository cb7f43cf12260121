// Boundaries, terrain polygons and collision tiles on a real level world.
#include "rigs/physics/boundaries.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "code/error.hpp"
#include "level_physics_support.hpp"
#include "rigs/physics/collision_tiles.hpp"

namespace {

using testing_level::LevelPhysics;
using Boundaries = LevelPhysics;

TEST_F(Boundaries, AZeroThicknessFloorLineStopsTheWolfAndCountsAsABoundary) {
  // The numbers are the two end points, x before y, and the last flag makes a kill wall. Both ends
  // share y -228, so the floor has no height at all.
  auto floor = game::loadBoundary(env(), {layer, world, 500, -228, -500, -228, false});
  ASSERT_EQ(floor->fixtures().size(), 1u);
  EXPECT_EQ(floor->fixtures()[0]->isType(game::PHYSICS_TYPE_BOUNDARY), true);
  EXPECT_EQ(floor->fixtures()[0]->isType(game::PHYSICS_TYPE_OBSTACLE), false);
  auto w = wolf(0, 0);
  steps(180);
  // The wolf's box reaches 32 below its centre, so it rests at -228 + 32 = -196. The tolerance of
  // 2 leaves room for the small gap the solver keeps between shapes.
  EXPECT_NEAR(w.body().getLoc().y, -228 + 32, 2);
  // Landing hard enough: a dust cloud 30 below the wolf's centre.
  ASSERT_FALSE(scene->emits.empty());
  EXPECT_EQ(scene->emits[0].key, "dustcloud");
  EXPECT_FALSE(world->isTracked(floor.get()));
}

TEST_F(Boundaries, ACeilingIsStillABoundaryAndAKillWallPublishesAtEveryStep) {
  auto ceiling = game::loadBoundary(env(), {layer, world, 0, 300, 100, 300, false});
  // ceilingFilter changes the collision category, yet the fixture must still answer to the
  // boundary type, since other code may tell boundaries by type and not by category.
  ceiling->ceilingFilter();
  EXPECT_EQ(ceiling->fixtures()[0]->fixture->getCategory(), game::PHYSICS_CATEGORY_CEILING);
  EXPECT_EQ(ceiling->fixtures()[0]->isType(game::PHYSICS_TYPE_BOUNDARY), true);

  auto wall = game::loadBoundary(env(), {layer, world, -128, -228, -128, 4000, true});
  int kills = 0;
  wall->setListener(game::Boundary::EVENT_KILL, [&] { ++kills; });
  // The box is 32 wide on either side of its centre, so at x -160 its right edge already lies on
  // the wall at -128 and the push to the right keeps it pressed there.
  auto w = wolf(-160, 0);
  w.body().setLinearVelocity(400, 0);
  steps(20);
  EXPECT_GT(kills, 1);                // once per post-solve step of the touch
  EXPECT_TRUE(scene->emits.empty());  // no dust at a kill wall
}

TEST_F(Boundaries, APolygonDrawnEitherWayGivesTheSameGround) {
  const std::vector<double> ccw = {-200, -100, 200, -100, 200, 0, -200, 0};
  std::vector<double> cw;
  // Walks the points from last to first but keeps x before y inside a pair: the first pushed is
  // (-200, 0), then (200, 0). Reversing the flat list would swap the coordinates.
  for (std::size_t i = ccw.size(); i >= 2; i -= 2) {
    cw.push_back(ccw[i - 2]);
    cw.push_back(ccw[i - 1]);
  }
  double rest[2];
  for (int k = 0; k < 2; ++k) {
    auto p = game::loadPolygon(env(), {layer, world, k == 0 ? ccw : cw, false});
    auto w = wolf(0, 300);
    steps(240);
    rest[k] = w.body().getLoc().y;
    // The polygon and the wolf of this round must be gone, and one step run, before the next
    // round; otherwise the second wolf could land on the first round's bodies.
    p->cleanUp();
    w.sprite->cleanUp();
    steps(1);
  }
  EXPECT_NEAR(rest[0], 32, 2);
  EXPECT_NEAR(rest[0], rest[1], 0.5);
}

TEST_F(Boundaries, OutlinesAreCheckedAndTheirDuplicatePointsDropped) {
  // Both the repeated first point and the closing copy of it go, leaving three points. In the next
  // check the repeat leaves two, too few for a polygon, so it throws.
  EXPECT_EQ(game::cleanOutline({0, 0, 0, 0, 10, 0, 10, 10, 0, 0}), (std::vector<double>{0, 0, 10, 0, 10, 10}));
  EXPECT_THROW(game::cleanOutline({0, 0, 10, 0, 10, 0}), game::ScriptError);
  EXPECT_THROW(game::loadPolygon(env(), {layer, world, {0, 0, 10, 0, 20, 0}, false}), game::ScriptError);
  // A bow tie crosses itself.
  EXPECT_THROW(game::loadPolygon(env(), {layer, world, {0, 0, 10, 10, 10, 0, 0, 10}, false}), game::ScriptError);
  // A concave outline of ten points is cut into convex pieces.
  auto p = game::loadPolygon(
      env(), {layer, world, {0, 0, 100, 0, 100, 100, 80, 100, 80, 20, 60, 20, 60, 100, 20, 100, 20, 20, 0, 20}, false});
  EXPECT_GT(p->fixtures().size(), 1u);
}

// Uses the shoelace sum, which is twice the signed area and positive for counter-clockwise points.
// The modulo joins the last point to the first. A 64 by 64 square sums to 8192 and yields 4096.
double area(const game::CollisionTileDef& d) {
  double a = 0;
  for (int i = 0; i < d.pieceCount; ++i) {
    const auto& p = d.pieces[i];
    double s = 0;
    for (int k = 0; k < p.count; ++k) {
      const auto& u = p.points[k];
      const auto& v = p.points[(k + 1) % p.count];
      s += u.x * v.y - v.x * u.y;
    }
    EXPECT_GT(s, 0) << d.rig << " piece " << i << " must run counter-clockwise";
    a += s / 2;
  }
  return a;
}

TEST(CollisionTiles, EveryTileCoversItsOutline) {
  // Areas follow from the 64-unit tile: a slope is half of 4096, and a stair three quarters, 3072.
  // Overlapping pieces would be counted twice and a gap would be missed from the sum, so either
  // changes the total.
  const std::map<std::string_view, double> expected = {
      {"physics-collision-block", 4096},  {"physics-collision-slope1", 2048}, {"physics-collision-slope2", 2048},
      {"physics-collision-slope3", 2048}, {"physics-collision-slope4", 2048}, {"physics-collision-stair1", 3072},
      {"physics-collision-stair2", 3072}};
  ASSERT_EQ(game::collisionTiles().size(), expected.size());
  for (const auto& d : game::collisionTiles()) EXPECT_DOUBLE_EQ(area(d), expected.at(d.rig)) << d.rig;
}

TEST_F(Boundaries, AnOutlineThatIsNoConvexPolygonIsRefused) {
  // Three points on one line enclose no area. The fourth entry is filler, as the count of 3 ends
  // the piece before it.
  game::CollisionTileDef line{
      "physics-collision", {game::CollisionPiece{3, {eng::Vec2{0, 0}, eng::Vec2{10, 0}, eng::Vec2{20, 0}, {}}}}, 1};
  EXPECT_THROW(game::loadCollisionTile(env(), line, world, 0, 0), game::ScriptError);
}

TEST_F(Boundaries, AStairTileIsAStepUpToTheRight) {
  // The index relies on the table's order, so the name is asserted before anything is built on it.
  const auto& stair1 = game::collisionTiles()[5];
  ASSERT_EQ(stair1.rig, "physics-collision-stair1");
  auto t = game::loadCollisionTile(env(), stair1, world, 0, 0);
  EXPECT_TRUE(world->isTracked(t.get()));
  EXPECT_EQ(t->physics->fixtures.size(), 2u);
  auto left = wolf(-16, 100), right = wolf(16, 200);
  // Small boxes: one on each half of the step.
  for (auto* w : {&left, &right}) {
    // The standard box is 64 wide and would straddle both halves of the step. An 8-unit box fits
    // on one half, but a new fixture needs its own density and wolf filter. The rest heights are
    // then 0 + 4 and 32 + 4.
    w->sprite->physics->fixtures.front()->fixture->destroy();
    auto f = w->sprite->physics->addRect({8, 8});
    f->fixture->setDensity(1);
    f->setFilter(game::PHYSICS_CATEGORY_WOLF, game::PHYSICS_MASK_WOLF);
  }
  steps(240);
  EXPECT_NEAR(left.body().getLoc().y, 4, 2);  // polygons keep a skin of about a unit
  EXPECT_NEAR(right.body().getLoc().y, 36, 2);
}

}  // namespace
