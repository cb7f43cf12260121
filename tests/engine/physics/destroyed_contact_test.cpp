// A body destroyed from a pre-solve handler blocks nothing for the rest of that step, including
// the physics engine's sub-steps for fast bodies.
#include <gtest/gtest.h>

#include "engine/physics/physics_world.hpp"

namespace {

TEST(DestroyedContact, ABulletFliesOnThroughWhatItDestroys) {
  eng::PhysicsWorld world;
  world.setGravity(0, 0);
  auto bullet = world.createBody(eng::BodyType::Dynamic, 0, 0);
  bullet->addRect(64, 80)->setDensity(1);
  bullet->setBullet(true);
  auto straw = world.createBody(eng::BodyType::Dynamic, 300, 0);
  auto f = straw->addRect(64, 64);
  f->setDensity(1);
  int calls = 0;
  f->setHandler(
      [&](eng::ContactPhase, eng::Fixture& self, eng::Fixture&, eng::Contact&) {
        ++calls;
        self.getBody()->destroy();  // no setEnabled(false): being gone is enough
      },
      eng::ContactPhase::PreSolve);
  bullet->setLinearVelocity(6000, 0);
  for (int i = 0; i < 10; ++i) world.step(1.0 / 60);
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(bullet->getLinearVelocity().x, 6000, 1e-6);
  EXPECT_TRUE(straw->isDestroyed());
}

}  // namespace
