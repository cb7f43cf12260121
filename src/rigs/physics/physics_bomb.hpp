#pragma once
// The wolf's bombs (`physics-bomb`): one big bomb and three small ones that the wolf builds parked
// (hidden, inactive, at the origin) and drops with its bomb and multi-bomb powers. A dropped bomb
// goes off at its first contact with anything but the wolf or another bomb: a small or big blast
// where it is, and on the next frame it is parked again, ready for the next shot.
#include <memory>

#include "rigs/level/physics_object.hpp"

namespace game {

class CameraAnchor;
class CameraFitter;
class Environment;
class Layer;
class Sound;

struct BombDef {
  bool small = false;
  std::shared_ptr<Layer> layer;
  std::shared_ptr<GameplayWorld> world;
  double x = 0, y = 0;
};

class Bomb : public PhysicsActor {
 public:
  static constexpr double kRadius = 16;

  // Keeps the camera fitter that activateAnchor gives the bomb's anchor to.
  void acquireFitter(const std::shared_ptr<CameraFitter>& f) { fitter_ = f; }
  // The camera follows the bomb until it is parked.
  void activateAnchor();
  void playSound();
  // Parked: the anchor out of the camera, inactive and asleep, hidden, at (0, 0).
  void reset();
  // Drops the bomb at (x, y) with a velocity: active, awake, shown. The wolf then calls
  // activateAnchor and playSound.
  void drop(double x, double y, double vx = 0, double vy = 0);

  bool small() const { return small_; }
  bool anchorActive() const { return anchorActive_; }
  // Set when the bomb has gone off; its thread parks it on the next frame.
  bool resetMe = false;

 private:
  friend std::shared_ptr<Bomb> loadBomb(Environment& env, const BombDef& def);
  void contact(eng::ContactPhase phase, PhysicsFixture* other, eng::Contact& c);

  bool small_ = false;
  bool anchorActive_ = false;
  std::weak_ptr<Environment> env_;
  std::weak_ptr<Layer> layer_;
  std::shared_ptr<CameraAnchor> anchor_;
  std::shared_ptr<CameraFitter> fitter_;
  std::shared_ptr<Sound> falling_;
};

std::shared_ptr<Bomb> loadBomb(Environment& env, const BombDef& def);

}  // namespace game
