/*
 * Builds static level tiles from convex pieces, each piece becoming one polygon fixture on a
 * single body. The table rows give fixed shapes, the general `physics-collision` rig fills the
 * same kind of row from its arguments, and both go through loadCollisionTile. The fixtures of one
 * tile share one sound, played from their post-solve handlers when the wolf hits hard enough.
 */
#include "rigs/physics/collision_tiles.hpp"

#include <string>

#include "code/elements/registry.hpp"
#include "code/error.hpp"
#include "code/kinds/sound.hpp"
#include "rigs/level/level_rig_args.hpp"
#include "shell/constants/game_constants.hpp"

namespace game {
namespace {

constexpr const char* kSoftImpactSound = "resources/sound/Wolf_Impact_Soft_1.L.wav";

constexpr CollisionPiece tri(eng::Vec2 a, eng::Vec2 b, eng::Vec2 c) { return {3, {a, b, c, {}}}; }
// Corners run counterclockwise as long as x0 < x1 and y0 < y1; the triangles below keep the same
// turn.
constexpr CollisionPiece box(double x0, double y0, double x1, double y1) {
  return {4, {eng::Vec2{x0, y0}, eng::Vec2{x1, y0}, eng::Vec2{x1, y1}, eng::Vec2{x0, y1}}};
}

// Slopes 1 to 4 have their right angle at the lower right, lower left, upper right and upper left
// corner, so slope1 rises to the right while slope3 and slope4 hang from above.
constexpr CollisionTileDef kTiles[] = {
    {"physics-collision-block", {box(-32, -32, 32, 32)}, 1},
    {"physics-collision-slope1", {tri({32, 32}, {-32, -32}, {32, -32})}, 1},
    {"physics-collision-slope2", {tri({32, -32}, {-32, 32}, {-32, -32})}, 1},
    {"physics-collision-slope3", {tri({32, 32}, {-32, 32}, {32, -32})}, 1},
    {"physics-collision-slope4", {tri({-32, -32}, {32, 32}, {-32, 32})}, 1},
    // Lower half plus the upper right quarter: a step up to the right.
    {"physics-collision-stair1", {box(-32, -32, 32, 0), box(0, 0, 32, 32)}, 2},
    // Lower half plus the upper left quarter: a step up to the left.
    {"physics-collision-stair2", {box(-32, -32, 32, 0), box(-32, 0, 0, 32)}, 2},
};

}  // namespace

std::span<const CollisionTileDef> collisionTiles() { return kTiles; }

std::shared_ptr<CollisionTile> loadCollisionTile(Environment& env, const CollisionTileDef& def,
                                                 const std::shared_ptr<GameplayWorld>& world, double x, double y) {
  auto t = makePhysicsActor<CollisionTile>(env, {world, false});
  auto sound = makeSound(env, kSoftImpactSound);
  // Without a world the tile comes back bare, with no fixture or handler.
  if (!world) return t;
  t->physics->setBodyType(eng::BodyType::Static);
  t->physics->setLoc(x, y);
  for (int i = 0; i < def.pieceCount; ++i) {
    std::vector<double> coords;
    for (int k = 0; k < def.pieces[i].count; ++k) {
      coords.push_back(def.pieces[i].points[k].x);
      coords.push_back(def.pieces[i].points[k].y);
    }
    auto f = t->physics->addPolygon(coords);
    // Stops before the lines below use a null fixture.
    if (!f->fixture) raise(std::string(def.rig) + ": the outline is not a convex polygon of 3 to 8 points");
    f->setFilter(PHYSICS_CATEGORY_BOUNDARY, PHYSICS_MASK_BOUNDARY);
    f->fixture->setFriction(1);
    t->onContact(
        f, eng::ContactPhase::PostSolve,
        [sound](PhysicsActor&, eng::ContactPhase, PhysicsFixture&, PhysicsFixture* other, eng::Contact& c) {
          // An unset answer from isType counts as not the wolf. The limit is exclusive: an impulse
          // of exactly 0.5 stays silent.
          if (other && other->isType(PHYSICS_TYPE_WOLF) == true && c.normalImpulse() > CollisionTile::kImpactImpulse)
            sound->play();
        });
  }
  return t;
}

namespace {
const bool registered = [] {
  // physics-collision(vertices, world, x, y): the common base, for one convex outline of 3 or 4 points.
  Registry::instance().addRig("physics-collision", [](Environment& env, const Args& a) -> Results {
    CollisionTileDef def{"physics-collision", {}, 1};
    if (!a.empty() && a[0].isTable()) {
      // Takes coordinates in pairs up to four points: ten numbers use the first eight, and a lone
      // last number is dropped.
      const auto& v = a[0].asTable().array;
      for (std::size_t i = 0; i + 1 < v.size() && def.pieces[0].count < 4; i += 2)
        def.pieces[0].points[static_cast<std::size_t>(def.pieces[0].count++)] = {v[i].asNumber(), v[i + 1].asNumber()};
    }
    auto world = a.size() > 1 ? gameplayWorldOf(a[1]) : nullptr;
    const double x = a.size() > 2 && a[2].isNumber() ? a[2].asNumber() : 0;
    const double y = a.size() > 3 && a[3].isNumber() ? a[3].asNumber() : 0;
    return {levelObjectHandle(loadCollisionTile(env, def, world, x, y))};
  });
  // The lambdas hold references to the rows, which stay valid because kTiles has static storage.
  for (const CollisionTileDef& def : kTiles)
    Registry::instance().addRig(std::string(def.rig), [&def](Environment& env, const Args& a) -> Results {
      const auto r = LevelRigArgs::from(a);
      return {levelObjectHandle(loadCollisionTile(env, def, r.world, r.x, r.y))};
    });
  return true;
}();
}  // namespace

}  // namespace game
