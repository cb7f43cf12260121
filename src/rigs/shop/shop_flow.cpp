#include "rigs/shop/shop_flow.hpp"

#include "code/context.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/scene.hpp"
#include "engine/log.hpp"
#include "engine/number_text.hpp"
#include "lua/function_ref.hpp"
#include "rigs/menu/menu_dialog_popup.hpp"
#include "rigs/shop/shop_texts.hpp"

namespace game::shop {

std::string purchaseQuestion(const std::string& name, double price) {
  return "Purchase " + name + " for " + eng::numberText(price) + " coins?";
}

namespace {
eng::Task<std::shared_ptr<PopupBox>> openBox(Environment& env, std::shared_ptr<Layer> layer, std::string text,
                                             PopupBoxKind kind) {
  MenuDialogPopupDef def;
  def.layer = std::move(layer);
  def.text = std::move(text);
  def.kind = kind;
  co_return co_await loadMenuDialogPopup(env, def);
}
}  // namespace

eng::Task<bool> confirm(Environment& env, std::shared_ptr<Layer> layer, std::string text) {
  // The box holds nothing of its caller; the wait holds the box. It ends with the thread that
  // waits, which the caller's scene stops at its clean-up.
  auto box = co_await openBox(env, std::move(layer), std::move(text), PopupBoxKind::ConfirmDeny);
  while (!box->result) co_await eng::nextFrame();
  co_return *box->result;
}

eng::Task<> notice(Environment& env, std::shared_ptr<Layer> layer, std::string text) {
  auto box = co_await openBox(env, std::move(layer), std::move(text), PopupBoxKind::DismissOnly);
  while (!box->result) co_await eng::nextFrame();
}

eng::Task<std::optional<int>> runPopup(std::string scene, std::vector<lua::Value> args) {
  Navigator& nav = *ctx().nav;
  std::shared_ptr<Scene> popup;
  try {
    popup = nav.loadScene(scene, args);
  } catch (const std::exception& e) {
    eng::logLine(std::string("error: ") + e.what());
    co_return std::nullopt;
  }
  nav.pushPopup(popup);
  co_await popup->waitEvent();
  const auto event = popup->lastEvent;
  nav.popScene();
  co_return event;
}

eng::Task<> offerMoreCoins(double uvX, double uvY) {
  if (ctx().flags.KINDLE_DEVICE.value_or(false)) {
    Navigator& nav = *ctx().nav;
    try {
      nav.pushPopup(nav.loadScene("scene-message-ok", {lua::Value(0), lua::Value(0), lua::Value(texts::kGetMoreCoins),
                                                       lua::Value(texts::kOpenCoinStoreAction)}));
    } catch (const std::exception& e) {
      eng::logLine(std::string("error: ") + e.what());
    }
    co_return;
  }
  std::string poor = "scene-menu-poor";
  const auto chosen = co_await runPopup(poor, {});
  if (chosen == kPoorFreeCoins) {
    std::string freeCoins = "scene-menu-free-coins";
    co_await runPopup(freeCoins, {});
  } else if (chosen == kPoorBuyCoins) {
    std::string coins = "scene-menu-store-coins";
    std::vector<lua::Value> args{lua::Value(uvX), lua::Value(uvY)};
    co_await runPopup(coins, std::move(args));
  }
}

void callBack(const lua::Value& fn, const std::string& id) {
  if (!fn.isFunction()) return;
  try {
    fn.asFunction().call({lua::Value(id)});
  } catch (const std::exception& e) {
    eng::logLine(std::string("error: ") + e.what());
  }
}

}  // namespace game::shop
