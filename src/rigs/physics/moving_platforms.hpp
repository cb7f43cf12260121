#pragma once
// The moving platforms and the trampoline: kinematic bodies that the physics never moves.
//
// A moving platform (`physics-movingplatform` is the bare base: a kinematic body with no picture
// and no fixture; the rows of kPlatforms add their look and fixture) travels back and forth along
// its vector: it leaves its spawn point, turns once it is `distance` beyond its origin on either
// axis, runs through the origin to `distance` on the other side, and so on. The map object on its
// cell sets the vector and the distance. The moving cannon rides one (the cannon platform row).
//
// The trampoline (`physics-trampoline`) is a fixed spring with restitution 1, built once.
#include <memory>
#include <optional>
#include <string_view>

#include "generated/sprite_indices.hpp"
#include "rigs/level/level_rig_args.hpp"
#include "rigs/level/physics_object.hpp"

namespace game {

class Thread;

// The look and fixture a platform adds to the base.
struct PlatformDef {
  std::string_view name;  // the registered rig name (empty for the cannon's platform)
  int picture = 0;        // in the gameplay deck
  double friction = 0.5, restitution = 0;
  bool isMovingPlatform = true;  // the wolf counts as riding it while it touches the fixture
};

inline constexpr double kPlatformWidth = 192, kPlatformHeight = 32;
inline constexpr double kPlatformDefaultDistance = 160;

inline constexpr PlatformDef kPlatforms[] = {
    {"physics-movingplatform1", SD_GAMEPLAY_MOVING_PLATFORM1, 0.5, 0, true},
    {"physics-movingplatform2", SD_GAMEPLAY_MOVING_PLATFORM2, 0.1, 0.2, true},
};
inline constexpr PlatformDef kCannonPlatform = {"", SD_GAMEPLAY_MOVING_PLATFORM2, 0.5, 0, false};

// One step of the back-and-forth: the velocity after the platform is found at `at`, `distance` from
// `origin` being the turn on each axis. Each component takes its sign from the side it turns from.
eng::Vec2 platformVelocity(eng::Vec2 at, eng::Vec2 origin, double distance, eng::Vec2 vector, eng::Vec2 current);

class MovingPlatform : public PhysicsActor {
 public:
  bool hasProperties() const override { return true; }
  // The motion settings; a value that is no finite number is ignored, a negative distance counts
  // as its size.
  bool setDistance(double d) override;
  bool setVector(double x, double y) override;

  double distance() const { return distance_; }
  eng::Vec2 vector() const { return vector_; }
  // Taken on the motion's first frame and kept for the rig's whole life, through every restart.
  std::optional<eng::Vec2> origin() const { return origin_; }
  eng::Vec2 currentVelocity() const { return current_; }
  const PlatformDef* look() const { return look_; }
  std::shared_ptr<PhysicsFixture> fixture;

  // The motion's frame: the first takes the origin and the vector, every one turns and sets the
  // body's velocity.
  void motionFrame();

 private:
  friend std::shared_ptr<MovingPlatform> loadMovingPlatform(Environment& env, const PlatformDef* look,
                                                            const LevelRigArgs& args);
  void build();

  const PlatformDef* look_ = nullptr;
  std::weak_ptr<Layer> layer_;
  eng::Vec2 spawn_;
  double distance_ = kPlatformDefaultDistance;
  eng::Vec2 vector_;
  std::optional<eng::Vec2> origin_;
  eng::Vec2 current_;
  std::shared_ptr<Thread> motion_;
};

// A platform with the look of the row (none: the bare base), its motion started.
std::shared_ptr<MovingPlatform> loadMovingPlatform(Environment& env, const PlatformDef* look, const LevelRigArgs& args);

inline constexpr double kTrampolineWidth = 320, kTrampolineHeight = 80;

class Trampoline : public PhysicsActor {
 public:
  std::shared_ptr<PhysicsFixture> fixture;
};

std::shared_ptr<Trampoline> loadTrampoline(Environment& env, const LevelRigArgs& args);

}  // namespace game
