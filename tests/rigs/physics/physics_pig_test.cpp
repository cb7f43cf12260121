// The three pigs on a real level world: how each dies, cracks or shrugs off a hit, the score, the
// death callback, the pork of a death and the restart.
#include "rigs/physics/physics_pig.hpp"

#include <gtest/gtest.h>

#include "block_rig_support.hpp"
#include "engine/log.hpp"
#include "rigs/level/explosion.hpp"

namespace {

// Puts pigs in a level world and checks what kills, cracks or spares them. The helper pig() loads
// a rig and hooks its death callback to one shared counter. The tests then either call a fixture's
// hooks directly or throw bodies and step frames. What happened is read back from the pig's own
// state, the death counter, the scene's score and the pork left among the world's tracked objects.
struct Pigs : testing_level::RigPhysics {
  int deaths = 0;
  std::shared_ptr<game::Pig> pig(const char* rig, double x, double y) {
    auto p = load<game::Pig>(rig, x, y);
    p->setDeathCallback([this] { ++deaths; });
    return p;
  }
  // Pork is recognised by exclusion: a tracked object that is no PhysicsActor counts as pork.
  // Anything else of that sort tracked in a test would be counted too.
  std::size_t porkCount() {
    std::size_t n = 0;
    for (const auto& e : world->trackedObjects())
      if (!std::dynamic_pointer_cast<game::PhysicsActor>(e)) ++n;
    return n;
  }
};

TEST_F(Pigs, EachKindBuildsAsAnEnemyAndRestartsIntact) {
  for (const auto& def : game::kPigs) {
    auto p = pig(std::string(def.name).c_str(), 0, 0);
    ASSERT_NE(p, nullptr) << def.name;
    EXPECT_TRUE(p->isEnemy());
    EXPECT_TRUE(p->hasProperties());
    EXPECT_EQ(p->getHeight(), def.height);
    EXPECT_EQ(p->priority(), 100);
    EXPECT_EQ(p->physics->body->isAwake(), def.awakeWhenBuilt);
    EXPECT_FALSE(world->isTracked(p.get()));
    EXPECT_EQ(p->physics->fixtures.at(0)->category, game::PHYSICS_CATEGORY_ENEMY);
    // Calling the hook directly kills the pig without a collision, so the result does not depend
    // on speed or mass.
    p->physics->fixtures.at(0)->onKill();
    EXPECT_TRUE(p->isDestroyed());
    p->resetRig();
    EXPECT_FALSE(p->isDestroyed());
    EXPECT_DOUBLE_EQ(p->location().x, 0);
  }
  // A reset takes back neither the death nor its points, so three kinds killed once each leave 3
  // deaths and three times the value.
  EXPECT_EQ(deaths, 3);
  EXPECT_EQ(scene->score, 3 * game::PIG_SCORE_VALUE);
}

TEST_F(Pigs, APlainPigDiesAtTheWolfsTouchAndTheWolfFliesOn) {
  world->setGravity(0, 0);
  auto p = pig("physics-pig", 300, 0);
  auto w = wolf(0, 0);
  // At 200 a second, 90 frames carry the wolf about 300 units, which brings it to the pig.
  w.body().setLinearVelocity(200, 0);
  frames(90);
  EXPECT_TRUE(p->isDestroyed());
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(scene->score, game::PIG_SCORE_VALUE);
  // The speed is unchanged after the hit, so the dying pig takes no momentum from the wolf.
  EXPECT_NEAR(w.body().getLinearVelocity().x, 200, 1e-3);
  EXPECT_FALSE(scene->flagX.has_value());  // the pork thread took the death's place
  EXPECT_EQ(porkCount(), 3u);
}

TEST_F(Pigs, APlainPigSlidingOnTheGroundLivesAnArmouredOneCracksThenDiesOfAFall) {
  auto g = ground();
  auto plain = pig("physics-pig", -1000, 32);
  plain->physics->body->setLinearVelocity(800, 0);
  auto armour = pig("physics-pig-armor", 1000, 2000);
  armour->physics->body->setLinearVelocity(0, -2000);
  eng::LogCapture log;
  frames(120);
  EXPECT_FALSE(plain->isDestroyed());
  EXPECT_TRUE(armour->cracked());
  EXPECT_FALSE(armour->isDestroyed());
  EXPECT_TRUE(log.contains("damaged"));
  // The reset removes the crack, so the pig needs two more falls to die: the first cracks it again
  // and the second kills it.
  armour->resetRig();
  EXPECT_FALSE(armour->cracked());
  armour->physics->body->setLoc(1000, 2000);
  armour->physics->body->setLinearVelocity(0, -2000);
  frames(120);
  armour->physics->body->setLoc(1000, 2000);
  armour->physics->body->setLinearVelocity(0, -2000);
  frames(120);
  EXPECT_TRUE(armour->isDestroyed());
  EXPECT_EQ(deaths, 1);
}

TEST_F(Pigs, TheShieldPigFearsOnlyItsOpenSide) {
  world->setGravity(0, 0);
  auto p = pig("physics-pig-shield", 0, 0);
  auto f = p->physics->fixtures.at(0);
  EXPECT_FALSE(static_cast<bool>(f->onExplosion));
  // From the left: the shielded side (the pig's scale is 1); the wolf only slows it.
  auto left = wolf(-300, 0);
  left.body().setLinearVelocity(1500, 0);
  frames(30);
  EXPECT_FALSE(p->isDestroyed());
  // The first wolf's body goes, so that it cannot touch the pig during the second half.
  left.sprite->physics->destroy();
  // From the right: the open side.
  auto right = wolf(p->location().x + 300, p->location().y);
  // The first hit may have moved the pig, so this wolf was placed relative to where the pig is
  // now.
  right.body().setLinearVelocity(-1500, 0);
  frames(30);
  EXPECT_TRUE(p->isDestroyed());
}

TEST_F(Pigs, TwoPigsKilledByOneBlastLeaveOneSetOfPork) {
  world->setGravity(0, 0);
  auto a = pig("physics-pig", -60, 0);
  auto b = pig("physics-pig-armor", 60, 0);
  b->physics->fixtures.at(0)->onExplosion();  // the armour goes first
  ASSERT_TRUE(b->cracked());
  // The blast is 60 from both pigs, one plain and one already cracked, so a single explosion is
  // enough for each.
  game::loadExplosion(env(), {layer, world, 0, 0, false, true});
  frames(4);
  EXPECT_TRUE(a->isDestroyed());
  EXPECT_TRUE(b->isDestroyed());
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(scene->score, 2 * game::PIG_SCORE_VALUE);
  // A set is three pieces; two sets would make 6.
  EXPECT_EQ(porkCount(), 3u);
}

}  // namespace
