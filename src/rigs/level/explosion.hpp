#pragma once
// Explosions (`gameplay-explosion`, `gameplay-explosion-death`): a blast that lasts one physics
// step. It pushes every block and enemy it overlaps away from its centre and calls each one's
// onExplosion, so each decides for itself whether it cracks, breaks or dies.
//
// The blast is a dynamic sensor body that gravity does not move (a static sensor would miss
// sleeping and kinematic bodies): built on the second frame after the rig is loaded, destroyed on
// the third, so exactly one step lies between.
#include <memory>

#include "rigs/level/physics_object.hpp"

namespace game {

class Environment;
class Layer;

struct ExplosionDef {
  std::shared_ptr<Layer> layer;
  std::shared_ptr<GameplayWorld> world;
  double x = 0, y = 0;
  bool small = false;     // radius 64, else 256
  bool particles = true;  // the death blast of the slot cheat shows none (and is always small)
};

inline constexpr double kSmallBlastRadius = 64;
inline constexpr double kBigBlastRadius = 256;
inline constexpr double kBlastPush = 100;

// Starts a blast; it runs by itself and nobody holds it.
void loadExplosion(Environment& env, const ExplosionDef& def);

}  // namespace game
