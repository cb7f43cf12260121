// The play machine's rest rules, its level-at-rest test and the swipe of SETTLE.
#include "scenes/gameplay/play_rules.hpp"

#include <gtest/gtest.h>

#include "shell/constants/game_constants.hpp"

namespace {

using game::play::FlightRest;
using game::play::WolfSample;

WolfSample sample(double x, double y, double vx, double vy, int power = 0, double w = 0, bool platform = false) {
  WolfSample s;
  s.pos = {x, y};
  s.vel = {vx, vy};
  s.power = power;
  s.angularVelocity = w;
  s.onMovingPlatform = platform;
  return s;
}

// Frames until the flight ends (or -1 after 100).
template <class F>
int framesToSettle(F next, bool paused = false) {
  FlightRest r;
  for (int i = 1; i <= 100; ++i)
    if (r.frame(next(i), paused)) return i;
  return -1;
}

TEST(FlightRest, EachRuleCountsAndTheyAddUp) {
  // A fast wolf never settles.
  EXPECT_EQ(framesToSettle([](int i) { return sample(i * 10, 0, 600, 0); }), -1);
  // Slow in both axes: R2 alone, ten frames.
  EXPECT_EQ(framesToSettle([](int i) { return sample(i * 0.01, 0, 0.5, 0.5); }), 10);
  // A rolling ball: R1 and R2 count together (|vy| < 1 also makes R2 hold only when |vx| < 1).
  EXPECT_EQ(framesToSettle([](int i) { return sample(i, 0, 15, 0.5, game::POWER_BALL, 10); }), 10);
  EXPECT_EQ(framesToSettle([](int i) { return sample(i * 0.01, 0, 0.5, 0.5, game::POWER_BALL, 10); }), 5);
  // The same roll without the ball power never settles.
  EXPECT_EQ(framesToSettle([](int i) { return sample(i, 0, 15, 0.5, 0, 10); }), -1);
  // Riding a platform that moves along x: R3 counts.
  EXPECT_EQ(framesToSettle([](int i) { return sample(i * 2, 0, 120, 0, 0, 0, true); }), 10);
  // A wolf standing exactly still counts by its position from the second frame.
  EXPECT_EQ(framesToSettle([](int) { return sample(5, 5, 3, 3); }), 11);
}

TEST(FlightRest, APausedWorldHoldsTheMoveButR3StillCounts) {
  FlightRest r;
  for (int i = 0; i < 12; ++i) EXPECT_FALSE(r.frame(sample(i * 2, 0, 120, 0, 0, 0, true), true));
  EXPECT_TRUE(r.settled());
  EXPECT_TRUE(r.frame(sample(30, 0, 120, 0, 0, 0, true), false));
  // A sleeping wolf ends the flight at once, unless the world is paused.
  FlightRest asleep;
  auto s = sample(0, 0, 500, 500);
  s.awake = false;
  EXPECT_FALSE(asleep.frame(s, true));
  EXPECT_TRUE(asleep.frame(s, false));
}

TEST(LevelAtRest, OnlyRightwardOrUpwardMotionHoldsTheWait) {
  EXPECT_TRUE(game::play::levelAtRest({}));
  EXPECT_TRUE(game::play::levelAtRest({{-50, 0}, {0, -300}, {0, 0}}));
  EXPECT_FALSE(game::play::levelAtRest({{-50, 0}, {0.001, 0}}));
  EXPECT_FALSE(game::play::levelAtRest({{0, 2}}));
}

TEST(Swipe, AReleaseAfterAMoveFromTheFirstHold) {
  struct Frame {
    bool held, released;
    double x, y;
  };
  struct {
    std::vector<Frame> frames;
    int swipeAt;  // -1: none
  } cases[] = {
      {{{true, false, 10, 10}, {true, false, 40, 10}, {false, true, 40, 10}}, 2},
      {{{true, false, 10, 10}, {true, false, 10, 10}, {false, true, 10, 10}}, -1},  // released where it began
      {{{false, true, 10, 10}}, -1},                                                // no hold in this state
      {{{true, false, 10, 10}, {true, false, 10, 30}, {true, false, 10, 10}, {false, true, 10, 10}}, -1},
  };
  for (const auto& c : cases) {
    game::play::SwipeTracker t;
    int at = -1;
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      const auto& f = c.frames[i];
      if (t.frame(f.held, f.released, {f.x, f.y}) && at < 0) at = static_cast<int>(i);
    }
    EXPECT_EQ(at, c.swipeAt);
  }
}

}  // namespace
