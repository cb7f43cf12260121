/*
 * Shows a hub of three shop buttons and runs the shop the player picks. The input loop matches a
 * release to one of three ShopButton records and waits for shop::runScreen before it listens
 * again, so it runs one shop at a time. The scene is let go before that wait. Close raises
 * EVENT_DONE and ends the loop.
 */
#include "scenes/shop/scene_menu_store.hpp"

#include "code/context.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/registry.hpp"
#include "engine/log.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "rigs/shop/shop_flow.hpp"
#include "shell/game_state_store.hpp"

namespace game {
namespace {

using Weak = std::weak_ptr<MenuStoreScene>;

// The event logged on a tap, and the registered name of the scene to run.
struct ShopButton {
  const char* event;
  const char* scene;
};
constexpr ShopButton kItems{"itemStore from mainStore", "scene-menu-store-items"};
constexpr ShopButton kWear{"hatStore from mainStore", "scene-menu-store-hats"};
constexpr ShopButton kCoins{"coinStore from mainStore", "scene-menu-store-coins"};

eng::Task<> inputLoop(Weak weak) {
  for (;;) {
    auto r = co_await menu::nextRelease(
        weak, [](auto& s) -> const eng::Layer& { return *s->layer; },
        [](const std::shared_ptr<MenuStoreScene>& s) {
          auto* gs = menu::state();
          // Redrawn while the loop waits, so coins spent or won in a shop show here once it waits
          // again.
          s->frame->showBalance(gs ? gs->coins : 0);
          return menu::lookWhileCurrent(s);
        });
    if (!r.released()) co_return;
    auto& s = r.owner;
    if (s->frame->close && menu::hits(*s->frame->close, r.at)) {
      if (!menu::claimTap()) continue;
      s->click->play();
      s->navEvent(MenuStoreScene::EVENT_DONE);
      // Ends the loop, so no later tap can open a shop after the event.
      co_return;
    }
    const auto [uvX, uvY] = s->frame->patternOffset();
    const ShopButton* chosen = nullptr;
    // The offset comes first and the callback third; the coin store gets the offset alone.
    Args args{lua::Value(uvX), lua::Value(uvY)};
    if (menu::hits(*s->itemsButton, r.at)) {
      chosen = &kItems;
      args.push_back(s->trailCallback);
    } else if (menu::hits(*s->wearButton, r.at)) {
      chosen = &kWear;
      args.push_back(s->costumeCallback);
    } else if (menu::hits(*s->coinsButton, r.at)) {
      chosen = &kCoins;
    }
    if (!chosen || !menu::claimTap()) continue;
    s->click->play();
    menu::logEvent(chosen->event);
    // Drops the scene before the long wait. What runScreen needs is in name and args, which belong
    // to this coroutine.
    s.reset();
    std::string name = chosen->scene;
    co_await shop::runScreen(std::move(name), std::move(args));
  }
}

// Gives nil for an argument that is missing or not a function.
lua::Value callbackArg(const Args& args, std::size_t i) {
  return i < args.size() && args[i].isFunction() ? args[i] : lua::Value();
}

void build(MenuStoreScene& scene, const Args& args) {
  auto& env = scene.env();
  scene.costumeCallback = callbackArg(args, 0);
  scene.trailCallback = callbackArg(args, 1);
  scene.layer = makeLayer(env);
  auto& L = scene.layer;
  scene.click = makeSound(env, "resources/sound/Button_Click_1.wav");
  scene.frame = shop::loadShopFrame(env, shop::ShopFrameDef{L, 0, 0, MenuStoreScene::kTitle, false});

  auto button = [&](unsigned picture, double x) {
    auto b = menu::picture(env, L, "itemStore", picture, x, 0, 7, nullptr, true);
    b->decorateAsUIObject();
    menu::pressFeedback(b);
    return b;
  };
  scene.itemsButton = button(49, -290);
  scene.wearButton = button(50, 0);
  scene.coinsButton = button(51, 290);

  Weak weak = std::static_pointer_cast<MenuStoreScene>(scene.selfScene());
  scene.input = makeThread(env);
  scene.input->run(inputLoop(weak));
  std::weak_ptr<Scene> self = scene.selfScene();
  std::weak_ptr<Sound> click = scene.click;
  std::weak_ptr<Thread> input = scene.input;
  // The scene owns this function, so it captures weak pointers: a strong one to the scene would
  // keep it alive for good.
  scene.onFocus = [self, click, input] {
    eng::logLine(MenuStoreScene::kOnFocusLog);
    shop::installLeavingBackKey(self, click, input, MenuStoreScene::EVENT_DONE);
  };
  scene.pushLayer(L);
}

const bool registered = [] {
  Registry::instance().addScene<MenuStoreScene>("scene-menu-store", build);
  return true;
}();

}  // namespace
}  // namespace game
