// The moving cannon on a real level world: a real floating cannon riding its platform, taking the
// map's motion settings, firing from where it is, and keeping its place through a restart.
#include "rigs/physics/moving_cannon.hpp"

#include <gtest/gtest.h>

#include "block_rig_support.hpp"
#include "code/kinds/camera_anchor.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "rigs/gameplay/gameplay_cannon.hpp"
#include "rigs/physics/moving_platforms.hpp"

namespace {

struct MovingCannonRig : testing_level::RigPhysics {
  MovingCannonRig() { engine.clock().setMode(eng::StepMode::Fixed60); }
};

TEST_F(MovingCannonRig, TheCannonRidesItsPlatformAndTakesTheMapsMotion) {
  game::LevelRigArgs a;
  a.layer = layer;
  a.world = world;
  a.x = 2000;
  a.y = 300;
  auto fitter = game::makeCameraFitter(env());
  a.fitter = fitter;
  // The registry's entry hands back the cannon itself.
  const auto r = game::loadRig(env(), "physics-movingcannon", a.toArgs());
  ASSERT_NE(std::dynamic_pointer_cast<game::GameplayCannon>(game::levelObjectOf(r.at(0))), nullptr);
  a.x = 500;
  const auto m = game::loadMovingCannon(env(), a);
  auto cannon = m.cannon;
  ASSERT_NE(cannon, nullptr);
  std::shared_ptr<game::LevelObject> object = cannon;
  EXPECT_TRUE(object->isCannon());
  EXPECT_TRUE(object->hasProperties());
  // The loader's settings: they reach the platform.
  EXPECT_TRUE(object->setDistance(100));
  EXPECT_TRUE(object->setVector(0, 60));
  cannon->setUses(2);
  EXPECT_EQ(cannon->getRemaining(), 2);
  EXPECT_DOUBLE_EQ(cannon->place().x, 500);
  EXPECT_DOUBLE_EQ(cannon->place().y, 300);
  const auto barrelAt = [&] { return cannon->barrel->modelToWorld(0, 0); };
  const double rise = barrelAt().y - 300;
  EXPECT_GE(rise, game::kMovingCannonRise - 1);
  frames(61);
  EXPECT_NEAR(cannon->place().y, 360, 2);
  EXPECT_NEAR(barrelAt().y, cannon->place().y + rise, 1e-3);
  // The launch point goes with it, and the camera frames the cannon where it is.
  EXPECT_NEAR(cannon->getWolfStartLoc().y, barrelAt().y, 1e-3);
  const auto frame = cannon->getAnchor()->worldRect();
  EXPECT_NEAR(frame.centerY(), cannon->place().y + game::kMovingCannonRise, 1e-3);
  EXPECT_NEAR(frame.centerX(), 500, 1e-3);
  // The power-up icon sits at the cannon's place; the shots digit is found where it is drawn.
  EXPECT_NEAR(cannon->getIconLoc().y, cannon->place().y, 1e-3);
  EXPECT_NEAR(cannon->getNumberLoc().y, barrelAt().y + cannon->digit->getLoc().y, 1e-3);
  // It turns at 100 above its origin and comes down again.
  frames(120);
  EXPECT_LT(cannon->place().y, 400.5);
  // A restart rebuilds the platform at its spawn point; the cannon is still on it.
  const auto& platform = m.platform;
  platform->resetRig();
  frames(1);
  EXPECT_NEAR(barrelAt().y, 300 + rise, 2);
  EXPECT_EQ(platform->fixture->isMovingPlatform, false);
  EXPECT_DOUBLE_EQ(platform->fixture->fixture->getFriction(), 0.5);
}

}  // namespace
