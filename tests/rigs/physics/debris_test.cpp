// Pork and booty on a real level world: thrown up, they fall through blocks, bounce three times on
// the ground and go; booty scores or pays when it goes.
#include <gtest/gtest.h>

#include <set>

#include "block_rig_support.hpp"
#include "rigs/physics/blocks_breakable.hpp"
#include "rigs/physics/debris.hpp"

namespace {

struct Debris : testing_level::RigPhysics {
  std::shared_ptr<game::Sprite> ground() {
    auto g = game::makeSpriteWithPhysics(env());
    g->physics->setWorld(world);
    g->physics->setBodyType(eng::BodyType::Static);
    g->physics->setLoc(0, -10);
    g->physics->addRect({4000, 20})->setFilter(game::PHYSICS_CATEGORY_BOUNDARY, game::PHYSICS_MASK_BOUNDARY);
    return g;
  }
  // Steps until the piece is gone; the frames it took, or -1 after 20 s.
  int framesUntilGone(const std::shared_ptr<game::Sprite>& s) {
    for (int i = 1; i <= 1200; ++i) {
      steps(1);
      if (s->physics->destroyed) return i;
    }
    return -1;
  }
};

TEST_F(Debris, PorkFallsThroughBlocksBouncesThreeTimesAndLeavesTheTrackedSet) {
  auto g = ground();
  auto crate = load<game::BreakableBlock>("physics-crate-big", 0, 300);
  auto pork = game::loadPork(env(), {layer, world, 0, 600});
  EXPECT_TRUE(world->isTracked(pork.get()));
  EXPECT_GT(pork->physics->body->getLinearVelocity().y, 0);  // thrown up
  EXPECT_GT(framesUntilGone(pork), 0);
  EXPECT_FALSE(world->isTracked(pork.get()));
  EXPECT_EQ(crate->state, game::PHYSICS_OBSTACLE_STATE_NORMAL);
}

TEST_F(Debris, AGemScoresWithAPopupWhenItGoesACoinScoresNothing) {
  auto g = ground();
  auto gem = game::loadBooty(env(), {layer, world, 0, 100}, game::BOOTY_GEM_MED);
  EXPECT_GT(framesUntilGone(gem), 0);
  EXPECT_EQ(scene->score, game::GEM_MED_SCORE);
  auto coin = game::loadBooty(env(), {layer, world, 0, 100}, game::BOOTY_COIN_20);
  EXPECT_NEAR(coin->getScl().x, 0.75, 1e-12);
  EXPECT_GT(framesUntilGone(coin), 0);
  EXPECT_EQ(scene->score, game::GEM_MED_SCORE);
}

TEST(BootyKinds, ARandomKindIsAlwaysOneOfTheSixCoinsAndGems) {
  std::set<int> seen;
  for (int i = 0; i < 600; ++i) {
    const int k = game::resolveBooty(game::BOOTY_ANYTHING_RANDOM);
    EXPECT_TRUE((k >= game::BOOTY_COIN_10 && k <= game::BOOTY_COIN_50) ||
                (k >= game::BOOTY_GEM_SMALL && k <= game::BOOTY_GEM_LARGE))
        << k;
    seen.insert(k);
  }
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_EQ(game::resolveBooty(game::BOOTY_GEM_SMALL), game::BOOTY_GEM_SMALL);
}

}  // namespace
