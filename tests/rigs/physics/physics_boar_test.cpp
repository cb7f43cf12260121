// The boar: its rule as a table, and on a real level world: the wolf only pushes and slows it, a
// hard landing kills it once it no longer falls fast, any hard contact ends its walk for good, a
// blast only pushes it, its idle turns show a hit, and the cheat deaths work with its smaller shake.
#include "rigs/physics/physics_boar.hpp"

#include <gtest/gtest.h>

#include "block_rig_support.hpp"
#include "rigs/gameplay/patrol_ai.hpp"
#include "rigs/level/explosion.hpp"

namespace {

struct BoarCase {
  const char* what;
  game::BoarHit hit;
  bool stopsAI, dies, wolfHit;
};

game::BoarHit boarHit(bool wolf, double impulse, double vy, bool walking = false, bool low = false) {
  game::BoarHit h;
  h.byWolf = wolf;
  h.impulse = impulse;
  h.vy = vy;
  h.walking = walking;
  h.lowGravity = low;
  return h;
}

const BoarCase kBoarCases[] = {
    {"wolf, however hard", boarHit(true, 50, 0), false, false, true},
    {"wolf, softly", boarHit(true, 0.01, 0), false, false, true},
    {"wolf over 0.9 on a walking boar", boarHit(true, 0.91, 0, true), true, false, true},
    {"a block at 0.9", boarHit(false, 0.9, 0), false, false, false},
    {"a block over 0.9", boarHit(false, 0.91, 0), false, true, false},
    {"a landing while still falling fast", boarHit(false, 5, -20), false, false, false},
    {"a landing once slower than 20", boarHit(false, 5, -19.9), false, true, false},
    {"a falling walker hit hard", boarHit(false, 5, -100, true), true, false, false},
    {"a soft touch on a walker", boarHit(false, 0.5, 0, true), false, false, false},
    {"low gravity: over 0.3", boarHit(false, 0.31, 0, false, true), false, true, false},
    {"low gravity: at 0.3", boarHit(false, 0.3, 0, false, true), false, false, false},
};

class BoarRule : public ::testing::TestWithParam<BoarCase> {};

TEST_P(BoarRule, DoesWhatTheCaseSays) {
  const auto& c = GetParam();
  const auto o = game::boarRule(c.hit);
  EXPECT_EQ(o.stopsAI, c.stopsAI) << c.what;
  EXPECT_EQ(o.dies, c.dies) << c.what;
  EXPECT_EQ(o.wolfHit, c.wolfHit) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, BoarRule, ::testing::ValuesIn(kBoarCases));

struct Boars : testing_level::RigPhysics {
  int deaths = 0;
  std::shared_ptr<game::Boar> boar(double x, double y) {
    auto b = load<game::Boar>("physics-boar", x, y);
    b->setDeathCallback([this] { ++deaths; });
    return b;
  }
};

TEST_F(Boars, BuildsAsAnAwakeEnemyWithOnlyOnKillAndRestarts) {
  auto b = boar(10, 20);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->isEnemy());
  EXPECT_TRUE(b->hasProperties());
  EXPECT_EQ(b->getHeight(), 112);
  EXPECT_EQ(b->priority(), 100);
  EXPECT_TRUE(b->physics->body->isAwake());
  EXPECT_FALSE(world->isTracked(b.get()));
  EXPECT_FALSE(b->anims.hasPanic);
  auto f = b->physics->fixtures.at(0);
  EXPECT_EQ(f->category, game::PHYSICS_CATEGORY_ENEMY);
  EXPECT_FALSE(static_cast<bool>(f->onExplosion));
  EXPECT_FALSE(static_cast<bool>(f->onIronBall));
  f->onKill();
  EXPECT_TRUE(b->isDestroyed());
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(scene->score, game::PIG_SCORE_VALUE);
  b->playHitAnim = true;
  b->resetRig();
  EXPECT_FALSE(b->isDestroyed());
  EXPECT_NEAR(b->location().x, 10, 1e-4);
  EXPECT_TRUE(b->playHitAnim);  // a restart leaves it as it was
}

