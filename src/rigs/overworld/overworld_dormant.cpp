/*
 * Runs two map rigs, an inventory panel and a straw hut, each driven by a state machine whose
 * scripts are the coroutines below. The panel redraws its counts from the game state each time it
 * is shown and closes itself on a touch. The hut chooses between standing and rubble from the
 * saved progress of its node, and crumble plays the collapse that leads from one to the other.
 * Both only read the game state.
 */
#include "rigs/overworld/overworld_dormant.hpp"

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "engine/input/touch_sensor.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/overworld/overworld_common.hpp"
#include "shell/game_state.hpp"
#include "shell/state_constants.hpp"

namespace game {
namespace {

using namespace overworld;

// Icon and text have separate places in the panel. The text box is 240 wide, centred on tx and
// left aligned, so a tx of 0 starts the text at -120, 40 to the right of an icon centred at -160.
struct Slot {
  int icon;
  const char* count;  // the item of `items` (or "keys"); nullptr: a place without a count
  double ix, iy, tx, ty;
  const char* font;
};
// The panel's icons and counts are indexed by the rows of this table, so both arrays need a place
// for each row.
constexpr std::array<Slot, 9> kSlots = {{
    {SD_GAMEPLAY_POWERUP_CAFFEINE, "caffeine", -160, 128, 0, 100, "screebie16"},
    {SD_GAMEPLAY_POWERUP_WINGS, "float", -160, 56, 0, 28, "screebie16"},
    {SD_GAMEPLAY_POWERUP_FLAME, "flame", -160, -16, 0, -44, "screebie16"},
    {SD_GAMEPLAY_POWERUP_CANNON, "cannon", -160, -88, 0, -116, "screebie16"},
    {SD_GAMEPLAY_POWERUP_CAFFEINE, nullptr, 64, 128, 224, 100, "screebie16"},
    {SD_GAMEPLAY_POWERUP_CAFFEINE, nullptr, 64, 56, 224, 28, "screebie16"},
    {SD_GAMEPLAY_POWERUP_CAFFEINE, nullptr, 64, -16, 224, -44, "screebie16"},
    {SD_GAMEPLAY_POWERUP_CAFFEINE, nullptr, 64, -88, 224, -116, "screebie16"},
    {SD_GAMEPLAY_KEY, "keys", -56, -180, 136, -216, "screebie22"},
}};

// A count the game state holds for the slot: `keys`, or an entry of `items` (kept among the
// state's fields that no code creates).
std::optional<double> countOf(const char* name) {
  const GameState* s = gameState();
  // A null name has to be caught before it is turned into a std::string. No value means the slot
  // is drawn black, which differs from a count of 0.
  if (!name || !s || !s->extra) return std::nullopt;
  if (std::string(name) == "keys") {
    const lua::Value& v = s->extra->get("keys");
    return v.isNumber() ? std::optional<double>(v.asNumber()) : std::nullopt;
  }
  const lua::Value& items = s->extra->get("items");
  const lua::Value& v = items.field(name);
  return v.isNumber() ? std::optional<double>(v.asNumber()) : std::nullopt;
}

eng::Task<> showingBody(eng::Owned<InventoryPanel> p) {
  p->refresh();
  p->setVisible(true);
  p->backdrop->setVisible(true);
  for (;;) {
    // Waiting before the first look keeps the panel up for at least a frame, so a touch handled in
    // the frame that opened it does not close it at once. Without a touch sensor the panel stays
    // open.
    co_await eng::nextFrame();
    if (ctx().touch && ctx().touch->down()) break;
  }
  p->setVisible(false);
  p->backdrop->setVisible(false);
  // Cleared last, so active covers the whole time from show until the panel is hidden.
  p->active = false;
}

using Hut = eng::Owned<StrawHut>;

// Sets the pose and ends without waiting; co_return is what makes it a coroutine that a state can
// run.
eng::Task<> hutStanding(Hut h) {
  h->front->setIndex(SD_OVERWORLDSTRAW_HUT_FRONT);
  h->roof->setLoc(0, 0);
  co_return;
}

eng::Task<> hutRubble(Hut h) {
  h->front->setIndex(SD_OVERWORLDSTRAW_RUBBLE);
  h->roof->setLoc(0, -100);
  co_return;
}

// The roof falls 100 units, bounces up 20 and drops back 20, so it ends at -100, exactly where
// hutRubble puts it, and the change of state shows no jump. The moves are relative, so the roof
// has to start at 0, as hutStanding leaves it.
eng::Task<> hutCollapsing(Hut h) {
  const auto at = h->getLoc();
  emitEffect(*h->env, "collapse_smoke", at.x, at.y - 96);
  h->shake->start();
  h->collapseSound->play();
  co_await eng::waitFor(moveLoc(h->roof, 0, -100, 0.5, eng::Ease::EaseOut));
  emitEffect(*h->env, "collapse_hay", at.x, at.y);
  emitEffect(*h->env, "collapse_smoke", at.x, at.y - 96);
  h->impactSound->play();
  // The front turns to rubble at the moment the roof lands, behind the burst of hay and smoke.
  h->front->setIndex(SD_OVERWORLDSTRAW_RUBBLE);
  co_await eng::waitFor(moveLoc(h->roof, 0, 20, 0.25, eng::Ease::EaseIn));
  co_await eng::waitFor(moveLoc(h->roof, 0, -20, 0.25, eng::Ease::EaseOut));
  h->shake->stop();
  h->impactSound->play();
  h->machine->goTo(h->rubble);
}

}  // namespace

void InventoryPanel::refresh() {
  for (std::size_t i = 0; i < kSlots.size(); ++i) {
    icons[i]->setIndex(static_cast<unsigned>(kSlots[i].icon));
    const auto n = countOf(kSlots[i].count);
    // A count of 0 still lights the icon and reads " X 0"; fractions are cut, so 2.7 reads " X 2".
    if (n) {
      icons[i]->setColor(1, 1, 1, 1);
      counts[i]->setText(" X " + std::to_string(static_cast<long long>(*n)));
    } else {
      icons[i]->setColor(0, 0, 0, 1);
      counts[i]->setText("");
    }
  }
}

void InventoryPanel::show() {
  // Set before the state starts, so a caller sees the panel as active straight after show.
  active = true;
  machine->goTo(showing);
}

std::shared_ptr<InventoryPanel> loadInventoryPanel(Environment& env, const InventoryDef& def) {
  auto p = env.add(Element::make<InventoryPanel>());
  p->setLoc(def.x, def.y);
  p->backdrop = deckSprite(env, "gameplay2", SD_GAMEPLAY2_DIALOG_BOX, def.layer, 199);
  p->backdrop->setScl(1.2, 3.4);
  p->backdrop->setVisible(false);
  for (std::size_t i = 0; i < kSlots.size(); ++i) {
    const Slot& s = kSlots[i];
    p->icons[i] = deckSprite(env, "gameplay", s.icon, def.layer, 200);
    p->icons[i]->setLoc(s.ix, s.iy);
    p->counts[i] = textBox(env, s.font, 240, 120, def.layer, 201);
    p->counts[i]->setLoc(s.tx, s.ty);
    p->insertChild(p->icons[i]);
    p->insertChild(p->counts[i]);
  }
  p->refresh();
  p->machine = makeStateMachine(env);
  // The template argument is spelled out because the compiler cannot deduce it from a shared
  // pointer passed where a weak one is expected.
  p->showing = stateOf<InventoryPanel>(*p->machine, p, showingBody);
  return p;
}

void StrawHut::crumble() { machine->goTo(collapsing); }

// Poses the hut for the saved progress. While a collapse is pending, a completed node still shows
// the hut standing, so that crumble has something to bring down. No state record, an unknown world
// or a node outside the list also gives a standing hut.
void StrawHut::setState(bool collapsePending) {
  const GameState* s = gameState();
  const NodeProgress* n = nullptr;
  // Node numbers start at 1, so node 3 reads nodes[2]. The lower bound matters for 0, which would
  // pass the size test and then index before the first entry.
  if (s)
    if (auto it = s->worlds.find(world);
        it != s->worlds.end() && nodeId >= 1 && static_cast<std::size_t>(nodeId) <= it->second.nodes.size())
      n = &it->second.nodes[static_cast<std::size_t>(nodeId) - 1];
  machine->goTo(n && n->state == LEVEL_STATE_COMPLETED_EASY && !collapsePending ? rubble : standing);
}

std::shared_ptr<StrawHut> loadStrawHut(Environment& env, const StrawHutDef& def) {
  auto h = env.add(Element::make<StrawHut>());
  h->env = &env;
  h->world = def.world;
  h->nodeId = def.nodeId;
  h->front = deckSprite(env, "overworldStraw", SD_OVERWORLDSTRAW_HUT_FRONT, def.layer);
  h->roof = deckSprite(env, "overworldStraw", SD_OVERWORLDSTRAW_HUT_ROOF, def.layer);
  for (auto& p : {h->front, h->roof}) {
    p->setColor(1, 1, 1, 1);
    h->insertChild(p);
  }
  // Flat keys make the pieces jump between +2 and -2 every 0.05 s. One curve drives front and roof
  // in step, and it is added to their height so that the roof can fall while it shakes.
  auto curve = std::make_shared<eng::AnimCurve>();
  curve->addKey(0, 2, eng::Ease::Flat);
  curve->addKey(0.05, -2, eng::Ease::Flat);
  curve->addKey(0.1, 2, eng::Ease::Flat);
  h->shake = std::make_shared<eng::Anim>(actions());
  for (auto& p : {h->front, h->roof})
    h->shake->addLink(curve, std::weak_ptr<eng::AttrTarget>(p), eng::Attr::YLoc, true);
  h->shake->setMode(eng::PlayMode::Loop);
  // The effects belong to the scene and are shared by key, so this moves them for other users of
  // the same keys too.
  effectToLayer(env, "collapse_smoke", def.layer);
  effectToLayer(env, "collapse_hay", def.layer);
  h->collapseSound = loadedSound(env, "resources/sound/Crumble.wav");
  h->impactSound = loadedSound(env, "resources/sound/Wolf_Hit_Hay_1.wav");
  h->machine = makeStateMachine(env);
  h->standing = stateOf<StrawHut>(*h->machine, h, hutStanding);
  h->collapsing = stateOf<StrawHut>(*h->machine, h, hutCollapsing);
  h->rubble = stateOf<StrawHut>(*h->machine, h, hutRubble);
  return h;
}

namespace {
const bool registered = [] {
  Registry::instance().addRig("overworld-inventory", [](Environment& env, const Args& a) -> Results {
    return handed("InventoryPanel",
                  loadInventoryPanel(env, InventoryDef{layerArg(a, 0), numberArg(a, 1), numberArg(a, 2)}));
  });
  Registry::instance().addRig("overworld-strawhut", [](Environment& env, const Args& a) -> Results {
    // A missing node number becomes 0, which setState treats as no progress.
    return handed("StrawHut",
                  loadStrawHut(env, StrawHutDef{layerArg(a, 0), textArg(a, 3), static_cast<int>(numberArg(a, 4))}));
  });
  return true;
}();
}  // namespace

}  // namespace game
