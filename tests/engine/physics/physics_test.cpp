// The physics world on real Box2D: units, contacts, handlers and changes made during the step.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/engine.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/polygon_outline.hpp"

namespace {

using eng::Body;
using eng::BodyType;
using eng::Contact;
using eng::ContactPhase;
using eng::Fixture;

struct Physics : ::testing::Test {
  eng::PhysicsWorld world;
  Physics() { world.setGravity(0, -10); }

  void seconds(double s) {
    for (int i = 0, n = static_cast<int>(s * 60 + 0.5); i < n; ++i) world.step(1.0 / 60);
  }
  // A static floor whose top is at y = 0.
  std::shared_ptr<Body> floor(std::shared_ptr<Fixture>* fixture = nullptr) {
    auto g = world.createBody(BodyType::Static, 0, -10);
    auto f = g->addRect(4000, 20);
    f->setFriction(1);
    if (fixture) *fixture = f;
    return g;
  }
  std::shared_ptr<Body> box(double x, double y, std::uint16_t category = 1,
                            std::shared_ptr<Fixture>* fixture = nullptr) {
    auto b = world.createBody(BodyType::Dynamic, x, y);
    auto f = b->addRect(64, 64);
    f->setDensity(1);
    f->setFilter(category, 0xFFFF);
    if (fixture) *fixture = f;
    return b;
  }
};

TEST_F(Physics, ABoxFallsUnderGravityAndLandsOnTheGround) {
  auto ground = floor();
  auto b = box(0, 500);
  auto sprite = std::make_shared<eng::Transform>();
  sprite->setParent(b->node());
  sprite->setLoc(10, 0);
  seconds(0.5);
  // 0.5 * 10 m/s^2 * (0.5 s)^2 = 1.25 m = 125 units.
  EXPECT_NEAR(b->getLoc().y, 500 - 125, 5);
  EXPECT_NEAR(b->getLinearVelocity().y, -500, 10);  // 5 m/s
  seconds(3);
  EXPECT_NEAR(b->getLoc().y, 32, 1.5);
  EXPECT_NEAR(b->getLinearVelocity().y, 0, 1);
  // The node follows the body, and what hangs on it.
  EXPECT_NEAR(sprite->getWorldLoc().x, b->getLoc().x + 10, 1e-3);
  EXPECT_NEAR(sprite->getWorldLoc().y, b->getLoc().y, 1e-3);
}

TEST_F(Physics, UnitsAreWorldUnitsAndDegreesAtTheInterface) {
  world.setGravity(0, 0);
  auto b = box(0, 0);
  EXPECT_NEAR(b->getMass(), 0.64 * 0.64, 1e-5);  // density 1 over 0.64 m square
  b->applyLinearImpulse(650, 0);
  EXPECT_NEAR(b->getLinearVelocity().x, 650 / b->getMass(), 1e-2);
  b->setLinearVelocity(100, 0);
  b->setAngularVelocity(90);
  b->setTransform(0, 0, 90);
  EXPECT_NEAR(b->getRot(), 90, 1e-4);
  seconds(1);
  EXPECT_NEAR(b->getLoc().x, 100, 0.5);
  EXPECT_NEAR(b->getRot(), 180, 0.5);
  EXPECT_NEAR(b->node()->getRot(), b->getRot(), 1e-9);
  b->setMassData(2, 1);
  EXPECT_NEAR(b->getMass(), 2, 1e-6);
  EXPECT_EQ(world.getGravity().y, 0);
}

TEST_F(Physics, HandlersSeeBeginAndEndWithTheirOwnAndTheOtherFixture) {
  std::shared_ptr<Fixture> groundFixture, boxFixture;
  auto ground = floor(&groundFixture);
  auto b = box(0, 100, 1, &boxFixture);
  int begins = 0, ends = 0;
  groundFixture->setHandler(
      [&](ContactPhase p, Fixture& self, Fixture& other, Contact&) {
        EXPECT_EQ(&self, groundFixture.get());
        EXPECT_EQ(&other, boxFixture.get());
        (p == ContactPhase::Begin ? begins : ends)++;
      },
      ContactPhase::Begin | ContactPhase::End);
  seconds(2);
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(ends, 0);
  b->setLoc(0, 1000);  // like Box2D, moving a sleeping body does not wake it
  b->setAwake(true);
  seconds(1.0 / 60);
  EXPECT_EQ(ends, 1);
  // Destroying a touching body reports the end to the fixture it touched.
  seconds(3);
  EXPECT_EQ(begins, 2);
  b->destroy();
  EXPECT_EQ(ends, 2);
}

TEST_F(Physics, ACategoryFilterLetsOnlyMatchingFixturesReachTheHandler) {
  std::shared_ptr<Fixture> groundFixture;
  auto ground = floor(&groundFixture);
  std::shared_ptr<Fixture> wolfish, other;
  auto a = box(-200, 100, 0x2, &wolfish);
  auto b = box(200, 100, 0x4, &other);
  std::vector<Fixture*> seen;
  groundFixture->setHandler([&](ContactPhase, Fixture&, Fixture& o, Contact&) { seen.push_back(&o); }, eng::kAllPhases,
                            std::uint16_t{0x2 | 0x8});
  seconds(2);
  ASSERT_FALSE(seen.empty());
  for (Fixture* f : seen) EXPECT_EQ(f, wolfish.get());
}

TEST_F(Physics, ABodyDestroyedInABeginHandlerLeavesRightAfterTheStep) {
  std::shared_ptr<Fixture> groundFixture, boxFixture;
  auto ground = floor(&groundFixture);
  auto b = box(0, 60, 1, &boxFixture);
  int boxCalls = 0, destroyedDuringStep = 0;
  boxFixture->setHandler([&](ContactPhase, Fixture&, Fixture&, Contact&) { ++boxCalls; });
  std::shared_ptr<Body> debris;
  groundFixture->setHandler(
      [&](ContactPhase, Fixture&, Fixture& other, Contact&) {
        auto body = other.getBody();
        body->destroy();
        body->destroy();  // harmless
        EXPECT_TRUE(body->isDestroyed());
        EXPECT_TRUE(other.isDestroyed());
        EXPECT_TRUE(body->inWorld());  // still in Box2D's world during the step
        ++destroyedDuringStep;
        // Made during the step: it joins the world after it.
        debris = world.createBody(BodyType::Dynamic, 0, 300);
        debris->addCircle(0, 0, 16)->setDensity(1);
        debris->setLinearVelocity(100, 0);
        EXPECT_FALSE(debris->inWorld());
        EXPECT_EQ(debris->getLoc().y, 300);
      },
      ContactPhase::Begin);
  const int before = world.bodyCount();
  for (int i = 0; i < 120 && destroyedDuringStep == 0; ++i) world.step(1.0 / 60);
  EXPECT_EQ(destroyedDuringStep, 1);
  EXPECT_FALSE(b->inWorld());
  EXPECT_TRUE(b->fixtures().empty());
  EXPECT_EQ(world.bodyCount(), before);  // one left, one joined
  ASSERT_TRUE(debris->inWorld());
  EXPECT_NEAR(debris->getLinearVelocity().x, 100, 1e-3);
  const int callsAtDestroy = boxCalls;
  seconds(1);
  EXPECT_EQ(boxCalls, callsAtDestroy);  // a destroyed fixture's handler is silent
  EXPECT_LT(debris->getLoc().y, 300);
}

TEST_F(Physics, WhatAHandlerAsksForWhileABodyIsDestroyedRunsRightAfterIt) {
  std::shared_ptr<Fixture> groundFixture;
  auto ground = floor(&groundFixture);
  auto b = box(0, 40);
  groundFixture->setHandler([](ContactPhase, Fixture& self, Fixture&, Contact&) { self.getBody()->destroy(); },
                            ContactPhase::End);
  seconds(0.5);
  b->destroy();  // outside the step: the ground's end report destroys the ground
  EXPECT_FALSE(ground->inWorld());
  EXPECT_EQ(world.bodyCount(), 0);
}

TEST_F(Physics, AZeroHeightOrZeroWidthRectangleBlocksAlongItsLine) {
  auto line = world.createBody(BodyType::Static, 0, 0);
  line->addRect(-500, 0, 500, 0);    // a floor line
  line->addRect(300, 0, 300, 1000);  // a wall line
  auto ball = world.createBody(BodyType::Dynamic, 0, 300);
  ball->addCircle(0, 0, 20)->setDensity(1);
  ball->setLinearVelocity(200, 0);
  seconds(3);
  EXPECT_NEAR(ball->getLoc().y, 20, 1.5);
  EXPECT_LT(ball->getLoc().x, 300 - 19);
}

TEST_F(Physics, PostSolveReportsTheImpactsNormalImpulseInKilogramMetresPerSecond) {
  std::shared_ptr<Fixture> boxFixture;
  auto ground = floor();
  auto b = box(0, 232, 1, &boxFixture);  // its bottom 2 m above the floor
  double peak = 0;
  boxFixture->setHandler(
      [&](ContactPhase, Fixture&, Fixture&, Contact& c) { peak = std::max(peak, c.normalImpulse()); },
      ContactPhase::PostSolve);
  seconds(2);
  const double speed = std::sqrt(2 * 10 * 2.0);  // m/s at the floor
  const double momentum = b->getMass() * speed;
  EXPECT_GT(peak, 0.5 * momentum);
  EXPECT_LT(peak, 1.5 * momentum);
}

TEST_F(Physics, DisablingTheContactInPreSolveLetsABodyPassThrough) {
  std::shared_ptr<Fixture> groundFixture;
  auto ground = floor(&groundFixture);
  auto ghost = box(-200, 100, 0x8);
  auto solid = box(200, 100, 0x1);
  groundFixture->setHandler(
      [](ContactPhase, Fixture&, Fixture& other, Contact& c) {
        if (other.getCategory() & 0x8) c.setEnabled(false);
      },
      ContactPhase::PreSolve);
  seconds(2);
  EXPECT_LT(ghost->getLoc().y, -500);
  EXPECT_NEAR(solid->getLoc().y, 32, 1.5);
}

TEST_F(Physics, PolygonsTakeEitherWindingAndConcaveOutlinesAreCut) {
  auto b = world.createBody(BodyType::Static);
  // Clockwise triangle: accepted.
  EXPECT_NE(b->addPolygon({{0, 0}, {0, 64}, {64, 0}}), nullptr);
  // The step-up-to-the-left stair tile, clockwise and concave: not one polygon, but pieces.
  const std::vector<eng::Vec2> stair{{32, -32}, {-32, -32}, {-32, 32}, {0, 32}, {0, 0}, {32, 0}};
  EXPECT_EQ(b->addPolygon(stair), nullptr);
  auto pieces = b->addConcavePolygon(stair);
  ASSERT_GE(pieces.size(), 2u);
  double area = 0;
  for (const auto& tri : eng::triangulate(stair)) area += eng::signedArea2(tri) / 2;
  EXPECT_NEAR(area, 64 * 64 - 32 * 32, 1e-9);
  // A convex outline stays one fixture.
  EXPECT_EQ(b->addConcavePolygon({{-32, -32}, {32, -32}, {32, 32}, {-32, 32}}).size(), 1u);
}

TEST(PhysicsWorld, StepsInTheActionsPhaseOnlyWhileStarted) {
  eng::Engine engine;
  auto w = std::make_unique<eng::PhysicsWorld>(engine);
  auto b = w->createBody(BodyType::Dynamic, 0, 0);
  b->addRect(10, 10)->setDensity(1);
  engine.step();
  EXPECT_EQ(b->getLoc().y, 0);
  w->start();
  engine.step();
  EXPECT_LT(b->getLoc().y, 0);
  // Bodies outliving their world become inert.
  w.reset();
  engine.step();
  EXPECT_TRUE(b->isGone());
  b->setLoc(5, 5);
  b->destroy();
  EXPECT_EQ(b->addRect(1, 1), nullptr);
}

}  // namespace