TEST_F(Boars, TheWolfOnlyPushesAndSlowsItAndTheHitShowsAtTheNextIdleTurn) {
  world->setGravity(0, 0);
  auto b = boar(300, 0);
  auto w = wolf(0, 0);
  w.body().setLinearVelocity(3000, 0);
  frames(60);
  EXPECT_FALSE(b->isDestroyed());
  EXPECT_EQ(deaths, 0);
  EXPECT_TRUE(b->playHitAnim || b->nextIdleSpan().first == game::Boar::kHit.first);
  // A hit read directly: 0.6 of the velocity the boar had.
  b->physics->body->setLinearVelocity(100, -50);
  b->contact(true, 10);
  EXPECT_NEAR(b->physics->body->getLinearVelocity().x, 60, 1e-4);
  EXPECT_NEAR(b->physics->body->getLinearVelocity().y, -30, 1e-4);
  EXPECT_TRUE(b->playHitAnim);
  EXPECT_EQ(b->nextIdleSpan().first, game::Boar::kHit.first);
  EXPECT_FALSE(b->playHitAnim);
  const auto next = b->nextIdleSpan();
  EXPECT_TRUE(next.first == 1 || next.first == game::Boar::kIdle2.first);
}

TEST_F(Boars, AHardLandingKillsItOnceItNoLongerFallsFast) {
  auto b = boar(0, 0);
  b->physics->body->setLinearVelocity(0, -100);
  b->contact(false, 5);
  EXPECT_FALSE(b->isDestroyed());
  // Dropped onto the ground for real: the landing stops it, and the impact kills it.
  auto g = ground(-500);
  b->physics->body->setLoc(0, 1500);
  b->physics->body->setLinearVelocity(0, -1500);
  frames(120);
  EXPECT_TRUE(b->isDestroyed());
  EXPECT_EQ(deaths, 1);
}

TEST_F(Boars, AnyHardContactEndsItsWalkForGood) {
  world->setGravity(0, 0);
  auto b = boar(0, 0);
  auto ai = game::loadPatrolAI(env(), {b, -200, 200});
  b->setAI(ai);
  frames(5);
  ASSERT_TRUE(b->hasAI);
  b->physics->body->setLinearVelocity(0, -100);  // falling fast: survives, stops walking
  b->contact(false, 1);
  EXPECT_FALSE(b->hasAI);
  EXPECT_FALSE(b->isDestroyed());
  const auto x = b->location().x;
  frames(30);
  EXPECT_FALSE(b->hasAI);
  EXPECT_NEAR(b->location().x, x, 1e-6);
  b->resetRig();  // a restart walks it again
  EXPECT_TRUE(b->hasAI);
  b->contact(true, 0.5);  // the wolf stops it at any impulse
  EXPECT_FALSE(b->hasAI);
}

TEST_F(Boars, ABlastOnlyPushesIt) {
  world->setGravity(0, 0);
  auto b = boar(100, 0);
  game::loadExplosion(env(), {layer, world, 0, 0, false, true});
  frames(4);
  EXPECT_FALSE(b->isDestroyed());
  EXPECT_GT(b->physics->body->getLinearVelocity().x, 0);
}

TEST_F(Boars, TheLightningDeathShakesItLessThanAPigAndKillsIt) {
  auto b = boar(0, 0);
  b->die("lightning");
  frames(1);
  EXPECT_NEAR(b->getScl().x, game::kBoar.shakeScale, game::kBoar.shakeStep);  // a pig's starts at 1.25
  EXPECT_FALSE(b->isDestroyed());
  frames(30);
  EXPECT_TRUE(b->isDestroyed());
  EXPECT_EQ(deaths, 1);
}

}  // namespace

#include "engine/log.hpp"
#include "rigs/physics/physics_bird.hpp"

namespace {

// The dormant bird: its kind's box on a body that meets the wolf only, gone in a dust cloud at the
// wolf's first touch, which flies on.
TEST_F(Boars, TheBirdVanishesAtTheWolfsTouch) {
  world->setGravity(0, 0);
  auto bird = game::loadBird(env(), {game::BIRD_EAGLE, layer, world});
  EXPECT_EQ(bird->kind, game::BIRD_EAGLE);
  ASSERT_TRUE(bird->sprite->physics->body);
  EXPECT_EQ(bird->sprite->physics->fixtures.at(0)->category, game::PHYSICS_CATEGORY_BIRD);
  EXPECT_GE(game::loadBird(env(), {99, layer, world})->kind, game::BIRD_TUCAN);  // no such kind: one at random
  bird->sprite->physics->body->setLoc(300, 0);
  auto w = wolf(0, 0);
  w.body().setLinearVelocity(300, 0);
  eng::LogCapture log;
  frames(60);
  EXPECT_TRUE(log.contains("collide!"));
  EXPECT_TRUE(bird->sprite->physics->destroyed);
  EXPECT_NEAR(w.body().getLinearVelocity().x, 300, 1e-3);
}

}  // namespace
