/*
 * Folds a tray of five buttons open and shut and acts on the taps it gets while open. toggleShow
 * and forceClose send a state machine to the opening or closing script; opening hands over to
 * waiting, which serves taps until another state replaces it. The hidden flag flips as soon as a
 * move is requested, while animating clears only when the fold or unfold has ended. The scripts
 * work from weak pointers and let go of the tray before their long waits, so a running script does
 * not keep it alive.
 */
#include "rigs/menu/menu_overworld_tray.hpp"

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/registry.hpp"
#include "code/elements/scene.hpp"
#include "engine/platform/platform.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "rigs/menu/menu_ticker.hpp"
#include "shell/game_state_store.hpp"

namespace game {

void OverworldTray::toggleShow(MenuTicker* ticker) {
  // A toggle during a fold or unfold is dropped, not queued, so a quick second tap cannot reverse
  // the motion halfway.
  if (animating) return;
  animating = true;
  if (hidden) {
    machine_->goTo(opening_);
    hidden = false;
    // Held from the first frame of the unfold. The closing branch does not release it; the closing
    // script does so after the fold.
    hold_ = menu::holdInput(def_.mapScene.lock(), this);
    if (ticker) ticker->clickable = false;
  } else {
    machine_->goTo(closing_);
    hidden = true;
    if (ticker) ticker->clickable = true;
  }
}

void OverworldTray::forceClose(MenuTicker* ticker) {
  // Only hidden is tested, not animating, so this also cuts short an unfold in progress. A tray
  // already on its way shut counts as hidden and is left alone.
  if (hidden) return;
  animating = true;
  machine_->goTo(closing_);
  hidden = true;
  if (ticker) ticker->clickable = true;
}

bool OverworldTray::inside(double x, double y) const { return menu::hits(*tray, {x, y}); }

void OverworldTray::tintSound() {
  if (muted)
    sound->setColor(0.5f, 0.5f, 0.5f, 0.5f);
  else
    sound->setColor(1, 1, 1, 1);
}

eng::Task<> OverworldTray::opening(std::weak_ptr<OverworldTray> weak) {
  auto t = weak.lock();
  if (!t) co_return;
  t->tray->setVisible(true);
  // The buttons show during the unfold, but their clicks stay disabled until it has finished.
  for (auto& b : t->buttons()) b->setVisible(true);
  t->hop_->play();
  auto g = t->group;
  // Drops the strong reference for the length of the tween; the local copy of the group is enough
  // to animate it.
  t.reset();
  co_await menu::seekScl(g, 1, 1, 0.15, eng::Ease::EaseIn);
  if (auto q = weak.lock()) {
    q->animating = false;
    for (auto& b : q->buttons()) b->button->setClickEnabled(true);
    q->machine_->goTo(q->waiting_);
  }
}

eng::Task<> OverworldTray::closing(std::weak_ptr<OverworldTray> weak) {
  auto t = weak.lock();
  if (!t) co_return;
  t->hop_->play();
  // Disabled before the fold starts, so a shrinking button cannot be clicked.
  for (auto& b : t->buttons()) b->button->setClickEnabled(false);
  auto g = t->group;
  t.reset();
  co_await menu::seekScl(g, 1, 0, 0.1, eng::Ease::Linear);
  if (auto q = weak.lock()) {
    // Hidden only after the tween, or the fold would not be seen. The input hold goes last, once
    // nothing of the tray is left on screen.
    q->tray->setVisible(false);
    for (auto& b : q->buttons()) b->setVisible(false);
    q->animating = false;
    q->hold_.reset();
  }
}

eng::Task<> OverworldTray::waiting(std::weak_ptr<OverworldTray> weak) {
  for (;;) {
    auto r = co_await menu::nextRelease(
        weak, [](auto& t) -> const eng::Layer& { return *t->def_.layer; },
        [](const std::shared_ptr<OverworldTray>& t) {
          // Only while the map takes the taps (a pushed screen or popup covers it otherwise).
          auto map = t->def_.mapScene.lock();
          // When the map scene no longer exists, only the hidden flag decides.
          const bool looks = !t->hidden && (!map || menu::takesTouch(map, t.get()));
          return looks ? menu::ReleaseStep::Look : menu::ReleaseStep::Skip;
        });
    if (!r.released()) co_return;
    auto& t = r.owner;
    auto map = t->def_.mapScene.lock();
    const auto on = [&](const std::shared_ptr<Sprite>& s) { return menu::hits(*s, r.at); };
    // Tested before the tap is claimed, so a release that misses all five buttons stays unclaimed.
    if (!(on(t->home) || on(t->boards) || on(t->sound) || on(t->tutorials) || on(t->worlds))) continue;
    if (!menu::claimTap()) continue;
    if (on(t->home)) {
      t->click_->play();
      if (map) map->navEvent(t->def_.mainMenuEvent);
    } else if (on(t->boards)) {
      menu::logEvent("OWviewLeaderboards");
      auto* gs = menu::state();
      auto* c = GameContext::current();
      // Fills in the player's name from the service only when none is set; a name already stored
      // is kept.
      if (gs && c && c->platform && c->platform->gameCenter && c->platform->gameCenter->available() &&
          (!gs->currentPlayerName || gs->currentPlayerName->empty()))
        if (auto alias = c->platform->gameCenter->playerAlias()) gs->currentPlayerName = *alias;
      t->click_->play();
      t->boardRequest = true;
    } else if (on(t->sound)) {
      menu::logEvent("OWtogSound");
      // The mute is applied before the click sound is considered: switching sound on is confirmed
      // by a click, switching it off stays silent.
      t->muted = !t->muted;
      t->tintSound();
      if (auto* s = menu::store()) setSystemMute(*s, t->muted);
      menu::saveGame();
      if (!t->muted) t->click_->play();
    } else if (on(t->tutorials)) {
      menu::logEvent("OWtutorial");
      // The tutorials can stay up for a long time, so the tray is let go before the scene is
      // loaded and pushed.
      t.reset();
      std::shared_ptr<Scene> tutorials;
      try {
        tutorials = ctx().nav->loadScene("scene-tutorials");
      } catch (const std::exception&) {
        // With nothing pushed there is nothing to pop; the loop goes back to waiting and the tray
        // stays open.
        continue;  // logged by the loader
      }
      ctx().nav->pushScene(tutorials);
      // Whatever event the tutorials scene raises first ends the visit; its value is not looked
      // at.
      co_await tutorials->waitEvent();
      auto& nav = *ctx().nav;
      nav.popScene();
      if (nav.runGarbageCollector) nav.runGarbageCollector();
    } else {
      eng::Json data;
      if (auto* gs = menu::state()) data["currentWorld"] = gs->currentWorld;
      menu::logEvent("OWchangeWorlds", data);
      t->click_->play();
      menu::saveGame();
      if (t->def_.screenFade) t->def_.screenFade();
      // Neither the tray nor the map is kept alive during the half second given to the fade. Both
      // are locked again afterwards, and if either is gone no event is raised.
      t.reset();
      map.reset();
      co_await eng::waitSeconds(0.5);
      if (auto q = weak.lock())
        if (auto m = q->def_.mapScene.lock()) m->navEvent(q->def_.changeWorldEvent);
    }
  }
}

std::shared_ptr<OverworldTray> loadMenuOverworldTray(Environment& env, const MenuOverworldTrayDef& def) {
  auto t = std::make_shared<OverworldTray>();
  t->def_ = def;
  if (t->def_.mapScene.expired()) t->def_.mapScene = env.scene();
  t->group = menu::group(env);
  t->group->decorateAsUIObject();
  t->group->setLoc(def.x, def.y);
  // Starts folded flat, the same scale closing ends on, to match hidden being true at first.
  t->group->setScl(1, 0);
  const auto& L = def.layer;
  t->tray = menu::picture(env, L, "overworld", SD_OVERWORLD_MENU_TRAY, 0, 0, 100, t->group);
  t->home = menu::picture(env, L, "overworld", SD_OVERWORLD_MENU_INVENTORY, -22, -65, 100, t->group, true);
  t->sound = menu::picture(env, L, "overworld", SD_OVERWORLD_MENU_SOUND, -16, -125, 100, t->group, true);
  t->boards = menu::picture(env, L, "overworld", 88, -12, -185, 100, t->group, true);
  t->tutorials = menu::picture(env, L, "overworld", 95, -12, -245, 100, t->group, true);
  t->tutorials->setScl(1.1, 1.1);
  t->worlds = menu::picture(env, L, "overworld", SD_OVERWORLD_MENU_WORLDS, -10, -300, 100, t->group, true);
  t->tray->setVisible(false);
  for (auto& b : t->buttons()) {
    // The tutorials picture rests at 1.1 rather than 1, so its pressed scale is 1.1 * 1.1 = 1.21
    // where the others use 1.1.
    const double s = b == t->tutorials ? 1.1 : 1.0;
    menu::pressFeedback(b, s, s * 1.1);
    b->button->setClickEnabled(false);
    b->setVisible(false);
  }
  auto* gs = menu::state();
  // Without a game state, or with the setting unset, the tray starts as not muted.
  t->muted = gs && gs->SOUND_MUTED.value_or(false);
  t->tintSound();
  t->hop_ = makeSound(env, "resources/sound/Wolf_Hop_3.L.wav");
  t->hop_->setVolume(0.5);
  t->click_ = makeSound(env, "resources/sound/Button_Click_1.wav");
  // The tray owns the machine and its states, so a strong pointer captured in their scripts would
  // form a cycle and keep the tray alive.
  std::weak_ptr<OverworldTray> weak = t;
  t->machine_ = makeStateMachine(env);
  t->opening_ = t->machine_->newState();
  t->opening_->script([weak] { return OverworldTray::opening(weak); });
  t->closing_ = t->machine_->newState();
  t->closing_->script([weak] { return OverworldTray::closing(weak); });
  t->waiting_ = t->machine_->newState();
  t->waiting_->script([weak] { return OverworldTray::waiting(weak); });
  return t;
}

namespace {
// Registration happens while this constant is initialised; its value serves no other purpose. A
// tray made from script gets a layer and a position only, so its fade stays empty and its map
// scene becomes the environment's scene.
const bool registered = [] {
  Registry::instance().addRig("menu-overworld-tray", [](Environment& env, const Args& a) -> Results {
    MenuOverworldTrayDef d;
    d.layer = menu::layerArg(a, 0);
    d.x = menu::numberArg(a, 1);
    d.y = menu::numberArg(a, 2);
    return {lua::Handle::of("menu-overworld-tray", loadMenuOverworldTray(env, d))};
  });
  return true;
}();
}  // namespace

}  // namespace game
