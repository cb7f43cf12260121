/*
 * Creates a bat or a bee and lets it roam by random moves. Two transforms share the work: the
 * group travels over the map, while the sprite inside it turns, animates and surges ahead during
 * darts. A state machine starts the endless wandering as soon as the critter is built, and the
 * coroutine ends with the critter.
 */
#include "rigs/overworld/overworld_critters.hpp"

#include "code/elements/environment.hpp"
#include "code/util/random.hpp"
#include "engine/anim/anim.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/overworld/overworld_common.hpp"

namespace game {
namespace {

using namespace overworld;

// Returns a double so that dividing by 100 keeps the fraction: 175 becomes 1.75 s.
double randomWhole(int lo, int hi) { return static_cast<double>(Random::instance().randomInt(lo, hi)); }

// Flips the sprite only, so the group's path is not mirrored; a dx of 0 faces the same way as a
// negative one.
void face(Sprite& s, double dx) { s.setScl(dx > 0 ? 1 : -1, 1); }

eng::Task<> wander(eng::Owned<Critter> c) {
  for (;;) {
    co_await eng::nextFrame();
    // A move by nothing serves as the rest, lasting 1 to 4 s.
    co_await eng::waitFor(moveLoc(c.lock(), 0, 0, randomWhole(1, 4)));
    double dx = randomWhole(-128, 128), dy = randomWhole(-128, 128), d = randomWhole(150, 300) / 100;
    face(*c->creature, dx);
    co_await eng::waitFor(moveLoc(c.lock(), dx, dy, d, eng::Ease::Smooth));
    dx = randomWhole(-128, 128), dy = randomWhole(-128, 128), d = randomWhole(100, 400) / 100;
    face(*c->creature, dx);
    // The dart has two legs, with the sprite running ahead in the first and falling back in the
    // second. With dx = 100 and d = 2, it covers 100 + 50 in the first half second and 100 - 50 in
    // the next, ending at its old place in the group, 200 further on.
    moveLoc(c->creature, dx / 2, 0, d / 4, eng::Ease::EaseIn);
    co_await eng::waitFor(moveLoc(c.lock(), dx, dy, d / 4, eng::Ease::Linear));
    moveLoc(c->creature, -dx / 2, 0, d / 4, eng::Ease::EaseOut);
    co_await eng::waitFor(moveLoc(c.lock(), dx, dy, d / 4, eng::Ease::Linear));
  }
}

}  // namespace

std::shared_ptr<Critter> loadCritter(Environment& env, const CritterDef& def) {
  auto c = env.add(Element::make<Critter>());
  c->setLoc(def.x, def.y);
  if (def.kind == CritterKind::Bat) {
    c->creature = flipbookSprite(env, {{99, 102}}, kWorldMapFlipbook, def.layer, 100);
    c->creature->flash->setSpeed(2);
    c->creature->flash->setMode(eng::PlayMode::Loop);
    c->creature->flash->setAnimSpan(1, 4);
    c->creature->flash->start();
  } else {
    c->creature = deckSprite(env, "overworld", SD_OVERWORLD_BEE, def.layer, 102);
    // The buzz: smooth keys added to the bee's height, over and over.
    auto curve = std::make_shared<eng::AnimCurve>();
    curve->addKey(0, 1, eng::Ease::Smooth);
    curve->addKey(0.05, -1, eng::Ease::Smooth);
    curve->addKey(0.1, 2, eng::Ease::Smooth);
    auto buzz = std::make_shared<eng::Anim>(actions());
    buzz->addLink(curve, std::weak_ptr<eng::AttrTarget>(c->creature), eng::Attr::YLoc, true);
    buzz->setMode(eng::PlayMode::Loop);
    buzz->start();
  }
  c->insertChild(c->creature);
  c->machine = makeStateMachine(env);
  auto s = c->machine->newState();
  // The critter owns the machine, so a strong pointer in the script would keep both alive in a
  // cycle.
  std::weak_ptr<Critter> weak = c;
  s->script([weak]() -> eng::Task<> { return eng::boundTo(weak, wander(weak)); });
  c->machine->goTo(s);
  return c;
}

namespace {
Results critterRig(Environment& env, const Args& a, CritterKind kind) {
  // The returned sprite is a child of the wandering group, so a caller that moves it shifts it
  // within the group.
  auto c = loadCritter(env, CritterDef{layerArg(a, 0), numberArg(a, 1), numberArg(a, 2), kind});
  return handed("Sprite", c->creature);
}
const bool registered = [] {
  Registry::instance().addRig("overworld-bats",
                              [](Environment& env, const Args& a) { return critterRig(env, a, CritterKind::Bat); });
  Registry::instance().addRig("overworld-bees",
                              [](Environment& env, const Args& a) { return critterRig(env, a, CritterKind::Bee); });
  return true;
}();
}  // namespace

}  // namespace game
