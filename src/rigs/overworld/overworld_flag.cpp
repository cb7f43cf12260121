/*
 * Builds a flag sprite with a touch field and two sounds, and drives it through four states:
 * hidden, unrolling, waving and rolling up. show() and hide() only switch the machine; the two
 * passing states play their frames once, wait for the end and go on to the state that lasts. The
 * bodies touch the flipbook only after hasBook(), so a flag without frames still goes through the
 * same states, just without the waits. The three rigs share one loader and differ in the frames it
 * puts on the sprite.
 */
#include "rigs/overworld/overworld_flag.hpp"

#include "code/elements/environment.hpp"
#include "rigs/overworld/overworld_common.hpp"

namespace game {
namespace {

using namespace overworld;
using Flag = eng::Owned<NodeFlag>;

bool hasBook(const NodeFlag& f) { return f.flag->flash && f.flag->flash->loaded(); }

eng::Task<> furledBody(Flag f) {
  if (hasBook(*f)) f->flag->flash->stop();
  f->flag->setVisible(false);
  co_return;
}

eng::Task<> unfurlingBody(Flag f) {
  f->flag->setVisible(true);
  if (hasBook(*f)) {
    auto& fl = *f->flag->flash;
    fl.setMode(eng::PlayMode::Once);
    fl.setAnimSpan(1, 4);
    fl.setSpeed(2);
    f->unfurlSound->play();
    fl.start();
    // This wait relies on the Once mode set above, since a looping flipbook has no end to wait
    // for.
    co_await eng::waitFor(fl.anim());
  }
  f->machine->goTo(f->waving);
}

eng::Task<> wavingBody(Flag f) {
  if (hasBook(*f)) {
    auto& fl = *f->flag->flash;
    fl.setSpeed(1.5);
    fl.setMode(eng::PlayMode::Loop);
    fl.setAnimSpan(9, 17);
    fl.start();
  }
  co_return;
}

eng::Task<> furlingBody(Flag f) {
  if (hasBook(*f)) {
    auto& fl = *f->flag->flash;
    fl.setMode(eng::PlayMode::Once);
    fl.setAnimSpan(5, 8);
    fl.setSpeed(2);
    // Tested before the frames start, so hide() on a flag that is already furled, and so
    // invisible, makes no sound.
    if (f->flag->isVisible().value_or(false)) f->closeSound->play();
    fl.start();
    co_await eng::waitFor(fl.anim());
  }
  f->machine->goTo(f->furled);
}

}  // namespace

void NodeFlag::show() { machine->goTo(unfurling); }
void NodeFlag::hide() { machine->goTo(furling); }
bool NodeFlag::inside(double x, double y) const { return touch->inside(x, y); }
bool NodeFlag::isVisible() const {
  if (machine->getState() == unfurling) return false;
  return flag->isVisible().value_or(false);
}

std::shared_ptr<NodeFlag> loadNodeFlag(Environment& env, const NodeFlagDef& def) {
  auto f = env.add(Element::make<NodeFlag>());
  switch (def.kind) {
    case FlagKind::Play: f->flag = flipbookSprite(env, {{1, 17}}, kWorldFlagFlipbook, def.layer); break;
    case FlagKind::Shop: f->flag = flipbookSprite(env, {{73, 89}}, kWorldMapFlipbook, def.layer); break;
    // This kind names no frames of its own, which is why the state bodies check hasBook().
    case FlagKind::Plain:
      f->flag = makeSpriteWithAnim(env);
      f->flag->setLayer(def.layer);
      break;
  }
  if (hasBook(*f)) f->flag->flash->setSpeed(1.5);
  f->flag->setLoc(65, 135);
  f->insertChild(f->flag);
  f->touch = makeTouchField(env, 200, 140);
  f->touch->setLoc(155, 135);
  f->insertChild(f->touch);
  f->unfurlSound = loadedSound(env, "resources/sound/Flag_Unfurl.wav");
  f->closeSound = loadedSound(env, "resources/sound/Flag_Close.wav");
  f->machine = makeStateMachine(env);
  // The state scripts get a weak pointer: the flag owns the machine, and a strong one would keep
  // both alive in a cycle.
  std::weak_ptr<NodeFlag> weak = f;
  auto state = [&](eng::Task<> (*fn)(Flag)) { return stateOf<NodeFlag>(*f->machine, weak, fn); };
  f->furled = state(furledBody);
  f->unfurling = state(unfurlingBody);
  f->waving = state(wavingBody);
  f->furling = state(furlingBody);
  f->machine->goTo(f->furled);
  return f;
}

namespace {
Results flagRig(Environment& env, const Args& a, FlagKind kind) {
  auto f = loadNodeFlag(env, NodeFlagDef{layerArg(a, 0), kind});
  Results r = handed("NodeFlag", f);
  // The plain flag also hands back its sprite, whose flipbook the caller sets.
  if (kind == FlagKind::Plain) r.push_back(lua::Value(lua::Handle::of("Sprite", f->flag)));
  return r;
}
const bool registered = [] {
  auto& r = Registry::instance();
  r.addRig("overworld-flag", [](Environment& env, const Args& a) { return flagRig(env, a, FlagKind::Plain); });
  r.addRig("overworld-playflag", [](Environment& env, const Args& a) { return flagRig(env, a, FlagKind::Play); });
  r.addRig("overworld-shopflag", [](Environment& env, const Args& a) { return flagRig(env, a, FlagKind::Shop); });
  return true;
}();
}  // namespace

}  // namespace game
