// The cannon's aiming numbers, its shot clamps, its range and its tutorial stack.
#include "rigs/level/cannon_aim.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "rigs/level/camera_zoom.hpp"
#include "rigs/level/score_popup_layout.hpp"

namespace {

using namespace game;

// Runs the cannon's aiming and shot rules, the camera's zoom steps and the score popup's digit
// layout as plain calculations, without a scene. Each row of this table holds a finger position
// and the whole aim expected from it, and one parameterised test feeds the rows through a single
// aim step. The other tests keep their own small tables or call the functions directly, mostly at
// the edges of a range. Only the tutorial stack carries state from one call to the next.
struct AimCase {
  // An offset from the pivot, not a world position; the test adds the pivot itself.
  eng::Vec2 touch;
  double pull, power, spring;
  int meter;
  double barrelRot;
  cannon::Face face;
  bool mirrored;
};

class CannonAim : public ::testing::TestWithParam<AimCase> {};

TEST_P(CannonAim, FollowsTheFingerFromThePivot) {
  const auto& c = GetParam();
  // A pivot away from the origin makes the test fail if the aim is measured from (0, 0).
  const eng::Vec2 pivot{100, 50};
  const auto a = cannon::aimStep({pivot.x + c.touch.x, pivot.y + c.touch.y}, pivot);
  EXPECT_NEAR(a.pull, c.pull, 1e-9);
  EXPECT_NEAR(a.power, c.power, 1e-9);
  EXPECT_NEAR(a.springScale, c.spring, 1e-9);
  EXPECT_EQ(a.meterLevel, c.meter);
  EXPECT_NEAR(a.barrelRot, c.barrelRot, 1e-9);
  EXPECT_EQ(a.face, c.face);
  EXPECT_EQ(a.mirrored, c.mirrored);
  // The aim angle points at the finger, the barrel the other way.
  EXPECT_NEAR(std::abs(std::remainder(a.aimAngle - a.barrelRot, 360)), 180, 1e-9);
}

// The pull is the distance less 80, held between 0 and 80; power is pull / 80, the spring scale is
// pull / 35 and the meter counts tenths of the power. At 120 away the pull is 40, the power 0.5,
// the spring 40 / 35 and the meter 5.
INSTANTIATE_TEST_SUITE_P(Cases, CannonAim,
                         ::testing::Values(
                             // Inside the dead zone: no pull at all.
                             AimCase{{-60, 0}, 0, 0, 0, 0, 0, cannon::Face::Panting, false},
                             AimCase{{-80, 0}, 0, 0, 0, 0, 0, cannon::Face::Panting, false},
                             // 115 away: pull 35, spring scale 1, meter 4.
                             AimCase{{-115, 0}, 35, 35.0 / 80, 1, 4, 0, cannon::Face::Panting, false},
                             // 160 and more: full power, the last meter picture.
                             AimCase{{-160, 0}, 80, 1, 80.0 / 35, 10, 0, cannon::Face::Panting, false},
                             AimCase{{-400, 0}, 80, 1, 80.0 / 35, 10, 0, cannon::Face::Panting, false},
                             // A finger below the pivot turns the barrel up to 90: the wolf looks annoyed.
                             AimCase{{0, -120}, 40, 0.5, 40.0 / 35, 5, 90, cannon::Face::Annoyed, false},
                             // A finger to the right points the barrel left: the wolf and the meter mirror.
                             AimCase{{120, 0}, 40, 0.5, 40.0 / 35, 5, 180, cannon::Face::Panting, true}));

TEST(CannonLook, AnnoyedOnlyStrictlyBetween60And120) {
  EXPECT_EQ(cannon::faceAt(60), cannon::Face::Panting);
  EXPECT_EQ(cannon::faceAt(60.01), cannon::Face::Annoyed);
  EXPECT_EQ(cannon::faceAt(120), cannon::Face::Panting);
  // Straight up is not mirrored; the flip starts only once the barrel leans past vertical to the
  // left.
  EXPECT_FALSE(cannon::mirroredAt(90));
  EXPECT_TRUE(cannon::mirroredAt(-90.5));
}

TEST(CannonLaunch, ImpulseRunsOppositeTheDragWithStrength650) {
  struct {
    // The impulse is -650 * power along the angle in degrees. For 225 at full power both cosine
    // and sine are about -0.707, so each part is about +459.6.
    double angle, power, ix, iy;
  } cases[] = {{180, 1, 650, 0}, {0, 0.5, -325, 0}, {-90, 1, 0, 650}, {225, 1, 650 / std::sqrt(2), 650 / std::sqrt(2)}};
  for (const auto& c : cases) {
    const auto i = cannon::launchImpulse(c.angle, c.power);
    EXPECT_NEAR(i.x, c.ix, 1e-9) << c.angle;
    EXPECT_NEAR(i.y, c.iy, 1e-9) << c.angle;
  }
}

TEST(CannonShots, SetUsesAndAddUseClamp) {
  // Only 1 to 5 are kept. Anything else becomes 5, not the nearest bound: 0 and -2 give 5 as well.
  const std::pair<int, int> uses[] = {{0, 5}, {1, 1}, {3, 3}, {5, 5}, {6, 5}, {7, 5}, {-2, 5}};
  for (auto [n, want] : uses) EXPECT_EQ(cannon::clampUses(n), want) << n;
  // Adding has its own limit of 9, above the 5 that setting allows; at 9 there is no new count to
  // return.
  EXPECT_EQ(cannon::addUse(8), 9);
  EXPECT_EQ(cannon::addUse(9), std::nullopt);
  EXPECT_EQ(cannon::addUse(0), 1);
}

TEST(CannonRange, TheRingsEdgeIsInRange) {
  EXPECT_TRUE(cannon::inRange({128, 0}, {0, 0}));
  // 0.6 and 0.8 form a right triangle with 1, so this point is 128 from a centre off the origin,
  // along a slant.
  EXPECT_TRUE(cannon::inRange({10 + 0.6 * 128, 20 + 0.8 * 128}, {10, 20}));
  EXPECT_FALSE(cannon::inRange({128.01, 0}, {0, 0}));
}

TEST(CannonTutorials, LastPushedFirstThenNothingUntilReset) {
  cannon::TutorialStack s;
  EXPECT_EQ(s.next(), std::nullopt);
  s.push(3);
  s.push(2);
  s.push(1);
  // The second round shows that reading removes nothing: a reset alone brings all three back in
  // the same order.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(s.next(), 1);
    EXPECT_EQ(s.next(), 2);
    EXPECT_EQ(s.next(), 3);
    EXPECT_EQ(s.next(), std::nullopt);
    s.reset();
  }
}

