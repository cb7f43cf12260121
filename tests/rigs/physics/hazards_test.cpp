// The hazards on a real level world: every row builds and restarts by its table, the rule table,
// and real contacts: smashes, burns, TNT chains, the iron ball's camera and the special anvil's fall.
#include "rigs/physics/hazards.hpp"

#include <gtest/gtest.h>

#include "block_rig_support.hpp"
#include "code/kinds/camera_anchor.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "code/kinds/particles.hpp"
#include "rigs/gameplay/gameplay_cannon.hpp"
#include "rigs/physics/anvil_special.hpp"
#include "rigs/physics/blocks_breakable.hpp"
#include "rigs/physics/boundaries.hpp"
#include "rigs/physics/physics_wolf.hpp"
#include "shell/levels/tile_kinds.hpp"

namespace {

using testing_level::RigPhysics;
using Kind = game::HazardHit::Kind;

// Takes the row through WithParamInterface because RigPhysics already derives from gtest's fixture
// class.
class HazardRow : public RigPhysics, public ::testing::WithParamInterface<game::HazardDef> {};

TEST_P(HazardRow, BuildsByItsRowAndRestartsAtItsSpawnPoint) {
  const auto& row = GetParam();
  auto h = load<game::Hazard>(std::string(row.name), 300, 200);
  ASSERT_NE(h, nullptr);
  EXPECT_FALSE(world->isTracked(h.get()));
  ASSERT_TRUE(h->physics->body);
  auto& body = *h->physics->body;
  EXPECT_EQ(body.getType(), eng::BodyType::Dynamic);
  // startsAwake decides whether a hazard placed in mid-air falls at once or hangs there until
  // something touches it.
  EXPECT_EQ(body.isAwake(), row.startsAwake);
  EXPECT_FALSE(body.isBullet());
  ASSERT_EQ(h->physics->fixtures.size(), 1u);
  const auto& f = *h->physics->fixtures[0];
  EXPECT_EQ(f.category, game::PHYSICS_CATEGORY_OBSTACLE_HARD);
  EXPECT_EQ(f.mask, game::PHYSICS_MASK_OBSTACLE);
  EXPECT_DOUBLE_EQ(f.fixture->getDensity(), 1);
  EXPECT_DOUBLE_EQ(f.fixture->getFriction(), row.friction);
  EXPECT_DOUBLE_EQ(f.fixture->getRestitution(), row.restitution);
  // A circle's width is its diameter, so its area is pi * width² / 4.
  const double area = row.circle ? 3.14159265 * row.width * row.width / 4 : row.width * row.height;
  // At density 1 the mass is the area in square metres with 100 units to the metre, hence the
  // factor 1e-4. A box of 64 by 64 would weigh 0.4096.
  EXPECT_NEAR(body.getMass(), area * 1e-4, 1e-3);
  EXPECT_EQ(f.isIronBall, row.kind == game::HazardKind::IronBall);
  // Rubber balls and barrels answer to blasts and the kill hook, and barrels to iron balls as
  // well. The other kinds must leave these handlers empty, so the checks test whether a callback
  // is set, not what it does.
  const bool burns = row.kind == game::HazardKind::RubberBall, explodes = row.kind == game::HazardKind::Barrel;
  EXPECT_EQ(static_cast<bool>(f.onExplosion), burns || explodes);
  EXPECT_EQ(static_cast<bool>(f.onKill), burns || explodes);
  EXPECT_EQ(static_cast<bool>(f.onIronBall), explodes);
  EXPECT_EQ(h->state.has_value(), row.hasState);
  EXPECT_EQ(h->index(), static_cast<unsigned>(row.picture));
  // Moved and destroyed, then restarted: back at its spawn point, shown.
  body.setLoc(0, 0);
  // Destroying after the move makes the restart undo two things at once: the position and the
  // removal from the layer.
  h->destroy();
  h->resetRig();
  EXPECT_FALSE(h->isDestroyed());
  EXPECT_DOUBLE_EQ(h->location().x, 300);
  EXPECT_DOUBLE_EQ(h->location().y, 200);
  EXPECT_TRUE(layer->contains(h.get()));
  EXPECT_FALSE(world->isTracked(h.get()));
}

// gtest allows only letters, digits and underscores in these names, so the "physics-" prefix is
// cut and the dashes replaced.
INSTANTIATE_TEST_SUITE_P(Rows, HazardRow, ::testing::ValuesIn(game::kHazards), [](const auto& info) {
  std::string n(info.param.name.substr(8));
  for (auto& c : n)
    if (c == '-') c = '_';
  return n;
});

// The tile catalogue's box of each hazard's kind is its body, so a map places the body it draws.
TEST(HazardKinds, TheCatalogueBoxIsTheBody) {
  // Works from the hazards to the catalogue, so a hazard whose name without the prefix is no kind
  // fails here. Width and height are compared exactly because both sides are table values and
  // nothing is computed.
  for (const auto& row : game::kHazards) {
    const auto kind = row.name.substr(8);  // "physics-anvil" -> "anvil"
    const auto* tile = game::levels::findTileRig(kind);
    ASSERT_NE(tile, nullptr) << kind;
    EXPECT_EQ(tile->rig, row.name);
    EXPECT_EQ(tile->width, row.width) << kind;
    EXPECT_EQ(tile->height, row.height) << kind;
  }
}

// The name becomes part of the gtest name, so it may hold letters, digits and underscores only.
struct RuleCase {
  const char* name;
  game::HazardKind kind;
  game::HazardHit hit;
  game::HazardAction expected;
};

// The arguments are positional, so a later one needs all before it: hitOf(Kind::PostSolve, false,
// 5, false, true) is a boundary struck with impulse 5 by something that is neither the wolf nor
// aflame.
game::HazardHit hitOf(Kind k, bool wolf = false, double impulse = 0, bool flame = false, bool boundary = false) {
  game::HazardHit h;
  h.kind = k;
  h.byWolf = wolf;
  h.impulse = impulse;
  h.flame = flame;
  h.byBoundary = boundary;
  return h;
}

class HazardRules : public ::testing::TestWithParam<RuleCase> {};

// hazardRule is given just the kind and the hit, so these cases need no world; the contact tests
// further down show that real collisions reach the same decisions.
TEST_P(HazardRules, DecideWhatAHitDoes) {
  const auto& c = GetParam();
  EXPECT_EQ(game::hazardRule(c.kind, c.hit), c.expected);
}

using A = game::HazardAction;
using H = game::HazardKind;
// The cases come in near pairs that differ in one input. Impulse 0.51 smashes and 0.5 does not, so
// the limit is strict; a flaming wolf burns rubber in pre-solve but not in post-solve, even with
// impulse 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, HazardRules,
    ::testing::Values(
        RuleCase{"anvil_smashes_over_half", H::Anvil, hitOf(Kind::PostSolve, false, 0.51), A::Smash},
        RuleCase{"anvil_at_half_does_nothing", H::Anvil, hitOf(Kind::PostSolve, false, 0.5), A::None},
        RuleCase{"anvil_never_smashes_the_wolf", H::Anvil, hitOf(Kind::PostSolve, true, 5), A::None},
        RuleCase{"iron_ball_never_smashes_a_boundary", H::IronBall, hitOf(Kind::PostSolve, false, 5, false, true),
                 A::None},
        RuleCase{"iron_ball_smashes_in_post_solve_only", H::IronBall, hitOf(Kind::PreSolve, false, 5), A::None},
        RuleCase{"iron_ball_smashes_a_block", H::IronBall, hitOf(Kind::PostSolve, false, 0.6), A::Smash},
        RuleCase{"anvil_shrugs_off_a_blast", H::Anvil, hitOf(Kind::Explosion), A::None},
        RuleCase{"rubber_burns_under_a_flaming_wolf", H::RubberBall, hitOf(Kind::PreSolve, true, 0, true), A::Burn},
        RuleCase{"rubber_only_bounces_a_plain_wolf", H::RubberBall, hitOf(Kind::PreSolve, true), A::None},
        RuleCase{"rubber_burns_in_pre_solve_only", H::RubberBall, hitOf(Kind::PostSolve, true, 3, true), A::None},
        RuleCase{"rubber_burns_in_a_blast", H::RubberBall, hitOf(Kind::Explosion), A::Burn},
        RuleCase{"rubber_burns_under_the_cheat_anvil", H::RubberBall, hitOf(Kind::Kill), A::Burn},
        RuleCase{"rubber_only_pushed_by_an_iron_ball", H::RubberBall, hitOf(Kind::IronBall), A::None},
        RuleCase{"barrel_goes_off_at_the_lightest_touch", H::Barrel, hitOf(Kind::PreSolve, true), A::Explode},
        RuleCase{"barrel_ignores_a_resting_pig", H::Barrel, hitOf(Kind::PostSolve, false, 3), A::None},
        RuleCase{"barrel_goes_off_in_a_blast", H::Barrel, hitOf(Kind::Explosion), A::Explode},
        RuleCase{"barrel_goes_off_under_an_iron_ball", H::Barrel, hitOf(Kind::IronBall), A::Explode}),
    [](const auto& info) { return std::string(info.param.name); });

