// The static blocks: every row built on a real level world (body type, fixture, category, box,
// restart at its angle), their rule table, and the behaviours that take real physics: a flaming
// wolf burning through a beam, beams asleep or awake in mid-air, rubber throwing the wolf back,
// short rgirders blocking over 384.
#include "rigs/physics/blocks_static.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include "block_rig_support.hpp"
#include "engine/log.hpp"
#include "rigs/physics/blocks_breakable_table.hpp"
#include "rigs/physics/blocks_soft_table.hpp"
#include "rigs/physics/physics_boar.hpp"
#include "shell/levels/tile_kinds.hpp"

namespace {

using game::BlockOutcome;
using game::Hit;
using game::HitKind;
using game::StaticBlockDef;
using testing_level::RigPhysics;

// Drops the first eight characters, the length of "physics-", and turns dashes into underscores
// because gtest accepts only letters, digits and underscores in parameter names.
// "physics-beam-vertical-long" becomes "beam_vertical_long". A name shorter than eight characters
// would make substr throw.
std::string testName(std::string_view rig) {
  std::string n(rig.substr(8));
  for (auto& c : n)
    if (c == '-') c = '_';
  return n;
}

// The bounds (x0, y0, x1, y1, about the body's centre) of a row's shape turned by `degrees`.
std::array<double, 4> turnedBounds(const StaticBlockDef& d, double degrees) {
  // Collects the shape's points, rotates them about the body's centre and keeps the extremes. A
  // box of 100 by 20 turned by 90 degrees comes out as bounds 20 wide and 100 high.
  std::vector<std::pair<double, double>> pts;
  if (d.triangle) {
    for (int i = 0; i < 3; ++i) pts.emplace_back((*d.triangle)[2 * i], (*d.triangle)[2 * i + 1]);
  } else {
    for (double sx : {-0.5, 0.5})
      for (double sy : {-0.5, 0.5}) pts.emplace_back(sx * d.width, sy * d.height);
  }
  const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
  // The bounds start inside out, so the first point replaces all four values whatever its sign.
  std::array<double, 4> b = {1e9, 1e9, -1e9, -1e9};
  for (auto [x, y] : pts) {
    const double rx = x * c - y * s, ry = x * s + y * c;
    b = {std::min(b[0], rx), std::min(b[1], ry), std::max(b[2], rx), std::max(b[3], ry)};
  }
  return b;
}

}  // namespace

namespace game {
// gtest finds this printer by argument-dependent lookup, so it has to stand in the namespace of
// StaticBlockDef. Without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const StaticBlockDef& d, std::ostream* os) { *os << d.name; }
}  // namespace game

