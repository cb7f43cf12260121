// The physics object base on a real level world: the unit rules, the tracked set, the destroyed
// guard and the category filter of contact rules, what a rule releases in its step, breaks with score,
// rotation variants.
#include "rigs/level/physics_object.hpp"

#include <gtest/gtest.h>

#include "../physics/level_physics_support.hpp"
#include "rigs/level/physics_units.hpp"

namespace {

using testing_level::LevelPhysics;

struct PhysicsObjectBase : LevelPhysics {
  // A static 64 x 64 block at (x, y) on the base, with an obstacle fixture.
  std::shared_ptr<game::PhysicsActor> block(double x, double y, eng::BodyType type = eng::BodyType::Static) {
    auto o = game::loadPhysicsObject(env(), {world, false});
    o->resetRig = [w = std::weak_ptr<game::Element>(o), this, x, y, type] {
      auto self = std::static_pointer_cast<game::PhysicsActor>(w.lock());
      self->destroy();
      self->physics->destroyed = false;
      self->physics->setWorld(world);
      self->physics->setBodyType(type);
      self->setLayer(layer);
      self->physics->setLoc(x, y);
      auto f = self->physics->addRect({64, 64});
      f->setFilter(game::PHYSICS_CATEGORY_OBSTACLE, game::PHYSICS_MASK_OBSTACLE);
      f->fixture->setDensity(1);
    };
    o->resetRig();
    return o;
  }
};

TEST_F(PhysicsObjectBase, UnitRulesGiveTheKnownLaunchVelocity) {
  auto w = wolf(0, 0);
  const double m = physics::boxMass(64, 64);
  EXPECT_NEAR(m, 0.4096, 1e-9);
  EXPECT_NEAR(w.body().getMass(), m, 1e-4);
  // An impulse of m * (800, 600) world units gives 800 and 600 world units a second, 8 and 6 m/s.
  w.body().applyLinearImpulse(m * 800, m * 600);
  EXPECT_NEAR(w.body().getLinearVelocity().x, 800, 0.5);
  EXPECT_NEAR(w.body().getLinearVelocity().y, 600, 0.5);
  // Gravity (0, -6) m/s^2 takes 600 / 60 = 10 world units a second off every 1/60 s step.
  steps(1);
  EXPECT_NEAR(w.body().getLinearVelocity().y, 590, 0.5);
  EXPECT_NEAR(w.body().getLoc().x, 800.0 / 60, 0.1);
  EXPECT_DOUBLE_EQ(world->getGravity().y, physics::kGravityY);
  auto low = game::makeGameplayWorld(env(), true);
  EXPECT_DOUBLE_EQ(low->getGravity().y, physics::kLowGravityY);
  EXPECT_NEAR(physics::toDegrees(physics::toRadians(90)), 90, 1e-12);
}

TEST_F(PhysicsObjectBase, TheBaseEntersTheTrackedSetAndEveryDestroyLeavesIt) {
  auto bare = game::loadPhysicsObject(env(), {world, false});
  EXPECT_TRUE(world->isTracked(bare.get()));
  EXPECT_FALSE(bare->isCannon());
  EXPECT_FALSE(bare->isEnemy());
  EXPECT_FALSE(bare->hasProperties());
  EXPECT_FALSE(bare->isSecret());
  // A rig that resets at build is out of the set from its build on, and a reset does not re-enter.
  auto b = block(0, 0);
  EXPECT_FALSE(world->isTracked(b.get()));
  EXPECT_FALSE(b->isDestroyed());
  b->destroy();
  b->destroy();  // harmless
  EXPECT_TRUE(b->isDestroyed());
  EXPECT_FALSE(layer->contains(b.get()));
  b->resetRig();
  EXPECT_FALSE(b->isDestroyed());
  EXPECT_TRUE(layer->contains(b.get()));
  EXPECT_FALSE(world->isTracked(b.get()));
  EXPECT_EQ(world->trackedObjects().size(), 1u);
}

struct Patrol : game::PatrolAI {
  int stops = 0;
  void stop() override { ++stops; }
};

TEST_F(PhysicsObjectBase, DestroyStopsThePatrol) {
  auto b = block(0, 0);
  auto p = std::make_shared<Patrol>();
  EXPECT_TRUE(b->setAI(p));
  EXPECT_TRUE(b->hasAI);
  b->destroy();
  EXPECT_FALSE(b->hasAI);
  EXPECT_EQ(p->stops, 1);
}

TEST_F(PhysicsObjectBase, TwoReportsOfOneBreakInOneStepScoreOnce) {
  auto b = block(0, 0);
  int breaks = 0;
  game::PhysicsActor::BreakRule rule;
  rule.score = 500;
  rule.addScore = [this](int v) { scene->addScore(v); };
  rule.particles = [this](double x, double y) { scene->emitEffect("brick", x, y); };
  b->onContact(
      b->physics->fixtures.front(), eng::ContactPhase::PreSolve,
      [&](game::PhysicsActor&, eng::ContactPhase, game::PhysicsFixture&, game::PhysicsFixture* other, eng::Contact& c) {
        if (!other || other->isType(game::PHYSICS_TYPE_WOLF) != true) return;
        c.setEnabled(false);
        ++breaks;
        b->breakWith(rule);
      });
  // Two wolves touch the block in the same step.
  auto w1 = wolf(-60, 0);
  auto w2 = wolf(60, 0);
  steps(1);
  EXPECT_EQ(breaks, 1);  // the second report found `destroyed` set
  EXPECT_EQ(scene->score, 500);
  ASSERT_EQ(scene->emits.size(), 1u);
  EXPECT_NEAR(scene->emits[0].x, 0, 1e-6);  // read before the body went
  steps(2);
  EXPECT_EQ(breaks, 1);
}

TEST_F(PhysicsObjectBase, ACategoryFilterLetsOnlyItsCategoriesReachTheRule) {
  auto b = block(0, 0);
  int wolfContacts = 0, others = 0;
  b->onContact(
      b->physics->fixtures.front(), eng::ContactPhase::Begin,
      [&](game::PhysicsActor&, eng::ContactPhase, game::PhysicsFixture&, game::PhysicsFixture* other, eng::Contact&) {
        (other && other->isType(game::PHYSICS_TYPE_WOLF) == true ? wolfContacts : others)++;
      },
      static_cast<std::uint16_t>(game::PHYSICS_CATEGORY_WOLF));
  auto other = block(0, 40, eng::BodyType::Dynamic);  // an obstacle overlapping it
  auto w = wolf(60, 0);
  steps(1);
  EXPECT_EQ(wolfContacts, 1);
  EXPECT_EQ(others, 0);
}

TEST_F(PhysicsObjectBase, ARotationVariantComesBackAtItsAngleAfterAReset) {
  auto b = block(100, 50, eng::BodyType::Dynamic);
  b->makeVariant(90);
  EXPECT_NEAR(b->physics->body->getRot(), 90, 1e-4);
  b->physics->body->setTransform(300, 300, 10);
  b->resetRig();
  EXPECT_NEAR(b->physics->body->getRot(), 90, 1e-4);
  EXPECT_NEAR(b->location().x, 100, 1e-4);
  EXPECT_NEAR(b->location().y, 50, 1e-4);
}

}  // namespace

