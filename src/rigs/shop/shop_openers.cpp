#include "rigs/shop/shop_openers.hpp"

#include "code/context.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/scene.hpp"
#include "engine/log.hpp"
#include "lua/native_function.hpp"
#include "lua/runtime.hpp"

namespace game::shop {

lua::Value callbackValue(std::function<void(const std::string& id)> fn) {
  auto* c = GameContext::current();
  if (!fn || !c || !c->lua) return {};
  return lua::Value(c->lua->makeFunction("shopCallback", [fn](lua::Args& args) -> std::vector<lua::Value> {
    fn(args.optString(1).value_or(""));
    return {};
  }));
}

eng::Task<> openShopHub(lua::Value costumeCallback, lua::Value trailCallback) {
  auto* c = GameContext::current();
  if (!c || !c->nav) co_return;
  std::shared_ptr<Scene> hub;
  try {
    hub = c->nav->loadScene("scene-menu-store", {costumeCallback, trailCallback});
  } catch (const std::exception& e) {
    eng::logLine(std::string("error: ") + e.what());
    co_return;
  }
  c->nav->pushScene(hub);
  co_await hub->waitEvent();
  c->nav->popScene();
  if (c->nav->runGarbageCollector) c->nav->runGarbageCollector();
}

}  // namespace game::shop
