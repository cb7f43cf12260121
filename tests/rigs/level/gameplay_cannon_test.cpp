// The cannon rig with real touches: aim, pull and release, the dead zone, the shot count and its
// clamps, the mirrored look, the vanishing empty cannon and the tutorial stack.
#include "rigs/level/gameplay_cannon.hpp"

#include <gtest/gtest.h>

#include "../physics/block_rig_support.hpp"
#include "code/kinds/camera_anchor.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/touch_field.hpp"
#include "engine/input/touch_sensor.hpp"

namespace {

struct Cannon : testing_level::RigPhysics {
  eng::TouchSensor touch{engine};
  std::shared_ptr<game::GameplayCannon> c;
  Cannon() {
    engine.clock().setMode(eng::StepMode::Fixed60);
    ctx.touch = &touch;
    game::CannonDef d;
    d.layer = layer;
    d.barrel = {"gameplay", 1};
    d.plunger = {"gameplay", 2};
    d.spring = {"gameplay", 3};
    c = game::loadGameplayCannon(env(), d);
    frames(1);
  }
  ~Cannon() override { ctx.touch = nullptr; }
  // A drag from the plunger to (x, y), released there; the cannon aims the way the play machine
  // has it aim.
  void drag(double x, double y) {
    touch.queueTouch({eng::TouchEvent::Kind::Down, 1, -90, 0, 1});
    frames(1);
    ASSERT_TRUE(c->insidePull(-90, 0));
    c->gotoAimingState();
    touch.queueTouch({eng::TouchEvent::Kind::Move, 1, x, y, 1});
    frames(2);
    touch.queueTouch({eng::TouchEvent::Kind::Up, 1, x, y, 1});
    frames(2);
  }
};

TEST_F(Cannon, APullOutsideTheDeadZoneFiresAndCountsAShot) {
  c->setUses(3);
  c->gotoOccupiedState();
  frames(1);
  EXPECT_FALSE(c->isOpen());
  drag(-115, 0);
  EXPECT_EQ(c->phase(), game::GameplayCannon::Phase::Idle);
  const auto [angle, power] = c->getShotData();
  EXPECT_NEAR(power, 35.0 / 80, 1e-9);
  EXPECT_NEAR(std::abs(angle), 180, 1e-9);
  EXPECT_EQ(c->getRemaining(), 2);
  EXPECT_EQ(c->digit->index(), static_cast<unsigned>(SD_GAMEPLAY_SCORE_DIGIT_LARGE_0 + 2));
  EXPECT_FALSE(c->meter->isVisible().value_or(true));
  // The plunger springs back to its rest place.
  frames(40);
  EXPECT_NEAR(c->plunger->getLoc().x, -80, 1e-6);
}

TEST_F(Cannon, AReleaseInsideTheDeadZoneFiresNothing) {
  c->gotoOccupiedState();
  frames(1);
  drag(-60, 0);
  EXPECT_EQ(c->phase(), game::GameplayCannon::Phase::Occupied);
  EXPECT_EQ(c->getShotData().second, 0);
  EXPECT_EQ(c->getRemaining(), 3);
}

TEST_F(Cannon, AFingerRightOfTheBarrelMirrorsTheWolfAndTheMeter) {
  c->gotoOccupiedState();
  frames(1);
  touch.queueTouch({eng::TouchEvent::Kind::Down, 1, -90, 0, 1});
  frames(1);
  c->gotoAimingState();
  touch.queueTouch({eng::TouchEvent::Kind::Move, 1, 200, 0, 1});
  frames(2);
  EXPECT_NEAR(std::abs(c->barrelRotation()), 180, 1e-9);
  EXPECT_DOUBLE_EQ(c->pant->getScl().y, -1);
  EXPECT_DOUBLE_EQ(c->pant->getRot(), 15);
  EXPECT_DOUBLE_EQ(c->meter->getLoc().y, -100);
  EXPECT_EQ(c->meter->index(), static_cast<unsigned>(SD_GAMEPLAY_POWERMETER_EMPTY + 10));
  EXPECT_DOUBLE_EQ(c->plunger->getLoc().x, -160);
  touch.queueTouch({eng::TouchEvent::Kind::Up, 1, 200, 0, 1});
  frames(2);
}

// The wolf in the cannon is drawn: its panting and blinking frames draw from the wolf flipbook's
// deck (a sprite without a deck draws nothing, and the cannon looked empty).
TEST_F(Cannon, TheWolfInTheCannonHasItsFlipbooksPictures) {
  c->gotoOccupiedState();
  frames(2);
  EXPECT_TRUE(c->pant->isVisible().value_or(false));
  for (const auto& s : {c->pant, c->blink}) {
    ASSERT_TRUE(s->deck());
    ASSERT_FALSE(s->flash->decks().empty());
    EXPECT_EQ(s->deck(), std::static_pointer_cast<eng::Deck>(s->flash->decks().front()));
  }
}

TEST_F(Cannon, AnEmptyCannonVanishesAndAddUseBringsItBack) {
  c->setUses(1);
  c->gotoOccupiedState();
  frames(1);
  drag(-200, 0);
  frames(1);
  EXPECT_EQ(c->getRemaining(), 0);
  EXPECT_FALSE(c->barrel->isVisible().value_or(true));
  EXPECT_FALSE(c->digit->isVisible().value_or(true));
  EXPECT_FALSE(c->plunger->isVisible().value_or(true));
  EXPECT_TRUE(c->addUse());
  EXPECT_TRUE(c->barrel->isVisible().value_or(false));
  c->setUses(5);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(c->addUse());
  EXPECT_FALSE(c->addUse());
  EXPECT_EQ(c->getRemaining(), 9);
}

TEST_F(Cannon, TutorialsRangeAnchorAndSingleMode) {
  c->pushTutorial(3);
  c->pushTutorial(1);
  EXPECT_EQ(c->getTutorial(), 1);
  EXPECT_EQ(c->getTutorial(), 3);
  EXPECT_EQ(c->getTutorial(), std::nullopt);
  c->reset();
  EXPECT_EQ(c->getTutorial(), 1);
  EXPECT_TRUE(c->inRange(128, 0));
  EXPECT_FALSE(c->inRange(129, 0));
  c->expandAnchor(0.8);
  EXPECT_NEAR(c->getAnchor()->getRect().width(), 1024 * 0.8, 1e-9);
  c->activateSingleMode();
  c->reset();
  frames(2);
  EXPECT_FALSE(c->ring->isVisible().value_or(true));
}

}  // namespace
