// The wolf's eleven powers on a real level world, fired from a real cannon and driven by touches on
// the sensor: the flags each sets, the impulses and velocities it gives, the bombs it drops, its
// analytics events and the record of powers used, and the mass data every shot flies with.
#include <gtest/gtest.h>

#include <cmath>

#include "block_rig_support.hpp"
#include "code/kinds/camera_anchor.hpp"
#include "engine/gfx/quad_deck.hpp"
#include "engine/input/touch_sensor.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/level/gameplay_cannon.hpp"
#include "rigs/level/physics_units.hpp"
#include "rigs/physics/blocks_breakable.hpp"
#include "rigs/physics/blocks_soft.hpp"
#include "rigs/physics/physics_bomb.hpp"
#include "rigs/physics/physics_wolf.hpp"
#include "shell/costumes/wolf_costumes.hpp"
#include "shell/game_state_store.hpp"
#include "shell/shell_context.hpp"
#include "shell/start/dev_switches.hpp"

namespace {

using Wolf = game::Wolf;

// Flies the wolf with each power and checks the flags, velocities, effects and events that result.
// A test calls fire(), which resets the wolf in the cannon, loads a power and launches, then
// queues touches on the sensor and steps frames so the wolf can react. Events, achievement reports
// and saves go to recorders in this fixture, while the record of powers used lives in the store.
// Most tests switch gravity off, so that a change of velocity can come only from the power or a
// contact.
struct Powers : testing_level::RigPhysics {
  eng::TouchSensor touch{engine};
  game::GameStateStore store;
  std::shared_ptr<game::Wolf> w;
  std::shared_ptr<game::GameplayCannon> cannon;
  std::vector<std::pair<std::string, int>> events;
  int reports = 0, saves = 0;

  // The sensor and the store go into the context before the wolf is loaded from it. The wolf's
  // services are then replaced by recorders, and it is left waiting in the cannon.
  Powers() {
    engine.clock().setMode(eng::StepMode::Fixed60);
    ctx.touch = &touch;
    store.gamestate.emplace();
    ctx.state = &store;
    w = game::loadWolf(env(), {layer, nullptr, world});
    w->services.logEvent = [this](const std::string& n, const eng::Json& d) {
      // Only the name and the power's number are kept, which is what the wanted lists compare.
      events.emplace_back(n, d.at("power").get<int>());
    };
    // The comparison adds 1 for this achievement and 0 for any other id.
    w->services.reportAchievementStatus = [this](const std::string& id) { reports += id == "usedAllPowerups"; };
    w->services.saveGame = [this] { ++saves; };
    game::CannonDef d;
    d.layer = layer;
    d.barrel = {"gameplay", 1};
    d.plunger = {"gameplay", 2};
    d.spring = {"gameplay", 3};
    cannon = game::loadGameplayCannon(env(), d);
    w->gotoHaltState(cannon);
  }

