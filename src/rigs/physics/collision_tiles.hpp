#pragma once
// The seven collision tiles (`physics-collision-block`, `-slope1` to `-slope4`, `-stair1`,
// `-stair2`): 64 x 64 static shapes on the physics object base (tracked, never drawn, no reset),
// one row each of one table. A stair's L-shaped outline is solid as two convex boxes.
#include <array>
#include <memory>
#include <span>
#include <string_view>

#include "rigs/level/physics_object.hpp"

namespace game {

struct CollisionPiece {
  int count = 0;  // points used
  std::array<eng::Vec2, 4> points{};
};

struct CollisionTileDef {
  std::string_view rig;
  // The convex pieces that make the tile's outline solid, in body coordinates (y up).
  std::array<CollisionPiece, 2> pieces{};
  int pieceCount = 1;
};

std::span<const CollisionTileDef> collisionTiles();

class CollisionTile : public PhysicsActor {
 public:
  static constexpr double kImpactImpulse = 0.5;
};

// physics-collision: the tile's pieces, the world and the spawn point.
std::shared_ptr<CollisionTile> loadCollisionTile(Environment& env, const CollisionTileDef& def,
                                                 const std::shared_ptr<GameplayWorld>& world, double x, double y);

}  // namespace game
