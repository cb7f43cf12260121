/*
 * Builds a mansion from one row of a table and runs it through three states: standing, collapsing
 * and rubble. The row supplies the pictures, offsets, tint, effect and sound, so the code below
 * has no branch per kind. setState() picks standing or rubble from the saved progress, while
 * crumble() plays the collapse, which ends by itself in rubble. loadMansion() enters no state, so
 * the caller has to choose one.
 */
#include "rigs/overworld/overworld_mansions.hpp"

#include <cstring>

#include "code/elements/environment.hpp"
#include "code/res/sprite_decks.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/overworld/overworld_common.hpp"
#include "shell/game_state.hpp"
#include "shell/state_constants.hpp"

namespace game {

// The values follow the field order of MansionKind, so a new field needs a value at the same place
// in each row. The first row is also the default kind of a MansionDef.
const std::array<MansionKind, 3> kMansionKinds = {{
    {"straw",
     "overworld-strawmansion",
     SD_OVERWORLD_MANSION_STRAWFRONT,
     SD_OVERWORLD_MANSION_STRAWROOF,
     SD_OVERWORLD_MANSION_STRAW_LOCKED,
     SD_OVERWORLD_MANSION_STRAW_ROOF_LOCKED,
     SD_OVERWORLD_MANSION_STRAWROOFDMG,
     SD_OVERWORLD_MANSION_STRAWRUBBLE,
     SD_OVERWORLD_MANSION_STRAW_BRICK_GRASS,
     SD_OVERWORLD_MANSION_STRAW_BRICK_ROCKS,
     111,
     -88,
     -88,
     {232, 221, 254},
     "collapse_hay",
     "resources/sound/Wolf_Hit_Hay_1.wav",
     100,
     -100},
    {"stick",
     "overworld-stickmansion",
     SD_OVERWORLD_MANSION_STICKFRONT,
     SD_OVERWORLD_MANSION_STICKROOF,
     SD_OVERWORLD_MANSION_STICK_LOCKED,
     SD_OVERWORLD_MANSION_STICK_ROOF_LOCKED,
     SD_OVERWORLD_MANSION_STICKROOFDMG,
     SD_OVERWORLD_MANSION_STICKRUBBLE,
     SD_OVERWORLD_MANSION_STICK_GRASS,
     SD_OVERWORLD_MANSION_STICK_ROCKS,
     104,
     -116,
     -120,
     {238, 229, 255},
     "collapse_sticks",
     "resources/sound/Wolf_Hit_Hay_1.wav",
     100,
     -40},
    {"brick",
     "overworld-brickmansion",
     SD_OVERWORLD_MANSION_BRICKFRONT,
     SD_OVERWORLD_MANSION_BRICKROOF,
     SD_OVERWORLD_MANSION_BRICK_LOCKED,
     SD_OVERWORLD_MANSION_BRICK_ROOF_LOCKED,
     0,
     SD_OVERWORLD_MANSION_BRICKRUBBLE,
     SD_OVERWORLD_MANSION_STRAW_BRICK_GRASS,
     SD_OVERWORLD_MANSION_STRAW_BRICK_ROCKS,
     92,
     -117,
     -117,
     {226, 220, 242},
     "collapse_bricks",
     "resources/sound/Wolf_Hit_Brick_1.wav",
     50,
     -40},
}};

// Returns null for an unknown type. loadMansion() dereferences its kind without a check, so a
// result from here has to be tested first.
const MansionKind* mansionKind(const std::string& type) {
  for (const auto& k : kMansionKinds)
    if (type == k.type) return &k;
  return nullptr;
}

namespace {

using namespace overworld;
using MansionPtr = eng::Owned<Mansion>;

eng::Task<> standingBody(MansionPtr m) {
  // The locked flag is read on entry only: unlock() alone does not change the pictures until this
  // state is entered again.
  m->front->setIndex(static_cast<unsigned>(m->locked ? m->kind->lockedFront : m->kind->openFront));
  m->roof->setIndex(static_cast<unsigned>(m->locked ? m->kind->lockedRoof : m->kind->openRoof));
  // Takes back the drop that a collapse or the rubble state gave the roof.
  m->roof->setLoc(0, 0);
  co_return;
}

eng::Task<> rubbleBody(MansionPtr m) {
  m->front->setIndex(static_cast<unsigned>(m->kind->rubble));
  // An absolute height, whatever the roof did before. A collapsing straw roof goes 0, -100, -80,
  // -100 and is already in place, while a stick roof ends at -100 and is set to -40 here.
  m->roof->setLoc(0, m->kind->rubbleRoofY);
  co_return;
}

eng::Task<> collapsingBody(MansionPtr m) {
  // The position is read once, so the later effects stay where the collapse began. setPosition()
  // puts the group 192 above its node: with a node at y 100 the group is at 292 and the smoke at
  // 196.
  const auto at = m->getLoc();
  const double mx = at.x, my = at.y;
  Environment& env = *m->env;
  emitEffect(env, "collapse_smoke", mx, my - 96);
  m->shake->start();
  m->collapseSound->play();
  co_await eng::waitFor(moveLoc(m->roof, 0, -m->kind->roofDrop, 0.5, eng::Ease::EaseOut));
  emitEffect(env, m->kind->debrisEffect, mx, my);
  emitEffect(env, "collapse_smoke", mx, my - 96);
  m->impactSound->play();
  // An index of 0 means no damaged picture, as in the brick row, so that roof keeps the one it
  // has.
  if (m->kind->damagedRoof) m->roof->setIndex(static_cast<unsigned>(m->kind->damagedRoof));
  m->front->setIndex(static_cast<unsigned>(m->kind->rubble));
  m->tuftLeft->setVisible(false);
  m->tuftRight->setVisible(false);
  co_await eng::waitFor(moveLoc(m->roof, 0, 20, 0.25, eng::Ease::EaseIn));
  co_await eng::waitFor(moveLoc(m->roof, 0, -20, 0.25, eng::Ease::EaseOut));
  // The shake loops and would go on in the rubble state if it were not stopped here.
  m->shake->stop();
  m->impactSound->play();
  m->machine->goTo(m->rubble);
}

}  // namespace

void Mansion::crumble() { machine->goTo(collapsing); }

// A shut door is simply the locked front picture, so the roof and the locked flag stay untouched.
// Only shutting raises smoke, 32 to each side of the centre.
void Mansion::setDoor(bool open) {
  front->setIndex(static_cast<unsigned>(open ? kind->openFront : kind->lockedFront));
  if (open) return;
  const auto at = getLoc();
  emitEffect(*env, "collapse_smoke", at.x - 32, at.y - 112, true);
  emitEffect(*env, "collapse_smoke", at.x + 32, at.y - 112, true);
}

void Mansion::setPosition(double x, double y) { setLoc(x, y + 192); }

// Node ids count from 1, so node 3 reads nodes[2]. An id below 1 or past the end, an unknown world
// or a missing game state leaves n null, and the mansion stands. A pending collapse also keeps it
// standing, so that crumble() has a house to bring down.
void Mansion::setState(bool collapsePending) {
  const GameState* s = gameState();
  const NodeProgress* n = nullptr;
  if (s) {
    auto it = s->worlds.find(world);
    if (it != s->worlds.end() && nodeId >= 1 && static_cast<std::size_t>(nodeId) <= it->second.nodes.size())
      n = &it->second.nodes[static_cast<std::size_t>(nodeId) - 1];
  }
  const bool fallen = n && n->state == LEVEL_STATE_COMPLETED_EASY && !collapsePending;
  machine->goTo(fallen ? rubble : standing);
}

std::shared_ptr<Mansion> loadMansion(Environment& env, const MansionDef& def) {
  auto m = env.add(Element::make<Mansion>());
  // Kept as a plain pointer for the effects emitted later, so the environment must outlive the
  // mansion.
  m->env = &env;
  m->kind = def.kind;
  m->world = def.world;
  m->nodeId = def.nodeId;
  m->layer = def.layer;
  const MansionKind& k = *def.kind;
  const bool cave = def.world == "cave", city = def.world == "city";
  m->buildingTint = std::make_shared<eng::ColorNode>(1.f, 1.f, 1.f, 1.f);
  // The cave dims the building by the row's tint, for straw 232 / 255 or about 0.91 of the red.
  // The city colours only the tufts.
  if (cave)
    m->buildingTint = std::make_shared<eng::ColorNode>(static_cast<float>(k.caveTint[0] / 255),
                                                       static_cast<float>(k.caveTint[1] / 255),
                                                       static_cast<float>(k.caveTint[2] / 255), 1.f);
  m->tuftTint = city ? std::make_shared<eng::ColorNode>(81.f / 255, 169.f / 255, 217.f / 255, 1.f)
                     : std::make_shared<eng::ColorNode>(1.f, 1.f, 1.f, 1.f);
  m->front = deckSprite(env, "overworldMansion", k.openFront, def.layer);
  m->roof = deckSprite(env, "overworldMansion", k.openRoof, def.layer);
  const int tuft = cave ? k.rocksTuft : k.grassTuft;
  const double dy = cave ? k.caveTuftDy : k.tuftDy;
  m->tuftLeft = deckSprite(env, "overworldMansion", tuft, def.layer);
  m->tuftLeft->setLoc(-k.tuftDx, dy);
  m->tuftRight = deckSprite(env, "overworldMansion", tuft, def.layer);
  m->tuftRight->setLoc(k.tuftDx, dy);
  for (auto& p : {m->front, m->roof}) p->setColorSource(m->buildingTint);
  for (auto& p : {m->tuftLeft, m->tuftRight}) p->setColorSource(m->tuftTint);
  for (auto& p : {m->front, m->roof, m->tuftLeft, m->tuftRight}) m->insertChild(p);

  // The shake: step keys added to the height of front and roof, every 0.1 s while it runs.
  auto curve = std::make_shared<eng::AnimCurve>();
  // The height is raised by 2 for the first 0.05 s and lowered by 2 until 0.1 s. The last key
  // repeats the first, so the loop joins without a jump.
  curve->addKey(0, 2, eng::Ease::Flat);
  curve->addKey(0.05, -2, eng::Ease::Flat);
  curve->addKey(0.1, 2, eng::Ease::Flat);
  m->shake = std::make_shared<eng::Anim>(actions());
  for (auto& p : {m->front, m->roof})
    m->shake->addLink(curve, std::weak_ptr<eng::AttrTarget>(p), eng::Attr::YLoc, true);
  m->shake->setMode(eng::PlayMode::Loop);
  // Stops the looping shake when the mansion is cleaned up; the weak pointer keeps this hook from
  // holding the animation alive.
  m->addCleanUpPart([weak = std::weak_ptr<eng::Anim>(m->shake)] {
    if (auto a = weak.lock()) a->stop();
  });

  effectToLayer(env, "collapse_smoke", def.layer);
  effectToLayer(env, k.debrisEffect, def.layer);
  m->collapseSound = loadedSound(env, "resources/sound/Mansion_Collaspe_1.L.wav");
  m->impactSound = loadedSound(env, k.impactSound);

  m->machine = makeStateMachine(env);
  std::weak_ptr<Mansion> weak = m;
  auto state = [&](eng::Task<> (*fn)(MansionPtr)) { return stateOf<Mansion>(*m->machine, weak, fn); };
  m->standing = state(standingBody);
  m->collapsing = state(collapsingBody);
  m->rubble = state(rubbleBody);
  // Until setState() or crumble() is called, the house shows the open pictures set above, even
  // though locked starts as true.
  return m;
}

namespace {
const bool registered = [] {
  for (const auto& k : kMansionKinds) {
    // The handler keeps a pointer into the table, which is valid for the whole run because the
    // table is a global.
    const MansionKind* kind = &k;
    Registry::instance().addRig(k.rig, [kind](Environment& env, const Args& a) -> Results {
      MansionDef def;
      def.layer = layerArg(a, 0);
      def.world = textArg(a, 3);
      def.nodeId = static_cast<int>(numberArg(a, 4));
      def.kind = kind;
      return handed("Mansion", loadMansion(env, def));
    });
  }
  return true;
}();
}  // namespace

}  // namespace game
