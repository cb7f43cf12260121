/*
 * Shows a two-button panel until the next release, then hides it. show enters the open state,
 * which marks the popup active, waits for one release, calls the platform service if a button was
 * hit, and moves to the closed state, which hides the group and clears the flag. Both scripts hold
 * the popup weakly, so its creator must keep it.
 */
#include "rigs/menu/menu_gamecenter.hpp"

#include "code/context.hpp"
#include "engine/log.hpp"
#include "engine/platform/platform.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/menu/menu_kit.hpp"

namespace game {
namespace {

// Gives nullptr unless the platform has the service, USE_GAMECENTER is set and true, and the
// service reports itself available. The platform keeps ownership.
eng::GameCenter* gameCenter() {
  auto* c = GameContext::current();
  if (!c || !c->platform || !c->platform->gameCenter || !c->flags.USE_GAMECENTER.value_or(false)) return nullptr;
  return c->platform->gameCenter->available() ? c->platform->gameCenter.get() : nullptr;
}

}  // namespace

void GameCenterPopup::show() {
  eng::logLine("showing gc");
  if (!active) machine_->goTo(open_);
}

eng::Task<> GameCenterPopup::open(std::weak_ptr<GameCenterPopup> weak) {
  if (auto p = weak.lock()) {
    p->active = true;
    p->group->setVisible(true);
  }
  // The wait skips to the next frame before it looks, so the release that opened the panel cannot
  // also close it.
  auto r = co_await menu::nextRelease(weak, [](auto& p) -> const eng::Layer& { return *p->layer_; });
  if (!r.released()) co_return;
  auto& p = r.owner;
  if (menu::hits(*p->leaderboards, r.at)) {
    if (auto* gc = gameCenter()) gc->showDefaultLeaderboard();
  } else if (menu::hits(*p->achievements, r.at)) {
    menu::logEvent("OWgoAchieve");
    if (auto* gc = gameCenter()) gc->showDefaultAchievements();
  }
  p->machine_->goTo(p->closed_);
}

std::shared_ptr<GameCenterPopup> loadMenuGameCenter(Environment& env, const MenuGameCenterDef& def) {
  auto p = std::make_shared<GameCenterPopup>();
  p->layer_ = def.layer;
  p->group = menu::group(env, def.x, def.y);
  p->panel = menu::picture(env, def.layer, "menuMain", SD_MENU_MAIN_GCMENU, 0, 0, def.basePriority + 1, p->group);
  p->leaderboards =
      menu::picture(env, def.layer, "menuMain", SD_MENU_MAIN_LEADERBOARDS, 0, 0, def.basePriority + 2, p->group, true);
  p->achievements =
      menu::picture(env, def.layer, "menuMain", SD_MENU_MAIN_ACHIEVEMENTS, 0, 0, def.basePriority + 2, p->group, true);
  menu::pressFeedback(p->leaderboards, 1, 1.05);
  menu::pressFeedback(p->achievements, 1, 1.05);
  // The closed state has not run yet, so the group is hidden here to match active being false.
  p->group->setVisible(false);
  std::weak_ptr<GameCenterPopup> weak = p;
  p->machine_ = makeStateMachine(env);
  p->open_ = p->machine_->newState();
  p->open_->script([weak] { return GameCenterPopup::open(weak); });
  p->closed_ = p->machine_->newState();
  p->closed_->script([weak]() -> eng::Task<> {
    if (auto q = weak.lock()) {
      q->group->setVisible(false);
      q->active = false;
    }
    co_return;
  });
  return p;
}

}  // namespace game
