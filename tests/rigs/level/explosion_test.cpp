// Blasts on a real level world: one step long, they push obstacles and enemies away from their
// centre and call onExplosion, never touch the wolf, and find sleeping bodies too.
#include "rigs/level/explosion.hpp"

#include <gtest/gtest.h>

#include "../physics/block_rig_support.hpp"
#include "rigs/physics/blocks_breakable.hpp"

namespace {

struct Blasts : testing_level::RigPhysics {
  Blasts() { world->setGravity(0, 0); }
  // Frames: the engine's steps with the world stepped in each, as in a level.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      world->step(1.0 / 60);
      engine.step();
    }
  }
  void blast(double x, double y, bool small) { game::loadExplosion(env(), {layer, world, x, y, small, true}); }
};

TEST_F(Blasts, AStepLongBlastPushesAndCracksButSparesTheWolf) {
  auto crate = load<game::BreakableBlock>("physics-crate-big", 150, 0);
  crate->physics->body->setAwake(false);  // a sleeping block is caught too
  auto centre = load<game::BreakableBlock>("physics-crate-small", 0, 0);
  auto w = wolf(-100, 0);
  const auto elements = game::Element::liveTotal();
  blast(0, 0, false);
  const auto before = world->trackedObjects().size();
  frames(2);
  EXPECT_EQ(world->trackedObjects().size(), before + 1);  // the blast, while it lasts
  frames(1);
  EXPECT_EQ(world->trackedObjects().size(), before);
  EXPECT_EQ(crate->state, game::PHYSICS_OBSTACLE_STATE_CRACKED);
  EXPECT_GT(crate->physics->body->getLinearVelocity().x, 0);
  EXPECT_NEAR(crate->physics->body->getLinearVelocity().y, 0, 1e-6);
  // At the very centre: no push, but the block still hears the blast.
  EXPECT_EQ(centre->state, game::PHYSICS_OBSTACLE_STATE_CRACKED);
  EXPECT_NEAR(centre->physics->body->getLinearVelocity().x, 0, 1e-9);
  EXPECT_NEAR(w.body().getLinearVelocity().x, 0, 1e-9);
  ASSERT_EQ(scene->emits.size(), 2u);
  EXPECT_EQ(scene->emits[0].key, "explosion_big");
  EXPECT_EQ(scene->emits[1].key, "explosion_big_stars");
  // Spent, the blast, its sound and its thread leave the level.
  frames(1);
  EXPECT_EQ(game::Element::liveTotal(), elements);
}

TEST_F(Blasts, TwoBlastsInOneFrameBothPushAndTheSecondBreaks) {
  auto crate = load<game::BreakableBlock>("physics-crate-small", 40, 0);
  blast(0, 0, true);
  blast(0, 0, false);
  frames(3);
  EXPECT_TRUE(crate->isDestroyed());
  EXPECT_EQ(scene->score, game::CRATE_SMALL_SCORE_VALUE);
  // Out of reach of a small blast, a block is not touched.
  auto far = load<game::BreakableBlock>("physics-crate-small", 200, 0);
  blast(0, 0, true);
  frames(3);
  EXPECT_EQ(far->state, game::PHYSICS_OBSTACLE_STATE_NORMAL);
}

}  // namespace
