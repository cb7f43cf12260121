/*
 * Places and launches particles for the emitters built on it. Bursts and single emissions both end
 * in emitAt(), which draws place, angle and speed in world terms and hands the system one particle
 * in its own space.
 */
#include "engine/particles/particle_emitter_base.hpp"

#include <cmath>
#include <numbers>

#include "engine/particles/particle_system.hpp"

namespace eng {

double ParticleEmitterBase::uniform() const {
  if (random_) return random_();
  // With no source at all, 0.5 picks the middle of a range.
  return system_ ? system_->uniform() : 0.5;
}

void ParticleEmitterBase::surge(int n) {
  const Vec2 at = getWorldLoc();
  for (int i = 0; i < n; ++i) emitAt(at.x, at.y);
}

void ParticleEmitterBase::emitAt(double x, double y) {
  if (!system_) return;
  constexpr double kDeg = std::numbers::pi / 180.0;
  if (radius_ > 0) {
    // The square root evens out the area: a draw of 0.25 gives half the radius, which encloses a
    // quarter of the disc.
    const double r = radius_ * std::sqrt(uniform()), a = 2 * std::numbers::pi * uniform();
    x += r * std::cos(a);
    y += r * std::sin(a);
  }
  const double angle = (angleMin_ + (angleMax_ - angleMin_) * uniform()) * kDeg;
  const double speed = magMin_ + (magMax_ - magMin_) * uniform();
  double vx = speed * std::cos(angle), vy = speed * std::sin(angle);
  // Into the system's own space (the identity when the system is not moved).
  const Affine inv = system_->worldMatrix().inverse();
  inv.apply(x, y);
  // A velocity has no place, so the translation is left out.
  const double lvx = inv.a * vx + inv.c * vy, lvy = inv.b * vx + inv.d * vy;
  system_->surge(1, x, y, lvx, lvy);
}

}  // namespace eng
