// The breakable blocks on a real level world: every row builds and restarts, and real contacts
// with a thrown wolf crack, break and score by the row's rules.
#include "rigs/physics/blocks_breakable.hpp"

#include <gtest/gtest.h>

#include "block_rig_support.hpp"
#include "engine/gfx/deck.hpp"
#include "rigs/level/physics_units.hpp"

namespace {

using testing_level::RigPhysics;

// The row comes in through WithParamInterface and not TestWithParam, because RigPhysics already
// brings the GoogleTest base class and a second one would clash.
class BreakableRow : public RigPhysics, public ::testing::WithParamInterface<game::BreakableBlockDef> {};

TEST_P(BreakableRow, BuildsAtItsSpawnPointAndRestartsIntact) {
  const auto& row = GetParam();
  auto b = load<game::BreakableBlock>(std::string(row.name), 300, 200);
  ASSERT_NE(b, nullptr);
  const auto& d = game::breakableBase(row);
  const bool bigBrick = d.family == game::BreakableFamily::BigBrick;
  // Only the big brick is tracked by the world, and it is also the family without a reset, which
  // is why the test returns early for it further down.
  EXPECT_EQ(world->isTracked(b.get()), bigBrick);
  EXPECT_EQ(b->state, game::PHYSICS_OBSTACLE_STATE_NORMAL);
  ASSERT_TRUE(b->physics->body);
  EXPECT_EQ(b->physics->body->getType(), eng::BodyType::Dynamic);
  // No step has run yet, so gravity has not moved the body and the spawn point can be compared
  // exactly.
  EXPECT_DOUBLE_EQ(b->location().x, 300);
  EXPECT_DOUBLE_EQ(b->location().y, 200);
  EXPECT_NEAR(b->physics->body->getRot(), row.turn, 1e-4);
  ASSERT_EQ(b->physics->fixtures.size(), 1u);
  const auto& f = *b->physics->fixtures[0];
  EXPECT_EQ(f.category, game::PHYSICS_CATEGORY_OBSTACLE_HARD);
  // The cast asks whether a callback is set at all. Rows without callbacks must leave it empty, so
  // that a blast finds nothing to call.
  EXPECT_EQ(static_cast<bool>(f.onExplosion), d.hasCallbacks);
  if (!d.triangle) {
    EXPECT_NEAR(b->physics->body->getMass(), physics::boxMass(d.width, d.height), 1e-4);
  }
  // Kept for the check after the restart: a brick may draw either of two pictures, and it must
  // come back with the one it started with.
  const unsigned intact = b->index();
  if (!d.triangle) {
    // Its picture covers the body, whichever of its two pictures the brick drew.
    const auto r = b->deck()->bounds(intact);
    ASSERT_TRUE(r.has_value());
    // Picture size times scale must equal the body size, so a picture 200 wide on a body 100 wide
    // needs a scale of 0.5.
    EXPECT_DOUBLE_EQ(r->width() * b->getScl().x, d.width);
    EXPECT_DOUBLE_EQ(r->height() * b->getScl().y, d.height);
  }
  if (bigBrick) return;  // built once, no reset
  // Cracked and moved, then destroyed: a restart brings it back intact at its spawn point.
  b->hit(
      [] {
        game::Hit h;
        h.kind = game::HitKind::Explosion;
        return h;
      }(),
      nullptr);
  // The body is moved off its spawn point first, otherwise the location check after the reset
  // would pass even if the reset moved nothing.
  b->physics->body->setLoc(0, 0);
  // Called directly because a blast alone does not break every family; bricks only crack from it.
  b->destroy();
  EXPECT_TRUE(b->isDestroyed());
  b->resetRig();
  EXPECT_FALSE(b->isDestroyed());
  EXPECT_EQ(b->state, game::PHYSICS_OBSTACLE_STATE_NORMAL);
  EXPECT_EQ(b->index(), intact);
  EXPECT_DOUBLE_EQ(b->location().x, 300);
  EXPECT_NEAR(b->physics->body->getRot(), row.turn, 1e-4);
  EXPECT_TRUE(layer->contains(b.get()));
  EXPECT_FALSE(world->isTracked(b.get()));
}

// GoogleTest names allow no dashes, and substr(8) drops the leading "physics-", so
// physics-crate-big becomes crate_big. Every row name therefore needs that prefix, and the results
// must stay unique.
INSTANTIATE_TEST_SUITE_P(Rows, BreakableRow, ::testing::ValuesIn(game::kBreakableBlocks), [](const auto& row) {
  std::string n(row.param.name.substr(8));
  for (auto& c : n)
    if (c == '-') c = '_';
  return n;
});

struct BreakableContacts : RigPhysics {
  // Throws the stand-in wolf at the block from the left and steps until it has gone by.
  void throwAt(const std::shared_ptr<game::BreakableBlock>& b, double speed) {
    // The start is taken from the block's present location, so a second throw still lines up after
    // the first one has pushed the block.
    auto w = wolf(b->location().x - 200, b->location().y);
    w.body().setLinearVelocity(speed, 0);
    steps(90);
    // The wolf is removed before the next throw, so that two wolves never meet the block at once.
    w.sprite->physics->destroy();
    steps(1);
  }
};

TEST_F(BreakableContacts, AHardThrowCracksTheCrateAndASecondBreaksItWithScore) {
  // Without gravity the crate stays level with the wolf and nothing but the throw can strike it.
  world->setGravity(0, 0);
  auto crate = load<game::BreakableBlock>("physics-crate-big", 400, 0);
  throwAt(crate, 1500);
  EXPECT_EQ(crate->state, game::PHYSICS_OBSTACLE_STATE_CRACKED);
  EXPECT_EQ(crate->index(), static_cast<unsigned>(SD_GAMEPLAY_CRATE_BIG_CRACKED));
  EXPECT_FALSE(crate->isDestroyed());
  EXPECT_EQ(scene->score, 0);
  throwAt(crate, 1500);
  EXPECT_TRUE(crate->isDestroyed());
  EXPECT_EQ(scene->score, game::CRATE_BIG_SCORE_VALUE);
  // back() on an empty list is undefined, so the test has to stop here if nothing was emitted.
  ASSERT_FALSE(scene->emits.empty());
  EXPECT_EQ(scene->emits.back().key, "crate");
}

TEST_F(BreakableContacts, AGentleTouchDoesNothingButCrackedFrailCratesBreakAtAnyTouch) {
  world->setGravity(0, 0);
  auto crate = load<game::BreakableBlock>("physics-crate-big", 400, 0);
  throwAt(crate, 200);
  EXPECT_EQ(crate->state, game::PHYSICS_OBSTACLE_STATE_NORMAL);
  // Placed at 1400 so that its wolf starts at 1200, well past the first crate at 400.
  auto frail = load<game::BreakableBlock>("physics-crate-frail", 1400, 0);
  // Cracked by hand, since an intact frail crate survives a light touch.
  frail->crack();
  throwAt(frail, 200);
  EXPECT_TRUE(frail->isDestroyed());
  // The total equals the frail crate's value alone, which also shows that the gentle touch on the
  // big crate scored nothing.
  EXPECT_EQ(scene->score, game::CRATE_FRAIL_SCORE_VALUE);
}

TEST_F(BreakableContacts, BlocksFallingOnBlocksTakeNoDamage) {
  auto ground = game::makeSpriteWithPhysics(env());
  ground->physics->setWorld(world);
  ground->physics->setBodyType(eng::BodyType::Static);
  ground->physics->addRect({2000, 20})->setFilter(game::PHYSICS_CATEGORY_BOUNDARY, game::PHYSICS_MASK_BOUNDARY);
  auto low = load<game::BreakableBlock>("physics-ice-small", 0, 50);
  auto high = load<game::BreakableBlock>("physics-cinderblock", 0, 2000);
  // The extra downward speed makes the landing hard. The blocks stay normal because the rule
  // ignores contact hits that do not come from the wolf, not because the impact is weak.
  high->physics->body->setLinearVelocity(0, -3000);
  steps(120);
  EXPECT_EQ(low->state, game::PHYSICS_OBSTACLE_STATE_NORMAL);
  EXPECT_EQ(high->state, game::PHYSICS_OBSTACLE_STATE_NORMAL);
  EXPECT_FALSE(low->isDestroyed());
}

TEST_F(BreakableContacts, TwoExplosionsCrackThenBreakAndABreakScoresOnce) {
  auto crate = load<game::BreakableBlock>("physics-crate-small", 0, 0);
  auto f = crate->physics->fixtures[0];  // a blast holds the fixture it calls
  f->onExplosion();
  EXPECT_EQ(crate->state, game::PHYSICS_OBSTACLE_STATE_CRACKED);
  // The second blast breaks the crate; the third blast and the kill after it find it destroyed and
  // must add no score.
  f->onExplosion();
  f->onExplosion();
  f->onKill();
  EXPECT_TRUE(crate->isDestroyed());
  EXPECT_EQ(scene->score, game::CRATE_SMALL_SCORE_VALUE);
}

}  // namespace
