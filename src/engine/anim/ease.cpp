/*
 * Maps an ease type and a progress to an eased progress, using three power formulas that the soft,
 * plain and sharp variants share.
 */
#include "engine/anim/ease.hpp"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

constexpr double kSoft = 1.5, kPlain = 2.0, kSharp = 3.0;

double in(double t, double p) { return 1.0 - std::pow(1.0 - t, p); }
double out(double t, double p) { return std::pow(t, p); }
// The halves meet at 0.5 for any exponent; with p = 2, t = 0.25 gives 0.125 and t = 0.75 gives
// 0.875.
double smooth(double t, double p) {
  return t < 0.5 ? 0.5 * std::pow(2.0 * t, p) : 1.0 - 0.5 * std::pow(2.0 - 2.0 * t, p);
}

}  // namespace

double ease(Ease e, double t) {
  // This also keeps the bases of pow from going negative, where the exponent 1.5 would yield NaN.
  t = std::clamp(t, 0.0, 1.0);
  switch (e) {
    case Ease::Linear: return t;
    case Ease::Flat: return t < 1.0 ? 0.0 : 1.0;
    case Ease::EaseIn: return in(t, kPlain);
    case Ease::EaseOut: return out(t, kPlain);
    case Ease::SoftEaseIn: return in(t, kSoft);
    case Ease::SoftEaseOut: return out(t, kSoft);
    case Ease::SharpEaseIn: return in(t, kSharp);
    case Ease::SharpEaseOut: return out(t, kSharp);
    case Ease::Smooth: return smooth(t, kPlain);
    case Ease::SoftSmooth: return smooth(t, kSoft);
    case Ease::SharpSmooth: return smooth(t, kSharp);
  }
  return t;
}

}  // namespace eng
