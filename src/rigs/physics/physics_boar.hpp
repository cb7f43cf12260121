#pragma once
// The boar (`physics-boar`): the heavy enemy. The wolf cannot kill it, only push and slow it; it
// dies of a hard impact with anything else while it is not falling fast. Built, counted and
// patrolled like a pig, and like a pig in its idle cycle, cheat deaths, camera anchor, death with
// score and pork; what differs is here: its rule, its idle turns (a hit shown at the next turn,
// else one of two idles), its sounds and its smaller cheat shakes.
#include <memory>

#include "rigs/physics/physics_pig.hpp"

namespace game {

// A post-solve contact as the boar reads it (it acts in no other phase).
struct BoarHit {
  bool byWolf = false;
  double impulse = 0;
  double vy = 0;         // the boar's vertical velocity after the contact
  bool walking = false;  // its patrol is active
  bool lowGravity = false;
};

struct BoarOutcome {
  bool stopsAI = false;  // any contact over 0.9 ends the walk for good
  bool dies = false;     // with the camera anchor
  bool wolfHit = false;  // the hit sound, the walk stopped, the hit shown, slowed to 0.6
};

BoarOutcome boarRule(const BoarHit& hit);

inline constexpr PigDef kBoar = [] {
  PigDef d{"physics-boar",
           PigKind::Boar,
           112,
           112,
           true,
           {{{398, 423}, {342, 346}, {452, 454}, {459, 464}}},
           4,
           // blink, idle, panic, walk, lookup, lookup_freak, electrocute, relief; the boar has no panic
           {{1, 9}, {1, 9}, {0, 0}, {27, 31}, {35, 35}, {36, 36}, {32, 34}, {37, 40}, false},
           {}};
  d.porkSounds = {"resources/sound/Boar_7.L.wav", ""};
  d.restMin = 6, d.restMax = 10;
  d.shakeScale = 1.15, d.shakeStep = 0.05, d.stretchGrow = 0.15;
  return d;
}();

class Boar : public Pig {
 public:
  static constexpr FrameSegment kIdle2{10, 19};
  static constexpr FrameSegment kHit{20, 21};
  static constexpr FrameSegment kFalling{22, 26};  // in the flipbook; nothing plays it
  static constexpr FrameSegment kStand{8, 9};      // in the flipbook; nothing plays it

  // Set by a hit of the wolf, until the idle cycle has shown it; a restart leaves it as it was.
  bool playHitAnim = false;

  FrameSegment nextIdleSpan() override;
  void contact(bool byWolf, double impulse);

 private:
  friend std::shared_ptr<Boar> loadBoar(Environment& env, const LevelRigArgs& args);
  void armFixture(const std::shared_ptr<PhysicsFixture>& f) override;
  std::shared_ptr<Sound> wolfHitSound_;
};

std::shared_ptr<Boar> loadBoar(Environment& env, const LevelRigArgs& args);

}  // namespace game