namespace {

// RigPhysics is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second ::testing::Test base.
class StaticRow : public RigPhysics, public ::testing::WithParamInterface<StaticBlockDef> {};

TEST_P(StaticRow, BuildsItsBodyOrPictureAndRestartsAtItsAngle) {
  const auto& row = GetParam();
  // A turned row borrows its material, body type and untransformed shape from its base row, so
  // those are compared with `base`, while position, turn and footprint are compared with `row`.
  const auto& base = game::staticBase(row);
  // The two coordinates differ in size and sign, so a swapped or ignored position cannot pass the
  // checks below.
  auto r = game::loadRig(env(), std::string(row.name), args(-100, 40));
  auto object = game::levelObjectOf(r.at(0));
  ASSERT_NE(object, nullptr);
  EXPECT_FALSE(object->isEnemy());
  EXPECT_FALSE(object->hasProperties());
  EXPECT_FALSE(object->isCannon());
  // Rows without a body load as a SolidBlock and have no fixture to look at, so the test returns
  // early for them.
  if (row.bodyless()) {
    auto s = std::dynamic_pointer_cast<game::SolidBlock>(object);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->priority(), row.priority);
    EXPECT_DOUBLE_EQ(s->getLoc().x, -100);
    const int index = static_cast<int>(s->index());
    // A row with a picture may show one of several: the index must lie in the half-open range from
    // picture to picture + pictureCount. With picture 10 and pictureCount 3 that allows 10, 11 and
    // 12.
    if (row.picture)
      EXPECT_TRUE(index >= row.picture && index < row.picture + row.pictureCount) << index;
    else
      EXPECT_EQ(index, 0);
    return;
  }
  auto b = std::dynamic_pointer_cast<game::StaticBlock>(object);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(world->isTracked(b.get()));
  // This must be an ASSERT, because the next line takes a reference to the first fixture.
  ASSERT_EQ(b->physics->fixtures.size(), 1u);
  const auto& f = *b->physics->fixtures.at(0);
  EXPECT_EQ(f.category, game::PHYSICS_CATEGORY_OBSTACLE_HARD);
  EXPECT_EQ(f.mask, game::PHYSICS_MASK_OBSTACLE);
  EXPECT_DOUBLE_EQ(f.fixture->getFriction(), base.friction);
  EXPECT_DOUBLE_EQ(f.fixture->getRestitution(), base.restitution);
  // The kill handler is the one hook set here. Explosions and iron balls get no handler, so they
  // have no callback through which to destroy a static block.
  EXPECT_FALSE(f.onExplosion);
  EXPECT_FALSE(f.onIronBall);
  EXPECT_TRUE(f.onKill);
  EXPECT_EQ(b->physics->body->getType(), base.dynamic ? eng::BodyType::Dynamic : eng::BodyType::Static);
  // Triangles are the family without an obstacle state; code that reads `state` has to allow for
  // the empty optional.
  EXPECT_EQ(b->state.has_value(), base.family != game::StaticFamily::Triangle);
  EXPECT_NEAR(b->physics->body->getRot(), row.turn, 1e-4);
  // The finished object's box, as the turn leaves it, is the catalogue's footprint.
  const auto box = turnedBounds(base, b->physics->body->getRot());
  // staticBox gives the footprint after the turn, so it must match the base shape rotated by the
  // body's real angle, both in size and in position.
  const auto want = game::staticBox(row);
  EXPECT_NEAR(box[2] - box[0], want.width, 1e-3);
  EXPECT_NEAR(box[3] - box[1], want.height, 1e-3);
  // A triangle's points need not be centred on its body, so the middle of the turned bounds is
  // added to the body's location. The spawn point is the centre of the footprint, not necessarily
  // the body's own position.
  EXPECT_NEAR(b->location().x + (box[0] + box[2]) / 2, -100, 1e-3);
  EXPECT_NEAR(b->location().y + (box[1] + box[3]) / 2, 40, 1e-3);

  // Calling the handler directly exercises destruction without a contact. The score must stay 0,
  // and the restart must bring back both the place and the turn, not just the picture.
  f.onKill();
  EXPECT_TRUE(b->isDestroyed());
  EXPECT_EQ(scene->score, 0);
  b->resetRig();
  EXPECT_FALSE(b->isDestroyed());
  EXPECT_DOUBLE_EQ(b->location().x, -100);
  EXPECT_NEAR(b->physics->body->getRot(), row.turn, 1e-4);
  EXPECT_FALSE(world->isTracked(b.get()));
}

// The generated names must be unique within the suite, so two rows may not differ only by a dash
// against an underscore.
INSTANTIATE_TEST_SUITE_P(Rows, StaticRow, ::testing::ValuesIn(game::kStaticBlocks),
                         [](const auto& row) { return testName(row.param.name); });

// Every static kind of the tile catalogue builds a row, and every row but the two up rigs that
// only turned rows build on has a kind.
TEST(StaticBlocks, TheCatalogueNamesEveryRow) {
  std::set<std::string_view> named;
  for (const auto& t : game::levels::tileRigTable()) {
    // findStaticBlock returns null for rigs of other families, so this collects just the rows that
    // some kind reaches. The loop after this one checks the opposite direction.
    if (const auto* row = game::findStaticBlock(t.rig)) named.insert(row->name);
    // And every static kind of the catalogue builds one of these rows.
    const bool staticKind =
        t.kind.find("beam") != std::string_view::npos || t.kind.find("girder") != std::string_view::npos ||
        t.kind.find("solid") != std::string_view::npos || t.kind.find("triangle-metal") != std::string_view::npos ||
        t.kind.find("triangle-rubber") != std::string_view::npos;
    // Kinds are recognised by substring, so "girder" covers the rgirder kinds too. A new kind
    // whose name contains one of these words must have a static row or this fails.
    if (staticKind) {
      EXPECT_NE(game::findStaticBlock(t.rig), nullptr) << t.kind << " -> " << t.rig;
    }
  }
  for (const auto& row : game::kStaticBlocks) {
    if (row.name == "physics-rgirder-hlongup-rside" || row.name == "physics-rgirder-hshortup-mside") continue;
    EXPECT_TRUE(named.count(row.name)) << row.name << " has no kind";
  }
}

