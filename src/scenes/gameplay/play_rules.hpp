#pragma once
// The play machine's reading of a shot: when a flight has come to rest, when the level has, and
// what makes a swipe that skips the wait. Plain values, so the states and tests share them.
#include <optional>
#include <vector>

#include "engine/transform.hpp"

namespace game::play {

inline constexpr int kRestCount = 10;           // rest-rule counts that settle a flight
inline constexpr double kSettleGrace = 2;       // seconds before SETTLE stops waiting for rest
inline constexpr double kSettleExtra = 1;       // the grace second after rest without a swipe
inline constexpr double kWinDelayInCannon = 1;  // IN_CANNON's wait before END with a win
inline constexpr double kWinDelaySettle = 2;    // SETTLE's wait before END with a win
inline constexpr double kKillWallDelay = 1;
inline constexpr double kFitCloseEnough = 15;  // the fitter's distance that lets the queue pulse

// What FLIGHT reads of the wolf each frame.
struct WolfSample {
  int power = 0;
  eng::Vec2 pos, vel;          // world units, units per second
  double angularVelocity = 0;  // degrees per second
  bool onMovingPlatform = false;
  bool awake = true;
};

// The rest rules of one flight (R1 the rolling ball, R2 still or slow, R3 riding a platform). The
// counter never goes down, and several rules may count in one frame.
class FlightRest {
 public:
  // One frame; true when the flight is over (settled or asleep) and the world is not paused.
  bool frame(const WolfSample& s, bool worldPaused);
  int count() const { return counter_; }
  bool settled() const { return settled_; }

 private:
  int counter_ = 0;
  bool settled_ = false;
  std::optional<eng::Vec2> previous_;
};

// SETTLE's test: only a body moving right or up holds the wait.
bool levelAtRest(const std::vector<eng::Vec2>& velocities);

// A swipe in SETTLE: a release after a hold that moved off the point where the first hold began.
class SwipeTracker {
 public:
  // One frame of the touch snapshot (window pixels); true on the frame a swipe is made.
  bool frame(bool held, bool released, eng::Vec2 pos);

 private:
  std::optional<eng::Vec2> start_;
  eng::Vec2 last_;
};

// The tutorial card a power shows the first time it is loaded in a save; none for the others.
std::optional<int> powerTutorial(int power);

}  // namespace game::play
