// The mechanisms on a real level world: every rig builds as its row says; platforms travel their
// back-and-forth and keep their heading through a restart; propellers crack, break, stop and spin
// again; blasts reach them; the trampoline gives back what falls on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "block_rig_support.hpp"
#include "rigs/level/explosion.hpp"
#include "rigs/physics/hazards.hpp"
#include "rigs/physics/moving_platforms.hpp"
#include "rigs/physics/propellers.hpp"
#include "shell/levels/tile_kinds.hpp"
#include "support/gfx_test_support.hpp"

namespace {

using testing_level::RigPhysics;

struct MechanismRow {
  const char* rig;
  bool fixture;  // the bare platform base has none
  double width, height, friction, restitution;
  bool isMovingPlatform, hasProperties, tracked, callbacks;
  int picture;
};

// Written out here rather than read from the rigs' tables, so a wrong table shows.
const MechanismRow kRows[] = {
    {"physics-movingplatform", false, 0, 0, 0, 0, false, true, false, false, 0},
    {"physics-movingplatform1", true, 192, 32, 0.5, 0, true, true, false, false, SD_GAMEPLAY_MOVING_PLATFORM1},
    {"physics-movingplatform2", true, 192, 32, 0.1, 0.2, true, true, false, false, SD_GAMEPLAY_MOVING_PLATFORM2},
    {"physics-propeller", true, 576, 64, 0.2, 0.5, false, true, false, true, SD_GAMEPLAY2_PROPELLER_WOOD},
    {"physics-propeller2", true, 576, 64, 0.2, 0.6, false, true, false, true, SD_GAMEPLAY2_PROPELLER},
    {"physics-trampoline", true, 320, 80, 0.1, 1, false, false, true, false, SD_GAMEPLAY2_TRAMPOLINE},
};

class MechanismTable : public RigPhysics, public ::testing::WithParamInterface<MechanismRow> {};

TEST_P(MechanismTable, BuildsAKinematicBodyWithItsRowsFixture) {
  const auto& row = GetParam();
  auto o = load<game::PhysicsActor>(row.rig, 300, 200);
  ASSERT_NE(o, nullptr);
  ASSERT_TRUE(o->physics->body);
  EXPECT_EQ(o->physics->body->getType(), eng::BodyType::Kinematic);
  EXPECT_TRUE(o->physics->body->isAwake());
  EXPECT_DOUBLE_EQ(o->location().x, 300);
  EXPECT_DOUBLE_EQ(o->location().y, 200);
  EXPECT_EQ(o->hasProperties(), row.hasProperties);
  EXPECT_EQ(world->isTracked(o.get()), row.tracked);
  EXPECT_EQ(o->index(), static_cast<unsigned>(row.picture));
  ASSERT_EQ(o->physics->fixtures.size(), row.fixture ? 1u : 0u);
  if (!row.fixture) return;
  const auto& f = *o->physics->fixtures[0];
  EXPECT_EQ(f.category, game::PHYSICS_CATEGORY_OBSTACLE_HARD);
  EXPECT_EQ(f.mask, game::PHYSICS_MASK_OBSTACLE);
  EXPECT_NEAR(f.fixture->getFriction(), row.friction, 1e-9);
  EXPECT_NEAR(f.fixture->getRestitution(), row.restitution, 1e-9);
  EXPECT_EQ(f.isMovingPlatform, row.isMovingPlatform);
  EXPECT_EQ(static_cast<bool>(f.onExplosion), row.callbacks);
  EXPECT_EQ(static_cast<bool>(f.onKill), row.callbacks);
  EXPECT_EQ(static_cast<bool>(f.onIronBall), row.callbacks);
  if (!row.hasProperties) {
    EXPECT_FALSE(static_cast<bool>(o->resetRig));  // the trampoline is built once
    return;
  }
  // A restart rebuilds it at its spawn point.
  o->physics->body->setLoc(0, 0);
  o->resetRig();
  EXPECT_DOUBLE_EQ(o->location().x, 300);
  EXPECT_EQ(o->physics->body->getType(), eng::BodyType::Kinematic);
}

INSTANTIATE_TEST_SUITE_P(Rows, MechanismTable, ::testing::ValuesIn(kRows), [](const auto& row) {
  std::string n(row.param.rig + 8);
  for (auto& c : n)
    if (c == '-') c = '_';
  return n;
});

// The tile catalogue's box of each kind is the body its rig builds.
TEST(MechanismKinds, TheCatalogueBoxIsTheBody) {
  const struct {
    const char* kind;
    double w, h;
  } bodies[] = {{"movingplatform", game::kPlatformWidth, game::kPlatformHeight},
                {"movingplatform1", game::kPlatformWidth, game::kPlatformHeight},
                {"movingplatform2", game::kPlatformWidth, game::kPlatformHeight},
                {"propeller", game::kPropellerWidth, game::kPropellerHeight},
                {"propeller-steel", game::kPropellerWidth, game::kPropellerHeight},
                {"trampoline", game::kTrampolineWidth, game::kTrampolineHeight}};
  for (const auto& b : bodies) {
    const auto* tile = game::levels::findTileRig(b.kind);
    ASSERT_NE(tile, nullptr) << b.kind;
    EXPECT_NE(tile->rig, "physics-movingplatform") << b.kind << " would build a platform with no look and no fixture";
    EXPECT_EQ(tile->width, b.w) << b.kind;
    EXPECT_EQ(tile->height, b.h) << b.kind;
  }
}

TEST(PlatformTurns, EachAxisTurnsAtItsBoundAndTheSignsFollowTheSide) {
  const eng::Vec2 o{0, 0}, v{50, -50};
  // Between the bounds the velocity stays as it was.
  EXPECT_DOUBLE_EQ(game::platformVelocity({10, -10}, o, 160, v, v).x, 50);
  // Past the bound on one axis: both components turn to the sign of that side.
  auto turned = game::platformVelocity({0, -160}, o, 160, v, v);
  EXPECT_DOUBLE_EQ(turned.x, 50);
  EXPECT_DOUBLE_EQ(turned.y, 50);
  turned = game::platformVelocity({160, 0}, o, 160, v, v);
  EXPECT_DOUBLE_EQ(turned.x, -50);
  EXPECT_DOUBLE_EQ(turned.y, -50);
}

struct Mechanisms : RigPhysics {
  Mechanisms() { engine.clock().setMode(eng::StepMode::Fixed60); }
  std::shared_ptr<game::MovingPlatform> platform(double vx, double vy, double d = 160) {
    auto p = load<game::MovingPlatform>("physics-movingplatform1", 500, 300);
    p->setVector(vx, vy);
    p->setDistance(d);
    return p;
  }
  int emitted(const std::string& key) const {
    int n = 0;
    for (const auto& e : scene->emits) n += e.key == key;
    return n;
  }
};

TEST_F(Mechanisms, APlatformRisesFallsToTheSameDistanceBelowAndRisesAgain) {
  auto p = platform(0, 50);
  double lowest = 300, highest = 300;
  bool risingAgain = false;
  for (int i = 0; i < 60 * 15; ++i) {
    frames(1);
    const double y = p->location().y;
    if (lowest < 150 && y > lowest + 10) risingAgain = true;
    lowest = std::min(lowest, y);
    highest = std::max(highest, y);
  }
  EXPECT_NEAR(highest, 460, 2);
  EXPECT_NEAR(lowest, 140, 2);
  EXPECT_TRUE(risingAgain);
  EXPECT_DOUBLE_EQ(p->location().x, 500);
}

TEST_F(Mechanisms, ADownwardPlatformGoesDownFirstAndARestartKeepsItsHeading) {
  auto p = platform(0, -50);
  frames(60);
  EXPECT_LT(p->location().y, 260);
  // Up past its origin on the way back, then restarted: it sets off downwards from its spawn point.
  frames(60 * 7);
  ASSERT_GT(p->currentVelocity().y, 0);
  frames(60 * 4);
  ASSERT_LT(p->currentVelocity().y, 0);  // turned at the top, on its way down
  p->resetRig();
  EXPECT_DOUBLE_EQ(p->location().y, 300);
  frames(30);
  EXPECT_LT(p->location().y, 300);
  EXPECT_DOUBLE_EQ(p->origin()->y, 300);
}

TEST_F(Mechanisms, APlatformWithoutSettingsStandsStillAndOddSettingsAreTamed) {
  auto still = load<game::MovingPlatform>("physics-movingplatform2", 0, 0);
  frames(30);
  EXPECT_DOUBLE_EQ(still->location().y, 0);
  EXPECT_DOUBLE_EQ(still->distance(), 160);
  still->setDistance(-100);
  EXPECT_DOUBLE_EQ(still->distance(), 100);
  still->setDistance(std::nan(""));
  still->setVector(std::numeric_limits<double>::infinity(), 3);
  EXPECT_DOUBLE_EQ(still->distance(), 100);
  EXPECT_DOUBLE_EQ(still->vector().x, 0);
  // A propeller without its map object does not spin; a speed that is no number changes nothing.
  auto wood = load<game::Propeller>("physics-propeller", 0, 500);
  frames(10);
  EXPECT_DOUBLE_EQ(wood->angularVelocity(), 0);
  wood->setSpeed(80);
  wood->setSpeed(std::nan(""));
  EXPECT_EQ(wood->speed(), 80.0);
  EXPECT_NEAR(wood->angularVelocity(), 80, 1e-3);
}

TEST_F(Mechanisms, AFlamingWolfDoesNotBurnAPlatform) {
  world->setGravity(0, 0);
  auto p = platform(0, 0);
  auto w = wolf(200, 300);
  w.fixture->flame = true;
  w.body().setLinearVelocity(500, 0);
  frames(60);
  EXPECT_FALSE(p->isDestroyed());
  EXPECT_LT(w.body().getLoc().x, 500);  // it met the platform
}

TEST(WoodenPropellerRule, CracksAndBreaksOverItsThresholds) {
  auto post = [](double impulse) {
    game::Hit h;
    h.kind = game::HitKind::PostSolve;
    h.byWolf = true;
    h.impulse = impulse;
    return h;
  };
  auto at2 = game::woodenPropellerRule(false, post(2));
  EXPECT_FALSE(at2.cracks());
  EXPECT_EQ(at2.sound, game::kPropellerImpactSound);  // heard, nothing more
  EXPECT_TRUE(game::woodenPropellerRule(false, post(0.5)).sound.empty());
  EXPECT_TRUE(game::woodenPropellerRule(false, post(2.01)).cracks());
  const auto broken = game::woodenPropellerRule(true, post(2.01));
  EXPECT_TRUE(broken.destroys());
  EXPECT_EQ(broken.score, game::PLANK_LONG_SCORE_VALUE);
  EXPECT_EQ(broken.effects[0], "splinter");
  game::Hit fire;
  fire.kind = game::HitKind::PreSolve;
  fire.byWolf = true;
  fire.flags.flame = true;
  const auto burnt = game::woodenPropellerRule(false, fire);
  EXPECT_TRUE(burnt.destroys() && burnt.disableContact);
  EXPECT_EQ(burnt.score, game::PLANK_LONG_SCORE_VALUE);
  EXPECT_EQ(burnt.effects[0], "fire");
  EXPECT_EQ(burnt.effects[1], "splinter_burnt");
  game::Hit kill;
  kill.kind = game::HitKind::Kill;
  EXPECT_TRUE(game::woodenPropellerRule(false, kill).destroys());
  EXPECT_EQ(game::woodenPropellerRule(false, kill).log, game::kPropellerKillLog);
}

TEST_F(Mechanisms, BlastsCrackThenBreakTheWoodenPropellerAndStopTheSteelOneUntilARestart) {
  world->setGravity(0, 0);
  auto wood = load<game::Propeller>("physics-propeller", 0, 0);
  auto steel = load<game::Propeller>("physics-propeller2", 2000, 0);
  EXPECT_EQ(wood->speed(), 0.0);
  EXPECT_FALSE(steel->speed().has_value());
  wood->setSpeed(90);
  steel->setSpeed(120);
  EXPECT_NEAR(wood->angularVelocity(), 90, 1e-3);
  auto blast = [&](double x) {
    game::loadExplosion(env(), {layer, world, x, 100, false, true});
    frames(3);
  };
  blast(0);
  EXPECT_EQ(wood->state, game::PHYSICS_OBSTACLE_STATE_CRACKED);
  EXPECT_EQ(wood->index(), static_cast<unsigned>(SD_GAMEPLAY2_PROPELLER_WOOD_CRACKED));
  EXPECT_NEAR(wood->angularVelocity(), 45, 1e-3);
  blast(2000);
  EXPECT_NEAR(steel->angularVelocity(), 0, 1e-6);
  EXPECT_FALSE(steel->isDestroyed());
  blast(0);
  EXPECT_TRUE(wood->isDestroyed());
  EXPECT_EQ(scene->score, game::PLANK_LONG_SCORE_VALUE);
  EXPECT_EQ(emitted("splinter"), 1);
  wood->resetRig();
  steel->resetRig();
  EXPECT_EQ(wood->state, game::PHYSICS_OBSTACLE_STATE_NORMAL);
  EXPECT_EQ(wood->index(), static_cast<unsigned>(SD_GAMEPLAY2_PROPELLER_WOOD));
  EXPECT_NEAR(wood->angularVelocity(), 90, 1e-3);
  EXPECT_NEAR(steel->angularVelocity(), 120, 1e-3);
  // The cheat anvil: the wooden one breaks with score, the steel one goes without.
  wood->fixture->onKill();
  steel->fixture->onKill();
  EXPECT_TRUE(wood->isDestroyed());
  EXPECT_TRUE(steel->isDestroyed());
  EXPECT_EQ(scene->score, 2 * game::PLANK_LONG_SCORE_VALUE);
}

TEST_F(Mechanisms, AFlamingWolfBurnsThroughTheWoodenPropeller) {
  world->setGravity(0, 0);
  auto wood = load<game::Propeller>("physics-propeller", 500, 0);
  wood->physics->body->setRot(90);  // standing across the wolf's way
  auto w = wolf(200, 0);
  w.fixture->flame = true;
  w.body().setLinearVelocity(600, 0);
  frames(60);
  EXPECT_TRUE(wood->isDestroyed());
  EXPECT_GT(w.body().getLoc().x, 500);  // it passed through
  EXPECT_EQ(scene->score, game::PLANK_LONG_SCORE_VALUE);
  EXPECT_EQ(emitted("fire"), 1);
}

TEST_F(Mechanisms, PropellersWhooshAsTheyPassTheHorizontal) {
  auto fast = load<game::Propeller>("physics-propeller", 0, 0);
  auto slow = load<game::Propeller>("physics-propeller", 1000, 0);
  auto stopped = load<game::Propeller>("physics-propeller2", 2000, 0);
  fast->setSpeed(50);  // under a degree a frame: once in each half turn
  slow->setSpeed(30);  // under the wooden one's 40
  frames(720);         // 600 degrees: past 180, 360 and 540
  EXPECT_GE(fast->whooshes(), 3);
  EXPECT_LE(fast->whooshes(), 8);  // one or two frames fall in each window
  EXPECT_EQ(slow->whooshes(), 0);
  EXPECT_GE(stopped->whooshes(), 719);  // a steel one at rest on the horizontal, every frame
  fast->destroy();
  const int before = fast->whooshes();
  frames(120);
  EXPECT_EQ(fast->whooshes(), before);
}

TEST_F(Mechanisms, TheTrampolineGivesBackWhatFallsOnIt) {
  auto t = load<game::Trampoline>("physics-trampoline", 0, 0);
  auto w = wolf(0, 300);
  w.fixture->fixture->setRestitution(1);
  double lowest = 300, topAfter = 0;
  for (int i = 0; i < 240; ++i) {
    frames(1);
    const double y = w.body().getLoc().y;
    lowest = std::min(lowest, y);
    if (lowest < 100) topAfter = std::max(topAfter, y);
  }
  EXPECT_LT(lowest, 100);
  EXPECT_GT(topAfter, 250);
  EXPECT_FALSE(t->isDestroyed());
}

// Every mechanism and hazard in one frame, their pictures the size of their bodies, written to
// out/physics/mechanisms-and-hazards.png.
TEST_F(Mechanisms, EachOneDrawsItsPictureOverItsBody) {
  auto* win = gfxtest::window(640, 320);
  if (!win) GTEST_SKIP() << "no GL";
  auto vp = std::make_shared<eng::Viewport>();
  vp->setSize(640, 320);
  vp->setScale(1280, 640);
  layer->setViewport(vp);
  struct Placed {
    const char* rig;
    double x, y;
  };
  const Placed placed[] = {{"physics-movingplatform1", -450, 200}, {"physics-movingplatform2", -450, 100},
                           {"physics-propeller", 200, 220},        {"physics-propeller2", 200, 100},
                           {"physics-trampoline", -400, -200},     {"physics-anvil", -100, -200},
                           {"physics-ball-iron", 100, -180},       {"physics-ball-rubber", 250, -210},
                           {"physics-barrel-tnt", 400, -210}};
  for (const auto& p : placed) ASSERT_NE(load<game::PhysicsActor>(p.rig, p.x, p.y), nullptr) << p.rig;
  eng::Renderer renderer(win);
  renderer.setClearColor({0.1f, 0.1f, 0.15f, 1});
  renderer.addRenderPass(layer);
  renderer.drawFrame();
  const auto image = win->readPixels();
  // The propeller's tips, 250 units either side of its hub, are drawn; the clear colour lies past them.
  const auto at = [&](double x, double y) {
    return gfxtest::px(image, static_cast<int>(320 + x / 2), static_cast<int>(160 - y / 2));
  };
  const std::string clear = at(600, 300);
  EXPECT_NE(at(200 - 250, 220), clear);
  EXPECT_NE(at(200 + 250, 100), clear);
  EXPECT_EQ(at(200 + 300, 220), clear);
  EXPECT_NE(at(-400 + 140, -200 + 30), clear);  // the trampoline's pad reaches its body's ends
  EXPECT_TRUE(eng::savePng(image, "out/physics/mechanisms-and-hazards.png"));
}

}  // namespace
