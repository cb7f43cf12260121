// The dormant experiments rig on a real level world: the bar spins half a turn a second, the lift
// turns at its two heights carrying its prop, and the crusher drops when the wolf comes under it,
// climbs back slowly and rests, ready again.
#include "rigs/physics/physics_experiments.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "block_rig_support.hpp"
#include "engine/log.hpp"

namespace {

struct Experiments : testing_level::RigPhysics {};

TEST_F(Experiments, TheBarSpinsTheLiftTurnsAndTheCrusherDropsAndClimbsBack) {
  auto carried = std::make_shared<eng::Transform>();
  auto x = game::loadPhysicsExperiments(env(), {layer, world, carried});
  ASSERT_TRUE(x->bar && x->lift && x->crusher);
  EXPECT_EQ(carried->getParent(), x->lift->node());
  frames(60);
  EXPECT_NEAR(std::fmod(x->bar->getRot() + 360, 360), 180, 4);
  // Up from 700 to 750, then down at 256 a second to 250, then up again.
  double lowest = 1e9, highest = -1e9;
  for (int i = 0; i < 300; ++i) {
    frames(1);
    lowest = std::min(lowest, x->lift->getLoc().y);
    highest = std::max(highest, x->lift->getLoc().y);
  }
  EXPECT_NEAR(highest, 750, 10);
  EXPECT_NEAR(lowest, 250, 10);

  EXPECT_NEAR(x->crusher->getLoc().y, 550, 1e-6);  // at rest until the wolf comes
  eng::LogCapture log;
  x->wolfUnderCrusher();
  EXPECT_TRUE(log.contains("oof"));
  x->wolfUnderCrusher();  // already crushing: nothing
  EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(), "oof"), 1);
  bool retracted = false;
  double bottom = 1e9;
  for (int i = 0; i < 60 * 15 && x->crushme; ++i) {
    frames(1);
    bottom = std::min(bottom, x->crusher->getLoc().y);
    retracted = retracted || x->retracting;
  }
  EXPECT_TRUE(retracted);
  EXPECT_LE(bottom, game::PhysicsExperiments::kCrusherBottom);
  EXPECT_FALSE(x->crushme);
  EXPECT_FALSE(x->retracting);
  EXPECT_GE(x->crusher->getLoc().y, game::PhysicsExperiments::kCrusherTop);
  const double rest = x->crusher->getLoc().y;
  frames(10);
  EXPECT_NEAR(x->crusher->getLoc().y, rest, 1e-6);
}

}  // namespace