struct HazardContacts : RigPhysics {
  // The fixed clock makes a frame exactly 1/60 s however long the test takes, so frame counts
  // below can be read as times: 30 frames are half a second.
  HazardContacts() { engine.clock().setMode(eng::StepMode::Fixed60); }
  std::shared_ptr<game::Hazard> hazard(const std::string& rig, double x, double y) {
    return load<game::Hazard>(rig, x, y);
  }
  // Adds the comparison's result, 0 or 1, for every recorded effect, so a repeated effect shows up
  // as a count above one.
  int emitted(const std::string& key) const {
    int n = 0;
    for (const auto& e : scene->emits) n += e.key == key;
    return n;
  }
};

TEST_F(HazardContacts, AnIronBallDroppedOnACrateBreaksItWithScore) {
  ground();
  auto crate = load<game::BreakableBlock>("physics-crate-small", 0, 32);
  auto ball = hazard("physics-ball-iron", 0, 400);
  frames(120);
  EXPECT_TRUE(crate->isDestroyed());
  // The exact score shows that the crate paid once, although the ball may go on touching it for
  // several steps before it is gone.
  EXPECT_EQ(scene->score, game::CRATE_SMALL_SCORE_VALUE);
  EXPECT_FALSE(ball->isDestroyed());
}

TEST_F(HazardContacts, AFlamingWolfBouncesOffTheRubberBallWhileItBurnsAway) {
  world->setGravity(0, 0);
  auto ball = hazard("physics-ball-rubber", 400, 0);
  auto w = wolf(200, 0);
  w.fixture->flame = true;
  w.body().setLinearVelocity(600, 0);
  // A speed of 600 is 10 units a frame, so the 200 units between the centres are covered within 20
  // of these 40 frames.
  frames(40);
  EXPECT_TRUE(ball->isDestroyed());
  EXPECT_EQ(emitted("fire"), 1);
  // Unlike a burning beam, the ball leaves its contact enabled, so the solver still takes speed
  // from the wolf: from 600 to under 200.
  EXPECT_LT(w.body().getLinearVelocity().x, 200);  // the contact stayed on: the ball took its push
  ball->resetRig();
  EXPECT_DOUBLE_EQ(ball->location().x, 400);
  EXPECT_FALSE(ball->isDestroyed());
}

