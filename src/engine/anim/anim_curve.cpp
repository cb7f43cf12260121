/*
 * Keeps keys sorted by time as they are added, so that evaluation can find the span around a time
 * by binary search and blend its two values.
 */
#include "engine/anim/anim_curve.hpp"

#include <algorithm>

namespace eng {

void AnimCurve::addKey(double time, double value, Ease ease) {
  auto at = std::upper_bound(keys_.begin(), keys_.end(), time, [](double t, const AnimKey& k) { return t < k.time; });
  keys_.insert(at, AnimKey{time, value, ease});
}

double AnimCurve::valueAt(double time) const {
  if (keys_.empty()) return 0.0;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // The last key at or before `time` starts the span.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time, [](double t, const AnimKey& k) { return t < k.time; });
  // The early returns leave `time` strictly between the first and last key, so both neighbours
  // exist, and b.time > a.time even when other keys share a time.
  const AnimKey& b = *next;
  const AnimKey& a = *(next - 1);
  // Linear keys 10 at 1 s and 20 at 3 s give u = 0.5 and the value 15 at 2 s.
  const double u = (time - a.time) / (b.time - a.time);
  return a.value + (b.value - a.value) * ease(a.ease, u);
}

}  // namespace eng
