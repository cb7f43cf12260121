/*
 * Both rules answer from flags that persist between calls until the owner clears them.
 */
#include "rigs/physics/wolf_rules.hpp"

namespace game::wolf {

std::optional<int> CrashSprites::crash(int beginContacts, int draw) {
  if (shown_ && beginContacts % 3 == 0) {
    int k = draw;
    // A repeated draw steps to the next sprite: 2 becomes 3, 4 wraps to 1.
    if (k == lastPick_) k = k % 4 + 1;
    lastPick_ = k;
    return k;
  }
  if (!shown_) {
    shown_ = true;
    return 4;
  }
  return std::nullopt;
}

bool ImpactLatch::contact(bool hardOrEnemy, bool boundary) {
  if (hard_ || boundary_) return false;
  if (hardOrEnemy) return hard_ = true;
  if (boundary) return boundary_ = true;
  return false;
}

}  // namespace game::wolf
