/*
 * Lets the player browse a strip of four panels, buy a locked world with coins, and set off into
 * an open one. The select machine waits in idle for a swipe or tap and branches to a slide, the
 * unlock dialog or the coin popups, each of which returns to idle. A second machine runs the
 * cannon, which fires when a world is launched. Both work on the scene's panels, its 1-based
 * current index and the coins in the game state. Coroutines hold the scene weakly and must lock it
 * again after a wait before touching it. EVENT_PLAY or EVENT_BACK reports the outcome.
 */
#include "scenes/menu/scene_menu_world.hpp"

#include <cmath>

#include "code/context.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/state_machine.hpp"
#include "code/kinds/textbox.hpp"
#include "code/kinds/thread.hpp"
#include "code/kinds/touch_field.hpp"
#include "code/mixins/flash_anim.hpp"
#include "engine/engine.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/log.hpp"
#include "engine/number_text.hpp"
#include "generated/sprite_indices.hpp"
#include "lua/native_function.hpp"
#include "lua/runtime.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "rigs/particles/particle_effects.hpp"
#include "shell/achievements/achievements.hpp"
#include "shell/costumes/wolf_costumes.hpp"
#include "shell/game_state_store.hpp"
#include "shell/shell_context.hpp"
#include "shell/start/dev_switches.hpp"