namespace {

// A handler may replace or clear itself while it runs: the running one lives until it returns,
// and the next report goes to its replacement.
TEST_F(Physics, AHandlerThatReplacesItselfFinishesItsCall) {
  std::shared_ptr<Fixture> groundFixture, boxFixture;
  auto ground = floor(&groundFixture);
  auto b = box(0, 60, 1, &boxFixture);
  std::vector<std::string> calls;
  std::string tag = "first";
  groundFixture->setHandler([&, tag](ContactPhase, Fixture& self, Fixture&, Contact&) {
    self.setHandler([&](ContactPhase, Fixture& again, Fixture&, Contact&) {
      calls.push_back("second");
      again.clearHandler();
    });
    calls.push_back(tag);  // the captured text is still there after the replacement
  });
  seconds(2);
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], "first");
  EXPECT_EQ(calls[1], "second");
  EXPECT_EQ(calls.size(), 2u);  // cleared: nothing more
}

// The last reference to a body and its fixture dropped by the other fixture's handler, in the
// middle of a contact report: the report finishes on live wrappers, the dropped fixture's own
// handler stays silent, and the body leaves the world after the step.
TEST_F(Physics, AHandlerThatLetsGoOfTheOtherBodyFinishesTheReport) {
  std::shared_ptr<Fixture> groundFixture, boxFixture;
  auto ground = floor(&groundFixture);
  auto b = box(0, 40, 1, &boxFixture);
  int boxCalls = 0, released = 0;
  boxFixture->setHandler([&](ContactPhase, Fixture&, Fixture&, Contact&) { ++boxCalls; }, ContactPhase::PreSolve);
  groundFixture->setHandler(
      [&](ContactPhase, Fixture&, Fixture& other, Contact& c) {
        if (!b) return;
        EXPECT_EQ(other.getBody(), b);
        boxFixture.reset();
        b.reset();  // the last references: the body and its fixture go now
        ++released;
        EXPECT_TRUE(c.isTouching());
      },
      ContactPhase::PreSolve);
  const int before = world.bodyCount();
  for (int i = 0; i < 120 && released == 0; ++i) world.step(1.0 / 60);
  ASSERT_EQ(released, 1);
  EXPECT_EQ(world.bodyCount(), before - 1);
  const int callsAtRelease = boxCalls;
  seconds(0.5);
  EXPECT_EQ(boxCalls, callsAtRelease);
}

}  // namespace
