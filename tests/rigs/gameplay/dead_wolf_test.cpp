// The dormant dead-wolf sprite: its four looping frames at half speed, a 2 s rise of 256 units
// while it fades out, then back at its start, faded.
#include "rigs/gameplay/dead_wolf.hpp"

#include <gtest/gtest.h>

#include "../physics/block_rig_support.hpp"

namespace {

struct DeadWolf : testing_level::RigPhysics {};

TEST_F(DeadWolf, RisesAsItFadesAndComesBackToItsStartFaded) {
  auto s = game::loadDeadWolf(env(), layer, 40, -20);
  EXPECT_EQ(s->priority(), 100);
  ASSERT_TRUE(s->flash && s->flash->loaded());
  EXPECT_EQ(s->flash->getTotalFrames(), game::kDeadWolfLastFrame - game::kDeadWolfFirstFrame + 1);
  frames(61);  // one second in: halfway up, half faded
  EXPECT_NEAR(s->getLoc().y, -20 + game::kDeadWolfRise / 2, 8);
  EXPECT_NEAR(s->color().a, 0.5, 0.05);
  EXPECT_TRUE(s->flash->isBusy());
  frames(70);
  EXPECT_EQ(s->getLoc().x, 40);
  EXPECT_EQ(s->getLoc().y, -20);
  EXPECT_NEAR(s->color().a, 0, 1e-5);
  EXPECT_TRUE(s->flash->isBusy());  // it keeps looping where it stands
}

}  // namespace
