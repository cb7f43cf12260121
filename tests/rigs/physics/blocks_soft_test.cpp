// The soft blocks on a real level world: the wolf flies on through a bale it breaks, and blocks
// falling on bales leave them whole.
#include "rigs/physics/blocks_soft.hpp"

#include <gtest/gtest.h>

#include "block_rig_support.hpp"

namespace {

using testing_level::RigPhysics;

// Built like the breakable fixture: the world comes from RigPhysics and the table row from
// WithParamInterface.
class SoftRow : public RigPhysics, public ::testing::WithParamInterface<game::SoftBlockDef> {};

TEST_P(SoftRow, BuildsSoftAndRestarts) {
  const auto& row = GetParam();
  auto b = load<game::SoftBlock>(std::string(row.name), -100, 40);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(world->isTracked(b.get()));
  // The state is an optional left empty, as a soft block has no cracked step to record.
  EXPECT_FALSE(b->state.has_value());
  EXPECT_EQ(b->physics->fixtures.at(0)->category, game::PHYSICS_CATEGORY_OBSTACLE);
  EXPECT_NEAR(b->physics->body->getRot(), row.turn, 1e-4);
  // A kill goes through the same rule as a hit and scores, so the total must be exactly one hay
  // value, for the ice sheets too.
  b->physics->fixtures.at(0)->onKill();
  EXPECT_TRUE(b->isDestroyed());
  EXPECT_EQ(scene->score, game::HAY_SCORE_VALUE);
  b->resetRig();
  EXPECT_FALSE(b->isDestroyed());
  EXPECT_DOUBLE_EQ(b->location().x, -100);
  EXPECT_NEAR(b->physics->body->getRot(), row.turn, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Rows, SoftRow, ::testing::ValuesIn(game::kSoftBlocks), [](const auto& row) {
  std::string n(row.param.name.substr(8));
  for (auto& c : n)
    if (c == '-') c = '_';
  return n;
});

TEST_F(RigPhysics, AWolfGrazingAStrawBaleBreaksItAndFliesOnUndeflected) {
  world->setGravity(0, 0);
  auto bale = load<game::SoftBlock>("physics-straw-small", 300, 0);
  auto w = wolf(0, 0);
  // A bullet body gets continuous collision checks, so it cannot jump over the bale between two
  // steps.
  w.body().setBullet(true);
  w.body().setLinearVelocity(120, 0);
  for (int i = 0; i < 120; ++i) steps(1);
  EXPECT_TRUE(bale->isDestroyed());
  EXPECT_EQ(scene->score, game::HAY_SCORE_VALUE);
  // The contact is disabled before it is solved, so no impulse reaches the wolf and its speed
  // stays 120 with no sideways part.
  EXPECT_NEAR(w.body().getLinearVelocity().x, 120, 1e-3);
  EXPECT_NEAR(w.body().getLinearVelocity().y, 0, 1e-6);
  // One burst only: the wolf overlaps the place of the bale for many steps, but the bale breaks
  // once.
  ASSERT_EQ(scene->emits.size(), 1u);
  EXPECT_EQ(scene->emits[0].key, "hay");
}

}  // namespace