// The catalogue's footprint of every block and enemy kind is the box of the body its rig builds
// (turned as the rig turns it), so the spawn point is the body's centre; the solid pictures' is
// their picture's.
TEST(StaticBlocks, EveryBlockAndEnemyKindsFootprintIsItsBody) {
  // Swaps width and height for odd quarter turns: -90 and 270 both give a remainder of 90, while
  // 180 gives 0 and leaves the box as it is. The exact comparison works because whole degrees are
  // exact in a double; other angles are not rotated here.
  auto turned = [](double w, double h, double turn) {
    return std::fmod(std::fabs(turn), 180.0) == 90.0 ? std::pair{h, w} : std::pair{w, h};
  };
  int checked = 0;
  for (const auto& t : game::levels::tileRigTable()) {
    // Stays empty for a rig found in none of the tables, and such a kind is skipped rather than
    // failed.
    std::optional<std::pair<double, double>> body;
    if (const auto* s = game::findStaticBlock(t.rig)) {
      const auto b = game::staticBox(*s);
      body = {b.width, b.height};
    } else if (const auto* d = game::findSoftBlock(t.rig)) {
      const auto& b = game::softBase(*d);
      body = turned(b.width, b.height, d->turn);
    } else if (const auto* breakable = game::findBreakableBlock(t.rig)) {
      const auto& b = game::breakableBase(*breakable);
      double w = b.width, h = b.height;
      // Triangle points are stored as x, y, x, y, x, y, so even places give the width and odd
      // places the height.
      if (b.triangle) {
        const auto& p = *b.triangle;
        w = std::max({p[0], p[2], p[4]}) - std::min({p[0], p[2], p[4]});
        h = std::max({p[1], p[3], p[5]}) - std::min({p[1], p[3], p[5]});
      }
      body = turned(w, h, breakable->turn);
    } else if (const auto* pig = game::findPig(t.rig)) {
      body = {pig->width, pig->height};
    } else if (t.rig == game::kBoar.name) {
      body = {game::kBoar.width, game::kBoar.height};
    }
    if (!body) continue;
    ++checked;
    EXPECT_DOUBLE_EQ(t.width, body->first) << t.kind;
    EXPECT_DOUBLE_EQ(t.height, body->second) << t.kind;
  }
  // Guards against an empty pass: if the lookups stopped matching, the loop would skip every kind
  // and compare nothing.
  EXPECT_GT(checked, 70);
}

// ---- the rule table ----------------------------------------------------------------------------

Hit wolfHit(HitKind k, double impulse = 0, bool flame = false) {
  // The impulse matters to post-solve hits and the flame to pre-solve ones, hence their defaults:
  // a row states just what its kind of hit needs.
  Hit h;
  h.kind = k;
  h.byWolf = true;
  h.impulse = impulse;
  h.flags.flame = flame;
  return h;
}
// Leaves byWolf and the flags as Hit initialises them, so the rule sees a hit from something other
// than the wolf.
Hit otherHit(HitKind k, double impulse = 0) {
  Hit h;
  h.kind = k;
  h.impulse = impulse;
  return h;
}

struct StaticCase {
  const char* rig;
  Hit hit;
  BlockOutcome::Action action;
  bool disable;
  const char* fx;
  const char* sound;
  const char* log = "";
};

// gtest prints the parameter through this when a case fails. The cases get no names of their own,
// so this text is what tells them apart. The kind is a scoped enum and needs the cast to be
// printed.
std::ostream& operator<<(std::ostream& os, const StaticCase& c) {
  return os << c.rig << " hit " << static_cast<int>(c.hit.kind) << " impulse " << c.hit.impulse
            << (c.hit.flags.flame ? " flame" : "");
}

constexpr auto N = BlockOutcome::Action::None;
constexpr auto D = BlockOutcome::Action::Destroy;
constexpr const char* kHollow1 = "Wolf_Impact_Wood_Hollow_1.L.wav";
constexpr const char* kHollow2 = "Wolf_Impact_Wood_Hollow_2.L.wav";
constexpr const char* kLand = "Wolf_Land_Ground_3.L.wav";

