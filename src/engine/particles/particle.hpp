#pragma once
// One particle as the state scripts see it: position and velocity (in the system's units, per
// second), age and lifetime in its current state, its progress through the state before (tPrev)
// and after (t) this step, and its registers (per-particle values kept from state to state).
//
// Helpers follow the notation of the effect tables:
//   eased(a, b, k)   a + (b - a) * ease(k, t)                    ("eased a -> b"; the anim eases)
//   change(d, k)     d * (ease(k, t) - ease(k, tPrev))           ("moved by d", "velocity changed by d")
//   rand(a, b)       uniform in [a, b) from the system's random source
//   sprite(picture)  draws one sprite for the particle this step; its attributes start as
//                    rotation 0, scale 1, tint 1, opacity 1, glow 0 and the script sets them.
#include <cstddef>

#include "engine/anim/ease.hpp"

namespace eng {

class ParticleSystem;

struct ParticleSprite {
  double picture = 0;  // whole part: 1-based picture in the system's deck
  double x = 0, y = 0;
  double rot = 0;  // degrees
  double sx = 1, sy = 1;
  float r = 1, g = 1, b = 1;
  float opacity = 1;
  float glow = 0;  // 0 covers what is behind, 1 adds to it as light
};

struct Particle {
  double x = 0, y = 0, vx = 0, vy = 0;
  double age = 0, lifetime = 0;
  double t = 0, tPrev = 0;

  // Register i (0-based). Out of range reads and writes go to a scratch value and are counted (a
  // script that uses more registers than its system reserved).
  double& reg(std::size_t i) {
    if (i < regCount) return regs[i];
    ++overflows;
    return scratch;
  }
  std::size_t registers() const { return regCount; }

  double eased(double a, double b, Ease k = Ease::Linear) const { return a + (b - a) * ease(k, t); }
  double change(double d, Ease k = Ease::Linear) const { return d * (ease(k, t) - ease(k, tPrev)); }
  // The direction of the velocity in degrees (from +x towards +y).
  double direction() const;
  double rand(double a, double b) const;
  ParticleSprite& sprite(double picture);

  // Set by the system.
  double* regs = nullptr;
  std::size_t regCount = 0;
  double scratch = 0;
  std::size_t overflows = 0;
  ParticleSystem* system = nullptr;
};

}  // namespace eng