TEST_F(HazardContacts, ABarrelInMidAirWaitsAsleepAndAPigAgainstItSetsNothingOff) {
  ground();
  // Barrels start asleep, so this one hangs at 500 with nothing under it. The second stands on the
  // ground to carry the box dropped below.
  auto floating = hazard("physics-barrel-tnt", 0, 500);
  auto standing = hazard("physics-barrel-tnt", 400, 32);
  // A plain box with the enemy filter is enough here, because the barrel's rule looks at who hits
  // it and how, not at the rig.
  auto pig = game::makeSpriteWithPhysics(env());
  pig->physics->setWorld(world);
  pig->physics->setBodyType(eng::BodyType::Dynamic);
  pig->physics->setLoc(400, 120);
  auto f = pig->physics->addRect({64, 64});
  f->setFilter(game::PHYSICS_CATEGORY_ENEMY, game::PHYSICS_MASK_ENEMY);
  f->fixture->setDensity(1);
  frames(90);
  EXPECT_FALSE(floating->isDestroyed());
  EXPECT_NEAR(floating->location().y, 500, 1e-6);
  EXPECT_FALSE(standing->isDestroyed());
  // The box started at 120, so a height under 110 proves that it really came down on the barrel;
  // otherwise the barrel's survival would say nothing.
  EXPECT_LT(pig->physics->body->getLoc().y, 110);  // it came to rest on the barrel
}