// Columns follow StaticCase: rig, hit, action, whether the contact is switched off, effect, sound,
// log. The first row reads: a flaming wolf in pre-solve destroys the beam, the contact is disabled
// so he passes, "fire" is emitted and "flame kill" logged. The knock threshold is strict, as the
// 0.5 and 0.51 rows show.
const StaticCase kCases[] = {
    // Beams burn under a flaming wolf (no score), knock over 0.5, never at it.
    {"physics-beam-vertical-long", wolfHit(HitKind::PreSolve, 0, true), D, true, "fire", "", "flame kill"},
    {"physics-beam-horizontal-short", wolfHit(HitKind::PreSolve, 0, true), D, true, "fire", "", "flame kill"},
    {"physics-beam-vertical-long", wolfHit(HitKind::PreSolve), N, false, "", ""},
    {"physics-beam-vertical-long", wolfHit(HitKind::PostSolve, 0.5), N, false, "", ""},
    {"physics-beam-vertical-short", wolfHit(HitKind::PostSolve, 0.51), N, false, "", kHollow1},
    {"physics-beam-vertical-long", otherHit(HitKind::PostSolve, 50), N, false, "", ""},
    {"physics-beam-vertical-long", otherHit(HitKind::PreSolve), N, false, "", ""},
    {"physics-beam-horizontal-long", otherHit(HitKind::Explosion), N, false, "", ""},
    {"physics-beam-horizontal-long", otherHit(HitKind::Kill), D, false, "", ""},
    // Girders knock, the short one never; a flaming wolf is an ordinary one to them.
    {"physics-girder-horizontal-long", wolfHit(HitKind::PostSolve, 0.6), N, false, "", kHollow2},
    {"physics-girder-vertical-long", wolfHit(HitKind::PostSolve, 0.4), N, false, "", ""},
    {"physics-girder-horizontal-long", wolfHit(HitKind::PreSolve, 0, true), N, false, "", ""},
    {"physics-girder-vertical-short", wolfHit(HitKind::PostSolve, 5), N, false, "", ""},
    {"physics-girder-horizontal-short", otherHit(HitKind::Kill), D, false, "", ""},
    {"physics-rgirder-hlong-mside", wolfHit(HitKind::PostSolve, 0.6), N, false, "", kHollow1},
    {"physics-rgirder-vshortr-rside", wolfHit(HitKind::PostSolve, 0.6), N, false, "", kHollow1},
    {"physics-rgirder-hlongdn-mside", otherHit(HitKind::PostSolve, 5), N, false, "", ""},
    {"physics-rgirder-hshortdn-rside", otherHit(HitKind::Explosion), N, false, "", ""},
    {"physics-rgirder-vlongl-rside", otherHit(HitKind::Kill), D, false, "", ""},
    // Triangles ring at every landing of the wolf, and once more when the anvil takes them.
    {"physics-triangle-metal-iso", wolfHit(HitKind::PostSolve, 0), N, false, "", kLand},
    {"physics-triangle-rubber-right-bflip", wolfHit(HitKind::PostSolve, 0.01), N, false, "", kLand},
    {"physics-triangle-metal-right", wolfHit(HitKind::PreSolve, 0, true), N, false, "", ""},
    {"physics-triangle-metal-right-vflip", otherHit(HitKind::PostSolve, 9), N, false, "", ""},
    {"physics-triangle-rubber-iso", otherHit(HitKind::Explosion), N, false, "", ""},
    {"physics-triangle-metal-right-hflip", otherHit(HitKind::Kill), D, false, "", kLand},
};

class StaticRule : public ::testing::TestWithParam<StaticCase> {};

