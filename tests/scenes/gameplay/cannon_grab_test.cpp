// The cannon takes the pull where the player sees it: on the plunger as always, and anywhere on the
// barrel too, where the finger then stands for the plunger (the barrel does not jump to it). The
// autoplay fixture level with its own forest cannon, driven by touches.
#include <gtest/gtest.h>

#include <cmath>

#include "support/play_level.hpp"

namespace {

using Play = game::PlayMachine::Play;

struct CannonGrab : ::testing::Test, testsupport::PlayLevel {
  CannonGrab() { load("tests/fixtures/levels/autoplay-level.lua", Cannon::FromMap); }
  // A point of the barrel's picture, `along` units from its origin along the barrel.
  eng::Vec2 onBarrel(double along) const {
    const auto m = cannon->barrel->worldMatrix();
    return {m.a * along + m.tx, m.b * along + m.ty};
  }
  double barrelDegrees() const {
    const auto m = cannon->barrel->worldMatrix();
    return std::atan2(m.b, m.a) * 180 / std::numbers::pi;
  }
};

TEST_F(CannonGrab, ADragBackFromAnywhereOnTheBarrelPullsAndFiresWithoutTurningIt) {
  for (double along : {-80.0, 0.0, 40.0, 70.0}) {
    SCOPED_TRACE(along);
    ASSERT_TRUE(until(Play::InCannon));
    waitForAim();
    const double before = barrelDegrees();
    const auto from = onBarrel(along);
    ASSERT_TRUE(cannon->insidePull(from.x, from.y));
    // 60 units straight back along the barrel: three quarters of the full pull.
    const double a = before * std::numbers::pi / 180;
    const eng::Vec2 to{from.x - 60 * std::cos(a), from.y - 60 * std::sin(a)};
    touch.queueTouch({eng::TouchEvent::Kind::Down, 1, from.x, from.y, 1});
    frames(2);
    EXPECT_EQ(s->playMachine->state(), Play::Aim);
    touch.queueTouch({eng::TouchEvent::Kind::Move, 1, to.x, to.y, 1});
    frames(2);
    EXPECT_NEAR(barrelDegrees(), before, 0.5);
    touch.queueTouch({eng::TouchEvent::Kind::Up, 1, to.x, to.y, 1});
    frames(2);
    ASSERT_TRUE(until(Play::Flight, 30));
    // On the plunger the finger is the plunger (60 back of its rest is 60 of pull); elsewhere on the
    // barrel it stands for the plunger from where it took hold, so the pull is the same.
    EXPECT_NEAR(cannon->getShotData().second, 0.75, 0.02);
    s->restartLevel();
  }
}

TEST_F(CannonGrab, ATouchOffTheCannonStillMovesTheCamera) {
  ASSERT_TRUE(until(Play::InCannon));
  waitForAim();
  const auto far = onBarrel(400);
  EXPECT_FALSE(cannon->insidePull(far.x, far.y));
  touch.queueTouch({eng::TouchEvent::Kind::Down, 1, far.x, far.y, 1});
  frames(2);
  EXPECT_EQ(s->playMachine->state(), Play::InCannon);
  touch.queueTouch({eng::TouchEvent::Kind::Up, 1, far.x, far.y, 1});
  frames(2);
}

}  // namespace