TEST(CameraZoom, PinchAndKeysStopAtTheClosestZoom) {
  struct {
    double scale, distance, previous, want;
  } pinches[] = {{1, 200, 100, 0.7}, {1, 100, 200, 2}, {1, 110, 100, 1 / 1.1}, {2, 150, 150, 2}, {1, 0, 100, 1}};
  for (const auto& p : pinches) EXPECT_NEAR(camera::pinchScale(p.scale, p.distance, p.previous), p.want, 1e-12);
  // A key moves the scale by 0.1, and here 0.65 is raised to 0.7. Zooming out from 5 to 5.1 meets
  // no such stop.
  EXPECT_NEAR(camera::keyScale(0.75, true), 0.7, 1e-12);
  EXPECT_NEAR(camera::keyScale(0.7, true), 0.7, 1e-12);
  EXPECT_NEAR(camera::keyScale(1, true), 0.9, 1e-12);
  EXPECT_NEAR(camera::keyScale(5, false), 5.1, 1e-12);
}

TEST(ScorePopupLayout, DigitsSideBySideCentredOnThePoint) {
  // Digits have their own widths, so the centres are not evenly spaced. In 50 the 5 is 21 wide and
  // the 0 is 25, 46 together: starting at -23, the centres fall at -12.5 and 10.5.
  struct {
    long long value;
    std::vector<double> centres;
  } cases[] = {{250, {-23, -1, 22}}, {1000, {-37.5, -17, 8, 33}}, {0, {0}}, {50, {-12.5, 10.5}}};
  for (const auto& c : cases) {
    const auto digits = score_popup::layout(c.value);
    ASSERT_EQ(digits.size(), c.centres.size()) << c.value;
    for (std::size_t i = 0; i < digits.size(); ++i) EXPECT_DOUBLE_EQ(digits[i].x, c.centres[i]) << c.value << " " << i;
  }
  const auto d = score_popup::layout(250);
  EXPECT_EQ(d[0].picture, SD_GAMEPLAY_SCORE_DIGIT_SMALL_2);
  EXPECT_EQ(d[2].picture, SD_GAMEPLAY_SCORE_DIGIT_SMALL_0);
}

}  // namespace