TEST_P(StaticRule, DoesWhatTheRowSays) {
  const auto& c = GetParam();
  const auto* row = game::findStaticBlock(c.rig);
  ASSERT_NE(row, nullptr);
  // The second argument says whether the block is already destroyed. The same hit is put to the
  // rule again with true below, where it must yield neither an action nor a sound.
  const auto o = game::staticRule(*row, false, c.hit);
  EXPECT_EQ(o.action, c.action);
  EXPECT_EQ(o.disableContact, c.disable);
  EXPECT_EQ(o.effects[0], c.fx);
  EXPECT_EQ(o.sound, c.sound);
  EXPECT_EQ(o.log, c.log);
  EXPECT_EQ(o.score, 0);
  // A destroyed block does nothing at all.
  EXPECT_EQ(game::staticRule(*row, true, c.hit).action, N);
  EXPECT_TRUE(game::staticRule(*row, true, c.hit).sound.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, StaticRule, ::testing::ValuesIn(kCases));

// ---- on a real world ---------------------------------------------------------------------------

TEST_F(RigPhysics, AFlamingWolfBurnsThroughABeamOnItsCourseAndARestartStandsItUpAgain) {
  // Without gravity the wolf flies straight and the beam stays put, so any change of velocity
  // would have to come from the contact.
  world->setGravity(0, 0);
  auto beam = load<game::StaticBlock>("physics-beam-vertical-long", 300, 0);
  auto w = wolf(0, 0);
  w.fixture->flame = true;
  // A bullet body is swept against dynamic bodies too, so the wolf cannot skip over the beam
  // between two steps.
  w.body().setBullet(true);
  w.body().setLinearVelocity(120, 0);
  eng::LogCapture log;
  // At 60 steps a second a speed of 120 is 2 units a step, so 200 steps cover 400 units and take
  // the wolf beyond the beam at 300.
  for (int i = 0; i < 200; ++i) steps(1);
  EXPECT_TRUE(beam->isDestroyed());
  EXPECT_TRUE(log.contains("flame kill"));
  // The rule disables the contact in pre-solve, before the solver can apply an impulse. Destroying
  // the beam without disabling that contact would still cost the wolf speed in this step.
  EXPECT_NEAR(w.body().getLinearVelocity().x, 120, 1e-3);
  EXPECT_NEAR(w.body().getLinearVelocity().y, 0, 1e-6);
  ASSERT_EQ(scene->emits.size(), 1u);
  EXPECT_EQ(scene->emits[0].key, "fire");
  EXPECT_EQ(scene->score, 0);
  beam->resetRig();
  EXPECT_FALSE(beam->isDestroyed());
  EXPECT_DOUBLE_EQ(beam->location().x, 300);
  EXPECT_NEAR(beam->physics->body->getRot(), 0, 1e-6);
}

TEST_F(RigPhysics, AShortBeamWaitsInMidAirWhileALongOneFallsAtOnce) {
  auto shortBeam = load<game::StaticBlock>("physics-beam-vertical-short", -400, 1000);
  auto longBeam = load<game::StaticBlock>("physics-beam-vertical-long", 400, 1000);
  frames(30);
  // Exact equality is intended: a sleeping body is not integrated, so gravity must not have moved
  // it at all. The long beam starts awake and must have dropped more than 10 units in the same
  // frames.
  EXPECT_DOUBLE_EQ(shortBeam->location().y, 1000);
  EXPECT_LT(longBeam->location().y, 990);
}

TEST_F(RigPhysics, RubberThrowsTheWolfBackFasterThanMetalDoes) {
  world->setGravity(0, 0);
  auto rubber = load<game::StaticBlock>("physics-triangle-rubber-right-hflip", 300, 0);
  // The second pair repeats the first 1000 units higher, with the wolf again 40 below the
  // triangle's centre, so both impacts have the same geometry and the pairs never meet.
  auto metal = load<game::StaticBlock>("physics-triangle-metal-right-hflip", 300, 1000);
  auto a = wolf(100, -40);
  auto b = wolf(100, 960);
  for (auto* w : {&a, &b}) {
    // The physics engine takes the larger restitution of the two fixtures, so a zero on the wolf
    // leaves the triangle's own value to decide the bounce. The fixed rotation keeps speed from
    // turning into spin.
    w->fixture->fixture->setRestitution(0);
    w->body().setFixedRotation(true);
    w->body().setLinearVelocity(200, 0);
  }
  frames(60);
  // The hflip triangle's vertical side faces the wolf: it comes straight back.
  EXPECT_LT(a.body().getLinearVelocity().x, -200);
  // Metal may return up to a fifth of the speed, with 1 unit of slack: -200 * 0.2 - 1 is -41.
  // Rubber must beat -200, which means the wolf leaves faster than he came.
  EXPECT_GT(b.body().getLinearVelocity().x, -200 * 0.2 - 1);
  EXPECT_LE(b.body().getLinearVelocity().x, 0);
  EXPECT_FALSE(rubber->isDestroyed());
  EXPECT_FALSE(metal->isDestroyed());
}

TEST_F(RigPhysics, AShortRGirderBlocksOverTwiceAShortGirdersLength) {
  load<game::StaticBlock>("physics-rgirder-hshort-mside", 0, 0);
  load<game::StaticBlock>("physics-girder-horizontal-short", 0, 400);
  // Boxes dropped 150 left of the centres land on the rgirder (384 long) but miss the short girder.
  auto onRg = wolf(-150, 100);
  auto onG = wolf(-150, 500);
  frames(120);
  // Both boxes start 100 above their girder's centre. The first must still be above y 0, held by
  // the rgirder whose end reaches x -192; the second must be below 300, well past the girder at
  // 400.
  EXPECT_GT(onRg.body().getLoc().y, 0);
  EXPECT_LT(onG.body().getLoc().y, 300);
}

TEST_F(RigPhysics, ASolidBlockKeepsItsPictureThroughARestart) {
  auto s = load<game::SolidBlock>("physics-solidblock-metal", 10, 20);
  const auto index = s->index();
  // The restart goes through the scene rather than the object. A row may offer several pictures,
  // so the index is read beforehand and must not be chosen anew.
  scene->reset();
  EXPECT_EQ(s->index(), index);
  EXPECT_EQ(s->physics, nullptr);
}

}  // namespace
