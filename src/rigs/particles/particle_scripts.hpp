#pragma once
// What the state scripts of the effect tables are written with, in the tables' notation:
//   move(p, dx, dy, k)   "x moved by dx, y moved by dy (k)": the state moves the particle by (dx, dy)
//   p.change(d, k)       "velocity changed by d (k)"
//   p.eased(a, b, k)     "eased a -> b (k)"
//   pick(p, a, b)        a picture u(a, b): a whole number from a to b - 1
//   direction(p, a, b)   "random direction, length u(a, b)"
//   cycled(v, lo, hi)    an accumulator held within lo..hi (reflected at the ends)
// Eases a table names no kind for use the platform's default, kDefault.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/anim/ease.hpp"
#include "engine/particles/particle.hpp"

namespace game::fx {

using eng::Particle;
using eng::ParticleSprite;

inline constexpr eng::Ease Lin = eng::Ease::Linear;
inline constexpr eng::Ease In = eng::Ease::EaseIn;
inline constexpr eng::Ease Out = eng::Ease::EaseOut;
inline constexpr eng::Ease SharpIn = eng::Ease::SharpEaseIn;
inline constexpr eng::Ease SharpOut = eng::Ease::SharpEaseOut;
inline constexpr eng::Ease SoftOut = eng::Ease::SoftEaseOut;
inline constexpr eng::Ease kDefault = eng::kDefaultEase;

inline void move(Particle& p, double dx, double dy, eng::Ease k) {
  p.x += p.change(dx, k);
  p.y += p.change(dy, k);
}

// A whole picture index from first to end - 1, each with equal chance (end itself never).
inline double pick(const Particle& p, int first, int end) {
  const int n = end - first;
  if (n <= 1) return first;
  const int k = std::min(n - 1, static_cast<int>(std::floor(p.rand(0, n))));
  return first + k;
}

struct Vec {
  double x, y;
};
// A vector whose direction is uniform over the circle and whose length is u(a, b).
inline Vec direction(const Particle& p, double a, double b) {
  const double ang = p.rand(0, 2 * std::numbers::pi), len = p.rand(a, b);
  return {len * std::cos(ang), len * std::sin(ang)};
}

// v held within lo..hi, reflected from the ends, so it moves on smoothly.
inline double cycled(double v, double lo, double hi) {
  const double span = hi - lo;
  if (span <= 0) return lo;
  double u = std::fmod(v - lo, 2 * span);
  if (u < 0) u += 2 * span;
  return u <= span ? lo + u : hi - (u - span);
}

inline ParticleSprite& scaled(ParticleSprite& s, double k) {
  s.sx = s.sy = k;
  return s;
}

inline void tint(ParticleSprite& s, double r, double g, double b) {
  s.r = static_cast<float>(r), s.g = static_cast<float>(g), s.b = static_cast<float>(b);
}

// Dust (the level's and the map pigs'): a drift a = u(-32, 32) added to x at entry, a slow rise,
// a growing, turning, fading cloud of one picture.
enum : int { kDustDrift, kDustRot0 };
inline void dustInit(Particle& p) {
  p.reg(kDustDrift) = p.rand(-32, 32);
  p.x += p.reg(kDustDrift);
  p.reg(kDustRot0) = p.rand(0, 360);
}
template <int Picture>
void dustRender(Particle& p) {
  move(p, p.reg(kDustDrift), 16, In);
  auto& s = scaled(p.sprite(Picture), p.eased(2, 4, Lin));
  s.rot = p.eased(p.reg(kDustRot0), p.reg(kDustRot0) + p.reg(kDustDrift) * 90 / 32, Lin);
  s.opacity = static_cast<float>(p.eased(0.25, 0, In));
}

// Flutter (leaves and bills): thrown by an eased move while a downward change builds, then falling
// on, flipping over at its own pace, turning to six times its angle and fading. The init draws
// the picture and the travel; flutterInit draws the rest.
enum : int { kFlutPic, kFlutDx, kFlutDy, kFlutW, kFlutRot, kFlutFlip, kFlutRate };
inline void flutterInit(Particle& p) {
  p.reg(kFlutW) = p.rand(-128, -64);
  p.reg(kFlutRot) = p.rand(-180, 180);
  p.reg(kFlutFlip) = 1;
  p.reg(kFlutRate) = p.rand(-0.2, 0.2);
}
inline void flutterThrow(Particle& p) {
  move(p, p.reg(kFlutDx), p.reg(kFlutDy), In);
  p.vy += p.change(p.reg(kFlutW), Lin);
  p.sprite(p.reg(kFlutPic)).rot = p.eased(0, p.reg(kFlutRot), In);
}
inline void flutterFall(Particle& p) {
  p.vy += p.change(p.reg(kFlutW), Out);
  p.reg(kFlutFlip) += p.eased(0, p.reg(kFlutRate), In);
  auto& s = p.sprite(p.reg(kFlutPic));
  s.sx = cycled(p.reg(kFlutFlip), -1, 1);
  s.rot = p.eased(p.reg(kFlutRot), 6 * p.reg(kFlutRot), Lin);
  s.opacity = static_cast<float>(p.eased(1, 0, Out));
}

// Confetti (the pig's and the congratulations'): thrown up and out, drifting down for 5 to 6 s,
// flipping over at its own pace in its own tint.
enum : int { kConfPic, kConfDx, kConfDy, kConfRot, kConfFlip, kConfRate, kConfR, kConfG, kConfB };
inline void confettiInit(Particle& p, int first, int end) {
  p.reg(kConfPic) = pick(p, first, end);
  p.reg(kConfDx) = p.rand(-256, 256);
  p.reg(kConfDy) = p.rand(128, 386);
  p.vy = p.rand(128, 256);
  p.reg(kConfRot) = p.rand(-360, 360);
  p.reg(kConfFlip) = 1;
  p.reg(kConfRate) = p.rand(-0.2, 0.2);
  p.reg(kConfR) = p.rand(0.5, 1), p.reg(kConfG) = p.rand(0.5, 1), p.reg(kConfB) = p.rand(0.5, 1);
}
template <int First, int End>
void confettiInit(Particle& p) {
  confettiInit(p, First, End);
}
inline void confettiRender(Particle& p) {
  move(p, p.reg(kConfDx), p.reg(kConfDy), In);
  p.vy += -4;
  p.reg(kConfFlip) += p.eased(0, p.reg(kConfRate), In);
  auto& s = p.sprite(p.reg(kConfPic));
  s.sx = cycled(p.reg(kConfFlip), -1, 1);
  s.rot = p.eased(0, p.reg(kConfRot), In);
  tint(s, p.reg(kConfR), p.reg(kConfG), p.reg(kConfB));
}

}  // namespace game::fx
