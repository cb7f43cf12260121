/*
 * Judges a shot from per-frame samples; FlightRest and SwipeTracker keep state that nothing here
 * resets, so each flight or wait needs a fresh one.
 */
#include "scenes/gameplay/play_rules.hpp"

#include <cmath>

#include "shell/constants/game_constants.hpp"

namespace game::play {

bool FlightRest::frame(const WolfSample& s, bool paused) {
  const double ax = std::abs(s.vel.x), ay = std::abs(s.vel.y);
  const bool r1 = s.power == POWER_BALL && ax < 20 && ay < 1 && std::abs(s.angularVelocity) < 20 && !paused;
  const bool still = previous_ && previous_->x == s.pos.x && previous_->y == s.pos.y;
  const bool r2 = (still || (ax < 1 && ay < 1)) && !paused;
  const bool r3 = s.onMovingPlatform && (ax < 1 || ay < 1);
  // A slow ball on a moving platform adds 3 a frame, settling on the fourth (3, 6, 9, 12).
  counter_ += int(r1) + int(r2) + int(r3);
  if (counter_ >= kRestCount) settled_ = true;
  previous_ = s.pos;
  return (settled_ || !s.awake) && !paused;
}

bool levelAtRest(const std::vector<eng::Vec2>& velocities) {
  for (const auto& v : velocities)
    if (v.x > 0 || v.y > 0) return false;
  // An empty list counts as rest.
  return true;
}

bool SwipeTracker::frame(bool held, bool released, eng::Vec2 pos) {
  if (held) {
    if (!start_) start_ = pos;
    last_ = pos;
    return false;
  }
  // Uses the last held point, not the release's pos; start_ persists, so taps at x 10, then 30,
  // make a swipe.
  return released && start_ && (last_.x != start_->x || last_.y != start_->y);
}

// Keeps no record of cards already shown.
std::optional<int> powerTutorial(int power) {
  switch (power) {
    case POWER_FLAME: return TUTORIAL_FIRE;
    case POWER_FLOAT: return TUTORIAL_BALLOONS;
    case POWER_POOF: return TUTORIAL_POOF;
    case POWER_BOMB: return TUTORIAL_BOMB;
    case POWER_MULTI_BOMB: return TUTORIAL_MULTIBOMB;
    case POWER_STEERING: return TUTORIAL_STEERING;
    case POWER_ROCKET: return TUTORIAL_ROCKET;
    default: return std::nullopt;
  }
}

}  // namespace game::play
