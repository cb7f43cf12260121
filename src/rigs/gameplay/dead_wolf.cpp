/*
 * Builds a looping sprite and hands its one-time rise and fade to a state machine, which starts at
 * once. The script holds the sprite weakly and carries its own copy of the start position.
 */
#include "rigs/gameplay/dead_wolf.hpp"

#include "code/content/content_factories.hpp"
#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/state_machine.hpp"
#include "engine/anim/action_manager.hpp"
#include "engine/anim/seek_move.hpp"
#include "rigs/level/level_rig_args.hpp"

namespace game {
namespace {

eng::Task<> rise(std::weak_ptr<Sprite> weak, double x, double y) {
  std::shared_ptr<eng::AttrTween> move;
  {
    // The lock lasts only for this block, so the two-second wait doesn't keep the sprite alive.
    auto s = weak.lock();
    if (!s) co_return;
    s->flash->start();
    // The fade has no time of its own: it runs with the rise.
    eng::seekColor(*ctx().actions, s, 0, 0, 0, 0, kDeadWolfTime, eng::Ease::Linear);
    move = eng::moveLoc(*ctx().actions, s, 0, kDeadWolfRise, kDeadWolfTime, eng::Ease::Linear);
  }
  co_await eng::waitFor(move);
  // The move is relative, so the start has to come from the saved values: from y = 100 it goes to
  // 356 and is then put back at 100.
  if (auto s = weak.lock()) s->setLoc(x, y);
}

}  // namespace

std::shared_ptr<Sprite> loadDeadWolf(Environment& env, const std::shared_ptr<Layer>& layer, double x, double y) {
  auto s = makeSpriteWithAnim(env);
  s->flash->loadFlashFlipbookAnim("resources/PQGameplayFlipbook.fla.lua", kDeadWolfFirstFrame, kDeadWolfLastFrame);
  s->setLoc(x, y);
  s->setColor(1, 1, 1, 1);
  s->flash->setMode(eng::PlayMode::Loop);
  s->flash->setSpeed(0.5);
  s->setLayer(layer);
  s->setPriority(100);
  auto machine = makeStateMachine(env);
  auto state = machine->newState();
  std::weak_ptr<Sprite> weak = s;
  state->script([weak, x, y]() { return rise(weak, x, y); });
  machine->goTo(state);
  return s;
}

namespace {
const bool registered = [] {
  // gameplay-dead-wolf(layer, x, y)
  Registry::instance().addRig("gameplay-dead-wolf", [](Environment& env, const Args& a) -> Results {
    // A missing or non-numeric argument counts as 0, and an empty list also gives a null layer.
    auto num = [&a](std::size_t i) { return i < a.size() && a[i].isNumber() ? a[i].asNumber() : 0.0; };
    auto s = loadDeadWolf(env, a.empty() ? nullptr : layerOf(a[0]), num(1), num(2));
    return {lua::Value(contentHandle(s))};
  });
  return true;
}();
}  // namespace

}  // namespace game
