#include "scenes/shop/scene_menu_poor.hpp"

#include "code/context.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/thread.hpp"
#include "rigs/menu/menu_kit.hpp"

namespace game {
namespace {

// The box and its buttons are pictures of the popUp deck, all at the group's origin: each carries
// its own place within the box.
constexpr unsigned kBox = 14, kFreeCoins = 16, kBuyCoins = 15, kClose = 26;

// Raises the event of the first button under a release while the popup is on top.
eng::Task<> inputLoop(std::weak_ptr<MenuPoorScene> weak, std::shared_ptr<Layer> layer) {
  for (;;) {
    auto r = co_await menu::nextRelease(
        weak, [&](auto&) -> const eng::Layer& { return *layer; }, menu::lookWhileCurrent<MenuPoorScene>);
    if (!r.released()) co_return;
    auto& s = r.owner;
    std::optional<int> ev;
    if (menu::hits(*s->freeCoins, r.at))
      ev = MenuPoorScene::EVENT_FREE_COINS;
    else if (menu::hits(*s->buyCoins, r.at))
      ev = MenuPoorScene::EVENT_BUY_COINS;
    else if (menu::hits(*s->close, r.at))
      ev = MenuPoorScene::EVENT_DONE;
    if (ev && menu::claimTap()) s->navEvent(*ev);
  }
}

void build(MenuPoorScene& scene, const Args& args) {
  auto& env = scene.env();
  const double x = menu::numberArg(args, 0), y = menu::numberArg(args, 1);
  auto layer = makeLayer(env);
  auto thread = makeThread(env);

  auto box = menu::group(env, x, y);
  menu::picture(env, layer, "popUp", kBox, 0, 0, 1, box);
  scene.freeCoins = menu::picture(env, layer, "popUp", kFreeCoins, 0, 0, 2, box);
  scene.buyCoins = menu::picture(env, layer, "popUp", kBuyCoins, 0, 0, 2, box);
  scene.close = menu::picture(env, layer, "popUp", kClose, 0, 0, 2, box);
  // White on the dark box, as every popup's text.
  auto title = menu::textSpec("happyday16", 400, 100, 0, 40, 3, eng::HAlign::Center);
  title.text = MenuPoorScene::kTitle;
  menu::text(env, layer, title, box);

  auto weak = std::weak_ptr<MenuPoorScene>(std::static_pointer_cast<MenuPoorScene>(scene.selfScene()));
  thread->run(inputLoop(weak, layer));
  scene.onFocus = [weak] {
    if (!ctx().flags.ANDROID_DEVICE.value_or(false)) return;
    menu::setBackHandler([weak] {
      if (auto s = lockLive(weak)) s->navEvent(MenuPoorScene::EVENT_DONE);
      return true;
    });
  };
  scene.pushLayer(layer);
}

const bool registered = [] {
  Registry::instance().addScene<MenuPoorScene>("scene-menu-poor", build);
  return true;
}();

}  // namespace
}  // namespace game
