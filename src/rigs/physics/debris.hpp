#pragma once
// What dead enemies and opened chests throw into a level: pork pieces (`physics-pork`) and coins
// and gems (`physics-booty`). Both are thrown up as they are made, meet only boundaries and
// ceilings, stay in the world's tracked set while they fly (so the play machine waits for them),
// and go at their third bounce; booty is collected then. Neither has a reset: a restart leaves the
// pieces in flight alone.
#include <memory>

#include "code/kinds/sprite.hpp"
#include "rigs/level/physics_object.hpp"

namespace game {

class Environment;
class Layer;
class GameplayWorld;

inline constexpr double kDebrisMass = 0.05;
inline constexpr double kDebrisThrow = 0.35;
inline constexpr double kFurThrow = 0.2;
inline constexpr double kSmallExplosionRadius = 64;
// Pieces bounce down to this approach speed (world units a second), so the third bounce comes.
inline constexpr double kDebrisBounceSpeed = 10;

struct DebrisDef {
  std::shared_ptr<Layer> layer;
  std::shared_ptr<GameplayWorld> world;
  double x = 0, y = 0;
};

std::shared_ptr<Sprite> loadPork(Environment& env, const DebrisDef& def);

// A Booty value (BOOTY_ANYTHING_RANDOM, BOOTY_COIN_RANDOM, BOOTY_GEM_RANDOM or one kind) resolved to
// one of the six coins and gems, with the game's random numbers.
int resolveBooty(int kind);
std::shared_ptr<Sprite> loadBooty(Environment& env, const DebrisDef& def, int kind);

// Two rigs of the family that no level loads (`physics-fur`, `physics-explosion-small`): a flying
// scrap of fur thrown like a pork piece (awake, drawn at priority 21, not tracked, silent, thrown
// with 0.2), gone at its third bounce; and a heavy ball of radius 64 that blocks like a hard
// obstacle but lets the wolf and the enemies pass through.
std::shared_ptr<Sprite> loadFur(Environment& env, const DebrisDef& def, int picture);
std::shared_ptr<PhysicsActor> loadSmallExplosion(Environment& env, const DebrisDef& def);

}  // namespace game
