#pragma once
// A curve of keys (time in seconds, value, ease). A key's ease shapes the span from that key to the
// next one. Before the first key the curve has the first value, after the last key the last value;
// an empty curve is 0.
#include <vector>

#include "engine/anim/ease.hpp"

namespace eng {

struct AnimKey {
  double time = 0;
  double value = 0;
  Ease ease = kDefaultEase;
};

class AnimCurve {
 public:
  // Adds a key in time order; a key at the time of existing keys goes after them.
  void addKey(double time, double value, Ease ease = kDefaultEase);
  void clear() { keys_.clear(); }

  const std::vector<AnimKey>& keys() const { return keys_; }
  // The time of the last key (0 when empty).
  double length() const { return keys_.empty() ? 0.0 : keys_.back().time; }

  double valueAt(double time) const;

 private:
  std::vector<AnimKey> keys_;
};

}  // namespace eng
