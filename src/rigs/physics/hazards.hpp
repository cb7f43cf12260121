#pragma once
// The hazards a level map places: the anvil and the iron ball (smashers that call onIronBall on
// what they land on), the rubber ball (bouncy, burns away) and the TNT barrel (explodes at the
// wolf's touch or when anything destroys it). One class for the four rows of kHazards; each row
// says what the hazard is made of, and hazardRule what a hit does to it.
//
// Each is a dynamic hard obstacle rebuilt at its spawn point by every reset. The iron ball also
// brings the camera to frame it from the wolf's first touch until the next shot is loaded, once
// per level load.
#include <memory>
#include <string_view>

#include "generated/sprite_indices.hpp"
#include "rigs/level/level_rig_args.hpp"
#include "rigs/level/physics_object.hpp"

namespace game {

class CameraAnchor;
class CameraFitter;
class Thread;
class Wolf;

enum class HazardKind { Anvil, IronBall, RubberBall, Barrel };

struct HazardDef {
  std::string_view name;  // the registered rig name
  HazardKind kind = HazardKind::Anvil;
  int picture = 0;  // in the gameplay2 deck
  // A centred rectangle, or a centred circle of radius `width / 2`.
  bool circle = false;
  double width = 0, height = 0;
  double friction = 1, restitution = 0.1;
  bool startsAwake = true;
  // The anvil and the iron ball keep a state (always NORMAL); the balls and the barrel none.
  bool hasState = false;
};

inline constexpr HazardDef kHazards[] = {
    {"physics-anvil", HazardKind::Anvil, SD_GAMEPLAY2_ANVIL, false, 195, 91, 1, 0.1, true, true},
    {"physics-ball-iron", HazardKind::IronBall, SD_GAMEPLAY2_IRON_BALL, true, 128, 128, 1, 0.01, true, true},
    {"physics-ball-rubber", HazardKind::RubberBall, SD_GAMEPLAY2_RUBBER_BALL, true, 64, 64, 0.5, 1, true, false},
    {"physics-barrel-tnt", HazardKind::Barrel, SD_GAMEPLAY2_TNT, false, 64, 64, 0.5, 0.1, false, false},
};

// The impulse over which the anvil and the iron ball smash what they hit.
inline constexpr double kSmashImpulse = 0.5;
// The iron ball's camera margin around its centre.
inline constexpr double kIronBallAnchorHalf = 256;

// What reached a hazard: a contact in one of two phases (with the other fixture's type, the wolf's
// flame and the normal impulse), or a fixture callback of a blast, the cheat anvil or an iron ball.
struct HazardHit {
  enum class Kind { PreSolve, PostSolve, Explosion, Kill, IronBall };
  Kind kind = Kind::PostSolve;
  bool byWolf = false;
  bool byBoundary = false;
  bool flame = false;  // the wolf fixture's flag
  double impulse = 0;
};

enum class HazardAction {
  None,
  Smash,    // call the other fixture's onIronBall
  Burn,     // fire at the hazard's place, destroy (the contact stays on: the wolf still bounces)
  Explode,  // a big blast at the hazard's place, destroy
};

HazardAction hazardRule(HazardKind kind, const HazardHit& h);

class Hazard : public PhysicsActor {
 public:
  const HazardDef* def = nullptr;
  std::shared_ptr<PhysicsFixture> fixture;

  // What a contact or callback does now, carried out; `other` is the fixture a smash reaches.
  void hit(const HazardHit& h, PhysicsFixture* other);
  // The iron ball's anchor: in the camera fitter now.
  bool anchorInserted() const { return inserted_; }
  const std::shared_ptr<CameraAnchor>& anchor() const { return anchor_; }

 private:
  friend std::shared_ptr<Hazard> loadHazard(Environment& env, const HazardDef& def, const LevelRigArgs& args);
  friend eng::Task<> ironBallAnchor(std::weak_ptr<Hazard> self);
  void build();
  void touchedByWolf();

  std::weak_ptr<Environment> env_;
  std::weak_ptr<Layer> layer_;
  eng::Vec2 spawn_;
  std::shared_ptr<CameraFitter> fitter_;
  std::weak_ptr<Wolf> wolf_;
  std::shared_ptr<CameraAnchor> anchor_;
  std::shared_ptr<Thread> anchorThread_;
  bool firstContact_ = true;  // set at load only: a restart does not bring the camera again
  bool inserted_ = false;
};

std::shared_ptr<Hazard> loadHazard(Environment& env, const HazardDef& def, const LevelRigArgs& args);

}  // namespace game
