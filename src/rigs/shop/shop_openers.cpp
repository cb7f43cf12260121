/*
 * Wraps C++ functions as Lua values and runs the shop hub with two such callbacks, suspending the
 * caller until the hub has closed.
 */
#include "rigs/shop/shop_openers.hpp"

#include "code/context.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/scene.hpp"
#include "engine/log.hpp"
#include "lua/native_function.hpp"
#include "lua/runtime.hpp"
#include "rigs/shop/shop_flow.hpp"

namespace game::shop {

lua::Value callbackValue(std::function<void(const std::string& id)> fn) {
  auto* c = GameContext::current();
  if (!fn || !c || !c->lua) return {};
  return lua::Value(c->lua->makeFunction("shopCallback", [fn](lua::Args& args) -> std::vector<lua::Value> {
    // Lua arguments count from 1; a call without an id reaches fn as an empty string.
    fn(args.optString(1).value_or(""));
    return {};
  }));
}

eng::Task<> openShopHub(lua::Value costumeCallback, lua::Value trailCallback) {
  auto* c = GameContext::current();
  if (!c || !c->nav) co_return;
  std::string hub = "scene-menu-store";
  std::vector<lua::Value> args{std::move(costumeCallback), std::move(trailCallback)};
  co_await runScreen(std::move(hub), std::move(args));
  // Collection waits until runScreen has popped the hub; the hook may be unset, hence the check.
  if (c->nav->runGarbageCollector) c->nav->runGarbageCollector();
}

}  // namespace game::shop