TEST_F(HazardContacts, BarrelsGoOffInAChainOneBlastAfterTheOther) {
  world->setGravity(0, 0);
  // 240 apart: each is inside the next one's blast of radius 256, the last is out of the first's.
  auto a = hazard("physics-barrel-tnt", 0, 0), b = hazard("physics-barrel-tnt", 240, 0),
       c = hazard("physics-barrel-tnt", 480, 0), far = hazard("physics-barrel-tnt", 1200, 0);
  auto crate = load<game::BreakableBlock>("physics-crate-big", 700, 0);
  auto w = wolf(-100, 0);
  w.body().setLinearVelocity(300, 0);
  // -1 stands for not yet destroyed, and the test for a negative value keeps the first frame seen.
  int aFrame = -1, bFrame = -1, cFrame = -1;
  for (int i = 0; i < 40; ++i) {
    frames(1);
    if (aFrame < 0 && a->isDestroyed()) aFrame = i;
    if (bFrame < 0 && b->isDestroyed()) bFrame = i;
    if (cFrame < 0 && c->isDestroyed()) cFrame = i;
  }
  ASSERT_GE(aFrame, 0);
  // Strictly later frames are required: a barrel caught in a blast goes off in a following frame,
  // not within the same one.
  EXPECT_GT(bFrame, aFrame);
  EXPECT_GT(cFrame, bFrame);
  EXPECT_FALSE(far->isDestroyed());
  // The crate is 220 from the third barrel but 460 from the second, so with a radius of 256 only
  // the third blast reaches it. The far barrel is 720 from the third and must survive.
  EXPECT_EQ(crate->state, game::PHYSICS_OBSTACLE_STATE_CRACKED);  // the last blast reached it
  EXPECT_EQ(emitted("explosion_big"), 3);
  // A restart brings every barrel back, asleep at its place.
  for (const auto& barrel : {a, b, c}) {
    // Coming back asleep matters: the blasts pushed on these bodies, and a barrel restarted awake
    // would not wait in place as it did after loading.
    barrel->resetRig();
    EXPECT_FALSE(barrel->isDestroyed());
    EXPECT_FALSE(barrel->physics->body->isAwake());
  }
  EXPECT_NEAR(b->location().x, 240, 1e-3);
}

TEST_F(HazardContacts, TheIronBallKeepsTheCameraFromTheWolfsFirstTouchUntilItIsInACannonOncePerLoad) {
  world->setGravity(0, 0);
  auto fitter = game::makeCameraFitter(env());
  auto wolfRig = game::loadWolf(env(), {layer, nullptr, world});
  game::CannonDef cd;
  cd.layer = layer;
  auto cannon = game::loadGameplayCannon(env(), cd);
  game::LevelRigArgs a;
  a.layer = layer;
  a.world = world;
  // The ball is loaded with the fitter and the wolf in its arguments, since it needs the one to
  // hold its anchor and the other to know when he is back in a cannon.
  a.x = 600;
  a.fitter = fitter;
  a.wolf = wolfRig;
  auto ball = std::dynamic_pointer_cast<game::Hazard>(
      game::levelObjectOf(game::loadRig(env(), "physics-ball-iron", a.toArgs()).at(0)));
  ASSERT_NE(ball, nullptr);
  // Later counts are taken relative to this one, because the fitter may already hold anchors of
  // other objects.
  const std::size_t before = fitter->anchorCount();
  // Puts the wolf in the cannon, moves him to the origin and fires him along x. In the 90 frames,
  // 1.5 s, he gets to the ball at x 600. The halt state comes first so that a second shot starts
  // from the same situation.
  auto shoot = [&] {
    wolfRig->gotoHaltState(cannon);
    wolfRig->physics->body->setLoc(0, 0);
    wolfRig->gotoFireState(cannon, 400, 0);
    frames(90);
  };
  shoot();
  EXPECT_TRUE(ball->anchorInserted());
  EXPECT_EQ(fitter->anchorCount(), before + 1);
  // Measured from the ball's present location and not from 600, because the touch has set it
  // moving and the anchor must go with it.
  EXPECT_NEAR(ball->anchor()->worldRect().xMin(), ball->location().x - 256, 1e-6);
  wolfRig->gotoInCannonState(cannon, true);
  frames(2);
  EXPECT_FALSE(ball->anchorInserted());
  EXPECT_EQ(fitter->anchorCount(), before);
  // The restart brings the ball back but does not re-arm the camera: the second shot must leave
  // the anchor out, since it is granted once per load.
  ball->resetRig();
  shoot();
  EXPECT_FALSE(ball->anchorInserted());
}