// Rules take no references to what they touch: what a rule releases during a step, its own object
// and the other object with their fixture records, lives until the step ends and goes right after.
TEST_F(PhysicsObjectBase, WhatARuleReleasesInItsStepLivesUntilTheStepEnds) {
  auto a = block(0, 0, eng::BodyType::Dynamic);
  auto b = block(0, 40, eng::BodyType::Dynamic);  // overlapping it: they touch in the first step
  std::weak_ptr<game::Element> weakA = a, weakB = b;
  std::weak_ptr<game::PhysicsFixture> recordB = b->physics->fixtures.front();
  int calls = 0;
  bool sawOther = false, sawSelf = false;
  a->onContact(a->physics->fixtures.front(), eng::ContactPhase::Begin,
               [&](game::PhysicsActor& self, eng::ContactPhase, game::PhysicsFixture&, game::PhysicsFixture* other,
                   eng::Contact&) {
                 ++calls;
                 auto theirs = std::static_pointer_cast<game::PhysicsActor>(weakB.lock());
                 theirs->destroy();
                 env().release(*theirs);
                 theirs.reset();
                 self.destroy();
                 env().release(self);
                 // Both records and both objects are still there to read.
                 sawOther = other && !recordB.expired() && other->category == game::PHYSICS_CATEGORY_OBSTACLE;
                 sawSelf = self.isDestroyed() && !weakA.expired();
               });
  a.reset();
  b.reset();
  steps(1);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(sawOther);
  EXPECT_TRUE(sawSelf);
  EXPECT_TRUE(weakA.expired());
  EXPECT_TRUE(weakB.expired());
  EXPECT_TRUE(recordB.expired());
}
