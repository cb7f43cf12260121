/*
 * A dynamic cast on the environment's scene, answering nullptr without a scene too.
 */
#include "rigs/level/gameplay_level.hpp"

#include "code/elements/environment.hpp"
#include "code/elements/scene.hpp"

namespace game {

GameplayLevel* gameplayLevelOf(Environment& env) {
  auto s = env.scene();
  return s ? dynamic_cast<GameplayLevel*>(s.get()) : nullptr;
}

}  // namespace game
