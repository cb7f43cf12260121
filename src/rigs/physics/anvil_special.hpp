#pragma once
// The special anvil (`physics-anvil-special`) of the anvil-rain cheat: it falls through everything
// but boundaries, calling onKill on each object it passes (brimstone where that object was), lands
// on the first floor, boundary line or terrain below (ceilings are not in its mask), shakes the
// camera, and blows up at the first boundary contact 0.5 s or more after its first landing.
//
// Built once, never restored: a level restart leaves it wherever it is in its fall. It stays in the
// world's tracked set until it blows up. The cheat follows it through getLoc and waits for
// isDestroyed.
#include <memory>

#include "rigs/level/physics_object.hpp"

namespace eng {
class Transform;
}

namespace game {

class Layer;
class ParticleEmitter;
class Sound;
class Thread;

struct SpecialAnvilDef {
  std::shared_ptr<Layer> layer;
  std::shared_ptr<GameplayWorld> world;
  double x = 0, y = 0;
  // The scene camera the landing shakes; none shakes a transform of its own, so nothing visible.
  std::shared_ptr<eng::Transform> camera;
};

inline constexpr double kSpecialAnvilWidth = 195, kSpecialAnvilHeight = 91;
// The impulse over which a landing is heard.
inline constexpr double kSpecialAnvilHitImpulse = 0.5;
// From the first landing to the moment a boundary contact blows it up.
inline constexpr double kSpecialAnvilFuse = 0.5;
// The trail starts this long after the anvil is made.
inline constexpr double kSpecialAnvilTrailDelay = 0.05;
// The shake's moves of the camera in y, each over 0.05 s.
inline constexpr double kSpecialAnvilShake[] = {5, -5, 5, -5, 3, -3, 1, -1};
inline constexpr double kSpecialAnvilShakeStep = 0.05;

class SpecialAnvil : public PhysicsActor {
 public:
  std::shared_ptr<PhysicsFixture> fixture;
  bool bounced = false;     // the first landing happened
  bool readytodie = false;  // 0.5 s have passed since it

  eng::Vec2 getLoc() const { return location(); }
  const std::shared_ptr<ParticleEmitter>& trail() const { return trail_; }

  void contact(eng::ContactPhase phase, PhysicsFixture* other, eng::Contact& c);

 private:
  friend std::shared_ptr<SpecialAnvil> loadSpecialAnvil(Environment& env, const SpecialAnvilDef& def);
  void land(double impulse);
  void blowUp();

  std::weak_ptr<Environment> env_;
  std::shared_ptr<eng::Transform> camera_;
  std::shared_ptr<ParticleEmitter> trail_;
  std::shared_ptr<Sound> hitSound_;
  std::shared_ptr<Thread> shakeThread_;
};

std::shared_ptr<SpecialAnvil> loadSpecialAnvil(Environment& env, const SpecialAnvilDef& def);

// The camera as the rig's registry entry takes it in its fifth argument.
inline constexpr const char* kCameraTransformTag = "CameraTransform";
lua::Value cameraTransformHandle(const std::shared_ptr<eng::Transform>& camera);

}  // namespace game
