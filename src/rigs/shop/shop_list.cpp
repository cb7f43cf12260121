/*
 * Moves the row group with the finger, frame by frame, and eases it back on release. drag sets
 * dragged but does not clear it, so that is left to the caller.
 */
#include "rigs/shop/shop_list.hpp"

#include <cmath>

#include "code/context.hpp"
#include "rigs/menu/menu_kit.hpp"

namespace game::shop {

double ShopList::limit() const {
  // With 10 rows this is |7 * -135 + 86 - 25| = 884 design units, times the vertical UI scale.
  return std::abs((n - 3) * -kRowPitch + kFirstRowY - 25) * ctx().screen.logical.uiScaleY;
}

void ShopList::drag(const Layer& layer) {
  const auto t = menu::touch();
  if (!t.wentDown && !t.held) return;
  const auto p = menu::pointOn(layer);
  if (t.wentDown || !last) {
    last = p;
    return;
  }
  const double dy = p.y - last->y;
  // Below the threshold last stays put, so slow moves add up: 5 units and then 4 more shift the
  // group by 9.
  if (std::abs(dy) > kDragThreshold) {
    const auto at = group->getLoc();
    group->setLoc(at.x, at.y + dy);
    last = p;
    dragged = true;
  }
}

std::shared_ptr<ShopList> loadShopList(Environment& env) {
  auto l = std::make_shared<ShopList>();
  l->group = menu::group(env, 0, 0);
  return l;
}

eng::Task<> springBack(std::shared_ptr<Group> group, double limit) {
  const double y = group->getLoc().y;
  if (y < 0)
    co_await menu::seekLoc(group, 0, 0, kSpringSeconds, eng::Ease::EaseIn);
  else if (y > limit)
    co_await menu::seekLoc(group, 0, limit, kSpringSeconds, eng::Ease::EaseIn);
}

}  // namespace game::shop
