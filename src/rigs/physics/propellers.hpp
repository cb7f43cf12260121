#pragma once
// The propellers: spinning kinematic bars that the map object on their cell sets going.
//
// The wooden one (`physics-propeller`) cracks under a hard wolf hit or a blast (and then spins at
// half its speed), breaks at the next one for PLANK_LONG_SCORE_VALUE, burns under a flaming wolf,
// and breaks at once under the cheat anvil or an iron ball. The steel one (`physics-propeller2`)
// never cracks: a blast or an iron ball stops it until the next restart, the cheat anvil removes
// it. Both whoosh each time they pass the horizontal.
#include <memory>
#include <optional>
#include <string_view>

#include "generated/sprite_indices.hpp"
#include "rigs/level/level_rig_args.hpp"
#include "rigs/physics/block_actor.hpp"

namespace game {

class Sound;
class Thread;

struct PropellerDef {
  std::string_view name;  // the registered rig name
  bool wooden = true;
  int picture = 0, cracked = 0;  // in the gameplay2 deck; the steel one has no cracked picture
  double restitution = 0.5;
};

inline constexpr PropellerDef kPropellers[] = {
    {"physics-propeller", true, SD_GAMEPLAY2_PROPELLER_WOOD, SD_GAMEPLAY2_PROPELLER_WOOD_CRACKED, 0.5},
    {"physics-propeller2", false, SD_GAMEPLAY2_PROPELLER, 0, 0.6},
};

inline constexpr double kPropellerWidth = 576, kPropellerHeight = 64;
// A wolf hit over the first is heard; over the second it cracks, or breaks a cracked one.
inline constexpr double kPropellerKnockImpulse = 0.5;
inline constexpr double kPropellerCrackImpulse = 2;
// The whoosh plays within this many degrees past the horizontal (and, for the wooden one, only
// over the speed in degrees per second).
inline constexpr double kWhooshWindow = 1;
inline constexpr double kWoodenWhooshSpeed = 40;
inline constexpr std::string_view kPropellerImpactSound = "Wolf_Impact_Wood_Hollow_2.L.wav";
inline constexpr std::string_view kPropellerKillLog = "KILLLLLL PROPELLERRRRRR";

// What a hit does to the wooden propeller, cracked or not.
BlockOutcome woodenPropellerRule(bool cracked, const Hit& h);

class Propeller : public BlockActor {
 public:
  const PropellerDef* def = nullptr;
  std::shared_ptr<PhysicsFixture> fixture;

  bool hasProperties() const override { return true; }
  // Stores the speed (degrees per second) and spins the body at it; a value that is no finite
  // number is ignored.
  bool setSpeed(double s) override;
  // The map's speed: 0 for a wooden one until set, none for a steel one.
  std::optional<double> speed() const { return speed_; }
  double angularVelocity() const;
  int whooshes() const { return whooshes_; }

  void hit(const Hit& h, eng::Contact* contact);
  // The whoosh coroutine's frame.
  void whooshFrame();

 private:
  friend std::shared_ptr<Propeller> loadPropeller(Environment& env, const PropellerDef& def, const LevelRigArgs& args);
  void build();
  void spin(double degreesPerSecond);

  std::optional<double> speed_;
  std::shared_ptr<Sound> whoosh_;
  std::shared_ptr<Thread> whooshThread_;
  int whooshes_ = 0;
};

std::shared_ptr<Propeller> loadPropeller(Environment& env, const PropellerDef& def, const LevelRigArgs& args);

}  // namespace game
