/*
 * Turns the touch and pivot points into angles, pull, power and meter level, and an aim angle with
 * a power into an impulse. aimStep's aimAngle and power are in the units launchImpulse takes. Only
 * TutorialStack keeps state between calls.
 */
#include "rigs/level/cannon_aim.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace game::cannon {
namespace {
constexpr double kDeg = 180 / std::numbers::pi;
}

bool mirroredAt(double barrelRot) { return std::abs(barrelRot) > 90; }

Face faceAt(double barrelRot) { return barrelRot > 60 && barrelRot < 120 ? Face::Annoyed : Face::Panting; }

Aim aimStep(eng::Vec2 t, eng::Vec2 b) {
  Aim a;
  const double dx = b.x - t.x, dy = b.y - t.y;
  a.barrelRot = std::atan2(dy, dx) * kDeg;
  a.aimAngle = std::atan2(-dy, -dx) * kDeg;
  // The first 80 units of distance give no pull. At distance 120 the pull is 40, the power 0.5 and
  // the meter level 5; from 160 on all stay at their maximum.
  a.pull = std::clamp(std::hypot(dx, dy) - kRestDistance, 0.0, kMaxPull);
  a.power = a.pull / kMaxPull;
  a.springScale = a.pull / kSpringDivisor;
  a.meterLevel = std::min(kMeterSteps, static_cast<int>(std::floor(a.power * kMeterSteps)));
  a.face = faceAt(a.barrelRot);
  a.mirrored = mirroredAt(a.barrelRot);
  return a;
}

eng::Vec2 launchImpulse(double aimAngle, double power) {
  const double strength = power * kLaunchStrength;
  // With the finger left of the pivot, aimAngle is 180, a is 90 degrees and the impulse points to
  // +x.
  const double a = (aimAngle - 90) / kDeg;
  return {std::sin(a) * strength, -std::cos(a) * strength};
}

int clampUses(int n) { return n >= 1 && n <= 5 ? n : 5; }

std::optional<int> addUse(int shots) {
  if (shots >= kMaxShots) return std::nullopt;
  return shots + 1;
}

bool inRange(eng::Vec2 p, eng::Vec2 c) { return std::hypot(p.x - c.x, p.y - c.y) <= kRingRange; }

std::optional<int> TutorialStack::next() {
  // Entries stay in the list when handed out, so reset can offer them again: after pushing 1 and
  // 2, next gives 2, 1, then nothing.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->handedOut) continue;
    it->handedOut = true;
    return it->id;
  }
  return std::nullopt;
}

void TutorialStack::reset() {
  for (auto& e : entries_) e.handedOut = false;
}

}  // namespace game::cannon
