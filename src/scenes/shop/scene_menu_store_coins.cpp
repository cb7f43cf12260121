#include "scenes/shop/scene_menu_store_coins.hpp"

#include "code/context.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/registry.hpp"
#include "engine/log.hpp"
#include "lua/function_ref.hpp"
#include "lua/runtime.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "shell/game_state_store.hpp"

namespace game {
namespace {

using Weak = std::weak_ptr<MenuStoreCoinsScene>;

std::shared_ptr<MenuStoreCoinsScene> lockScene(const Weak& weak) {
  auto s = weak.lock();
  return s && !s->cleaned() ? s : nullptr;
}

void showBalance(MenuStoreCoinsScene& s) {
  auto* gs = menu::state();
  s.frame->showBalance(gs ? gs->coins : 0);
}

// Handed to the free-coins popup: tells the caller first, then shows the new balance at once
// (the screen's own refresh waits while the popup is open). A reward that arrives after the store
// has closed still reaches the caller and touches nothing of the store.
lua::Value coinsChangedHandler(const Weak& weak) {
  auto* c = GameContext::current();
  if (!c || !c->lua) return {};
  return lua::Value(c->lua->makeFunction("onCoinsChanged", [weak](lua::Args&) -> std::vector<lua::Value> {
    lua::Value callerHandler;
    if (auto s = weak.lock()) callerHandler = s->onCoinsChanged;
    if (callerHandler.isFunction()) callerHandler.asFunction().call();
    if (auto s = lockScene(weak)) showBalance(*s);
    return {};
  }));
}

// The free-coins popup at (0, 0), pushed over the store and waited for; a popup that cannot be
// loaded is logged and the store goes on.
eng::Task<> openFreeCoins(Args args) {
  Navigator& nav = *ctx().nav;
  std::shared_ptr<Scene> popup;
  try {
    popup = nav.loadScene("scene-menu-free-coins", args);
  } catch (const std::exception& e) {
    eng::logLine(std::string("error: ") + e.what());
    co_return;
  }
  nav.pushPopup(popup);
  co_await popup->waitEvent();
  nav.popScene();
}

eng::Task<> inputLoop(Weak weak) {
  for (;;) {
    co_await eng::nextFrame();
    auto s = lockScene(weak);
    if (!s) co_return;
    showBalance(*s);
    s->list->drag(*s->layer);
    const auto at = menu::releasedOn(*s->layer);
    if (!at) continue;
    {
      auto group = s->list->group;
      const double limit = s->list->limit();
      s.reset();
      co_await shop::springBack(group, limit);
      s = lockScene(weak);
      if (!s) co_return;
    }
    const bool tap = !s->list->dragged && menu::isCurrent(s);
    s->list->dragged = false;
    s->list->last.reset();
    if (!tap) continue;
    if (s->frame->close && menu::hits(*s->frame->close, *at)) {
      if (!menu::claimTap()) continue;
      s->click->play();
      s->navEvent(MenuStoreCoinsScene::EVENT_DONE);
      co_return;
    }
    for (const auto& row : s->rows) {
      if (!menu::hits(*row.icon, *at)) continue;
      if (!menu::claimTap()) break;
      s->click->play();
      if (row.prodId == "tapjoy") {
        Args args{lua::Value(0), lua::Value(0), coinsChangedHandler(weak)};
        s.reset();
        co_await openFreeCoins(std::move(args));
      }
      break;
    }
  }
}

void build(MenuStoreCoinsScene& scene, const Args& args) {
  auto& env = scene.env();
  const double uvX = menu::numberArg(args, 0), uvY = menu::numberArg(args, 1);
  if (args.size() > 2 && args[2].isFunction()) scene.onCoinsChanged = args[2];
  scene.layer = makeLayer(env);
  auto& L = scene.layer;
  scene.click = makeSound(env);
  scene.click->load("resources/sound/Button_Click_1.wav");
  scene.frame = shop::loadShopFrame(env, shop::ShopFrameDef{L, uvX, uvY, MenuStoreCoinsScene::kTitle, true});

  scene.list = shop::loadShopList(env);
  const bool kindle = ctx().flags.KINDLE_DEVICE.value_or(false);
  for (const auto& offer : MenuStoreCoinsScene::kOffers) {
    if (kindle) break;  // no free coins on Kindle: the list stays empty
    const double y = shop::rowY(scene.list->n);
    auto icon = menu::picture(env, L, "itemStore", offer.picture, 0, y, 3, scene.list->group);
    icon->decorateAsUIObject();
    auto name = menu::text(env, L, menu::textSpec("happyday22", 600, 128, 175, y - 35, 3), scene.list->group);
    name->decorateAsUIObject();
    name->setText(offer.text);
    scene.rows.push_back({icon, offer.prodId});
    ++scene.list->n;
  }

  Weak weak = std::static_pointer_cast<MenuStoreCoinsScene>(scene.selfScene());
  scene.input = makeThread(env);
  scene.input->run(inputLoop(weak));
  auto installBack = [weak] {
    if (!menu::androidOrKindle()) return;
    menu::setBackHandler([weak] {
      if (auto s = lockScene(weak)) {
        s->click->play();
        s->input->stop();
        s->navEvent(MenuStoreCoinsScene::EVENT_DONE);
      }
      return true;
    });
  };
  installBack();
  scene.onFocus = installBack;
  scene.pushLayer(L);
}

const bool registered = [] {
  Registry::instance().addScene<MenuStoreCoinsScene>("scene-menu-store-coins", build);
  return true;
}();

}  // namespace
}  // namespace game
