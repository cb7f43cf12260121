/*
 * Builds two animated figures from different frame ranges of one flipbook. The pig alternates
 * between a random wait and one of two clips, driven by a small state machine stored on its own
 * sprite, while the wolf simply loops its frames and needs no states.
 */
#include "rigs/menu/menu_pig.hpp"

#include "code/elements/environment.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/kinds/state_machine.hpp"
#include "code/mixins/flash_anim.hpp"
#include "code/util/random.hpp"
#include "rigs/menu/menu_kit.hpp"

namespace game {
namespace {

constexpr const char* kFlipbook = "resources/PQMainMenuFlipbook.fla.lua";

std::shared_ptr<Sprite> figure(Environment& env, const MenuFigureDef& def, int first, int last) {
  auto s = makeSpriteWithAnim(env);
  // The figure starts on the first deck the load returns, so the load has to yield at least one.
  s->setDeck(s->flash->loadFlashFlipbookAnim(kFlipbook, first, last).front());
  s->setLoc(def.x, def.y);
  s->setScl(0.7, 0.7);
  s->setLayer(def.layer);
  return s;
}

// The pig's states share one record: the machine and its three states.
struct PigStates {
  std::shared_ptr<StateMachine> machine;
  std::shared_ptr<State> wait, shortClip, longClip;
};

}  // namespace

std::shared_ptr<Sprite> loadMenuPig(Environment& env, const MenuFigureDef& def) {
  auto pig = figure(env, def, 1, 9);
  // Each clip plays through once, and the pig then rests until the next one starts.
  pig->flash->setMode(eng::PlayMode::Once);
  auto st = std::make_shared<PigStates>();
  st->machine = makeStateMachine(env);
  st->wait = st->machine->newState();
  st->shortClip = st->machine->newState();
  st->longClip = st->machine->newState();
  // The pig owns the record and the record owns the scripts, so they may only refer back weakly;
  // strong captures would keep both alive for good.
  std::weak_ptr<PigStates> ws = st;
  std::weak_ptr<Sprite> wp = pig;
  st->wait->script([ws]() -> eng::Task<> {
    // A draw of 0.5 gives a wait of 1.75 s. A second, separate draw then picks the clip.
    co_await eng::waitSeconds(1 + Random::instance().uniform() * 1.5);
    if (auto s = ws.lock()) s->machine->goTo(Random::instance().uniform() < 0.5 ? s->shortClip : s->longClip);
  });
  auto clip = [ws, wp](int a, int b) {
    return [ws, wp, a, b]() -> eng::Task<> {
      if (auto p = wp.lock()) {
        p->flash->setAnimSpan(a, b);
        p->flash->start();
      }
      // Goes back to waiting without awaiting the clip, so the next wait counts from the clip's
      // start, not its end. With nothing awaited here, co_return is what makes this lambda a
      // coroutine.
      if (auto s = ws.lock()) s->machine->goTo(s->wait);
      co_return;
    };
  };
  st->shortClip->script(std::function<eng::Task<>()>(clip(6, 8)));
  st->longClip->script(std::function<eng::Task<>()>(clip(1, 5)));
  // The states live as long as the pig.
  pig->data = st;
  // Starting in the wait state means the first clip comes after a random pause too.
  st->machine->goTo(st->wait);
  return pig;
}

std::shared_ptr<Sprite> loadMenuWolf(Environment& env, const MenuFigureDef& def) {
  auto wolf = figure(env, def, 10, 16);
  wolf->flash->setMode(eng::PlayMode::Loop);
  wolf->flash->start();
  return wolf;
}

namespace {
// Both rigs hand out a plain sprite; the pig's machine needs no handle of its own because it
// travels in the sprite's data.
const bool registered = [] {
  Registry::instance().addRig("menu-pig", [](Environment& env, const Args& a) -> Results {
    return {lua::Handle::of("Sprite",
                            loadMenuPig(env, {menu::layerArg(a, 0), menu::numberArg(a, 1), menu::numberArg(a, 2)}))};
  });
  Registry::instance().addRig("menu-wolf", [](Environment& env, const Args& a) -> Results {
    return {lua::Handle::of("Sprite",
                            loadMenuWolf(env, {menu::layerArg(a, 0), menu::numberArg(a, 1), menu::numberArg(a, 2)}))};
  });
  return true;
}();
}  // namespace

}  // namespace game
