#include "scenes/shop/scene_menu_store_coins.hpp"

#include "code/context.hpp"
#include "code/elements/registry.hpp"
#include "lua/function_ref.hpp"
#include "lua/runtime.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "rigs/shop/shop_flow.hpp"
#include "shell/game_state_store.hpp"

namespace game {
namespace {

void showBalance(ListShopScene& s) {
  auto* gs = menu::state();
  s.frame->showBalance(gs ? gs->coins : 0);
}

// Handed to the free-coins popup: tells the caller first, then shows the new balance at once
// (the screen's own refresh waits while the popup is open). A reward that arrives after the store
// has closed still reaches the caller and touches nothing of the store.
lua::Value coinsChangedHandler(const WeakListShop& weak) {
  auto* c = GameContext::current();
  if (!c || !c->lua) return {};
  return lua::Value(c->lua->makeFunction("onCoinsChanged", [weak](lua::Args&) -> std::vector<lua::Value> {
    lua::Value callerHandler;
    if (auto s = weak.lock()) callerHandler = s->callback;
    if (callerHandler.isFunction()) callerHandler.asFunction().call();
    if (auto s = lockLive(weak)) showBalance(*s);
    return {};
  }));
}

eng::Task<> actOnRow(WeakListShop weak, std::size_t i) {
  auto s = lockLive(weak);
  if (!s || i >= s->rows.size() || s->rows[i].id != "tapjoy") co_return;
  s.reset();
  std::string freeCoins = "scene-menu-free-coins";
  std::vector<lua::Value> args{lua::Value(0), lua::Value(0), coinsChangedHandler(weak)};
  co_await shop::runPopup(freeCoins, std::move(args));
}

void build(MenuStoreCoinsScene& scene, const Args& args) {
  buildListShop(scene, args, MenuStoreCoinsScene::kTitle);
  // No free coins on Kindle: the list stays empty.
  if (!ctx().flags.KINDLE_DEVICE.value_or(false))
    for (const auto& offer : MenuStoreCoinsScene::kOffers)
      addRow(scene, offer.picture, offer.text, 0, offer.prodId, false, true);
  scene.actOnRow = actOnRow;
  startListShop(scene);
}

const bool registered = [] {
  Registry::instance().addScene<MenuStoreCoinsScene>("scene-menu-store-coins", build);
  return true;
}();

}  // namespace
}  // namespace game
