#pragma once
// The cannon's numbers: the aiming step from the finger and the barrel's pivot, the launch
// impulse, the shot count's clamps, the entry ring's range and the tutorial stack. Plain values, so
// the cannon rig and the play machine share one reading of them.
#include <optional>
#include <vector>

#include "engine/transform.hpp"

namespace game::cannon {

inline constexpr double kRestDistance = 80;  // of the plunger behind the barrel's pivot
inline constexpr double kMaxPull = 80;
inline constexpr double kSpringDivisor = 35;
inline constexpr int kMeterSteps = 10;
inline constexpr double kRingRange = 128;  // half the entry ring's diameter
inline constexpr double kAnchorHalfSide = 512;
inline constexpr int kNewCannonShots = 3;
inline constexpr int kMaxShots = 9;             // addUse stops here (the digits run 0 to 9)
inline constexpr double kLaunchStrength = 650;  // impulse per unit of power
inline constexpr double kBlinkChance = 0.008;

enum class Face { Panting, Annoyed };

// One frame of aiming, with T the touch and B the barrel's pivot, both in the cannon layer's world.
struct Aim {
  double barrelRot = 0;  // degrees of the vector T -> B: the barrel points away from the finger
  double aimAngle = 0;   // degrees of the vector B -> T
  double pull = 0;       // 0 to 80
  double power = 0;      // 0 to 1
  double springScale = 0;
  int meterLevel = 0;  // 0 to 10: the meter shows SD_GAMEPLAY_POWERMETER_EMPTY plus it
  Face face = Face::Panting;
  bool mirrored = false;  // |rotation| above 90: the wolf pictures flip and the meter moves below
};

Aim aimStep(eng::Vec2 touch, eng::Vec2 pivot);

// The wolf pictures' look for a barrel rotation (used while aiming and, for the orientation only,
// every frame the cannon is occupied).
bool mirroredAt(double barrelRot);
Face faceAt(double barrelRot);

// The launch impulse for an aim angle (degrees) and a power: opposite to the drag.
eng::Vec2 launchImpulse(double aimAngle, double power);

// setUses: 1 to 5 as given, anything else 5.
int clampUses(int n);
// addUse: one more shot, or nothing at kMaxShots.
std::optional<int> addUse(int shots);

// Whether a point lies within the entry ring's range of its centre (the edge counts).
bool inRange(eng::Vec2 p, eng::Vec2 ringCentre);

// Tutorial card ids pushed from the map; handed out from the top down, once each until reset.
class TutorialStack {
 public:
  void push(int id) { entries_.push_back({id, false}); }
  std::optional<int> next();
  void reset();
  bool empty() const { return entries_.empty(); }

 private:
  struct Entry {
    int id;
    bool handedOut;
  };
  std::vector<Entry> entries_;
};

}  // namespace game::cannon
