/*
 * Builds a torch from a group, a flame sprite and a glow sprite, and registers it as a rig that
 * scripts can load by name. The flame loops by itself once started; the glow is driven by two
 * coroutines on separate threads, one for its frames and one for its opacity. Both coroutines hold
 * the glow weakly and end when they find it gone, so neither keeps the sprite alive between steps.
 */
#include "rigs/background/background_torch.hpp"

#include "code/content/content_factories.hpp"
#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/registry.hpp"
#include "code/error.hpp"
#include "code/kinds/anim.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/thread.hpp"
#include "code/mixins/flash_anim.hpp"
#include "code/util/random.hpp"
#include "engine/anim/action_manager.hpp"
#include "engine/anim/attr_tween.hpp"
#include "engine/engine.hpp"

namespace game {
namespace {

// The flare loop: hold the glow's first frame for n / 10 s (n from 1 to 20), then play it once.
eng::Task<> flareLoop(std::weak_ptr<Sprite> weak) {
  for (;;) {
    co_await eng::nextFrame();
    const double pause = static_cast<double>(Random::instance().randomInt(1, 20)) / 10;
    // The strong pointer lives only inside this if, so the sprite can go away during the pause;
    // that is why it is locked again afterwards.
    if (auto glow = weak.lock())
      glow->flash->setAnimFrame(1);
    else
      co_return;
    co_await eng::waitSeconds(pause);
    auto glow = weak.lock();
    if (!glow) co_return;
    // Each frame for one frame time (the span runs to the end of the third), at twice the rate.
    glow->flash->setAnimSpan(1, glow->flash->getTotalFrames() + 1);
    // Once makes the anim finish, which the wait at the end of the loop depends on; a looping anim
    // would never let the next pause begin.
    glow->flash->setMode(eng::PlayMode::Once);
    glow->flash->setSpeed(2);
    glow->flash->start();
    std::shared_ptr<Anim> anim = glow->flash->anim();
    glow.reset();  // the wait holds the anim, not the sprite
    co_await eng::waitFor(anim);
  }
}

// The flicker loop: the glow's opacity steps between 0.25 and 0.2 every 0.1 s.
eng::Task<> flickerLoop(std::weak_ptr<Sprite> weak, eng::ActionManager& actions) {
  // The action manager is held by reference across every wait, so it must outlive this coroutine.
  for (;;) {
    // The glow is built at opacity 0.25, so 0.2 comes first; the other order would begin with a
    // step that changes nothing.
    for (double alpha : {0.2, 0.25}) {
      auto glow = weak.lock();
      if (!glow) co_return;
      auto seek = std::make_shared<eng::AttrTween>(
          actions, std::static_pointer_cast<eng::Prop>(glow->eng::Prop::shared_from_this()), eng::AttrTween::Kind::Seek,
          std::vector<eng::AttrValue>{
              {eng::Attr::Red, 1}, {eng::Attr::Green, 1}, {eng::Attr::Blue, 1}, {eng::Attr::Alpha, alpha}},
          0.1, eng::Ease::Flat);
      seek->start();
      // Drops this coroutine's own strong pointer before the wait; the next pass locks afresh.
      glow.reset();
      co_await eng::waitFor(seek);
    }
  }
}

}  // namespace

Torch loadTorch(Environment& env, const TorchDef& def) {
  // The new container has to be open before buildTorch adds its first element.
  env.beginRig();
  return buildTorch(env, def);
}

Torch buildTorch(Environment& env, const TorchDef& def) {
  // Checked before any element is made, so a missing layer leaves no half-built torch behind.
  if (!def.layer) raise("background-torch: expected a layer as its first argument");
  Torch t;
  t.group = env.add(Element::make<Group>());
  t.group->setLoc(def.x, def.y);
  t.group->setScl(2, 2);

  t.flame = makeSpriteWithAnim(env);
  auto decks = t.flame->flash->loadFlashFlipbookAnim(kTorchFlipbook, kTorchFlameFirst, kTorchFlameLast);
  t.flame->setDeck(decks.front());
  t.flame->setGroup(t.group);
  t.flame->setLayer(def.layer);
  t.flame->setPriority(1);
  t.flame->setBlendMode(eng::BlendMode::Normal);
  t.flame->setColor(1, 1, 1, 1);
  // The end of the span is one past the last frame: for three frames it runs from 1 to 4, which
  // gives the third its full time.
  t.flame->flash->setAnimSpan(1, t.flame->flash->getTotalFrames() + 1);
  t.flame->flash->setMode(eng::PlayMode::Loop);
  t.flame->flash->start();

  t.glow = makeSpriteWithAnim(env);
  decks = t.glow->flash->loadFlashFlipbookAnim(kTorchFlipbook, kTorchGlowFirst, kTorchGlowLast);
  t.glow->setDeck(decks.front());
  t.glow->setGroup(t.group);
  t.glow->setLayer(def.layer);
  t.glow->setPriority(2);
  t.glow->setBlendMode(eng::BlendMode::Add);
  t.glow->setColor(1, 1, 1, 0.25f);
  // The glow is only placed on its first frame here; flareLoop starts it after the first pause.
  t.glow->flash->setAnimFrame(1);

  auto& actions = *ctx().actions;
  makeThread(env)->run(flareLoop(t.glow));
  makeThread(env)->run(flickerLoop(t.glow, actions));
  return t;
}

namespace {

// loadRig("background-torch", layer, x, y), as the mansions' background scripts place it.
const bool registered = [] {
  // Runs during static initialization, so the rig gets its name without an explicit call.
  Registry::instance().addRig("background-torch", [](Environment& env, const Args& args) -> Results {
    TorchDef def;
    // Without a handle as first argument the layer stays null and buildTorch raises; a missing or
    // non-number x or y just stays 0.
    if (!args.empty() && args[0].kind() == lua::Value::Kind::Handle)
      def.layer = args[0].asHandle().as<Layer>(content::kLayer);
    if (args.size() > 1 && args[1].isNumber()) def.x = args[1].asNumber();
    if (args.size() > 2 && args[2].isNumber()) def.y = args[2].asNumber();
    return {lua::Handle::of("Group", buildTorch(env, def).group)};
  });
  return true;
}();

}  // namespace
}  // namespace game
