/*
 * Drives a scrolling shop screen from construction to closing. The calls have an order: building
 * creates the layer, frame and empty list, rows are then attached to those, and starting refreshes
 * the rows, launches the input coroutine and pushes the layer. From then on the coroutine owns the
 * control flow, turning each release into a drag's end, a close or a row's action. It reaches the
 * scene through a weak pointer, so a screen that goes away ends the loop rather than being kept
 * alive by it.
 */
#include "scenes/shop/list_shop.hpp"

#include "code/context.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "rigs/shop/shop_flow.hpp"
#include "rigs/shop/shop_texts.hpp"
#include "shell/game_state_store.hpp"

namespace game {
namespace {

eng::Task<> inputLoop(WeakListShop weak) {
  for (;;) {
    auto r = co_await menu::nextRelease(
        weak, [](auto& s) -> const eng::Layer& { return *s->layer; },
        [](const std::shared_ptr<ListShopScene>& s) {
          auto* gs = menu::state();
          s->frame->showBalance(gs ? gs->coins : 0);
          s->list->drag(*s->layer);
          return menu::ReleaseStep::Look;
        });
    if (!r.released()) co_return;
    auto s = std::move(r.owner);
    {
      // The group and limit are copied out so the scene can be let go during the spring animation.
      // It may be destroyed meanwhile, hence the new lock and the exit when that fails.
      auto group = s->list->group;
      const double limit = s->list->limit();
      s.reset();
      co_await shop::springBack(group, limit);
      s = lockLive(weak);
      if (!s) co_return;
    }
    // The drag flag must be read before it is cleared, or the release that ends a scroll would
    // count as a tap on whatever lies under it.
    const bool tap = !s->list->dragged && menu::takesTouch(s);
    s->list->dragged = false;
    s->list->last.reset();
    if (!tap) continue;
    if (s->frame->close && menu::hits(*s->frame->close, r.at)) {
      if (!menu::claimTap()) continue;
      s->click->play();
      s->navEvent(ListShopScene::EVENT_DONE);
      co_return;
    }
    for (std::size_t i = 0; i < s->rows.size(); ++i) {
      if (!menu::hits(*s->rows[i].icon, r.at)) continue;
      if (!menu::claimTap()) break;
      s->click->play();
      // The action is copied because it is stored in the scene, which may be destroyed once the
      // lock is dropped; the copy keeps the callable alive while it runs.
      auto act = s->actOnRow;
      s.reset();
      if (act) co_await act(weak, i);
      break;
    }
  }
}

lua::Value callbackArg(const Args& args, std::size_t i) {
  return i < args.size() && args[i].isFunction() ? args[i] : lua::Value();
}

}  // namespace

void buildListShop(ListShopScene& scene, const Args& args, const std::string& title) {
  auto& env = scene.env();
  const double uvX = menu::numberArg(args, 0), uvY = menu::numberArg(args, 1);
  scene.callback = callbackArg(args, 2);
  scene.layer = makeLayer(env);
  scene.click = makeSound(env, shop::texts::kClickSound);
  scene.purchase = makeSound(env, shop::texts::kPurchaseSound);
  scene.frame = shop::loadShopFrame(env, shop::ShopFrameDef{scene.layer, uvX, uvY, title, true});
  scene.list = shop::loadShopList(env);
}

shop::ShopRow& addRow(ListShopScene& scene, unsigned picture, const std::string& text, double price,
                      const std::string& id, bool secondLine, bool plain) {
  shop::ShopRowDef d;
  d.layer = scene.layer;
  d.list = scene.list->group;
  d.picture = picture;
  d.text = text;
  d.price = price;
  d.id = id;
  // The count is read before it is raised below, so it is this row's own index.
  d.y = shop::rowY(scene.list->n);
  d.secondLine = secondLine;
  d.plain = plain;
  scene.rows.push_back(shop::makeShopRow(scene.env(), d));
  ++scene.list->n;
  // The rows show only inside the list's panel: one scrolled below it is cut at its bottom edge.
  if (scene.frame && scene.frame->listPanel)
    if (auto b = scene.frame->listPanel->getBounds()) {
      // The panel's bounds are in its own model space, so both corners are converted to world
      // space before the clip rectangle is made.
      const auto lo = scene.frame->listPanel->modelToWorld(b->xMin(), b->yMin());
      const auto hi = scene.frame->listPanel->modelToWorld(b->xMax(), b->yMax());
      const auto clip = eng::Rect::spanning(lo.x, lo.y, hi.x, hi.y);
      auto& r = scene.rows.back();
      for (eng::Prop* p : std::initializer_list<eng::Prop*>{r.icon.get(), r.statusIconOne.get(), r.statusIconTwo.get(),
                                                            r.textbox.get(), r.statusText.get(), r.subText.get()})
        if (p) p->setClipRect(clip);
    }
  // The reference points into the rows vector, so adding another row may invalidate it.
  return scene.rows.back();
}

void startListShop(ListShopScene& scene) {
  if (scene.refreshRows) scene.refreshRows(scene);
  WeakListShop weak = std::static_pointer_cast<ListShopScene>(scene.selfScene());
  scene.input = makeThread(scene.env());
  scene.input->run(inputLoop(weak));
  // The focus handler is stored in the scene itself; capturing strong pointers here would make a
  // cycle that keeps the scene alive.
  std::weak_ptr<Scene> self = scene.selfScene();
  std::weak_ptr<Sound> click = scene.click;
  std::weak_ptr<Thread> input = scene.input;
  auto installBack = [self, click, input] {
    shop::installLeavingBackKey(self, click, input, ListShopScene::EVENT_DONE);
  };
  installBack();
  scene.onFocus = installBack;
  scene.pushLayer(scene.layer);
}

eng::Task<> offerMoreCoins(WeakListShop weak) {
  double uvX = 0, uvY = 0;
  // The lock lasts only for this statement, so the flow below does not hold the shop. If the shop
  // is already gone, the flow still runs, with offsets of 0 and 0.
  if (auto s = lockLive(weak)) std::tie(uvX, uvY) = s->frame->patternOffset();
  co_await shop::offerMoreCoins(uvX, uvY);
}

}  // namespace game
