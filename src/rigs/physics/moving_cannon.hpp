#pragma once
// The moving cannon (`physics-movingcannon`): a floating cannon (`gameplay-cannon-float`) riding a
// moving platform 96 units above the platform's centre. The rig hands back the cannon itself, so
// the scene and the play machine treat it as any other cannon; the cannon's place is the
// platform's, and the map's distance and vector go to the platform.
//
// The camera anchor the cannon rig made rides with the cannon, so the camera frames the cannon
// where it is.
#include <memory>

#include "rigs/physics/level_rig_args.hpp"

namespace game {

class GameplayCannon;
class MovingPlatform;

inline constexpr double kMovingCannonRise = 96;

struct MovingCannon {
  std::shared_ptr<GameplayCannon> cannon;
  std::shared_ptr<MovingPlatform> platform;
};

// Raises when the floating cannon's theme is missing from the cannon themes.
MovingCannon loadMovingCannon(Environment& env, const LevelRigArgs& args);

}  // namespace game