namespace game {
namespace {

using Weak = std::weak_ptr<MenuWorldScene>;

// Without a shell context or a config, unlocking stays enabled.
bool unlockDisabled() {
  auto* c = ShellContext::current();
  return c && c->config && c->config->DISABLE_WORLD_UNLOCK;
}

// An unset flag or a missing context counts as not Android; the Kindle test below works the same
// way.
bool android() {
  auto* c = GameContext::current();
  return c && c->flags.ANDROID_DEVICE.value_or(false);
}

bool kindle() {
  auto* c = GameContext::current();
  return c && c->flags.KINDLE_DEVICE.value_or(false);
}

bool isLocked(const MenuWorldScene::Panel& p) {
  auto* gs = menu::state();
  if (!p.world || !gs) return false;
  auto* w = gs->world(*p.world);
  return w && w->isLocked;
}

// Takes the 1-based panel number; anything other than 1, 2 or 3 gives the coming-soon picture.
unsigned openPicture(int i) {
  return i == 1   ? SD_WORLDSELECT_FOREST
         : i == 2 ? SD_WORLDSELECT_CAVE
         : i == 3 ? SD_WORLDSELECT_CITY
                  : SD_WORLDSELECT_COMING_SOON;
}

// The shadow is a separate textbox, so both must change together or the old text would show behind
// the new.
void setShadowed(const std::shared_ptr<Textbox>& main, const std::shared_ptr<Textbox>& shadow, const std::string& t) {
  main->setText(t);
  shadow->setText(t);
}

void showBalance(MenuWorldScene& s) {
  auto* gs = menu::state();
  setShadowed(s.balance, s.balanceShadow, eng::numberText(gs ? gs->coins : 0));
}

// The medal shadows are switched one by one because showLabels decides their visibility separately
// from that of their label.
void hideLabels(MenuWorldScene& s) {
  s.priceLabel->setVisible(false);
  s.completionLabel->setVisible(false);
  for (auto& m : s.medalShadows) m->setVisible(false);
}

// Only shows what fits the current panel and does not hide the other label, so call hideLabels
// first when the panel or its lock may have changed. The coming-soon panel gets no label at all.
void showLabels(MenuWorldScene& s) {
  const auto& p = s.panels[static_cast<std::size_t>(s.current - 1)];
  if (!p.world) return;
  if (isLocked(p)) {
    setShadowed(s.price, s.priceShadow, eng::numberText(p.price));
    // With unlocking disabled the price text is still set but its label stays hidden, so a locked
    // world shows neither price nor completion.
    if (!unlockDisabled()) s.priceLabel->setVisible(true);
    return;
  }
  setShadowed(s.percent, s.percentShadow, std::to_string(p.completion) + "%");
  s.completionLabel->setVisible(true);
  // Thresholds are inclusive. At 66 percent the first two medals are in full colour with a shadow,
  // and the third is a half-transparent black shape without one.
  const int thresholds[3] = {33, 66, 100};
  for (std::size_t i = 0; i < 3; ++i) {
    const bool reached = p.completion >= thresholds[i];
    if (reached)
      s.medals[i]->setColor(1, 1, 1, 1);
    else
      s.medals[i]->setColor(0, 0, 0, 0.5f);
    s.medalShadows[i]->setVisible(reached);
  }
}

// Cannon fire: the wolf flies from the barrel into the panel and punches through it.
eng::Task<> cannonFireState(Weak weak) {
  auto s = lockLive(weak);
  if (!s) co_return;
  s->pantingWolf->setVisible(false);
  s->cannonSound->play();
  if (s->smoke) {
    const auto at = s->barrel->getWorldLoc();
    s->smoke->emit(at.x, at.y);
  }
  // Released before the wait so that the animation does not keep the scene alive; the same pattern
  // recurs before the other waits.
  s.reset();
  co_await eng::waitSeconds(0.1);
  s = lockLive(weak);
  if (!s) co_return;
  s->flyingWolf->setVisible(true);
  // A reference of its own keeps the sprite valid during the flight, after the scene reference is
  // dropped.
  auto wolf = s->flyingWolf;
  s.reset();
  // The target is relative to the cannon group at (360, -260), so it comes to (-10, 0), about the
  // middle of the panel, before any scaling of the group.
  co_await menu::seekLoc(wolf, -370, 260, 0.15, eng::Ease::Linear);
  s = lockLive(weak);
  if (!s) co_return;
  s->music->stop();
  if (s->smoke) s->smoke->emit(0, 0);
  s->crash->play();
  // The same sprite now becomes the hole in the panel, and its mirrored scale of -1 is put back to
  // 1.
  s->flyingWolf->setIndex(SD_WORLDSELECT_PUNCHOUT);
  s->flyingWolf->setScl(1, 1);
}

// The wolf is a child of the barrel and would hang upside down when the barrel points to the other
// side, so each frame picks the flip and tilt from the barrel's angle.
eng::Task<> cannonReadyState(Weak weak) {
  if (auto s = lockLive(weak)) s->pantingWolf->setVisible(true);
  for (;;) {
    auto s = lockLive(weak);
    if (!s) co_return;
    // The absolute value makes negative turns comparable: -200 becomes 200 and flips, as the
    // initial 150 does. Exactly 90 or 270 does not flip.
    const double r = std::fmod(std::fabs(s->barrel->getRot()), 360.0);
    if (r > 90 && r < 270) {
      s->pantingWolf->setScl(1, -1);
      s->pantingWolf->setRot(15);
    } else {
      s->pantingWolf->setScl(1, 1);
      s->pantingWolf->setRot(-15);
    }
    s.reset();
    co_await eng::nextFrame();
  }
}

// Takes the world by value because the caller lets go of the scene before awaiting. The flag is
// set at once so the desktop's Escape is refused during the flight.
eng::Task<> launch(Weak weak, std::string world) {
  if (auto s = lockLive(weak)) {
    s->launching = true;
    s->cannonMachine->goTo(s->cannonFire);
  }
  // The shot needs about a quarter of a second to hit (0.1 wait plus 0.15 flight), which leaves
  // some 1.25 seconds to see the punched panel.
  co_await eng::waitSeconds(1.5);
  auto s = lockLive(weak);
  if (!s) co_return;
  // The chosen world is applied to the game state before the event, so whoever reacts to
  // EVENT_PLAY finds it in place.
  if (auto* gs = menu::state()) gotoWorld(*gs, world);
  s->navEvent(MenuWorldScene::EVENT_PLAY);
}

// Build hides and disables the button on Android, so it must not be switched on again there.
void backOn(MenuWorldScene& s) {
  if (!android()) s.back->button->setClickEnabled(true);
}

eng::Task<> idleState(Weak weak) {
  if (auto s = lockLive(weak)) {
    // Panels 2 and 3 are the ones built with a locked picture. Refreshing them on each entry to
    // idle shows the open picture after confirmState has unlocked a world.
    for (int i = 2; i <= 3; ++i) {
      auto& p = s->panels[static_cast<std::size_t>(i - 1)];
      if (!isLocked(p)) p.picture->setIndex(openPicture(i));
    }
  }
  // Where the current press began, in window coordinates. Empty when the press started before this
  // state did; such a release cannot be a swipe but still counts as a tap.
  std::optional<double> start;
  for (;;) {
    co_await eng::nextFrame();
    auto s = lockLive(weak);
    if (!s) co_return;
    if (!menu::isCurrent(s)) continue;
    const auto t = menu::touch();
    if (t.wentDown) start = t.window.x;
    if (!t.released) continue;
    // Taken and cleared together, so one press position serves a single release.
    const auto from = start;
    start.reset();
    if (from) {
      // Positive when the finger moved left: down at 500 and up at 300 gives 200. A distance
      // beyond kSwipePixels moves on to the next panel; a shorter one falls through and is handled
      // as a tap.
      const double dx = *from - t.window.x;
      if (dx > MenuWorldScene::kSwipePixels) {
        s->select->goTo(s->next);
        co_return;
      }
      if (dx < -MenuWorldScene::kSwipePixels) {
        s->select->goTo(s->previous);
        co_return;
      }
    }
    // The order of the tests decides overlaps: the side zones win over the back button, and that
    // wins over the panel. The point is in layer coordinates, unlike the swipe above.
    const auto p = menu::pointOn(*s->layer);
    if (s->nextZone->inside(p.x, p.y)) {
      s->select->goTo(s->next);
      co_return;
    }
    if (s->previousZone->inside(p.x, p.y)) {
      s->select->goTo(s->previous);
      co_return;
    }
    if (!android() && menu::hits(*s->back, p)) {
      s->clickSound->play();
      s->navEvent(MenuWorldScene::EVENT_BACK);
      co_return;
    }
    // The strip keeps the current panel in the centre, and only that panel reacts to a tap. The
    // coming-soon panel has no world and is passed over.
    auto& panel = s->panels[static_cast<std::size_t>(s->current - 1)];
    if (!panel.world || !menu::hits(*panel.picture, p)) continue;
    if (isLocked(panel)) {
      eng::Json data;
      data["world"] = *panel.world;
      menu::logEvent("Try to unlock world", data);
      const double coins = menu::state() ? menu::state()->coins : 0;
      // With enough coins but unlocking disabled, neither branch is taken: the attempt is logged
      // and idle goes on. Having exactly the price is enough.
      if (coins >= panel.price && !unlockDisabled()) {
        s->select->goTo(s->confirm, *panel.world);
        co_return;
      }
      if (coins < panel.price) {
        menu::logEvent("Unlock world get coins", data);
        s->select->goTo(s->notEnough);
        co_return;
      }
      continue;
    }
    // Copied before the scene is released, because panel refers into the scene.
    const std::string world = *panel.world;
    s.reset();
    // Awaited here without changing state, so the select machine still reports idle while the wolf
    // flies.
    co_await launch(weak, world);
    co_return;
  }
}

// Direction is 1 for the next panel and -1 for the previous. At the ends nothing moves: from panel
// 4 a step forward gives 5, which is out of range, and the state goes straight back to idle.
eng::Task<> slide(Weak weak, int direction) {
  auto s = lockLive(weak);
  if (!s) co_return;
  const int to = s->current + direction;
  if (to >= 1 && to <= 4) {
    // Labels are not part of the moving strip, so they are hidden during the slide and filled in
    // for the new panel once it has arrived.
    hideLabels(*s);
    s->hop->play();
    s->current = to;
    auto strip = s->strip;
    s.reset();
    // The strip moves against the direction of browsing: going on to the next panel shifts it left
    // by one step.
    co_await menu::moveLoc(strip, -direction * MenuWorldScene::kPanelStep, 0, 0.45, eng::Ease::SoftEaseIn);
    s = lockLive(weak);
    if (!s) co_return;
    showLabels(*s);
  }
  s->select->goTo(s->idle);
}

// Opens the dialog with its text: the box grows from 0.25 to 1.4, then the rest shows and it settles.
eng::Task<> openDialog(Weak weak, std::string text) {
  auto s = lockLive(weak);
  if (!s) co_return;
  s->dialogText->setText(text);
  s->dialogText->setVisible(false);
  s->ok->setVisible(false);
  s->no->setVisible(false);
  s->dialogBox->setScl(0.25, 0.25);
  s->dialogBox->setVisible(true);
  auto box = s->dialogBox;
  s.reset();
  // Started without being awaited; the equal wait below lets the growth finish before the text and
  // the buttons appear.
  menu::startSeekScl(box, 1.4, 1.4, 0.2, eng::Ease::EaseIn);
  co_await eng::waitSeconds(0.2);
  s = lockLive(weak);
  if (!s) co_return;
  s->dialogText->setVisible(true);
  s->ok->setVisible(true);
  s->no->setVisible(true);
  s.reset();
  // Settles at 1.3 by 1.2, the scale the box was given when it was built.
  co_await menu::seekScl(box, 1.3, 1.2, 0.15, eng::Ease::EaseOut);
}

// Waits for a release on OK (true) or NO (false).
eng::Task<bool> dialogAnswer(Weak weak) {
  // A release outside both buttons changes nothing and the loop waits for another one.
  for (;;) {
    auto r = co_await menu::nextRelease(
        weak, [](auto& s) -> const eng::Layer& { return *s->layer; }, menu::lookWhileCurrent<MenuWorldScene>);
    // A wait that ends without a release counts as NO, so nothing is bought; callers still have to
    // lock the scene again afterwards.
    if (!r.released()) co_return false;
    if (menu::hits(*r.owner->ok, r.at)) co_return true;
    if (menu::hits(*r.owner->no, r.at)) co_return false;
  }
}

// Entered from idle only when the coins cover the price, and nothing is charged before the answer
// is yes.
eng::Task<> confirmState(Weak weak, std::string world) {
  auto s = lockLive(weak);
  if (!s) co_return;
  // Blocks the back button for as long as the dialog is up; backOn at the end lifts this again.
  s->back->button->setClickEnabled(false);
  // Read once, so the amount in the question is the amount deducted.
  const double price = s->panels[static_cast<std::size_t>(s->current - 1)].price;
  s.reset();
  co_await openDialog(weak, "Unlock for <c:FF9>" + eng::numberText(price) + " coins<c>?");
  const bool yes = co_await dialogAnswer(weak);
  s = lockLive(weak);
  if (!s) co_return;
  auto* gs = menu::state();
  eng::Json data;
  data["world"] = world;
  // Recorded before the deduction, so the log carries the balance the player had when deciding.
  data["coins"] = gs ? gs->coins : 0;
  if (yes) {
    menu::logEvent("Unlock world success", data);
    s->poof->play();
    if (gs) {
      gs->coins -= price;
      if (auto* w = gs->world(world)) w->isLocked = false;
    }
    // Saved after both changes, so the payment and the unlocked world are stored together.
    menu::saveGame();
    showBalance(*s);
    // The panel has just changed from locked to open: hiding first removes the price before the
    // completion label takes its place.
    hideLabels(*s);
    showLabels(*s);
  } else {
    menu::logEvent("Unlock world cancel", data);
    s->clickSound->play();
  }
  s->dialog->setVisible(false);
  backOn(*s);
  s->select->goTo(s->idle);
}

// Pushes a coin scene as a popup, waits for its event and pops it; the event, or none when the
// scene cannot be loaded (the registry's error is logged).
eng::Task<std::optional<int>> coinPopup(std::string name, Args args, bool full = false) {
  // Held here until the end, because lastEvent is still read after the wait.
  std::shared_ptr<Scene> popup;
  try {
    // Loading throws when it fails. Returning here, before anything is pushed, keeps the later pop
    // from removing a scene that this function did not put there.
    popup = ctx().nav->loadScene(name, args);
  } catch (const std::exception& e) {
    eng::logLine(std::string("error: ") + e.what());
    co_return std::nullopt;
  }
  if (full)
    ctx().nav->pushScene(popup);
  else
    ctx().nav->pushPopup(popup);
  co_await popup->waitEvent();
  const auto ev = popup->lastEvent;
  ctx().nav->popScene();
  co_return ev;
}

// Leads the player to the ways of getting coins, then returns to idle whatever was chosen, even if
// a popup failed to load.
eng::Task<> notEnoughState(Weak weak) {
  auto s = lockLive(weak);
  if (!s) co_return;
  s->back->button->setClickEnabled(false);
  // Lets a coin popup update the balance shown here. It holds the scene weakly, so a call after
  // world select is gone does nothing.
  auto refresh = lua::Value(ctx().lua->makeFunction("refresh", [weak](lua::Args&) -> std::vector<lua::Value> {
    if (auto q = lockLive(weak)) showBalance(*q);
    return {};
  }));
  s.reset();
  // The arguments are built before the awaits (GCC mishandles braced lists inside them).
  const Args centred{lua::Value(0), lua::Value(0)};
  const Args withRefresh{lua::Value(0), lua::Value(0), refresh};
  const Args none;
  // Kindle asks in the local dialog and opens the store as a full scene; other devices get a popup
  // whose event picks the next one.
  if (kindle()) {
    co_await openDialog(weak, menu::texts::kNotEnoughKindle);
    const bool yes = co_await dialogAnswer(weak);
    if (auto q = lockLive(weak)) q->dialog->setVisible(false);
    if (yes) {
      co_await coinPopup("scene-menu-store-coins", centred, true);
      if (auto& nav = *ctx().nav; nav.runGarbageCollector) nav.runGarbageCollector();
    }
  } else {
    const auto ev = co_await coinPopup("scene-menu-poor", none);
    // Event 2 leads to the free coins and 3 to the store. An empty result from a failed load
    // equals neither, so both are skipped.
    if (ev == 2) co_await coinPopup("scene-menu-free-coins", withRefresh);
    if (ev == 3) co_await coinPopup("scene-menu-store-coins", withRefresh);
  }
  s = lockLive(weak);
  if (!s) co_return;
  backOn(*s);
  s->select->goTo(s->idle);
}

// Returns the text itself and hands its shadow back through the last parameter. The shadow is a
// half-transparent black copy, 2 units right and 2 down, one priority lower: text at priority 6
// has its shadow at 5.
std::shared_ptr<Textbox> shadowText(MenuWorldScene& s, const menu::TextSpec& spec, const std::shared_ptr<Group>& g,
                                    std::shared_ptr<Textbox>& shadow) {
  auto copy = spec;
  copy.x += 2;
  copy.y -= 2;
  copy.priority -= 1;
  copy.color = {0, 0, 0, 0.5f};
  shadow = menu::text(s.env(), s.layer, copy, g);
  return menu::text(s.env(), s.layer, spec, g);
}

// A quad of a repeating texture covering w by h units around (x, y), tiled every `tile` units.
std::shared_ptr<GfxQuad> band(MenuWorldScene& s, const char* texture, double x, double y, double w, double h,
                              double across, double down, bool flip = false) {
  auto quad = makeGfxQuad(s.env(), std::string(texture), true);
  quad->setRect(-w / 2, -h / 2, w / 2, h / 2);
  // Across and down count texture repeats, not units. Flip swaps the two vertical ends, which
  // turns the picture upside down.
  quad->setUVRect(0, flip ? 0 : down, across, flip ? down : 0);
  auto sprite = makeSprite(s.env());
  sprite->setDeck(quad);
  sprite->setLoc(x, y);
  sprite->setLayer(s.layer);
  return quad;
}

// Order matters here: the panel data must be filled before the pictures and labels, which ask
// isLocked and read the completion, and the labels must exist before hideLabels and showLabels are
// called.
void build(MenuWorldScene& scene, const Args&) {
  auto& env = scene.env();
  if (auto* r = ctx().renderer) r->setClearColor(eng::Color{0, 0, 0, 1});
  scene.layer = makeLayer(env);
  auto& L = scene.layer;
  auto* gs = menu::state();
  const auto& logical = ctx().screen.logical;
  const double W = logical.unitsX, H = logical.unitsY;

  const char* names[3] = {"forest", "cave", "city"};
  const char* achievementIds[3] = {"forestComplete", "caveComplete", "cityComplete"};
  auto* ach = ShellContext::current() ? ShellContext::current()->achievements : nullptr;
  for (std::size_t i = 0; i < 4; ++i) {
    auto& p = scene.panels[i];
    if (i < 3) {
      p.world = names[i];
      p.price = i == 0 ? 0 : MenuWorldScene::kPrice;
      p.achievement = achievementIds[i];
      // Rounded up, so 32.1 becomes 33 and already earns the first medal. Without achievements the
      // completion is 0.
      p.completion = ach ? static_cast<int>(std::ceil(ach->GetAchievementProgress(p.achievement))) : 0;
    }
    // Opens on the world the player was last in; when none matches, current keeps its default.
    if (gs && p.world && gs->currentWorld == *p.world) scene.current = static_cast<int>(i) + 1;
  }

  // The backdrop: the gradient, the drifting overlay and the carousel track.
  auto gradient = menu::picture(env, L, "worldSelect", SD_WORLDSELECT_GRADIENT, 0, 0, 0);
  // At 960 by 640 units this gives 992/992 and 672/672, a scale of exactly 1; larger screens
  // stretch the picture, with a margin of 32 units in total on each axis.
  gradient->setScl((W + 32) / 992, (H + 32) / 672);
  // Width and height are passed swapped because the sprite is turned by 90 degrees below and then
  // covers W by H. One repeat spans 128 units, so 640 units give 5.
  scene.overlay = band(scene, "resources/overlayFour.png", 0, 0, H, W, H / 128, W / 128);
  // The band helper returns the quad and not its sprite, so the sprite is found again by the quad
  // it draws.
  for (auto& c : scene.elements())
    if (auto* sp = dynamic_cast<Sprite*>(c.get()); sp && sp->deck() == scene.overlay) sp->setRot(90);
  band(scene, "resources/DragTrack2.png", 0, -60, W, 267, W / 128, 3);
  band(scene, "resources/DragTrackBottom3.png", 0, -180, W, 128, W / 128, 1, true);

  scene.strip = menu::group(env);
  for (std::size_t i = 0; i < 4; ++i) {
    auto& p = scene.panels[i];
    const double x = MenuWorldScene::kPanelStep * static_cast<double>(i);
    const int n = static_cast<int>(i) + 1;
    p.frame = menu::picture(env, L, "worldSelect", SD_WORLDSELECT_BACKGROUND, x, 0, 1, scene.strip);
    p.frame->setScl(0.55, 0.55);
    const bool locked = isLocked(p);
    // Only the second and third panels have a locked picture; the others show their open one
    // regardless.
    const unsigned picture = n == 2 && locked   ? SD_WORLDSELECT_CAVE_LOCKED
                             : n == 3 && locked ? SD_WORLDSELECT_CITY_LOCKED
                                                : openPicture(n);
    p.picture = menu::picture(env, L, "worldSelect", picture, x, 0, 1, scene.strip);
    const unsigned titles[4] = {SD_WORLDSELECT_FORESTTITLE, SD_WORLDSELECT_CAVETITLE, SD_WORLDSELECT_CITYTITLE,
                                SD_WORLDSELECT_COMING_SOONTITLE};
    p.title = menu::picture(env, L, "worldSelect", titles[i], x, 140, 1, scene.strip);
  }
  // Brings the current panel to the centre: the third lies two steps to the right, so the strip
  // starts two steps to the left.
  scene.strip->setLoc(-MenuWorldScene::kPanelStep * (scene.current - 1), 0);

  auto title = menu::picture(env, L, "worldSelect", SD_WORLDSELECT_TITLE, 0, 270, 2);
  title->decorateAsUIObject();
  scene.back = menu::picture(env, L, "worldSelect", SD_WORLDSELECT_BACKBUTTON, -375, -260, 2, nullptr, true);
  scene.back->decorateAsUIObject();
  scene.back->setScl(0.9, 0.9);
  menu::pressFeedback(scene.back, 0.9, 1.0);
  // Android relies on the back key; idleState skips the hidden button there as well.
  if (android()) {
    scene.back->setVisible(false);
    scene.back->button->setClickEnabled(false);
  }
  auto coin = menu::picture(env, L, "worldSelect", SD_WORLDSELECT_COIN, 300, 280, 2);
  coin->decorateAsUIObject();
  scene.coins = menu::group(env);
  scene.coins->decorateAsUIObject();
  scene.coins->setLoc(420, 280);
  scene.balance =
      shadowText(scene, menu::textSpec("screebie26", 180, 120, 0, -20, 4), scene.coins, scene.balanceShadow);
  showBalance(scene);

  scene.priceLabel = menu::group(env);
  scene.priceCoin = menu::picture(env, L, "worldSelect", SD_WORLDSELECT_COIN, 0, 0, 5, scene.priceLabel);
  scene.price = shadowText(scene, menu::textSpec("screebie26", 300, 120, 0, -80, 6, eng::HAlign::Center),
                           scene.priceLabel, scene.priceShadow);
  scene.completionLabel = menu::group(env);
  scene.percent = shadowText(scene, menu::textSpec("screebie26", 200, 120, -40, -150, 6), scene.completionLabel,
                             scene.percentShadow);
  const unsigned medalPictures[3] = {SD_STORE_MEDAL_BRONZE, SD_STORE_MEDAL_SILVER, SD_STORE_MEDAL_GOLD};
  // Medals stand at x 120, 180 and 240, each with its shadow 3 units left, 3 down and one priority
  // lower.
  for (std::size_t i = 0; i < 3; ++i) {
    const double x = 120 + 60 * static_cast<double>(i);
    const double grow = i == 0 ? 1 : 1.15;
    scene.medalShadows[i] = menu::picture(env, L, "storePopup", medalPictures[i], x - 3, -143, 5);
    scene.medalShadows[i]->setColor(0, 0, 0, 0.7f);
    scene.medalShadows[i]->setScl(i == 0 ? 1 : 1.2, i == 0 ? 1 : 1.1);
    scene.medalShadows[i]->setGroup(scene.completionLabel);
    scene.medals[i] = menu::picture(env, L, "storePopup", medalPictures[i], x, -140, 6, scene.completionLabel);
    (void)grow;
  }
  hideLabels(scene);
  showLabels(scene);

  scene.dialog = menu::group(env);
  scene.dialogBox = menu::picture(env, L, "popUp", SD_POPUP_DIALOG_BOX, 0, 0, 20, scene.dialog);
  scene.dialogBox->setScl(1.3, 1.2);
  scene.dialogText =
      menu::text(env, L, menu::textSpec("screebie16", 480, 120, 0, 40, 21, eng::HAlign::Center), scene.dialog);
  scene.ok = menu::picture(env, L, "popUp", SD_POPUP_DIALOG_OK, -120, -30, 21, scene.dialog, true);
  scene.no = menu::picture(env, L, "popUp", SD_POPUP_DIALOG_NO, 120, -30, 21, scene.dialog, true);
  menu::pressFeedback(scene.ok);
  menu::pressFeedback(scene.no);
  scene.dialog->setVisible(false);

  scene.cannon = menu::group(env);
  scene.cannon->decorateAsUIObject();
  scene.cannon->setLoc(360, -260);
  scene.barrel = menu::picture(env, L, "worldSelect", SD_WORLDSELECT_CANNON_BARREL, -3, 100, 8, scene.cannon);
  scene.barrel->setRot(150);
  menu::picture(env, L, "worldSelect", SD_WORLDSELECT_CANNON_STAND_FRONT, 0, 0, 9, scene.cannon);
  scene.pantingWolf = makeSpriteWithAnim(env);
  const auto& costumes = wolfCostumes();
  auto segments = costumes.flipbookFrames;
  // Without flipbook frames the panting wolf stays an empty sprite, but it still exists, so the
  // cannon states can use it unchecked.
  if (!segments.empty()) {
    scene.pantingWolf->setDeck(scene.pantingWolf->flash->loadFlashFlipbookAnim(segments).front());
    const auto span = costumes.getFrames(gs ? gs->costume : "normal", "cannonPant");
    scene.pantingWolf->flash->setMode(eng::PlayMode::Loop);
    scene.pantingWolf->flash->setAnimSpan(span.first, span.last);
    scene.pantingWolf->flash->start();
  }
  scene.pantingWolf->setLoc(75, -5);
  scene.pantingWolf->setPriority(7);
  scene.pantingWolf->setLayer(L);
  // Parented to the barrel to follow its rotation; cannonReadyState corrects the wolf's own tilt
  // and makes it visible.
  scene.pantingWolf->setParent(scene.barrel);
  scene.pantingWolf->setVisible(false);
  scene.flyingWolf = menu::picture(env, L, "worldSelect", SD_WORLDSELECT_WOLF_FLY, -68, 130, 10, scene.cannon);
  scene.flyingWolf->setScl(-1, 1);
  scene.flyingWolf->setVisible(false);

  // The effect is optional. When it is not found smoke stays null, which is why cannonFireState
  // tests it before emitting.
  if (const auto* puff = findParticleEffect("particles-smokepuff")) {
    scene.smoke = loadParticleEffect(env, *puff);
    scene.smoke->setLayer(L);
    scene.smoke->setPriority(11);
  }
  // The zones are not in the strip, so they stay at the sides of the screen while the panels move.
  scene.nextZone = makeTouchField(env, 100, 500);
  scene.nextZone->setLoc(430, 0);
  scene.previousZone = makeTouchField(env, 100, 500);
  scene.previousZone->setLoc(-430, 0);

  auto sound = [&](const char* file, double volume = 1, bool stream = false) {
    auto s = makeSound(env, file, !stream);
    s->setVolume(volume);
    return s;
  };
  scene.music = sound("resources/sound/musicSelect.ogg", 1, true);
  scene.music->setLooping(true);
  scene.cannonSound = sound("resources/sound/Canon_Fire_1.wav", 0.5);
  scene.crash = sound("resources/sound/Wolf_Impact_Crate_1.L.wav");
  scene.clickSound = sound("resources/sound/Button_Click_1.wav");
  scene.poof = sound("resources/sound/Poof_4.L.wav");
  scene.hop = sound("resources/sound/Wolf_Hop_3.L.wav", 0.5);

  // The overlay drifts by 40 texture lengths every 350 s.
  auto drift = makeThread(env);
  std::weak_ptr<GfxQuad> overlay = scene.overlay;
  // The quad and the repeat counts are parameters and not captures: parameters are copied into the
  // coroutine frame, whereas captures would die with this temporary lambda before the first frame.
  drift->run([](std::weak_ptr<GfxQuad> q, double across, double down) -> eng::Task<> {
    const double start = ctx().engine->clock().elapsed();
    for (;;) {
      co_await eng::nextFrame();
      auto o = q.lock();
      if (!o) co_return;
      // Only the fraction is needed, since a shift by a whole repeat looks the same. After 10
      // seconds 400/350 is about 1.143, which wraps to 0.143; one repeat takes 8.75 seconds.
      const double shift = std::fmod((ctx().engine->clock().elapsed() - start) * 40 / 350, 1.0);
      o->setUVRect(shift, down, across + shift, 0);
    }
  }(overlay, H / 128, W / 128));

  {
    MenuStoreOvalDef oval;
    oval.layer = L;
    oval.basePriority = 10;
    scene.coinStore = loadMenuStoreOval(env, oval);
  }

  Weak weak = std::static_pointer_cast<MenuWorldScene>(scene.selfScene());
  scene.select = makeStateMachine(env);
  scene.idle = scene.select->newState();
  scene.idle->script([weak] { return idleState(weak); });
  scene.next = scene.select->newState();
  scene.next->script([weak] { return slide(weak, 1); });
  scene.previous = scene.select->newState();
  scene.previous->script([weak] { return slide(weak, -1); });
  // This state takes an argument, the world to unlock, which idleState passes along with goTo.
  scene.confirm = scene.select->newState<std::string>();
  scene.confirm->script([weak](std::string world) { return confirmState(weak, std::move(world)); });
  scene.notEnough = scene.select->newState();
  scene.notEnough->script([weak] { return notEnoughState(weak); });
  scene.cannonMachine = makeStateMachine(env);
  scene.cannonReady = scene.cannonMachine->newState();
  scene.cannonReady->script([weak] { return cannonReadyState(weak); });
  scene.cannonFire = scene.cannonMachine->newState();
  scene.cannonFire->script([weak] { return cannonFireState(weak); });

  // Until this is called neither machine has entered a state, so input is ignored and the panting
  // wolf stays hidden.
  scene.start = [weak] {
    if (auto s = lockLive(weak)) {
      s->select->goTo(s->idle);
      s->cannonMachine->goTo(s->cannonReady);
    }
  };
  // The back key (Escape on the desktop) goes back to the title, as the back button does; not while
  // a popup covers world select.
  scene.onFocus = [weak] {
    if (!menu::androidOrKindle() && !isDesktop(ctx().host)) return;
    menu::setBackHandler([weak] {
      auto s = lockLive(weak);
      // Returning false reports the key as not handled here, which covers both a vanished scene
      // and one under a popup.
      if (!s || !menu::isCurrent(s)) return false;
      // The launching flag is tested besides the state because launch runs inside idleState, so
      // comparing states alone would let Escape through during the flight.
      if (!menu::androidOrKindle()) {
        // The desktop's Escape does what the back button would: nothing while a dialog or a launch runs.
        if (s->launching || s->select->getState() != s->idle || !s->back->button->isClickEnabled()) return false;
        s->clickSound->play();
      }
      s->navEvent(MenuWorldScene::EVENT_BACK);
      return true;
    });
  };
  scene.pushLayer(L);
  // Raised once the layer, the machines and the callbacks are in place, so a listener can call
  // start straight away.
  scene.navEvent(MenuWorldScene::EVENT_LOADED);
  scene.music->play();
}

// Registration happens as a side effect of initialising this constant; its value is not used.
const bool registered = [] {
  Registry::instance().addScene<MenuWorldScene>("scene-menu-world", build);
  return true;
}();

}  // namespace
}  // namespace game
