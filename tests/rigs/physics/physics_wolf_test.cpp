// The wolf on a real level world: in the cannon, the launch, the dot trail, the fall, and what its
// first contacts show and publish.
#include "rigs/physics/physics_wolf.hpp"

#include <gtest/gtest.h>

#include "block_rig_support.hpp"
#include "engine/input/touch_sensor.hpp"
#include "rigs/level/gameplay_cannon.hpp"
#include "rigs/level/physics_units.hpp"
#include "rigs/physics/blocks_breakable.hpp"
#include "rigs/physics/blocks_soft.hpp"
#include "shell/costumes/wolf_costumes.hpp"

namespace {

// Launches the wolf from a real cannon and checks how its phase, sprite, dots and events follow
// the flight. The tests put it in the cannon with gotoHaltState, launch it with gotoFireState and
// then step frames, in that order. Listeners set in the constructor count the impact and fall
// events, so a test can tell a published event from a mere change of phase.
struct WolfRig : testing_level::RigPhysics {
  std::shared_ptr<game::Wolf> w;
  std::shared_ptr<game::GameplayCannon> cannon;
  int impacts = 0, falls = 0;
  WolfRig() {
    engine.clock().setMode(eng::StepMode::Fixed60);
    w = game::loadWolf(env(), {layer, nullptr, world});
    w->setListener(game::Wolf::EVENT_IMPACT, [this] { ++impacts; });
    w->setListener(game::Wolf::EVENT_FALL, [this] { ++falls; });
    game::CannonDef d;
    d.layer = layer;
    d.barrel = {"gameplay", 1};
    d.plunger = {"gameplay", 2};
    d.spring = {"gameplay", 3};
    cannon = game::loadGameplayCannon(env(), d);
  }
  unsigned crash(int k) { return game::wolfCostumes().getSprite("normal", "crash" + std::to_string(k)); }
};

TEST_F(WolfRig, WaitsHiddenInTheCannonThenFliesFromItsBarrel) {
  EXPECT_TRUE(world->isTracked(w.get()));
  w->gotoHaltState(cannon);
  EXPECT_TRUE(w->isInCannon());
  EXPECT_FALSE(w->physics->body->isActive());
  // An unset visibility reads as visible here, so only an explicit hide passes.
  EXPECT_FALSE(w->isVisible().value_or(true));
  world->setGravity(0, 0);
  w->gotoFireState(cannon, 650, 0);
  EXPECT_FALSE(w->isInCannon());
  EXPECT_TRUE(w->physics->body->isAwake());
  // The launch takes an impulse, so the speed is 650 divided by the mass of a 64 by 80 box.
  EXPECT_NEAR(w->initShotVelX, 650 / physics::boxMass(64, 80), 1);
  EXPECT_DOUBLE_EQ(w->getPropRot(), -90);
  frames(10);  // the flight starts on the next frame; then a dot every third frame
  // Ten frames less the starting one leave nine in flight, and a dot every third makes 3.
  EXPECT_EQ(w->dotCount(), 3u);
  EXPECT_EQ(falls, 0);
  world->setGravity(0, -6);
  frames(120);
  // The wolf goes on falling for the rest of the 120 frames, yet the event comes once.
  EXPECT_EQ(falls, 1);
  w->gotoFireState(cannon, -650, 0);
  // A shot to the left is not just turned round: the picture is also flipped in y, which keeps the
  // wolf upright.
  EXPECT_DOUBLE_EQ(w->getPropRot(), 170);
  EXPECT_DOUBLE_EQ(w->getPropScl().y, -1);
}

TEST_F(WolfRig, AHardBlockCrashesTheWolfOnceASoftBlockOnlyEndsTheFlight) {
  world->setGravity(0, 0);
  auto straw = load<game::SoftBlock>("physics-straw-small", 300, 0);
  auto crate = load<game::BreakableBlock>("physics-cinderblock", 700, 0);
  w->gotoHaltState(cannon);
  w->gotoFireState(cannon, 300, 0);
  frames(30);
  EXPECT_TRUE(straw->isDestroyed());
  EXPECT_EQ(w->phase(), game::Wolf::Phase::Impact);
  // The straw has already moved the phase to Impact, but it publishes no event and leaves the
  // crash sprite for the harder block behind it.
  EXPECT_EQ(impacts, 0);
  EXPECT_NE(w->index(), crash(4));
  frames(120);
  EXPECT_EQ(impacts, 1);
  EXPECT_EQ(w->index(), crash(4));
  EXPECT_TRUE(w->starsEmitted);
  int stars = 0;
  for (const auto& e : scene->emits) stars += e.key == "stars";
  EXPECT_EQ(stars, 1);
  w->gotoCelebratoryState();
  // The second call checks that entering the state again changes nothing.
  w->gotoCelebratoryState();
  EXPECT_EQ(w->phase(), game::Wolf::Phase::Celebratory);
  w->gotoHaltState(cannon);
  // Going back into the cannon clears the dots of the last flight.
  EXPECT_EQ(w->dotCount(), 0u);
}

}  // namespace
