/*
 * Turns loosely typed arguments into a popup and lets a thread watch for its end. build draws the
 * box and hands the sprites, the action and its value to inputLoop, which waits for a release on
 * OK or the close mark. On Android and Kindle the back handler is a second way out. Both ways pop
 * only while this popup is the current scene, so a scene above it is not removed by mistake.
 */
#include "scenes/menu/scene_message_ok.hpp"

#include "code/context.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/thread.hpp"
#include "engine/number_text.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "rigs/menu/menu_texts.hpp"
#include "rigs/menu/remote_actions.hpp"

namespace game {
namespace {

// A missing, nil or otherwise typed argument gives nullopt, so build can fall back to its default
// text. A number is accepted too and becomes its text.
std::optional<std::string> optText(const Args& a, std::size_t i) {
  if (i >= a.size() || a[i].isNil()) return std::nullopt;
  if (a[i].isString()) return a[i].asString();
  if (a[i].isNumber()) return eng::numberText(a[i].asNumber());
  return std::nullopt;
}

double optNumber(const Args& a, std::size_t i) { return i < a.size() && a[i].isNumber() ? a[i].asNumber() : 0; }

// What the input thread needs, copied into its coroutine. The scene is held weakly, so the waiting
// thread does not keep a closed popup alive.
struct Popup {
  std::weak_ptr<Scene> scene;
  std::shared_ptr<Layer> layer;
  std::shared_ptr<Sprite> ok, close;
  std::optional<std::string> action, value;
};

// Acts on a release while the popup is on top; returns after it removed itself.
eng::Task<> inputLoop(Popup p) {
  for (;;) {
    auto r = co_await menu::nextRelease(
        p.scene, [&](auto&) -> const eng::Layer& { return *p.layer; }, menu::lookWhileCurrent<Scene>);
    if (!r.released()) co_return;
    auto& scene = r.owner;
    const bool onOk = menu::hits(*p.ok, r.at), onClose = !onOk && menu::hits(*p.close, r.at);
    if (!onOk && !onClose) continue;
    if (!menu::claimTap()) continue;
    if (onOk && p.action) co_await menu::runRemoteAction(*p.action, p.value, "push");
    // The strong reference from the release is dropped before the scene is locked again, so the
    // check below does not succeed merely because this loop held the scene.
    scene.reset();
    // The popup is on top again once an action's shop has closed.
    if (auto s = lockLive(p.scene); s && menu::isCurrent(s)) ctx().nav->popScene();
    co_return;
  }
}

void build(MessageOkScene& scene, const Args& args) {
  auto& env = scene.env();
  const double x = optNumber(args, 0), y = optNumber(args, 1);
  const std::string message = menu::serverText(optText(args, 2).value_or(std::string(menu::texts::kNoMessage)), 400);
  const auto title = optText(args, 5);

  auto layer = makeLayer(env);
  auto thread = makeThread(env);
  auto click = makeSound(env, "resources/sound/Button_Click_1.wav");

  auto box = menu::group(env, x, y);
  auto frame = menu::picture(env, layer, "popUp", SD_POPUP_DIALOG_BOX, 0, 0, 990, box);
  frame->setScl(1.4, 1.4);
  menu::TextSpec t{"happyday16", 500, 200, 0, 0, 1000, eng::HAlign::Center, {1, 1, 1, 1}, ""};
  t.text = title ? menu::serverText(*title, 80) + "\n" + message : message;
  scene.shown = t.text;
  menu::text(env, layer, t, box);
  Popup p{scene.selfScene(),
          layer,
          menu::picture(env, layer, "popUp", 4, 0, -75, 1000, box),
          menu::picture(env, layer, "popUp", 25, 0, -50, 1000, box),
          optText(args, 3),
          optText(args, 4)};
  thread->run(inputLoop(p));

  std::weak_ptr<Scene> weak = scene.selfScene();
  std::weak_ptr<Thread> weakThread = thread;
  scene.onFocus = [weak, weakThread, click] {
    if (!menu::androidOrKindle()) return;
    menu::setBackHandler([weak, weakThread, click] {
      auto s = lockLive(weak);
      if (s && menu::isCurrent(s)) {
        click->play();
        // The input thread is stopped before the pop, so a release cannot start a second way out.
        if (auto input = weakThread.lock()) input->stop();
        s->navEvent(MessageOkScene::EVENT_DONE);
        ctx().nav->popScene();
      }
      return true;
    });
  };
  scene.pushLayer(layer);
}

const bool registered = [] {
  Registry::instance().addScene<MessageOkScene>("scene-message-ok", build);
  return true;
}();

}  // namespace
}  // namespace game
