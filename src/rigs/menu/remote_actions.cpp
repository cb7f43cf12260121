/*
 * Turns an action name received as text into something the game does: open a shop scene, a web
 * address or the market page. runRemoteAction looks the name up in the table, logs the event with
 * its source, then either opens an address or waits while openShop shows a scene. Names outside
 * the table are ignored, so the table is the list of what a remote item may trigger.
 */
#include "rigs/menu/remote_actions.hpp"

#include <vector>

#include "code/context.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/scene.hpp"
#include "engine/log.hpp"
#include "engine/platform/platform.hpp"
#include "lua/native_function.hpp"
#include "lua/runtime.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "shell/start/online.hpp"

namespace game::menu {

// Each row pairs the action name with its log event, and an empty event means none is logged. The
// table is built once and stays put, so pointers to its rows remain valid.
const std::vector<RemoteActionInfo>& remoteActions() {
  static const std::vector<RemoteActionInfo> table = {
      {"NONE", ""},
      {"openStore", "mainStore"},
      {"openCoinStore", "coinStore"},
      {"openItemStore", "itemStore"},
      {"openWearStore", "hatStore"},
      {"openMarket", "pelloquinInMarket"},
      {"openURL", "openedURL"},
  };
  return table;
}

bool isRemoteAction(std::string_view name) {
  for (const auto& a : remoteActions())
    if (a.name == name) return true;
  return false;
}

namespace {

// A costume callback as a shop's argument (a function value, or nil).
lua::Value costumeArg(const CostumeCallback& cb) {
  // An empty callback becomes nil, as does any callback when no Lua runtime is there to wrap it.
  if (!cb) return {};
  auto* c = GameContext::current();
  if (!c || !c->lua) return {};
  // The callback is captured by copy because the shop may call it long after this function has
  // returned. Without a string as first argument the call is ignored.
  return lua::Value(c->lua->makeFunction("costumeCallback", [cb](lua::Args& args) -> std::vector<lua::Value> {
    if (auto id = args.optString(1)) cb(*id);
    return {};
  }));
}

// Loads the shop, pushes it over the current scene, waits for its next event, pops it and collects.
eng::Task<> openShop(std::string scene, Args args) {
  // The arguments are taken by value, since the coroutine outlives the expression that started it.
  auto* c = GameContext::current();
  if (!c || !c->nav) co_return;
  std::shared_ptr<Scene> shop;
  try {
    shop = c->nav->loadScene(scene, args);
  } catch (const std::exception& e) {
    // A shop that fails to load is logged and the action ends before the push, so no scene is left
    // to pop.
    eng::logLine(std::string("error: ") + e.what());
    co_return;
  }
  c->nav->pushScene(shop);
  co_await shop->waitEvent();
  c->nav->popScene();
  if (c->nav->runGarbageCollector) c->nav->runGarbageCollector();
}

// The iOS flag is tested first, then Android; on other platforms there is no page and the caller
// logs that instead.
std::optional<std::string> marketPage() {
  auto* c = GameContext::current();
  auto* o = online();
  if (!c || !o) return std::nullopt;
  if (c->flags.DEVICE) return o->setting(std::string(setting::kMarketIosUrl));
  if (c->flags.ANDROID_DEVICE.value_or(false)) return o->setting(std::string(setting::kMarketAndroidUrl));
  return std::nullopt;
}

void openAddress(const std::string& url) {
  auto* c = GameContext::current();
  if (c && c->platform && c->platform->urls && c->platform->urls->available()) c->platform->urls->open(url);
}

}  // namespace

eng::Task<> runRemoteAction(std::string name, std::optional<std::string> value, std::string source,
                            CostumeCallback costumeCallback) {
  const RemoteActionInfo* info = nullptr;
  for (const auto& a : remoteActions())
    if (a.name == name) info = &a;
  if (!info) co_return;
  // For example, openStore from the source "ticker" is logged as "mainStore from ticker".
  const std::string event = info->event.empty() ? "" : std::string(info->event) + " from " + source;
  if (name == "NONE") {
    eng::logLine(std::string(texts::kNoAction));
  } else if (name == "openURL") {
    // Without an address the action ends before anything is logged.
    if (!value) co_return;
    eng::Json data;
    data["url"] = *value;
    logEvent(event, data);
    openAddress(*value);
  } else {
    logEvent(event);
    // The shop scene and its arguments (built outside the awaits: GCC mishandles braced lists there).
    std::string shop;
    Args args;
    if (name == "openStore") {
      shop = "scene-menu-store";
      // The position of the costume callback differs by shop: first argument here, third after two
      // zeros for the hat shop.
      args.push_back(costumeArg(costumeCallback));
    } else if (name == "openCoinStore") {
      shop = "scene-menu-store-coins";
      args = Args{lua::Value(0), lua::Value(0)};
    } else if (name == "openItemStore") {
      shop = "scene-menu-store-items";
      args = Args{lua::Value(0), lua::Value(0)};
    } else if (name == "openWearStore") {
      shop = "scene-menu-store-hats";
      args = Args{lua::Value(0), lua::Value(0), costumeArg(costumeCallback)};
    }
    // Of the names that get this far, openMarket alone leaves shop empty. A new table row needs
    // its own branch here, or it will be logged and do nothing more.
    if (!shop.empty()) {
      co_await openShop(shop, args);
    } else if (name == "openMarket") {
      if (auto page = marketPage())
        openAddress(*page);
      else
        eng::logLine(std::string(texts::kNoMarket));
    }
  }
}

}  // namespace game::menu