  // Loads the power in the cannon and fires; the flight starts on the next frame and runs its
  // first power step on the one after.
  void fire(int power, double ix = 300, double iy = 0) {
    // Going back into the cannon first clears what the last shot left behind, such as the ball or
    // rocket flag, before the new power is loaded.
    w->gotoInCannonState(cannon, true);
    w->doPowerup(power);
    w->gotoFireState(cannon, ix, iy);
    frames(2);
  }
  void down(eng::Vec2 at) { touch.queueTouch({eng::TouchEvent::Kind::Down, 1, at.x, at.y, 1}); }
  void up(eng::Vec2 at) { touch.queueTouch({eng::TouchEvent::Kind::Up, 1, at.x, at.y, 1}); }
  // Press and release get a frame each, so the wolf sees the finger down for one frame. A tap
  // therefore costs two frames of flight.
  void tap(eng::Vec2 at) {
    down(at);
    frames(1);
    up(at);
    frames(1);
  }
  eng::Vec2 vel() { return w->physics->body->getLinearVelocity(); }
  double speed() { return std::hypot(vel().x, vel().y); }
  unsigned sprite(const char* name) { return game::wolfCostumes().getSprite("normal", name); }
};

TEST_F(Powers, LoadingSendsCancelForTheOldPowerAndChooseForTheNew) {
  // 0 stands for no power, and loading it over nothing sends no event.
  w->doPowerup(0);
  EXPECT_TRUE(events.empty());
  w->doPowerup(game::POWER_FLAME);
  w->doPowerup(game::POWER_ROCKET);
  w->doPowerup(game::POWER_ROCKET);
  w->doPowerup(0);
  // Flame is chosen (2); rocket cancels it and is chosen (7). Loading rocket again cancels and
  // chooses 7 once more, and the final 0 only cancels. That makes six events.
  const std::vector<std::pair<std::string, int>> want = {{"powChoose", 2}, {"powCancel", 2}, {"powChoose", 7},
                                                         {"powCancel", 7}, {"powChoose", 7}, {"powCancel", 7}};
  EXPECT_EQ(events, want);
  EXPECT_EQ(w->power, 0);
}

TEST_F(Powers, EveryKindSendsItsChoiceAndItsFireAndIsRecordedAtItsFirstFlight) {
  world->setGravity(0, 0);
  // The loop needs the powers to be consecutive numbers, with caffeine first and the multi-bomb
  // last.
  for (int kind = game::POWER_CAFFEINE; kind <= game::POWER_MULTI_BOMB; ++kind) {
    events.clear();
    fire(kind);
    const std::vector<std::pair<std::string, int>> want = {{"powChoose", kind}, {"itemFire", kind}};
    EXPECT_EQ(events, want) << kind;
    EXPECT_TRUE(store.gamestate->usedPowerups.count(kind)) << kind;
    // Ending the shot sets the power to 0, so loading the next kind sends no powCancel and the
    // wanted list stays at two events.
    w->gotoDizzyState();
    EXPECT_EQ(w->power, 0) << kind;
  }
  // Each kind is flown here for the first time, so each gives one report and one save.
  EXPECT_EQ(reports, 11);
  EXPECT_EQ(saves, 11);
}

TEST_F(Powers, TheFirstFlightOfAKindRecordsItReportsAndSavesOnce) {
  world->setGravity(0, 0);
  fire(game::POWER_FLAME);
  EXPECT_EQ(events.back(), (std::pair<std::string, int>{"itemFire", 2}));
  frames(3);
  EXPECT_EQ(store.gamestate->usedPowerups, (std::set<int>{game::POWER_FLAME}));
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(saves, 1);
  // The kind is already in the record, so a second flight neither reports nor saves.
  fire(game::POWER_FLAME);
  frames(3);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(saves, 1);
  // Flame was the last power flown, and loading 0 after it must not send a powCancel either.
  const auto sent = events.size();
  fire(0);
  EXPECT_EQ(events.size(), sent);  // a shot without a power sends nothing
}

TEST_F(Powers, FlameBurnsFromTheFirstFrameUntilTheShotEnds) {
  world->setGravity(0, 0);
  fire(game::POWER_FLAME);
  EXPECT_TRUE(w->mainFixture->flame);
  EXPECT_TRUE(scene->follows.count("wolf_fire"));
  load<game::SoftBlock>("physics-straw-small", 300, 0);
  frames(40);
  EXPECT_EQ(w->phase(), game::Wolf::Phase::Impact);
  EXPECT_TRUE(w->mainFixture->flame);  // it keeps burning what it touches
  // It is this state, not the impact, that puts the fire out. The dark tint of 0.25 stays until
  // the next shot.
  w->gotoDizzyState();
  EXPECT_FALSE(w->mainFixture->flame);
  EXPECT_FALSE(scene->follows.count("wolf_fire"));
  EXPECT_FLOAT_EQ(w->color().r, 0.25f);
  // A shot without a power runs the no-power pass: the burnt look never carries over.
  fire(0);
  EXPECT_TRUE(w->nopowerpass);
  EXPECT_FLOAT_EQ(w->color().r, 1);
}

TEST_F(Powers, CaffeineBouncesAndTheNextPlainShotDoesNot) {
  world->setGravity(0, 0);
  fire(game::POWER_CAFFEINE);
  EXPECT_DOUBLE_EQ(w->mainFixture->fixture->getRestitution(), game::Wolf::kCaffeineRestitution);
  EXPECT_EQ(w->index(), static_cast<unsigned>(SD_GAMEPLAY_WOLF_CAFFEINATED));
  // The restitution is set on the fixture itself and would outlast the shot, so a plain shot has
  // to put the normal value back.
  fire(0);
  EXPECT_DOUBLE_EQ(w->mainFixture->fixture->getRestitution(), game::Wolf::kRestitution);
}

TEST_F(Powers, AHeldBalloonLiftsAndBurstsSilentlyAboveTheCeiling) {
  world->setGravity(0, 0);
  // With no impulse and no gravity, only the balloon can move the wolf.
  fire(game::POWER_FLOAT, 0, 0);
  EXPECT_TRUE(w->balloon->isVisible().value_or(false));
  EXPECT_NEAR(vel().y, 0, 1e-9);
  down({0, 0});
  frames(10);
  const double lifted = vel().y;
  // Each held frame adds one lift impulse, so ten of them add ten times the lift divided by the
  // mass.
  EXPECT_NEAR(lifted, 10 * game::Wolf::kBalloonLift / *w->baseMass(), 1e-3);
  up({0, 0});
  frames(5);
  EXPECT_NEAR(vel().y, lifted, 1e-9);  // no hold, no lift
  // The wolf is placed above the ceiling instead of being flown there, and one frame is enough to
  // burst the balloon.
  w->physics->setLoc(0, 2100);
  frames(1);
  EXPECT_EQ(w->power, 0);
  EXPECT_FALSE(w->balloon->isVisible().value_or(true));
  int pops = 0;
  for (const auto& e : scene->emits) pops += e.key == "balloon_pop";
  EXPECT_EQ(pops, 1);
}

TEST_F(Powers, ShockStopsTheWolfOnlyForATapOnIt) {
  world->setGravity(0, 0);
  fire(game::POWER_SHOCK);
  const double before = vel().x;
  // A press 500 to the right of the wolf misses it, so the flight goes on and the shock stays
  // unused.
  tap({w->getLoc().x + 500, w->getLoc().y});
  EXPECT_FALSE(w->shocked);
  EXPECT_NEAR(vel().x, before, 1e-6);
  frames(1);
  tap(w->getLoc());
  EXPECT_TRUE(w->shocked);
  EXPECT_NEAR(vel().x, 0, 1e-9);
  // There is no gravity, so this small upward speed is what the shock itself gives.
  EXPECT_NEAR(vel().y, 10, 1e-6);
  EXPECT_FLOAT_EQ(w->color().r, 0.25f);
}

TEST_F(Powers, TheBallTakesOverTheFixturesUntilTheNextReset) {
  world->setGravity(0, 0);
  fire(game::POWER_BALL);
  EXPECT_TRUE(w->mainFixture->usingAlt);
  EXPECT_TRUE(w->ballFixture->ball);
  // A sensor reports contacts without pushing back, so of the two fixtures only the ball is solid
  // now. If both were solid, the old shape would still collide.
  EXPECT_TRUE(w->mainFixture->fixture->isSensor());
  EXPECT_FALSE(w->ballFixture->fixture->isSensor());
  EXPECT_EQ(w->index(), static_cast<unsigned>(SD_GAMEPLAY_WOLF_BALL));
  load<game::SoftBlock>("physics-straw-small", 300, 0);
  frames(40);
  EXPECT_EQ(w->phase(), game::Wolf::Phase::Impact);
  w->gotoDizzyState();
  // The end of the shot leaves the ball in place; only the return to the cannon swaps the fixtures
  // back.
  EXPECT_TRUE(w->ballFixture->ball);
  w->gotoInCannonState(cannon, true);
  EXPECT_FALSE(w->ballFixture->ball);
  EXPECT_FALSE(w->mainFixture->usingAlt);
  EXPECT_FALSE(w->mainFixture->fixture->isSensor());
}

// With the developer's wolf-anchor switch on, the wolf's anchor is drawn on its layer: a picture
// of the anchor's rectangle that follows the body and shows whether the anchor is on.
TEST_F(Powers, TheWolfAnchorDebugViewFollowsTheAnchorAndShowsItsState) {
  // The view has no name to search for, so it is found by its deck: a quad exactly 1 wide that is
  // scaled up to the anchor's size.
  auto quads = [this] {
    std::vector<std::shared_ptr<eng::Prop>> out;
    for (const auto& p : layer->props())
      if (auto q = std::dynamic_pointer_cast<eng::QuadDeck>(p->deck()); q && q->rect().width() == 1) out.push_back(p);
    return out;
  };
  EXPECT_TRUE(quads().empty());  // the switch is off for the fixture's wolf
  ctx.config = std::make_shared<game::DevSwitches>();
  ctx.config->SHOW_WOLF_ANCHOR_DEBUG = true;
  // The fixture's wolf was loaded before the switch was on, so a second wolf is needed to get a
  // view.
  auto debugged = game::loadWolf(env(), {layer, nullptr, world});
  debugged->physics->body->setActive(true);
  debugged->physics->setLoc(300, 120);
  frames(2);
  const auto shown = quads();
  ASSERT_EQ(shown.size(), 1u);
  const auto& view = shown[0];
  const eng::Rect r = debugged->getAnchor()->worldRect();
  EXPECT_NEAR(view->getLoc().x, r.centerX(), 1e-6);
  EXPECT_NEAR(view->getLoc().y, r.centerY(), 1e-6);
  // The quad is 1 wide, so its scale is the anchor's width.
  EXPECT_NEAR(view->getScl().x, 1024, 1e-6);
  // On and off are shown by different decks, so the off deck is kept for comparison.
  const auto offDeck = view->deck();
  debugged->getAnchor()->setOn(true);
  frames(1);
  EXPECT_NE(view->deck(), offDeck);
}

// The ball starts to roll at the boundary contact that publishes the shot's impact, and only
// there: not at a boundary after a hard obstacle published it, nor at a second boundary.
TEST_F(Powers, TheBallRollsOnlyAtTheBoundaryImpactThatPublishesTheEvent) {
  game::PhysicsFixture hard, boundary;
  // A type takes the bit one below its number, so type 3 would be 2 to the power 2, or 4. The
  // fixture carries two bits: the hard obstacle and the obstacle in general.
  hard.category = std::pow(2.0, game::PHYSICS_TYPE_OBSTACLE_HARD - 1) + std::pow(2.0, game::PHYSICS_TYPE_OBSTACLE - 1);
  boundary.fixedType = game::PHYSICS_TYPE_BOUNDARY;
  // One shot: the fixtures it touches, in order, and for each contact whether the ball should
  // start to roll there. Both lists must have the same length.
  struct Case {
    const char* name;
    std::vector<game::PhysicsFixture*> contacts;
    std::vector<bool> spins;
  };
  const std::vector<Case> cases = {
      {"boundary, boundary", {&boundary, &boundary}, {true, false}},
      {"hard, boundary", {&hard, &boundary}, {false, false}},
  };
  for (const auto& c : cases) {
    world->setGravity(0, 0);
    fire(game::POWER_BALL);
    ASSERT_TRUE(w->ballFixture->ball);
    for (std::size_t i = 0; i < c.contacts.size(); ++i) {
      // The velocity is read before the contact, because the expected spin comes from the
      // direction of flight at that moment.
      const auto v = vel();
      const double before = w->physics->body->getAngularVelocity();
      // The handler is called directly, without a physics step, so the difference in spin holds
      // nothing from a real collision.
      w->ballContact(eng::ContactPhase::Begin, c.contacts[i]);
      const double added = w->physics->body->getAngularVelocity() - before;
      // The spin is -2500 times the horizontal part of the flight's direction. Flying straight
      // right gives -2500, straight left 2500, and 60 degrees upwards to the right -1250.
      EXPECT_NEAR(added, c.spins[i] ? -2500 * v.x / std::hypot(v.x, v.y) : 0, 1e-3) << c.name << " contact " << i;
    }
    // Back in the cannon the published impact is forgotten, so the next case starts with a fresh
    // shot.
    w->gotoInCannonState(cannon, true);
    frames(1);
  }
}

TEST_F(Powers, TeleportMovesTheWolfToTheFirstTapOnly) {
  world->setGravity(0, 0);
  fire(game::POWER_POOF);
  tap({400, 250});
  EXPECT_TRUE(w->poofed);
  // The wolf flies on to the right during the tap, hence the margin of 10 in x. Nothing moves it
  // in y, so that must match closely.
  EXPECT_NEAR(w->getLoc().x, 400, 10);
  EXPECT_NEAR(w->getLoc().y, 250, 1e-6);
  tap({-400, -250});
  // A second teleport would have put the wolf at about -400.
  EXPECT_GT(w->getLoc().x, 0);
  int puffs = 0;
  for (const auto& e : scene->emits) puffs += e.key == "smokepuff";
  // Both puffs belong to the one teleport; the ignored tap adds none.
  EXPECT_EQ(puffs, 2);
}

TEST_F(Powers, TheRocketBoostsOnceAlongTheFlightAndThenPointsTheWolf) {
  world->setGravity(0, 0);
  // Equal parts right and up make a flight at 45 degrees, which the angles below build on.
  fire(game::POWER_ROCKET, 300, 300);
  frames(3);
  EXPECT_NEAR(w->physics->body->getRot(), 45, 1e-4);  // not fired: the angle is left alone
  const double before = speed();
  down({0, 0});
  frames(1);
  // The boost is an impulse, so the speed grows by the boost divided by the mass.
  EXPECT_NEAR(speed(), before + game::Wolf::kRocketBoost / *w->baseMass(), 1e-3);
  EXPECT_NEAR(vel().x, vel().y, 1e-6);  // along the flight
  EXPECT_TRUE(w->mainFixture->rocket);
  EXPECT_TRUE(w->rocketSpent());
  const double boosted = speed();
  frames(3);  // still held: no second boost
  EXPECT_NEAR(speed(), boosted, 1e-6);
  // Once fired, the body is turned to the flight's angle plus 90 degrees, here 135.
  EXPECT_NEAR(w->physics->body->getRot(), 45 + 90, 1e-4);
  // The contact that ends the power leaves the flag until the next reset.
  load<game::SoftBlock>("physics-straw-small", w->getLoc().x + 200, w->getLoc().y + 200);
  frames(30);
  EXPECT_EQ(w->power, 0);
  EXPECT_FALSE(scene->follows.count("rocket"));
  EXPECT_TRUE(w->mainFixture->rocket);
  w->gotoInCannonState(cannon, true);
  EXPECT_FALSE(w->mainFixture->rocket);
}

TEST_F(Powers, SteeringTurnsTowardsTheFingerAtTheSameSpeedFor479Frames) {
  world->setGravity(0, 0);
  fire(game::POWER_STEERING, 300, 0);
  EXPECT_TRUE(w->flapping);
  const double v0 = speed();
  const auto at = w->getLoc();
  // The finger is far above a wolf flying right, so a full turn would make the velocity vertical.
  down({at.x, at.y + 1000});
  frames(1);
  EXPECT_NEAR(speed(), v0, 1e-3);
  // One frame is enough for the whole turn: the velocity is set towards the finger, not bent
  // slowly.
  EXPECT_GT(vel().y, 0.99 * v0);
  up({0, 0});
  frames(1);
  // A finger exactly on the wolf leaves the velocity alone (no zero vector is made a unit one).
  const auto before = vel();
  // The step is called directly because the wolf moves between frames, so a queued touch would not
  // lie exactly on it.
  w->powerStep({false, true, w->getLoc()});
  EXPECT_DOUBLE_EQ(vel().x, before.x);
  EXPECT_DOUBLE_EQ(vel().y, before.y);
  // The step counts from 1: 479 frames steer, the 480th ends the power.
  frames(game::Wolf::kSteeringLimit - w->steeringFrames());
  // The frames just run bring the counter exactly to its limit, and the power is still on there.
  EXPECT_EQ(w->power, game::POWER_STEERING);
  EXPECT_EQ(w->steeringFrames(), game::Wolf::kSteeringLimit);
  frames(1);
  EXPECT_EQ(w->power, 0);
  EXPECT_FALSE(w->flapping);
  EXPECT_EQ(w->steeringFrames(), 0);
}

TEST_F(Powers, ABombDropsUnderTheWolfAndGoesOffOnTheGroundNotOnTheWolf) {
  ground(-400);
  fire(game::POWER_BOMB, 300, 0);
  EXPECT_EQ(w->index(), sprite("bigBomb"));
  const auto at = w->getLoc();
  down(at);
  frames(1);
  auto& bomb = *w->bigBomb;
  EXPECT_EQ(w->bigBombsLeft(), 0);
  EXPECT_TRUE(bomb.physics->body->isActive());
  EXPECT_TRUE(bomb.anchorActive());
  // The bomb starts 67 below the wolf; the margin of 5 allows for the movement of the frame just
  // run.
  EXPECT_NEAR(bomb.location().y, w->getLoc().y - 67, 5);
  up(at);
  frames(1);
  EXPECT_EQ(w->index(), sprite("flying"));
  bool blasted = false;
  for (int i = 0; i < 300 && !blasted; ++i) {
    frames(1);
    // The flag may be seen between the blast and the parking, and the inactive body after it.
    // Either one means the bomb has gone off.
    blasted = bomb.resetMe || !bomb.physics->body->isActive();
  }
  ASSERT_TRUE(blasted);
  // These frames give the bomb time to be parked: inactive, hidden and back at x 0.
  frames(2);
  EXPECT_FALSE(bomb.physics->body->isActive());
  EXPECT_FALSE(bomb.isVisible().value_or(true));
  EXPECT_FALSE(bomb.anchorActive());
  EXPECT_NEAR(bomb.location().x, 0, 1e-6);
}

TEST_F(Powers, AVolleyThrowsThreeSmallBombsForwardOrToTheLeftWhenStraightUp) {
  world->setGravity(0, 0);
  fire(game::POWER_MULTI_BOMB, 300, 0);
  const auto at = w->getLoc();
  tap(at);
  EXPECT_EQ(w->volleysLeft(), 0);
  for (int i = 1; i <= 3; ++i) {
    const auto& b = *w->smallBombs[static_cast<std::size_t>(i - 1)];
    // The angles are 315, 330 and 345 degrees, so the bombs go forward and down, each flatter than
    // the one before.
    const double a = physics::toRadians(300 + 15 * i);
    const auto v = b.physics->body->getLinearVelocity();
    EXPECT_NEAR(v.x, 1000 * std::cos(a), 1e-3) << i;
    EXPECT_NEAR(v.y, 1000 * std::sin(a), 1e-3) << i;
  }
  // The third bomb flies flattest and so gets furthest ahead: the cosine of 345 degrees is about
  // 0.97, that of 315 about 0.71.
  EXPECT_GT(w->smallBombs[2]->location().x, w->smallBombs[0]->location().x);
  // Straight up: the volley goes left.
  for (auto& b : w->smallBombs) b->reset();
  fire(game::POWER_MULTI_BOMB, 0, 300);
  tap(w->getLoc());
  const auto v = w->smallBombs[0]->physics->body->getLinearVelocity();
  // 225 degrees is 315 mirrored to the left, with the same downward slope.
  EXPECT_NEAR(v.x, 1000 * std::cos(physics::toRadians(225)), 1e-3);
  EXPECT_LT(w->smallBombs[2]->location().x, w->smallBombs[0]->location().x);
}

TEST_F(Powers, WaveFliesAsNoPowerAndASpentTapDoesNothing) {
  world->setGravity(0, 0);
  fire(game::POWER_WAVE);
  // This kind has no step of its own here: it takes the same pass as a shot without a power.
  EXPECT_TRUE(w->nopowerpass);
  EXPECT_FALSE(w->powerReady());
  fire(game::POWER_POOF);
  EXPECT_TRUE(w->powerReady());
  tap({100, 100});
  EXPECT_FALSE(w->powerReady());
}

TEST_F(Powers, EveryShotFliesWithTheBaseMassAndSpinsWithTheBaseInertia) {
  // The mass is read in the cannon, before any power has been loaded, and each later shot is held
  // against it.
  const double mass = w->physics->body->getMass();
  EXPECT_NEAR(mass, *w->baseMass(), 1e-6);
  // The ball is among these because it flies on another fixture, which must not change the mass.
  for (int p : {0, game::POWER_BALL, game::POWER_BOMB, game::POWER_ROCKET}) {
    fire(p, 300, 0);
    EXPECT_NEAR(w->physics->body->getMass(), mass, 1e-6) << p;
  }
  world->setGravity(0, 0);
  fire(0, 300, 0);
  load<game::BreakableBlock>("physics-cinderblock", w->getLoc().x + 300, w->getLoc().y);
  frames(60);
  EXPECT_EQ(w->phase(), game::Wolf::Phase::Impact);
  EXPECT_FALSE(w->physics->body->isFixedRotation());
  // Inertia is read after a hard hit, when the body is free to rotate.
  EXPECT_NEAR(w->physics->body->getInertia(), game::Wolf::kBaseInertia, 1e-4);
  EXPECT_NEAR(w->physics->body->getMass(), mass, 1e-6);
}

}  // namespace

