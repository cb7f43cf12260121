/*
 * Builds and runs the title screen. The builder creates the art, trays, sounds and buttons, starts
 * the per-frame loop and raises EVENT_LOADED; the intro begins once the start callback is called.
 * The loop keeps either the ticker or the banner on show, while callbacks from the two trays
 * suspend that choice or the taps through boardsShown and tapsOff. Pressing Play enters the leave
 * state, which clears the stage and ends in EVENT_PLAY. Coroutines and callbacks hold the scene
 * weakly and lock it again after a wait, so a pending animation does not keep a dismissed title
 * alive.
 */
#include "scenes/menu/scene_menu_main.hpp"

#include "code/context.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/state_machine.hpp"
#include "code/kinds/thread.hpp"
#include "code/mixins/flash_anim.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/platform/platform.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "rigs/menu/menu_pig.hpp"
#include "rigs/menu/menu_texts.hpp"
#include "rigs/menu/menu_ticker.hpp"
#include "rigs/menu/menu_tray_settings.hpp"
#include "rigs/menu/menu_tray_social.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/game_state_store.hpp"
#include "shell/start/online.hpp"

namespace game {
namespace {

using Weak = std::weak_ptr<MenuMainScene>;

// Missing game state counts as not registered, so the banner is the fallback.
bool registered() {
  auto* gs = menu::state();
  return gs && gs->registered;
}

// The registration page of the coin service, with the player's id.
void openRegistration() {
  auto* gs = menu::state();
  auto* o = menu::online();
  auto* c = GameContext::current();
  // Any missing link in this chain ends the call quietly, without a message to the player.
  if (!gs || !o || !c || !c->platform || !c->platform->urls || !c->platform->urls->available()) return;
  if (gs->registered) return;
  c->platform->urls->open(o->settings.value(setting::kCloudBaseUrl) +
                          "/corvane/tallyfenweb?id=" + gs->OSMERCloudID.value_or(""));
}

// The scene is locked afresh in each pass and let go before the next wait, so the loop ends by
// itself on the first frame after the scene is gone.
eng::Task<> perFrame(Weak weak) {
  for (;;) {
    co_await eng::nextFrame();
    auto s = lockLive(weak);
    if (!s) co_return;
    // 1. A tap on the banner (phones and tablets only).
    if (auto at = menu::releasedOn(*s->layer);
        at && s->bannerClickable && menu::hits(*s->banner, *at) && menu::takesTouch(s) && menu::claimTap()) {
      // In the test above, claimTap comes last: a release that misses the banner, or comes while
      // the banner takes no taps, does not claim the tap.
      if (!menu::onDevice())
        menu::sayNotAvailableHere();
      else if (!menu::connected())
        menu::pushMessage(std::string(menu::texts::kNetworkRequired));
      else
        openRegistration();
    }
    // 2. The ticker once registered, the banner until then.
    if (s->boardsShown) continue;
    // Asked again each frame, so a registration that completes while the title is up swaps banner
    // for ticker without an event.
    if (registered()) {
      s->ticker->setVisible(true);
      s->ticker->start();
      // This runs every frame, so without the tapsOff test it would undo
      // toggleMainMenuInput(false) one frame later.
      if (!s->tapsOff) s->ticker->clickable = true;
      s->banner->setVisible(false);
      s->bannerClickable = false;
    } else {
      s->banner->setVisible(true);
      if (!s->tapsOff) s->bannerClickable = true;
      s->ticker->setVisible(false);
      s->ticker->clickable = false;
    }
  }
}

// Buttons stay locked for 1.3 seconds in all: 0.3 before the theme starts and 1.0 after it.
eng::Task<> introState(Weak weak) {
  co_await eng::waitSeconds(0.3);
  auto s = lockLive(weak);
  if (!s) co_return;
  s->theme->play();
  // Dropping the strong reference before the wait lets the scene be destroyed meanwhile; the lock
  // after the wait then fails and the coroutine stops.
  s.reset();
  // The art stands open from the first frame; the buttons wait out the same second the opening
  // took before they take presses.
  co_await eng::waitSeconds(1.0);
  s = lockLive(weak);
  if (!s) co_return;
  if (auto* gs = menu::state()) gs->CAN_SHOW_PUSH = true;
  s->locked = false;
}

eng::Task<> leaveState(Weak weak) {
  auto s = lockLive(weak);
  if (!s) co_return;
  // Locked first, so a second press on Play or a press on a tray button during the exit does
  // nothing.
  s->locked = true;
  s->theme->stop();
  s->settingsTray->forceClose();
  s->socialTray->forceClose();
  // The loop must stop before the ticker is released below, because perFrame uses the ticker
  // without testing it for null.
  s->loop->stop();
  s->ticker->stop();
  s->ticker->setVisible(false);
  // From here the ticker is null, which is why the tray callbacks in build test it before use.
  s->ticker.reset();
  // These three moves are started without being awaited, so the buttons slide off down, left and
  // right while the title group shrinks.
  menu::startMoveLoc(s->play, 0, -300, 0.5, eng::Ease::Linear);
  menu::startMoveLoc(s->settings, -500, 0, 0.5, eng::Ease::EaseIn);
  menu::startMoveLoc(s->social, 500, 0, 0.5, eng::Ease::EaseIn);
  // The coroutine's own reference keeps the group usable across both awaits after the scene
  // reference is dropped.
  auto g = s->titleGroup;
  s.reset();
  // The height collapses to almost nothing at normal width first; the second step then takes both
  // axes to zero.
  co_await menu::seekScl(g, 1, 0.001, 0.5);
  co_await menu::seekScl(g, 0, 0, 0.5);
  if (auto q = lockLive(weak)) q->navEvent(MenuMainScene::EVENT_PLAY);
}

// A bottom-edge button: grows while pressed, acts on a release inside, unless the title ignores it.
std::shared_ptr<Sprite> button(MenuMainScene& scene, unsigned picture, double x,
                               std::function<bool(MenuMainScene&)> ignored,
                               std::function<void(MenuMainScene&)> action) {
  auto b = menu::picture(scene.env(), scene.layer, "menuMain", picture, x, -250, 40, nullptr, true);
  b->decorateAsUIObject();
  Weak weak = std::static_pointer_cast<MenuMainScene>(scene.selfScene());
  // One test serves both press and release, so a button that was accepted on the way down can
  // still be refused on the way up if a state changed in between. The optional extra condition is
  // asked last.
  auto blocked = [weak, ignored](MenuMainScene*& out) {
    auto s = lockLive(weak);
    out = s.get();
    return !s || !menu::takesTouch(s) || s->locked || s->socialTray->boardsActive() || (ignored && ignored(*s));
  };
  b->button->setClickDownCallback([blocked](Element& e, double, double) {
    MenuMainScene* s = nullptr;
    if (!blocked(s)) dynamic_cast<Sprite&>(e).setScl(1.1, 1.1);
  });
  // Undoes the growth when the press does not end as a click; otherwise the button would stay
  // enlarged.
  b->button->setNoClickCallback([](Element& e, double, double) { dynamic_cast<Sprite&>(e).setScl(1, 1); });
  b->button->setClickUpCallback([blocked, action](Element& e, double, double) {
    // The size is restored before the test, so a refused release still leaves the button at its
    // normal scale.
    dynamic_cast<Sprite&>(e).setScl(1, 1);
    MenuMainScene* s = nullptr;
    if (blocked(s) || !menu::claimTap()) return;
    action(*s);
  });
  return b;
}

void build(MenuMainScene& scene, const Args&) {
  auto& env = scene.env();
  if (auto* r = ctx().renderer) r->setClearColor(eng::Color{0, 0, 0, 1});
  scene.layer = makeLayer(env);
  auto& L = scene.layer;

  scene.socialTray = loadMenuTraySocial(env, {L, 350, -250, scene.shared});
  scene.settingsTray = loadMenuTraySettings(env, {L, -350, -250, scene.socialTray, scene.shared});
  // The back key leaves the app (the platform's default).
  if (menu::androidOrKindle()) menu::setBackHandler([] { return false; });

  scene.theme = makeSound(env, "resources/sound/Pelloquin_Title_Theme.ogg", false);
  scene.landing = makeSound(env, "resources/sound/Wolf_Land_1.wav");
  scene.click = makeSound(env, "resources/sound/Button_Click_1.wav");

  scene.titleGroup = menu::group(env);
  auto bg = menu::picture(env, L, "menuMain", SD_MENU_MAIN_BACKGROUND, 0, 0, 0, scene.titleGroup);
  bg->decorateAsUIObject();
  auto title = menu::picture(env, L, "menuMain", SD_MENU_MAIN_TITLE, 40, 40, 10, scene.titleGroup);
  title->setScl(0.9, 0.9);
  const auto& logical = ctx().screen.logical;
  // On a screen taller than the target the ground moves down by half the surplus. With 40 extra
  // units drop is 20 and ground is -170; on a shorter screen drop stays 0 and ground is -150.
  const double drop = logical.unitsY > kTargetHeight ? (logical.unitsY - kTargetHeight) / 2 : 0;
  const double ground = -150 - drop;
  int priority = 12;
  // The pigs take priorities 12, 13 and 14 from left to right, below the wolf's 15. The middle one
  // stands 20 units lower than its neighbours.
  for (double x : {150.0, 260.0, 370.0}) {
    auto pig = loadMenuPig(env, {L, x, ground - (x == 260.0 ? 20 : 0)});
    pig->setPriority(priority++);
    pig->setGroup(scene.titleGroup);
  }
  auto wolf = loadMenuWolf(env, {L, -260, ground});
  wolf->setPriority(15);
  wolf->setGroup(scene.titleGroup);

  MenuTickerDef td{L, 250, "menuMain", 25, "resources/PQMainMenuFlipbook.fla.lua", 17, nullptr};
  scene.ticker = loadMenuTicker(env, td);
  scene.ticker->setScene(scene.selfScene());
  scene.ticker->setParent(scene.titleGroup);
  scene.banner = makeSpriteWithAnim(env);
  scene.banner->setDeck(
      scene.banner->flash->loadFlashFlipbookAnim("resources/PQMainMenuFlipbook.fla.lua", 47, 59).front());
  scene.banner->flash->setMode(eng::PlayMode::Loop);
  scene.banner->flash->start();
  scene.banner->setLayer(L);
  scene.banner->setPriority(20);
  scene.banner->decorateAsUIObject();
  scene.banner->setLoc(340, 247);
  scene.banner->setGroup(scene.titleGroup);
  // The group also holds the pigs, the wolf, the ticker and the banner, so this slight widening
  // applies to them as well as to the art.
  scene.titleGroup->setScl(1.05, 1);

  Weak weak = std::static_pointer_cast<MenuMainScene>(scene.selfScene());
  // Runs when the leaderboard panel opens. Setting boardsShown makes perFrame skip its ticker and
  // banner step, which would otherwise bring one of them back on the next frame.
  scene.socialTray->hideFunction([weak] {
    auto s = lockLive(weak);
    if (!s) return;
    s->boardsShown = true;
    if (s->ticker) {
      s->ticker->setVisible(false);
      s->ticker->clickable = false;
    }
    s->banner->setVisible(false);
    s->bannerClickable = false;
  });
  // The counterpart: it restores the right one of the two at once, and clearing boardsShown hands
  // the choice back to perFrame.
  scene.socialTray->showFunction([weak] {
    auto s = lockLive(weak);
    if (!s) return;
    s->boardsShown = false;
    if (registered() && s->ticker) {
      s->ticker->setVisible(true);
      s->ticker->start();
      s->ticker->clickable = true;
    } else {
      s->banner->setVisible(true);
      s->bannerClickable = true;
    }
  });
  // Both flags are set whichever item is visible; with the panel closed, perFrame clears the flag
  // of the hidden one on its next pass. tapsOff keeps perFrame from switching taps back on.
  scene.settingsTray->toggleMainMenuInput([weak](bool on) {
    auto s = lockLive(weak);
    if (!s) return;
    s->bannerClickable = on;
    if (s->ticker) s->ticker->clickable = on;
    s->tapsOff = !on;
  });

  scene.loop = makeThread(env);
  scene.loop->run(perFrame(weak));
  scene.machine = makeStateMachine(env);
  scene.intro = scene.machine->newState();
  scene.intro->script([weak] { return introState(weak); });
  scene.leave = scene.machine->newState();
  scene.leave->script([weak] { return leaveState(weak); });

  scene.settings = button(scene, SD_MENU_MAIN_SETTINGS, -350, nullptr, [](MenuMainScene& s) {
    s.click->play();
    menu::logEvent("MMopenSetTray");
    s.settingsTray->toggleShow();
  });
  // Play has an extra condition that the tray buttons lack: it is ignored while the settings tray
  // shows its credits or a dialog.
  scene.play = button(
      scene, SD_MENU_MAIN_PLAY, 0,
      [](MenuMainScene& s) { return s.settingsTray->creditsActive() || s.settingsTray->dialogActive(); },
      [](MenuMainScene& s) {
        s.landing->play();
        s.machine->goTo(s.leave);
        menu::logEvent("MMplay");
      });
  scene.social = button(scene, SD_MENU_MAIN_SOCIAL, 350, nullptr, [weak](MenuMainScene& s) {
    s.click->play();
    menu::logEvent("MMopenSocTray");
    // Open: the back key closes the panel; closed from its button: the back key leaves the app.
    s.socialTray->toggleShow(
        [weak] {
          if (auto q = lockLive(weak)) q->socialTray->closeBoards();
          return true;
        },
        [] { return false; });
  });
  // The machine rests until this is called, so the theme and the unlocking wait for the start and
  // not for the build.
  scene.start = [weak] {
    if (auto s = lockLive(weak)) s->machine->goTo(s->intro);
  };
  scene.pushLayer(L);
  scene.navEvent(MenuMainScene::EVENT_LOADED);
}

// Initialising this constant registers the scene as a side effect. It needs a name other than
// registered, which is already a function in this namespace.
const bool registeredScene = [] {
  Registry::instance().addScene<MenuMainScene>("scene-menu-main", build);
  return true;
}();

}  // namespace
}  // namespace game
