#pragma once
// The bird (`physics-bird`): a dormant flying critter that no scene loads. A looping flipbook on a
// body that meets only the wolf; at the wolf's touch it writes "collide!", puffs a dust cloud where
// the wolf is and is gone. The one push it gets at build is all that keeps it up.
#include <memory>
#include <optional>

#include "code/kinds/sprite.hpp"
#include "rigs/level/gameplay_world.hpp"

namespace game {

class Layer;
class ParticleEffect;

// The six kinds, each with its frames of the gameplay flipbook and its box. The game constants
// give them no values: these are the rig's own.
enum BirdKind { BIRD_TUCAN = 1, BIRD_BLUE, BIRD_GREEN, BIRD_EAGLE, BIRD_RED, BIRD_DUCK };

struct BirdKindRow {
  int first, last;  // frames of the gameplay flipbook
  double width, height;
};
inline constexpr BirdKindRow kBirdKinds[] = {
    {35, 38, 70, 19}, {39, 42, 48, 31}, {43, 46, 48, 31}, {47, 50, 68, 18}, {51, 54, 52, 18}, {55, 58, 64, 20},
};

struct BirdDef {
  std::optional<int> kind;  // none: one drawn from BIRD_TUCAN to BIRD_DUCK
  // The layer and world the bird lives in (what it would read from the scene's shared names).
  std::shared_ptr<Layer> layer;
  std::shared_ptr<GameplayWorld> world;
};

struct Bird {
  int kind = BIRD_TUCAN;
  std::shared_ptr<Sprite> sprite;
  std::shared_ptr<ParticleEffect> dust;
};

// A kind outside BIRD_TUCAN..BIRD_DUCK is drawn at random as an absent one is.
std::shared_ptr<Bird> loadBird(Environment& env, const BirdDef& def);

}  // namespace game
