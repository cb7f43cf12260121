/*
 * The shops' waiting steps run here as coroutines that put up a box or a scene, suspend until the
 * player has answered and hand the answer to their caller. confirm and notice share openBox and
 * poll the box once a frame, while runPopup and runScreen share runPushed, which waits for the
 * scene's event. offerMoreCoins chains such popups by the event the first one returns. The rest
 * are plain helpers for video ads, the back key and Lua callbacks.
 */
#include "rigs/shop/shop_flow.hpp"

#include "code/context.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/scene.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/thread.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/log.hpp"
#include "engine/number_text.hpp"
#include "engine/platform/platform.hpp"
#include "lua/function_ref.hpp"
#include "rigs/menu/menu_dialog_popup.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "rigs/shop/shop_texts.hpp"

namespace game::shop {

std::string purchaseQuestion(const std::string& name, double price) {
  return "Purchase " + name + " for " + eng::numberText(price) + " coins?";
}

namespace {
// Layer and text come by value so that the coroutine owns them while loading suspends; env is only
// a reference and must outlive the wait.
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
  // The loop tests whether an answer exists, not which one it is, so a No ends it too and the
  // optional is set here.
  co_return *box->result;
}

eng::Task<> notice(Environment& env, std::shared_ptr<Layer> layer, std::string text) {
  auto box = co_await openBox(env, std::move(layer), std::move(text), PopupBoxKind::DismissOnly);
  while (!box->result) co_await eng::nextFrame();
}

namespace {
// Loads the scene, pushes it (as a popup or a screen), waits for its event and removes it.
eng::Task<std::optional<int>> runPushed(std::string scene, std::vector<lua::Value> args, bool popup) {
  Navigator& nav = *ctx().nav;
  std::shared_ptr<Scene> pushed;
  try {
    pushed = nav.loadScene(scene, args);
  } catch (const std::exception& e) {
    // Nothing has been pushed at this point, so this way out needs no popScene.
    eng::logLine(std::string("error: ") + e.what());
    co_return std::nullopt;
  }
  if (popup)
    nav.pushPopup(pushed);
  else
    nav.pushScene(pushed);
  co_await pushed->waitEvent();
  // The event is copied before the scene is removed. popScene is not told which scene to take, so
  // whatever was pushed above this one must be gone by now.
  const auto event = pushed->lastEvent;
  nav.popScene();
  co_return event;
}
}  // namespace

eng::Task<std::optional<int>> runPopup(std::string scene, std::vector<lua::Value> args) {
  co_return co_await runPushed(std::move(scene), std::move(args), true);
}

eng::Task<std::optional<int>> runScreen(std::string scene, std::vector<lua::Value> args) {
  co_return co_await runPushed(std::move(scene), std::move(args), false);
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
  // An empty optional equals no int, so a popup that failed to load ends the flow here without a
  // further popup, just as kPoorDone does.
  if (chosen == kPoorFreeCoins) {
    std::string freeCoins = "scene-menu-free-coins";
    co_await runPopup(freeCoins, {});
  } else if (chosen == kPoorBuyCoins) {
    std::string coins = "scene-menu-store-coins";
    std::vector<lua::Value> args{lua::Value(uvX), lua::Value(uvY)};
    co_await runPopup(coins, std::move(args));
  }
}

std::string zoneArg(const std::vector<lua::Value>& args, std::size_t i, const std::string& fallback) {
  // A string is passed on as it is, even an empty one. i counts from 0, and a list too short for
  // it gives the fallback.
  if (i < args.size() && args[i].isString()) return args[i].asString();
  if (i < args.size() && args[i].isNumber()) return eng::numberText(args[i].asNumber());
  return fallback;
}

void playVideo(const std::string& zone) {
  auto& c = ctx();
  if (c.flags.ANDROID_DEVICE.value_or(false) && c.soundOn && c.mixer) c.mixer->setMasterVolume(0);
  if (c.platform && c.platform->videoAds) c.platform->videoAds->playVideo(zone, false, false);
}

void installLeavingBackKey(std::weak_ptr<Scene> scene, std::weak_ptr<Sound> click, std::weak_ptr<Thread> input,
                           int doneEvent) {
  // Android and Kindle have a back key; on the desktop Escape stands in for it, and only while the
  // screen is on top (a desktop popup over it installs no key of its own).
  const bool desktop = isDesktop(ctx().host);
  if (!menu::androidOrKindle() && !desktop) return;
  // The handler captures weak pointers only, so it keeps neither the scene nor its sound and
  // thread alive. They are locked at the key press; a sound or thread that is gone is skipped and
  // the done event is still raised.
  menu::setBackHandler([scene, click, input, doneEvent, desktop] {
    auto s = lockLive(scene);
    if (!s) return true;
    if (desktop && !menu::isCurrent(s)) return false;
    if (auto c = click.lock()) c->play();
    if (auto t = input.lock()) t->stop();
    s->navEvent(doneEvent);
    return true;
  });
}

void callBack(const lua::Value& fn, const std::string& id) {
  // Nil, which callbackValue gives for an empty function, is passed over without a log line.
  if (!fn.isFunction()) return;
  try {
    fn.asFunction().call({lua::Value(id)});
  } catch (const std::exception& e) {
    eng::logLine(std::string("error: ") + e.what());
  }
}

}  // namespace game::shop
