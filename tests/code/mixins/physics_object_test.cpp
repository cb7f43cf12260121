// A sprite with a body has one location: its own setLoc, getLoc, setRot and getRot reach the body,
// and the picture follows the body. Fixture records answer what other objects ask of their owner.
#include <gtest/gtest.h>

#include <cmath>

#include "code/kinds/box2d_world.hpp"
#include "code/kinds/sprite.hpp"
#include "support/kinds_fixture.hpp"

namespace {

struct PhysicsSprites : testsupport::KindsFixture {
  std::shared_ptr<game::Box2DWorld> world = game::makeBox2DWorld(env());
  std::shared_ptr<game::Sprite> sprite = game::makeSpriteWithPhysics(env());
  PhysicsSprites() {
    world->setGravity(0, 0);
    sprite->physics->setWorld(world);
    sprite->physics->setBodyType(eng::BodyType::Dynamic);
  }
  void step() { world->step(1.0 / 60); }
};

TEST_F(PhysicsSprites, TheSpritesLocationAndRotationAreTheBodys) {
  sprite->physics->setLoc(100, 200);
  EXPECT_DOUBLE_EQ(sprite->getLoc().x, 100);
  EXPECT_DOUBLE_EQ(sprite->getLoc().y, 200);

  sprite->setLoc(5, 6);
  sprite->setRot(30);
  step();
  EXPECT_NEAR(sprite->physics->body->getLoc().x, 5, 1e-6);
  EXPECT_NEAR(sprite->physics->body->getLoc().y, 6, 1e-6);
  EXPECT_NEAR(sprite->physics->body->getRot(), 30, 1e-4);
  EXPECT_NEAR(sprite->getRot(), 30, 1e-4);
  // The picture is drawn where the body is, not offset from it.
  EXPECT_NEAR(sprite->getWorldLoc().x, 5, 1e-6);
  EXPECT_NEAR(sprite->getWorldLoc().y, 6, 1e-6);
  EXPECT_DOUBLE_EQ(sprite->getPropLoc().x, 0);
  EXPECT_DOUBLE_EQ(sprite->getPropRot(), 0);

  // The element's own values stay reachable: an offset of the picture from its body.
  sprite->setPropRot(15);
  EXPECT_DOUBLE_EQ(sprite->getPropRot(), 15);
  EXPECT_NEAR(sprite->getRot(), 30, 1e-4);  // the body's
  sprite->setPropRot(0);
  sprite->setPropLoc(1, 2);
  sprite->setPropScl(2, 3);
  EXPECT_NEAR(sprite->getWorldLoc().x, 5 + 1 * std::cos(M_PI / 6) - 2 * std::sin(M_PI / 6), 1e-6);
  EXPECT_DOUBLE_EQ(sprite->getPropScl().y, 3);
  EXPECT_NEAR(sprite->getLoc().x, 5, 1e-6);
}

TEST_F(PhysicsSprites, WithoutABodyTheLocationIsTheSpritesOwn) {
  sprite->physics->destroy();
  sprite->setLoc(7, 8);
  sprite->setRot(45);
  EXPECT_DOUBLE_EQ(sprite->getPropLoc().x, 7);
  EXPECT_DOUBLE_EQ(sprite->getLoc().y, 8);
  EXPECT_DOUBLE_EQ(sprite->getRot(), 45);
  auto plain = game::makeSprite(env());
  plain->setLoc(3, 4);
  EXPECT_DOUBLE_EQ(plain->getLoc().x, 3);
}

TEST_F(PhysicsSprites, AFixtureRecordReachesItsOwnersBody) {
  auto f = sprite->physics->addCircle(0, 0, 4);
  f->fixture->setDensity(1);
  sprite->setLoc(10, 20);
  EXPECT_NEAR(f->getLoc().x, 10, 1e-5);
  EXPECT_NEAR(f->getLoc().y, 20, 1e-5);

  f->applyLinearImpulse(0, 50);
  EXPECT_GT(f->getLinearVelocity().y, 0);
  EXPECT_DOUBLE_EQ(f->getLinearVelocity().x, 0);
  f->setLinearVelocity(3, 0);
  EXPECT_NEAR(sprite->physics->body->getLinearVelocity().x, 3, 1e-6);
  // At a point off the centre the impulse also turns the body.
  f->applyLinearImpulse(0, 50, 14, 20);
  EXPECT_NE(sprite->physics->body->getAngularVelocity(), 0);

  EXPECT_TRUE(f->isAwake());
  f->setAwake(false);
  EXPECT_FALSE(f->isAwake());
  EXPECT_TRUE(f->isActive());
  f->setActive(false);
  EXPECT_FALSE(f->isActive());
  EXPECT_FALSE(sprite->physics->body->isActive());

  // Once the owner is destroyed the calls change nothing.
  sprite->physics->destroy();
  f->applyLinearImpulse(0, 50);
  f->setActive(true);
}

}  // namespace
