#pragma once
// `gameplay-dead-wolf`, a sprite rig that no level loads: the wolf's dizzy frames looping at half
// speed, rising 256 units over 2 s as it fades out, then put back where it started (faded).
#include <memory>

namespace game {

class Environment;
class Layer;
class Sprite;

inline constexpr int kDeadWolfFirstFrame = 82, kDeadWolfLastFrame = 85;
inline constexpr double kDeadWolfRise = 256, kDeadWolfTime = 2;

std::shared_ptr<Sprite> loadDeadWolf(Environment& env, const std::shared_ptr<Layer>& layer, double x, double y);

}  // namespace game
