// Pork and booty on a real level world: thrown up, they fall through blocks, bounce three times on
// the ground and go; booty scores or pays when it goes.
#include "rigs/physics/debris.hpp"

#include <gtest/gtest.h>

#include <set>

#include "block_rig_support.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/physics/blocks_breakable.hpp"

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
  const auto elements = game::Element::liveTotal();
  auto pork = game::loadPork(env(), {layer, world, 0, 600});
  EXPECT_TRUE(world->isTracked(pork.get()));
  EXPECT_GT(pork->physics->body->getLinearVelocity().y, 0);  // thrown up
  EXPECT_GT(framesUntilGone(pork), 0);
  EXPECT_FALSE(world->isTracked(pork.get()));
  EXPECT_EQ(crate->state, game::PHYSICS_OBSTACLE_STATE_NORMAL);
  // Spent, the piece and its sound leave the level.
  const std::weak_ptr<game::Sprite> left = pork;
  pork.reset();
  engine.step();  // the sound leaves when its thread sees it quiet
  EXPECT_TRUE(left.expired());
  EXPECT_EQ(game::Element::liveTotal(), elements);
}

TEST_F(Debris, AGemScoresWithAPopupWhenItGoesACoinScoresNothing) {
  auto g = ground();
  const auto elements = game::Element::liveTotal();
  auto gem = game::loadBooty(env(), {layer, world, 0, 100}, game::BOOTY_GEM_MED);
  EXPECT_GT(framesUntilGone(gem), 0);
  EXPECT_EQ(scene->score, game::GEM_MED_SCORE);
  gem.reset();
  for (int i = 0; i < 90; ++i) engine.step();       // the gem's number rises and fades (1 s)
  EXPECT_EQ(game::Element::liveTotal(), elements);  // the gem, its sound and its popup are gone
  auto coin = game::loadBooty(env(), {layer, world, 0, 100}, game::BOOTY_COIN_20);
  EXPECT_NEAR(coin->getScl().x, 0.75, 1e-12);
  EXPECT_GT(framesUntilGone(coin), 0);
  EXPECT_EQ(scene->score, game::GEM_MED_SCORE);
}

TEST_F(Debris, FurFliesLikeAGentlerUntrackedPorkPieceAndGoesAtItsThirdBounce) {
  auto g = ground();
  auto fur = game::loadFur(env(), {layer, world, 0, 200}, SD_GAMEPLAY_FUR_TONGUE);
  EXPECT_FALSE(world->isTracked(fur.get()));
  EXPECT_EQ(fur->priority(), 21);
  EXPECT_TRUE(fur->physics->body->isAwake());
  // Thrown with 0.2 of the impulse: up at 10.2 to 16 over its light mass, never sideways past 2.
  const auto v = fur->physics->body->getLinearVelocity();
  const auto pork = game::loadPork(env(), {layer, world, 300, 200});
  EXPECT_GT(v.y, 0);
  EXPECT_LT(v.y, pork->physics->body->getLinearVelocity().y);
  EXPECT_GT(framesUntilGone(fur), 0);
}

TEST_F(Debris, TheSmallExplosionBallStopsBlocksAndLetsTheWolfAndEnemiesThrough) {
  auto g = ground();
  auto ball = game::loadSmallExplosion(env(), {layer, world, 0, 64});
  EXPECT_FALSE(ball->physics->body->isAwake());
  EXPECT_EQ(ball->state, game::PHYSICS_OBSTACLE_STATE_NORMAL);
  auto box = [&](double x, int category) {
    auto b = game::makeSpriteWithPhysics(env());
    b->physics->setWorld(world);
    b->physics->setBodyType(eng::BodyType::Dynamic);
    b->physics->setLoc(x, 300);
    auto f = b->physics->addRect({40, 40});
    f->setFilter(static_cast<std::uint16_t>(category), 0xFFFF);
    f->fixture->setDensity(1);
    return b;
  };
  struct Row {
    int category;
    bool passes;
  };
  for (const Row r : {Row{game::PHYSICS_CATEGORY_WOLF, true}, Row{game::PHYSICS_CATEGORY_ENEMY, true},
                      Row{game::PHYSICS_CATEGORY_OBSTACLE, false}}) {
    SCOPED_TRACE(r.category);
    auto b = box(0, r.category);
    steps(240);
    const double y = b->physics->body->getLoc().y;
    if (r.passes)
      EXPECT_LT(y, 30);  // on the ground, inside the ball
    else
      EXPECT_GT(y, 100);  // on top of the ball
    b->physics->destroy();
    steps(1);
  }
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