struct SpecialAnvilFall : HazardContacts {
  // A bare transform stands for the camera. The test and the anvil share it, so the shake can be
  // read straight from its location.
  std::shared_ptr<eng::Transform> camera = std::make_shared<eng::Transform>();
  std::shared_ptr<game::SpecialAnvil> drop(double x, double y) {
    return game::loadSpecialAnvil(env(), {layer, world, x, y, camera});
  }
};

TEST_F(SpecialAnvilFall, ItFallsThroughAPileAndACeilingShakesTheCameraOnceAndBlowsUpHalfASecondLater) {
  ground();
  // The ceiling lies between the anvil's start at 900 and everything below it. It needs
  // ceilingFilter to get the category that the anvil passes through; as an ordinary boundary it
  // would count as the landing.
  auto ceiling = game::loadBoundary(env(), {layer, world, -400, 700, 400, 716, false});
  ceiling->ceilingFilter();
  std::vector<std::shared_ptr<game::BreakableBlock>> pile;
  // The crates are 64 high, so centres at 32, 96 and 160 stack them without a gap from the ground
  // up.
  for (int i = 0; i < 3; ++i) pile.push_back(load<game::BreakableBlock>("physics-crate-small", 0, 32 + 64 * i));
  auto wolfBox = wolf(0, 400);  // no onKill: only brimstone
  auto anvil = drop(0, 900);
  EXPECT_TRUE(world->isTracked(anvil.get()));
  EXPECT_GE(anvil->physics->body->getRot(), -30);
  EXPECT_LE(anvil->physics->body->getRot(), 30);
  EXPECT_FALSE(anvil->trail()->isRunning());
  frames(4);
  EXPECT_TRUE(anvil->trail()->isRunning());
  int landed = -1, gone = -1;
  double lowest = 0, highest = 0;
  // Runs until the anvil is gone, with 400 frames as a cap. The camera's extremes are gathered on
  // the way because the shake is over by the end and could not be seen then.
  for (int i = 0; i < 400 && gone < 0; ++i) {
    frames(1);
    lowest = std::min(lowest, camera->getLoc().y);
    highest = std::max(highest, camera->getLoc().y);
    if (landed < 0 && anvil->bounced) landed = i;
    if (anvil->isDestroyed()) gone = i;
  }
  ASSERT_GE(landed, 0);
  ASSERT_GE(gone, 0);
  for (const auto& crate : pile) EXPECT_TRUE(crate->isDestroyed());
  EXPECT_EQ(scene->score, 3 * game::CRATE_SMALL_SCORE_VALUE);
  EXPECT_GE(emitted("brimstone"), 4);  // each crate once at least, the wolf box at every step
  // At the first boundary contact 0.5 s or more after the first landing (it may bounce first).
  EXPECT_GE(gone - landed, 29);
  EXPECT_LT(gone - landed, 120);
  EXPECT_LT(anvil->location().y, 200);  // it came through the ceiling, down to the ground
  EXPECT_EQ(emitted("anvil_boom"), 1);
  EXPECT_FALSE(anvil->trail()->isRunning());
  EXPECT_FALSE(world->isTracked(anvil.get()));
  // The camera moves up by 5 at most and never below its start, so the shake is one-sided and must
  // end at exactly the height where it began.
  EXPECT_NEAR(highest, 5, 1e-6);
  EXPECT_NEAR(lowest, 0, 1e-6);
  EXPECT_NEAR(camera->getLoc().y, 0, 1e-6);          // the shake comes back where it started
  EXPECT_FALSE(static_cast<bool>(anvil->resetRig));  // a restart passes it by
}

}  // namespace