namespace {

// Drops a single bomb on one thing after another and watches whether it goes off. The constructor
// loads it parked, drop() puts it into play, and a blast is noticed when its body becomes inactive
// again. The number of blasts comes from the explosion effects the scene has recorded.
struct Bombs : testing_level::RigPhysics {
  std::shared_ptr<game::Bomb> bomb;
  Bombs() {
    engine.clock().setMode(eng::StepMode::Fixed60);
    bomb = game::loadBomb(env(), {true, layer, world, 0, 0});
  }
  int blasts() {
    int n = 0;
    for (const auto& e : scene->emits) n += e.key == "explosion_small";
    return n;
  }
};

TEST_F(Bombs, TheWolfAndOtherBombsDoNotSetItOffTheGroundDoesOnceThenItIsParked) {
  EXPECT_FALSE(bomb->physics->body->isActive());
  EXPECT_FALSE(bomb->isVisible().value_or(true));
  auto wolf = this->wolf(0, 0);
  // A static body stays where it is, so the bomb can come to rest on it instead of pushing it
  // away.
  wolf.body().setType(eng::BodyType::Static);
  auto other = game::loadBomb(env(), {true, layer, world, 0, 0});
  other->drop(100, 20);
  other->physics->body->setType(eng::BodyType::Static);
  bomb->drop(0, 60);
  frames(60);
  EXPECT_FALSE(bomb->resetMe);
  EXPECT_TRUE(bomb->physics->body->isActive());  // resting on the wolf
  // A bomb that has not gone off can be dropped again from a new place without a reset.
  bomb->drop(100, 60);
  frames(60);
  EXPECT_TRUE(bomb->physics->body->isActive());  // resting on the other bomb
  // The ground is made only now, so nothing but the wolf and the other bomb could be touched
  // before.
  ground(-200);
  bomb->drop(-300, 0);
  // It goes off in the step of its landing and is parked on the frame that follows.
  bool parked = false;
  for (int i = 0; i < 120 && !parked; ++i) {
    frames(1);
    parked = !bomb->physics->body->isActive();
  }
  ASSERT_TRUE(parked);
  // Parking has already cleared the flag, so the bomb is ready for another drop.
  EXPECT_FALSE(bomb->resetMe);
  EXPECT_FALSE(bomb->isVisible().value_or(true));
  EXPECT_NEAR(bomb->location().y, 0, 1e-6);
  // The extra frames would show a second blast if the landing were handled twice.
  frames(5);
  EXPECT_EQ(blasts(), 1);
}

}  // namespace
