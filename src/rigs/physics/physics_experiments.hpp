#pragma once
// The dormant experiments rig "physics-experiments" (no scene loads it): three kinematic bodies
// that answer only as boundaries, each with a picture parented to it: a bar that spins, a lift
// that carries a prop up and down, and a crusher that drops when the wolf walks under it and
// climbs back.
#include <memory>

#include "code/elements/element.hpp"
#include "engine/physics/body.hpp"

namespace eng {
class Transform;
}

namespace game {

class Environment;
class GameplayWorld;
class Layer;
class Sprite;
class Thread;

struct PhysicsExperimentsDef {
  std::shared_ptr<Layer> layer;
  std::shared_ptr<GameplayWorld> world;
  std::shared_ptr<eng::Transform> carried;  // parented to the lift; none: the lift goes empty
};

class PhysicsExperiments : public Element {
 public:
  static constexpr double kLiftTop = 750, kLiftBottom = 250, kLiftSpeed = 256;
  static constexpr double kCrusherTop = 550, kCrusherBottom = -64, kCrushSpeed = 2048, kRetractSpeed = 64;

  PhysicsExperiments() : Element("physics experiments") {}

  std::shared_ptr<eng::Body> bar, lift, crusher;
  std::shared_ptr<Sprite> barPicture, liftPicture, crusherPicture;
  // The crusher's flags, shared by the scene under these names.
  bool crushme = false, retracting = false;

  // A wolf entered the crusher's sensor.
  void wolfUnderCrusher();
  // One frame of the lift's and the crusher's motion.
  void motionFrame();

 private:
  friend std::shared_ptr<PhysicsExperiments> loadPhysicsExperiments(Environment&, const PhysicsExperimentsDef&);
  std::shared_ptr<Thread> motion_;
};

std::shared_ptr<PhysicsExperiments> loadPhysicsExperiments(Environment& env, const PhysicsExperimentsDef& def);

}  // namespace game
