// The dormant power-up box on a level world: the price it refuses and takes, the text of the
// total, a request during a spin, the flips that never repeat, and the power the wolf ends with.
#include "rigs/gameplay/gameplay_powerbox.hpp"

#include <gtest/gtest.h>

#include "../physics/block_rig_support.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/textbox.hpp"
#include "rigs/level/gameplay_cannon.hpp"
#include "rigs/physics/physics_wolf.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/game_state_store.hpp"
#include "shell/shell_context.hpp"

namespace {

// Each test gets a fresh store, wolf and box on the physics level. The store is attached to the
// context before the box is loaded, since the box's text shows the coin total from the moment it
// is made. The fixed 60-per-second clock lets the tests treat frame counts as time.
struct Box : testing_level::RigPhysics {
  game::GameStateStore store;
  std::shared_ptr<game::Wolf> w;
  std::shared_ptr<game::PowerBox> box;
  Box() {
    engine.clock().setMode(eng::StepMode::Fixed60);
    store.gamestate.emplace();
    ctx.state = &store;
    w = game::loadWolf(env(), {layer, nullptr, world});
    w->services.logEvent = [](const std::string&, const eng::Json&) {};
    box = game::loadPowerBox(env(), {layer, 10, 20, w});
  }
  // A reference into the store, so a test can both set the balance and read back what a spin took.
  double& coins() { return store.gamestate->coins; }
};

TEST_F(Box, IsMadeHiddenAndDimAtItsPlace) {
  EXPECT_FALSE(box->icon->isVisible().value_or(true));
  EXPECT_FALSE(box->text->isVisible().value_or(true));
  EXPECT_DOUBLE_EQ(box->getLoc().x, 10);
  EXPECT_FLOAT_EQ(box->icon->color().r, 0.25f);
  EXPECT_EQ(box->text->text(), "Insert <c:F99>100 coins<c>\nto get a powerup!\n<c:F99>COINS: 0 <c>");
}

TEST_F(Box, RefusesBelowThePriceAndLeavesEverythingAsItWas) {
  // One coin under the price of 100, the nearest balance that must be refused.
  coins() = 99;
  const std::string before = box->text->text();
  EXPECT_FALSE(box->spinRequest());
  EXPECT_DOUBLE_EQ(coins(), 99);
  EXPECT_EQ(box->text->text(), before);
  EXPECT_FALSE(box->isActive());
}

TEST_F(Box, ASpinTakesTheCoinsFlipsWithoutRepeatsAndLoadsOneOfTheSixPowers) {
  coins() = 100;
  EXPECT_TRUE(box->spinRequest());
  EXPECT_DOUBLE_EQ(coins(), 0);
  EXPECT_NE(box->text->text().find("COINS: 0 "), std::string::npos);
  EXPECT_TRUE(box->isActive());
  // Refilled well past the price, so the refusal below can only come from the spin still running.
  coins() = 500;
  EXPECT_FALSE(box->spinRequest());  // one spin at a time
  EXPECT_DOUBLE_EQ(coins(), 500);
  int spun = 0;
  // The cap of 600 frames, 10 s, makes a spin that never ends fail the check below instead of
  // hanging.
  while (box->isActive() && spun < 600) {
    frames(1);
    ++spun;
  }
  EXPECT_FALSE(box->isActive());
  EXPECT_GT(spun, 170);  // the slow flips alone take 2.75 s
  ASSERT_EQ(box->flips.size(), 29u);
  // With 29 flips, i runs from 1 to 27, so the last entry, the face it stops on, is not compared
  // with the one before it.
  for (std::size_t i = 1; i + 1 < box->flips.size(); ++i) EXPECT_NE(box->flips[i], box->flips[i - 1]) << i;
  const auto& stop = game::powerBoxFace(box->flips.back());
  EXPECT_EQ(w->power, stop.power);
  EXPECT_EQ(w->powerIcon->index(), stop.picture);
  EXPECT_FLOAT_EQ(box->icon->color().r, 1);
  EXPECT_NEAR(box->icon->getScl().x, 1, 1e-6);
}

TEST_F(Box, SetCannonMovesTheBoxAndThePowerIconAndDimsAnEmptyWolf) {
  game::CannonDef d;
  d.layer = layer;
  d.x = 300;
  d.y = 40;
  d.barrel = {"gameplay", 1};
  d.plunger = {"gameplay", 2};
  d.spring = {"gameplay", 3};
  auto cannon = game::loadGameplayCannon(env(), d);
  // Full brightness first, so the 0.25 checked below must come from setCannon and not from
  // loading.
  box->icon->setColor(1, 1, 1, 1);
  box->setCannon(cannon);
  EXPECT_DOUBLE_EQ(box->getLoc().x, cannon->getIconLoc().x);
  EXPECT_DOUBLE_EQ(w->powerIcon->getLoc().y, cannon->getIconLoc().y);
  EXPECT_FLOAT_EQ(box->icon->color().r, 0.25f);
}

}  // namespace
