// The rule tables of the breakable and soft blocks and of the pigs: one row per case of (member,
// state, hit) and what it must do.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "rigs/physics/blocks_breakable_table.hpp"
#include "rigs/physics/blocks_soft_table.hpp"
#include "rigs/physics/pig_rules.hpp"

namespace {

using game::BlockOutcome;
using game::Hit;
using game::HitKind;
using Action = BlockOutcome::Action;

// The three booleans fill h.flags by position as flame, rocket, ball, so their order here has to
// match the order of the members in that struct.
Hit wolf(HitKind k, double impulse = 0, bool flame = false, bool rocket = false, bool ball = false) {
  Hit h;
  h.kind = k;
  h.byWolf = true;
  h.impulse = impulse;
  h.flags = {flame, rocket, ball};
  return h;
}
// byWolf and the flags keep their defaults, so the same impulse reaches the rule without a wolf
// behind it. In the crate rows a PostSolve of 50 built this way does nothing, while 1.61 from
// wolf() cracks the block.
Hit other(HitKind k, double impulse = 0) {
  Hit h;
  h.kind = k;
  h.impulse = impulse;
  return h;
}
// The impulse defaults to 0, so a bare pre() stands for the lightest possible touch. A block that
// breaks on it breaks on contact alone and not on a threshold.
Hit pre(double i = 0) { return wolf(HitKind::PreSolve, i); }
Hit post(double i) { return wolf(HitKind::PostSolve, i); }
// The flame, rocket and ball hits carry impulse 0, so what they do in a row comes from the flag
// and not from force.
Hit flame() { return wolf(HitKind::PreSolve, 0, true); }
Hit rocket() { return wolf(HitKind::PreSolve, 0, false, true); }
Hit ball() { return wolf(HitKind::PreSolve, 0, false, false, true); }
// Explosions and kills reach a block through callbacks and not through a contact, so they are
// built without a wolf. That is also why each row using them expects disable to be false.
Hit blast() { return other(HitKind::Explosion); }
Hit kill() { return other(HitKind::Kill); }

// One row of input and expected outcome, filled by position: rig, cracked and hit go into the
// rule, the rest is compared with what comes back. The two texts must be "" and not null when
// nothing is expected, because the test compares them with std::string values.
struct BlockCase {
  const char* rig;
  bool cracked;
  Hit hit;
  Action action;
  int score;
  bool disable;
  const char* fx;     // the first effect, "" for none
  const char* sound;  // "" for none
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BlockCase. The flags are not printed: a flame and a rocket on the same intact crate give the
// same text, and only the row index in the test name tells them apart.
std::ostream& operator<<(std::ostream& os, const BlockCase& c) {
  return os << c.rig << (c.cracked ? " cracked" : " intact") << " hit " << static_cast<int>(c.hit.kind) << " impulse "
            << c.hit.impulse;
}

// One-letter names keep each row of the tables on a single line.
constexpr auto N = Action::None;
constexpr auto C = Action::Crack;
constexpr auto D = Action::Destroy;

const BlockCase kBreakableCases[] = {
    // The big crate, the family's telling member: strict thresholds both ways.
    {"physics-crate-big", false, post(1.6), N, 0, false, "", ""},
    {"physics-crate-big", false, post(1.61), C, 0, false, "", "Wolf_Impact_Wood_2.L.wav"},
    {"physics-crate-big", true, post(1.2), N, 0, false, "", ""},
    {"physics-crate-big", true, post(1.21), D, 500, true, "crate", "Wolf_Impact_Crate_1.L.wav"},
    {"physics-crate-big", false, flame(), D, 0, true, "crate_burnt", ""},
    {"physics-crate-big", false, rocket(), D, 0, true, "crate", ""},
    {"physics-crate-big", false, ball(), D, 500, true, "crate", "Wolf_Impact_Crate_1.L.wav"},
    {"physics-crate-big", false, blast(), C, 0, false, "", "Wolf_Impact_Wood_2.L.wav"},
    {"physics-crate-big", true, blast(), D, 500, false, "crate", "Wolf_Impact_Crate_1.L.wav"},
    {"physics-crate-big", false, kill(), D, 500, false, "crate", "Wolf_Impact_Crate_1.L.wav"},
    {"physics-crate-big", false, other(HitKind::PostSolve, 50), N, 0, false, "", ""},
    // The grate needs more to break than to crack; the frail crate breaks at any touch once cracked.
    {"physics-crate-grate", false, post(1.2), C, 0, false, "", "Wolf_Impact_Wood_2.L.wav"},
    {"physics-crate-grate", true, post(3.1), N, 0, false, "", ""},
    {"physics-crate-grate", true, post(3.2), D, 250, true, "crate", "Wolf_Impact_Crate_1.L.wav"},
    {"physics-crate-frail", true, pre(), D, 100, true, "crate", "Wolf_Impact_Crate_1.L.wav"},
    {"physics-crate-frail", false, pre(), N, 0, false, "", ""},
    {"physics-crate-small", false, post(0.81), C, 0, false, "", "Wolf_Impact_Wood_2.L.wav"},
    // Bricks: a cracked brick breaks at the next touch; explosions only crack, again and again.
    {"physics-brick", false, post(0.21), C, 0, false, "brick", "Wolf_Impact_Concrete_3.L.wav"},
    {"physics-brick", false, post(0.2), N, 0, false, "", ""},
    {"physics-brick", true, pre(), D, 300, false, "brick", "Wolf_Hit_Brick_1.wav"},
    {"physics-brick", true, blast(), C, 0, false, "", ""},
    {"physics-brick", false, flame(), N, 0, false, "", ""},
    {"physics-brick", false, ball(), D, 300, true, "brick", "Wolf_Hit_Brick_1.wav"},
    {"physics-brick", false, kill(), D, 300, false, "brick", "Wolf_Hit_Brick_1.wav"},
    {"physics-brick-big", true, blast(), C, 0, false, "brick_big", ""},
    {"physics-brick-big", false, post(0.3), C, 0, false, "brick_big", "Wolf_Impact_Concrete_3.L.wav"},
    {"physics-bigbrick", false, flame(), D, 300, true, "fire", ""},
    {"physics-bigbrick", false, ball(), D, 300, true, "brick", "Wolf_Hit_Brick_1.wav"},
    {"physics-bigbrick", true, pre(), D, 300, false, "brick", "Wolf_Hit_Brick_1.wav"},
    {"physics-bigbrick", false, blast(), N, 0, false, "", ""},
    {"physics-bigbrick", false, kill(), N, 0, false, "", ""},
    // The cinderblock: rocket and ball break it; explosions never do; the anvil scores nothing.
    {"physics-cinderblock", false, post(1.2), N, 0, false, "", ""},
    {"physics-cinderblock", false, post(1.3), C, 0, false, "cinderblock", "Wolf_Impact_Concrete_3.L.wav"},
    {"physics-cinderblock", true, post(0.71), D, 500, false, "cinderblock", "Wolf_Hit_Brick_2.wav"},
    {"physics-cinderblock", false, rocket(), D, 500, true, "cinderblock", "Wolf_Hit_Brick_2.wav"},
    {"physics-cinderblock", false, flame(), N, 0, false, "", ""},
    {"physics-cinderblock", true, blast(), C, 0, false, "cinderblock", "Wolf_Impact_Concrete_3.L.wav"},
    {"physics-cinderblock", false, kill(), D, 0, false, "cinderblock", ""},
    // Ice: a flame makes it vanish without particles or score; a ball is an ordinary wolf.
    {"physics-ice-big", false, flame(), D, 0, true, "", ""},
    {"physics-ice-big", false, ball(), N, 0, false, "", ""},
    {"physics-ice-big", false, post(4.31), C, 0, false, "cinderblock", ""},
    {"physics-ice-big", true, post(3.51), D, 250, false, "cinderblock", "Wolf_Impact_Glass_1.L.wav"},
    {"physics-ice-small", false, post(3.21), C, 0, false, "", ""},
    {"physics-ice-small", true, post(2.11), D, 200, false, "cinderblock", ""},
    {"physics-ice-small", false, blast(), C, 0, false, "cinderblock", ""},
    // Planks: one threshold for both steps and a knock on every contact over 0.5.
    {"physics-plank-vertical-long", false, post(0.5), N, 0, false, "", ""},
    {"physics-plank-vertical-long", false, post(1), N, 0, false, "", "Wolf_Impact_Wood_Hollow_1.L.wav"},
    {"physics-plank-vertical-long", false, post(2.6), C, 0, false, "", "Wolf_Impact_Wood_Hollow_1.L.wav"},
    {"physics-plank-vertical-long", true, post(2.6), D, 150, false, "splinter", "Wolf_Impact_Wood_Hollow_1.L.wav"},
    {"physics-plank-vertical-short", false, flame(), D, 100, true, "fire", ""},
    {"physics-plank-vertical-short", false, ball(), D, 100, true, "splinter", ""},
    {"physics-plank-horizontal-long", true, kill(), D, 150, false, "splinter", ""},
    {"physics-plank-horizontal-short", true, blast(), D, 100, false, "splinter", ""},
    // Wood triangles: no cracked picture; callouts score PLANK_SHORT_SCORE_VALUE.
    {"physics-triangle-wood-iso", false, post(0.81), C, 0, false, "splinter", ""},
    {"physics-triangle-wood-iso", true, post(0.61), D, 250, true, "splinter", "Wolf_Impact_Crate_1.L.wav"},
    {"physics-triangle-wood-right", false, flame(), D, 0, true, "splinter_burnt", ""},
    {"physics-triangle-wood-right", false, ball(), N, 0, false, "", ""},
    {"physics-triangle-wood-right-hflip", true, blast(), D, 100, false, "splinter_burnt", ""},
    {"physics-triangle-wood-right-hflip", false, kill(), D, 100, false, "splinter_burnt", ""},
};

// The fixture only carries the row. The rule is called directly with a table row, two booleans and
// a hit, so no world or sprite is set up.
class BreakableRule : public ::testing::TestWithParam<BlockCase> {};

// Each row is run twice, first with the destroyed argument false and then with it true. Only
// effects[0] is compared here; a second effect needs a test of its own, as the plank has in the
// table test below.
TEST_P(BreakableRule, DoesWhatItsFamilyRuleSays) {
  const auto& c = GetParam();
  const auto* def = game::findBreakableBlock(c.rig);
  // The name is looked up in the game's own table, and the assertion ends the test before a
  // misspelt rig name is dereferenced.
  ASSERT_NE(def, nullptr);
  const auto o = game::breakableRule(*def, c.cracked, false, c.hit);
  EXPECT_EQ(o.action, c.action);
  EXPECT_EQ(o.score, c.score);
  EXPECT_EQ(o.disableContact, c.disable);
  EXPECT_EQ(std::string(o.effects[0]), c.fx);
  EXPECT_EQ(std::string(o.sound), c.sound);
  // Whatever the hit, a destroyed block does nothing more.
  const auto after = game::breakableRule(*def, c.cracked, true, c.hit);
  // The big crate's ball hit shows why this matters: it gives Destroy and 500 points the first
  // time, and must give None and 0 if the same wolf touches the block again.
  EXPECT_EQ(after.action, Action::None);
  EXPECT_EQ(after.score, 0);
}

// No name generator is given, so the tests are numbered by row position. A row inserted in the
// middle shifts the numbers of all later ones.
INSTANTIATE_TEST_SUITE_P(Cases, BreakableRule, ::testing::ValuesIn(kBreakableCases));

// Checks the table as data, apart from any hit. A row may borrow its shape from another row
// through base and add a turn, so sizes and limits are read from what breakableBase returns and
// not from the row itself.
TEST(BreakableTable, SeventeenNamedRowsWithShapesAndVariantsOfRealRows) {
  std::set<std::string_view> names;
  for (const auto& row : game::kBreakableBlocks) {
    // insert reports false in second when the name is already there. Names must be unique because
    // rigs are looked up by them.
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    const auto& d = game::breakableBase(row);
    // The row that comes back must own its shape, so its base is empty. A base naming no row, or
    // naming another variant, would leave a name here.
    EXPECT_TRUE(d.base.empty()) << row.name << " turns a row that does not exist";
    // Triangles are exempt from the size check, since the table need not give them a box width and
    // height.
    EXPECT_TRUE(d.triangle || (d.width > 0 && d.height > 0)) << row.name;
    EXPECT_GT(d.intact, 0) << row.name;
    EXPECT_GT(d.score, 0) << row.name;
  }
  // Adding or removing a row means changing this count, which makes a row that slips out of the
  // table show up.
  EXPECT_EQ(names.size(), 17u);
  const auto& flat = *game::findBreakableBlock("physics-plank-horizontal-long");
  // The flat plank is the upright one given a quarter turn: its base still has height 384, and the
  // turn of 90 lays that length along the ground.
  EXPECT_EQ(flat.turn, 90);
  EXPECT_EQ(game::breakableBase(flat).height, 384);
  // A plank's flame break shows fire and burnt splinters together.
  const auto o = game::breakableRule(flat, false, false, flame());
  // The row tests look at the first effect only, so the order matters: fire must stay in slot 0
  // and the splinters in slot 1.
  EXPECT_EQ(o.effects[0], "fire");
  EXPECT_EQ(o.effects[1], "splinter_burnt");
  EXPECT_EQ(game::findBreakableBlock("physics-triangle-wood-right-hflip")->turn, -90);
}

// There is no cracked column because softRule takes none: a soft block is either whole or
// destroyed.
struct SoftCase {
  const char* rig;
  Hit hit;
  Action action;
  int score;
  bool disable;
  const char* fx;
  const char* sound;
};
// Only the rig is printed, so the four rows for physics-straw-small look alike in a failure and
// are told apart by their index.
std::ostream& operator<<(std::ostream& os, const SoftCase& c) { return os << c.rig; }

// The wolf's touch counts at PreSolve, with no impulse needed: pre() on a small straw bale gives
// Destroy, 50 points and a disabled contact. By PostSolve the contact has already been solved, so
// even post(100) leaves the bale whole. A flame destroys too, but scores 0.
const SoftCase kSoftCases[] = {
    {"physics-straw-small", pre(), D, 50, true, "hay", "Wolf_Hit_Hay_1.wav"},
    {"physics-straw-huge", ball(), D, 50, true, "hay", "Wolf_Hit_Hay_1.wav"},
    {"physics-straw-big", rocket(), D, 50, true, "hay", "Wolf_Hit_Hay_1.wav"},
    {"physics-straw-med", flame(), D, 0, true, "hay", ""},
    {"physics-hay", flame(), D, 0, true, "fire", ""},
    {"physics-hay2", pre(), D, 50, true, "hay", "Wolf_Hit_Hay_3.wav"},
    {"physics-ice-sheet-horiz-long", pre(), D, 50, true, "cinderblock", "Wolf_Hit_Hay_3.wav"},
    {"physics-ice-sheet-vert-short", flame(), D, 0, true, "fire", ""},
    {"physics-ice-sheet-vert-long", blast(), D, 50, false, "cinderblock", "Wolf_Hit_Hay_3.wav"},
    {"physics-straw-small", kill(), D, 50, false, "hay", "Wolf_Hit_Hay_1.wav"},
    // A block dropped on a bale, however hard, leaves it whole.
    {"physics-straw-small", other(HitKind::PreSolve, 100), N, 0, false, "", ""},
    {"physics-straw-small", post(100), N, 0, false, "", ""},
};

class SoftRule : public ::testing::TestWithParam<SoftCase> {};

// The second argument of softRule says whether the block is already destroyed, the same pairing of
// calls as for the hard blocks.
TEST_P(SoftRule, GivesWayToTheWolfAndToCallbacks) {
  const auto& c = GetParam();
  const auto* def = game::findSoftBlock(c.rig);
  ASSERT_NE(def, nullptr);
  const auto o = game::softRule(*def, false, c.hit);
  EXPECT_EQ(o.action, c.action);
  EXPECT_EQ(o.score, c.score);
  EXPECT_EQ(o.disableContact, c.disable);
  EXPECT_EQ(std::string(o.effects[0]), c.fx);
  EXPECT_EQ(std::string(o.sound), c.sound);
  const auto after = game::softRule(*def, true, c.hit);
  EXPECT_EQ(after.action, Action::None);
  // A block that is already destroyed must not ask for the contact to be disabled either, even for
  // a hit such as pre() that did so the first time.
  EXPECT_FALSE(after.disableContact);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoftRule, ::testing::ValuesIn(kSoftCases));

TEST(SoftTable, TenRowsAndTheirTurns) {
  std::set<std::string_view> names;
  for (const auto& row : game::kSoftBlocks) {
    EXPECT_TRUE(names.insert(row.name).second);
    // Turned rows take their size from the row softBase returns, so the width is checked there.
    EXPECT_GT(game::softBase(row).width, 0) << row.name;
  }
  EXPECT_EQ(names.size(), 10u);
  EXPECT_EQ(game::findSoftBlock("physics-hay2")->turn, 90);
  EXPECT_TRUE(game::findSoftBlock("physics-hay")->twoPictures);
}

// The five expected booleans are filled by position, so a row ending in true, false, true, false,
// false reads: dies, no anchor, contact disabled, no crack, no slowing.
struct PigCase {
  game::PigKind kind;
  bool cracked;
  game::PigHit hit;
  bool dies, anchor, disable, cracks, slows;
};
// The cracked state and the wolf, boundary and side flags are left out of the text; use the row
// index to find the case.
std::ostream& operator<<(std::ostream& os, const PigCase& c) {
  return os << "pig " << static_cast<int>(c.kind) << " hit " << static_cast<int>(c.hit.kind) << " impulse "
            << c.hit.impulse;
}

// The flags follow the impulse in the order wolf, boundary, open side, iron ball. So
// pigHit(PK::PostSolve, 9, true, false, true) is a wolf striking the open side with impulse 9.
game::PigHit pigHit(game::PigHit::Kind k, double impulse = 0, bool wolfHit = false, bool boundary = false,
                    bool open = false, bool iron = false) {
  game::PigHit h;
  h.kind = k;
  h.impulse = impulse;
  h.byWolf = wolfHit;
  h.byBoundary = boundary;
  h.openSide = open;
  h.byIronBall = iron;
  return h;
}

using PK = game::PigHit::Kind;
// Limits are strict: a plain pig survives 1 and dies at 1.01, an armoured one ignores 2 and cracks
// at 2.1. The anchor is expected only for deaths by an impulse over the limit, not for explosions,
// kills, iron balls or the wolf's own touch on plain and shield pigs. A kill skips the crack, so
// the uncracked armoured pig dies at once.
const PigCase kPigCases[] = {
    // The plain pig dies at any wolf touch (and the wolf passes), never of a boundary.
    {game::PigKind::Plain, false, pigHit(PK::PreSolve, 0, true), true, false, true, false, false},
    {game::PigKind::Plain, false, pigHit(PK::PostSolve, 50, false, true), false, false, false, false, false},
    {game::PigKind::Plain, false, pigHit(PK::PostSolve, 1), false, false, false, false, false},
    {game::PigKind::Plain, false, pigHit(PK::PostSolve, 1.01), true, true, false, false, false},
    {game::PigKind::Plain, false, pigHit(PK::Explosion), true, false, false, false, false},
    {game::PigKind::Plain, false, pigHit(PK::IronBall), true, false, false, false, false},
    // The armoured pig cracks at any contact over 2, boundaries included, then dies.
    {game::PigKind::Armor, false, pigHit(PK::PostSolve, 2), false, false, false, false, false},
    {game::PigKind::Armor, false, pigHit(PK::PostSolve, 2.1, false, true), false, false, false, true, false},
    {game::PigKind::Armor, true, pigHit(PK::PostSolve, 2.1, true), true, true, false, false, false},
    {game::PigKind::Armor, false, pigHit(PK::PreSolve, 0, true), false, false, false, false, false},
    {game::PigKind::Armor, false, pigHit(PK::Explosion), false, false, false, true, false},
    {game::PigKind::Armor, true, pigHit(PK::IronBall), true, false, false, false, false},
    {game::PigKind::Armor, false, pigHit(PK::Kill), true, false, false, false, false},
    // The shield pig: only its open side can be hurt; the shield slows the wolf's push.
    {game::PigKind::Shield, false, pigHit(PK::Explosion), false, false, false, false, false},
    {game::PigKind::Shield, false, pigHit(PK::PostSolve, 9, true, false, true), true, false, true, false, false},
    {game::PigKind::Shield, false, pigHit(PK::PostSolve, 0, false, false, true, true), true, false, true, false, false},
    {game::PigKind::Shield, false, pigHit(PK::PostSolve, 2.1, false, false, true), true, true, false, false, false},
    {game::PigKind::Shield, false, pigHit(PK::PostSolve, 9, false, true, true), false, false, false, false, false},
    {game::PigKind::Shield, false, pigHit(PK::PostSolve, 9, true, false, false), false, false, false, false, true},
    {game::PigKind::Shield, false, pigHit(PK::PostSolve, 9, false, false, false), false, false, false, false, false},
    {game::PigKind::Shield, false, pigHit(PK::Kill), true, false, false, false, false},
};

class PigRule : public ::testing::TestWithParam<PigCase> {};

// The third argument of pigRule marks a pig that is already dead. The low gravity argument is left
// at its default here and has its own test below.
TEST_P(PigRule, DiesCracksOrSlowsAsItsKindSays) {
  const auto& c = GetParam();
  const auto o = game::pigRule(c.kind, c.cracked, false, c.hit);
  EXPECT_EQ(o.dies, c.dies);
  EXPECT_EQ(o.withAnchor, c.anchor);
  EXPECT_EQ(o.disableContact, c.disable);
  EXPECT_EQ(o.cracks, c.cracks);
  EXPECT_EQ(o.slowsDown, c.slows);
  const auto after = game::pigRule(c.kind, c.cracked, true, c.hit);
  // One check covers all three reactions, so a dead pig that still died, cracked or slowed the
  // wolf would fail it.
  EXPECT_FALSE(after.dies || after.cracks || after.slowsDown);
}

INSTANTIATE_TEST_SUITE_P(Cases, PigRule, ::testing::ValuesIn(kPigCases));

// The last argument lowers the plain pig's limit: an impulse of 0.31 kills with it set and does
// nothing without it, where the limit is 1.
TEST(PigRules, LowGravityAndTheShieldSide) {
  EXPECT_TRUE(game::pigRule(game::PigKind::Plain, false, false, pigHit(PK::PostSolve, 0.31), true).dies);
  EXPECT_FALSE(game::pigRule(game::PigKind::Plain, false, false, pigHit(PK::PostSolve, 0.31), false).dies);
  // The side is open when both arguments have the same sign, so 0.5 with 1 and -0.5 with -1 count
  // as open. Exactly 0 counts as shielded.
  EXPECT_TRUE(game::shieldOpenSide(0.5, 1));
  EXPECT_TRUE(game::shieldOpenSide(-0.5, -1));
  EXPECT_FALSE(game::shieldOpenSide(-0.5, 1));
  EXPECT_FALSE(game::shieldOpenSide(0, 1));
  int frames = 0;
  // Both ends of a segment are played, hence the + 1: a segment from 3 to 5 holds three frames.
  for (int i = 0; i < game::kPigs[0].segmentCount; ++i)
    frames += game::kPigs[0].segments[i].last - game::kPigs[0].segments[i].first + 1;
  EXPECT_EQ(frames, 69);
  EXPECT_EQ(game::findPig("physics-pig-armor")->height, 88);
}

}  // namespace
