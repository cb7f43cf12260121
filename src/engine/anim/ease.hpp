#pragma once
// Ease types: how a value travels from a start to an end as its progress t goes from 0 to 1.
// Every curve runs from 0 at t = 0 to 1 at t = 1.
//
// "In" eases slow down into the end value, "out" eases start slowly out of the start value,
// "smooth" eases do both. Soft, plain and sharp variants use the exponents 1.5, 2 and 3:
//   EaseIn(p)   1 - (1 - t)^p
//   EaseOut(p)  t^p
//   Smooth(p)   (2t)^p / 2 for t < 1/2, else 1 - (2 - 2t)^p / 2
//   Linear      t
//   Flat        0 until t reaches 1, then 1 (a step: a key holds its value until the next key, and a
//               flat move takes its end value at its end)
#include <cstdint>

namespace eng {

enum class Ease : std::uint8_t {
  Linear,
  Flat,
  EaseIn,
  EaseOut,
  SoftEaseIn,
  SoftEaseOut,
  SharpEaseIn,
  SharpEaseOut,
  Smooth,
  SoftSmooth,
  SharpSmooth,
};

// The ease of keys, moves, seeks and fades that name none.
inline constexpr Ease kDefaultEase = Ease::Smooth;

// The eased progress for t in [0, 1] (t is clamped).
double ease(Ease e, double t);

}  // namespace eng
