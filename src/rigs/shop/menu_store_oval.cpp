/*
 * Builds a sliding panel with a backdrop and a yes/no question, and drives them with a state
 * machine of four scripts: prompting, opening, idle and closing. Toggling or answering OK moves
 * the machine to opening, which slides the panel in and hands over to idle; idle turns releases
 * into a toggle or an offer wall, and closing slides the panel out and resets it. The scripts
 * share the flags hidden, animating, active and driftAttached. A separate thread moves the
 * backdrop pattern for as long as the object lives. Scripts and callbacks hold the object weakly,
 * so they do not keep it alive.
 */
#include "rigs/shop/menu_store_oval.hpp"

#include <cmath>

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/registry.hpp"
#include "code/elements/scene.hpp"
#include "code/kinds/anim.hpp"
#include "code/kinds/thread.hpp"
#include "engine/anim/seek_move.hpp"
#include "engine/engine.hpp"
#include "engine/platform/platform.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "rigs/shop/shop_analytics.hpp"
#include "rigs/shop/shop_frame.hpp"
#include "rigs/shop/shop_texts.hpp"
#include "shell/game_state_store.hpp"

namespace game {
namespace {

constexpr const char* kTag = "menu-store-oval";
constexpr const char* kBackdropTexture = "resources/overlayThree.png";
constexpr double kBackdropHalf = 480, kBackdropRepeats = 4;

bool android() { return ctx().flags.ANDROID_DEVICE.value_or(false); }

// The offer network is on: the host switch and a bridge that is there.
bool offerWallOn() {
  // Each link is tested before the next is used, so a missing platform or bridge simply counts as
  // off.
  const auto& c = ctx();
  return c.flags.USE_TAPJOY.value_or(false) && c.platform && c.platform->offers && c.platform->offers->available();
}

std::shared_ptr<Sprite> member(Environment& env, const std::shared_ptr<Layer>& layer, const char* deck, unsigned index,
                               double x, double y, int priority, const std::shared_ptr<Group>& parent,
                               bool button = false) {
  auto s = menu::picture(env, layer, deck, index, x, y, priority, parent, button);
  if (button) menu::pressFeedback(s);
  return s;
}

// The hoop's wobble: rotation and horizontal scale keyed at the same times, looping over 5 s.
void wobble(Environment& env, const std::shared_ptr<Sprite>& hoop) {
  using eng::Ease;
  struct Key {
    double time, rot, sx;
    Ease rotEase, sclEase;
  };
  // The last key repeats the first, so the loop closes without a jump. The two curves run a
  // quarter turn apart: at 1.25 s rotation peaks at 6 while the scale passes through 1, and at 2.5
  // s the scale peaks at 1.03 while rotation is back at 3.
  constexpr Key keys[] = {{0, 3, 0.97, Ease::SoftEaseIn, Ease::SoftEaseOut},
                          {1.25, 6, 1, Ease::SoftEaseOut, Ease::SoftEaseIn},
                          {2.5, 3, 1.03, Ease::SoftEaseIn, Ease::SoftEaseOut},
                          {3.75, 0, 1, Ease::SoftEaseOut, Ease::SoftEaseIn},
                          {5, 3, 0.97, Ease::Linear, Ease::Linear}};
  auto rot = makeAnimCurve(env), scl = makeAnimCurve(env);
  for (const auto& k : keys) {
    rot->addKey(k.time, k.rot, k.rotEase);
    scl->addKey(k.time, k.sx, k.sclEase);
  }
  auto anim = makeAnim(env);
  anim->addLink(rot, std::weak_ptr<eng::AttrTarget>(hoop), eng::Attr::ZRot);
  anim->addLink(scl, std::weak_ptr<eng::AttrTarget>(hoop), eng::Attr::XScl);
  anim->setMode(eng::PlayMode::Loop);
  anim->start();
}

// Pictures 41, 42 and 43 for 0.3 s each, again and again.
void cycleLights(Environment& env, const std::shared_ptr<Sprite>& lights) {
  auto curve = makeAnimCurve(env);
  curve->addKey(0, 41, eng::Ease::Flat);
  curve->addKey(0.3, 42, eng::Ease::Flat);
  curve->addKey(0.6, 43, eng::Ease::Flat);
  // This key gives picture 43 its full 0.3 s, from 0.6 to 0.9, and matches the first key where the
  // loop restarts.
  curve->addKey(0.9, 41, eng::Ease::Flat);
  auto anim = makeAnim(env);
  anim->addLink(curve, std::weak_ptr<eng::AttrTarget>(lights), eng::Attr::Index);
  anim->setMode(eng::PlayMode::Loop);
  anim->start();
}

eng::Json openedFromData(const std::optional<std::string>& openedFrom) {
  eng::Json data;
  data["openedFrom"] = openedFrom.value_or("unknown");
  return data;
}

}  // namespace

// The flag flips when the move is requested, not when the slide ends, so a second call during a
// slide asks for the opposite move.
void StoreOval::toggle(const std::optional<std::string>& openedFrom) {
  if (hidden) {
    shop::logEvent(shop::texts::kOpenCoinStore, openedFromData(openedFrom));
    machine_->goTo(opening_);
    hidden = false;
  } else {
    shop::logEvent(shop::texts::kCloseCoinStore, openedFromData(openedFrom));
    machine_->goTo(closing_);
    hidden = true;
  }
}

void StoreOval::prompt() { machine_->goTo(prompting_); }

// Adding v to both edges moves the pattern while keeping four repeats in view. When detached, v is
// ignored and the quad returns to its starting coordinates.
void StoreOval::setDrift(double v) {
  if (driftAttached)
    backdropQuad->setUVRect(0, v, kBackdropRepeats, v + kBackdropRepeats);
  else
    backdropQuad->setUVRect(0, 0, kBackdropRepeats, kBackdropRepeats);
}

// The strong pointer is taken after each wait and dropped before the next, so the thread ends on
// the first frame after the store is gone. Time is measured from the start and runs on while the
// panel is closed, so an opening joins the pattern at its current phase.
eng::Task<> StoreOval::drift(std::weak_ptr<StoreOval> weak) {
  const double start = ctx().engine->clock().elapsed();
  for (;;) {
    co_await eng::nextFrame();
    auto o = weak.lock();
    if (!o) co_return;
    const double t = ctx().engine->clock().elapsed() - start;
    const double v = t * shop::kDriftRepeats / shop::kDriftSeconds;
    // Only the fraction of a repeat is passed on: 2.25 repeats gives 0.25, which keeps the
    // coordinates small.
    o->setDrift(v - std::floor(v));
  }
}

// A release that hits neither button leaves the question up and waits for another. After OK,
// active stays true through the opening and is cleared by closing; after No it is cleared here.
eng::Task<> StoreOval::prompting(std::weak_ptr<StoreOval> weak) {
  if (auto o = weak.lock()) {
    o->active = true;
    o->promptBox->setVisible(true);
  }
  bool yes = false;
  for (;;) {
    auto r = co_await menu::nextRelease(weak, [](auto& o) -> const eng::Layer& { return *o->def_.layer; });
    if (!r.released()) co_return;
    if (menu::hits(*r.owner->ok, r.at)) {
      yes = true;
      break;
    }
    if (menu::hits(*r.owner->no, r.at)) {
      r.owner->active = false;
      break;
    }
  }
  auto o = weak.lock();
  if (!o) co_return;
  o->promptBox->setVisible(false);
  if (yes) {
    o->machine_->goTo(o->opening_);
    // This path bypasses toggle, so the flag must be set by hand. Left true, idle would skip each
    // release and the next toggle would open the panel again instead of closing it.
    o->hidden = false;
  }
}

// The inner block drops the strong pointer before the slide is awaited and keeps just the panel
// group, so the store can be destroyed in mid-slide. The second lock then finds nothing and the
// script ends.
eng::Task<> StoreOval::opening(std::weak_ptr<StoreOval> weak) {
  std::shared_ptr<Group> panel;
  {
    auto o = weak.lock();
    if (!o) co_return;
    o->promptBox->setVisible(false);  // a toggle may cut a question short
    o->panel->setVisible(true);
    if (android()) o->back->setVisible(false);
    // The watermark setting is read here alone; changing it while the panel is open has no effect
    // until the next opening. Closing hides the backdrop whatever the setting.
    if (o->watermark) o->backdrop->setVisible(true);
    o->driftAttached = true;
    o->animating = true;
    eng::seekColor(menu::actions(), o->backdrop, 1, 1, 1, 1, kSlideSeconds, eng::Ease::EaseIn);
    panel = o->panel;
    // While the panel is open the back key goes through toggleShow, so an owner's wrapper runs for
    // it too. Closing later installs a different handler.
    if (android())
      menu::setBackHandler([weak] {
        if (auto q = weak.lock()) {
          q->click_->play();
          q->toggleShow(std::nullopt);
        }
        return true;
      });
  }
  co_await menu::seekLoc(panel, 0, kOpenY, kSlideSeconds, eng::Ease::EaseIn);
  if (auto o = weak.lock()) {
    o->animating = false;
    o->machine_->goTo(o->idle_);
  }
}

eng::Task<> StoreOval::idle(std::weak_ptr<StoreOval> weak) {
  for (;;) {
    auto r = co_await menu::nextRelease(
        weak, [](auto& o) -> const eng::Layer& { return *o->def_.layer; },
        [](const std::shared_ptr<StoreOval>& o) {
          // A toggle sets hidden at once, so releases are skipped from then on even though the
          // panel is still sliding out.
          return o->hidden ? menu::ReleaseStep::Skip : menu::ReleaseStep::Look;
        });
    if (!r.released()) co_return;
    auto& o = r.owner;
    // On Android the back picture is hidden and the key does its work, so its field is not tested
    // there.
    if (!android() && o->backField->inside(r.at.x, r.at.y)) {
      o->click_->play();
      o->toggleShow(std::nullopt);
    } else if (offerWallOn() && o->freeCoinsField->inside(r.at.x, r.at.y)) {
      o->click_->play();
      eng::Json data;
      auto* gs = menu::state();
      // With no game state loaded the event still goes out, reporting 0 coins.
      data["coins"] = gs ? gs->coins : 0;
      shop::logEvent(shop::texts::kGoTapjoy, data);
      ctx().platform->offers->showOfferWall();
    }
  }
}

// Fades and slides first and resets afterwards, so the pattern does not snap back while the panel
// is still in view. As in opening, no strong pointer to the store is held across the slide.
eng::Task<> StoreOval::closing(std::weak_ptr<StoreOval> weak) {
  std::shared_ptr<Group> panel;
  {
    auto o = weak.lock();
    if (!o) co_return;
    o->promptBox->setVisible(false);
    o->animating = true;
    eng::seekColor(menu::actions(), o->backdrop, 0, 0, 0, 0, kSlideSeconds, eng::Ease::EaseOut);
    panel = o->panel;
  }
  co_await menu::seekLoc(panel, 0, kClosedY, kSlideSeconds, eng::Ease::EaseOut);
  auto o = weak.lock();
  if (!o) co_return;
  o->animating = false;
  // Detach before calling setDrift: with the flag down it restores the base coordinates, and the
  // drift thread's later calls do the same.
  o->driftAttached = false;
  o->setDrift(0);
  o->panel->setVisible(false);
  o->backdrop->setVisible(false);
  o->active = false;
  // With the panel gone, the back key raises the main-menu event instead of toggling the store.
  if (android())
    menu::setBackHandler([weak] {
      auto q = weak.lock();
      if (!q) return true;
      q->click_->play();
      if (auto s = lockLive(q->def_.mainMenuScene)) s->navEvent(q->def_.mainMenuEvent);
      return true;
    });
}

// Builds the rig in its closed state. The prompt box gets no parent group, unlike the panel and
// backdrop, so the question does not move with the sliding panel.
std::shared_ptr<StoreOval> loadMenuStoreOval(Environment& env, const MenuStoreOvalDef& def) {
  auto o = std::make_shared<StoreOval>();
  o->def_ = def;
  o->watermark = def.watermark;
  const auto& L = def.layer;
  const int b = def.basePriority;
  std::weak_ptr<StoreOval> weak = o;
  // The store owns this function, so capturing a shared pointer would make it own itself and never
  // be freed.
  o->toggleShow = [weak](const std::optional<std::string>& from) {
    if (auto q = weak.lock()) q->toggle(from);
  };

  o->group = menu::group(env);
  o->backdropQuad = makeGfxQuad(env, std::string(kBackdropTexture), true);
  o->backdropQuad->setRect(-kBackdropHalf, -kBackdropHalf, kBackdropHalf, kBackdropHalf);
  o->backdropQuad->setUVRect(0, 0, kBackdropRepeats, kBackdropRepeats);
  o->backdrop = makeSprite(env);
  o->backdrop->setDeck(o->backdropQuad);
  o->backdrop->setPriority(b + 2);
  // Fully transparent black, the same colour closing fades back to, so each opening fades up from
  // nothing.
  o->backdrop->setColor(0, 0, 0, 0);
  if (L) o->backdrop->setLayer(L);
  o->backdrop->setGroup(o->group);
  o->backdrop->setVisible(false);

  o->panel = menu::group(env, 0, StoreOval::kClosedY, o->group);
  const bool freeCoinsButton = ctx().flags.DEVICE || android();
  o->back = member(env, L, "storePopup", SD_STORE_BACK_ICON, -360, -250, b + 3, o->panel, true);
  o->background = member(env, L, "storePopup", SD_STORE_BACKGROUND, 0, 0, b + 3, o->panel);
  // Without a device or Android the picture is index 0, placed at the hoop's position and not made
  // a button.
  if (freeCoinsButton)
    o->freeCoins = member(env, L, "storePopup", SD_STORE_FREE_COINS_ICON, 0, -270, b + 4, o->panel, true);
  else
    o->freeCoins = member(env, L, "storePopup", 0, 0, -170, b + 4, o->panel);
  o->hoop = member(env, L, "storePopup", SD_STORE_FREE_COINS_HOOP, 0, -170, b + 5, o->panel);
  o->squareBack = member(env, L, "storePopup", SD_STORE_SQUARE_BACK, -10, 7, b + 4, o->panel);
  o->lights = member(env, L, "storePopup", 41, 0, 0, b + 4, o->panel);
  for (const auto& s : {o->back, o->background, o->freeCoins, o->hoop, o->squareBack}) s->setVisible(false);
  if (android()) o->back->button->setClickEnabled(false);
  cycleLights(env, o->lights);
  wobble(env, o->hoop);

  // The fields are not in the panel group, so they do not slide with it and are placed where the
  // open panel puts its pictures: back at -250 + 20 = -230, free coins at -270 + 20 = -250. A
  // change to kOpenY or to those pictures must be carried over here.
  o->backField = makeTouchField(env, 182, 132);
  o->backField->setLoc(-360, -230);
  o->freeCoinsField = makeTouchField(env, 300, 124);
  o->freeCoinsField->setLoc(0, -250);

  o->promptBox = menu::group(env);
  o->promptDialog = member(env, L, "popUp", SD_POPUP_DIALOG_BOX, 0, 0, b + 6, o->promptBox);
  o->promptDialog->setScl(1.4, 1.25);
  o->promptText =
      menu::text(env, L, menu::textSpec("screebie16", 600, 120, 0, 10, b + 7, eng::HAlign::Center), o->promptBox);
  o->promptText->setText(StoreOval::kPromptText);
  o->ok = member(env, L, "popUp", SD_POPUP_DIALOG_OK, -120, -30, b + 7, o->promptBox, true);
  o->no = member(env, L, "popUp", SD_POPUP_DIALOG_NO, 120, -30, b + 7, o->promptBox, true);
  o->promptBox->setVisible(false);

  o->click_ = makeSound(env, "resources/sound/Button_Click_1.wav");

  makeThread(env)->run(StoreOval::drift(weak));
  // No state is entered here; the machine waits for the first prompt or toggle.
  o->machine_ = makeStateMachine(env);
  o->prompting_ = o->machine_->newState();
  o->prompting_->script([weak] { return StoreOval::prompting(weak); });
  o->opening_ = o->machine_->newState();
  o->opening_->script([weak] { return StoreOval::opening(weak); });
  o->idle_ = o->machine_->newState();
  o->idle_->script([weak] { return StoreOval::idle(weak); });
  o->closing_ = o->machine_->newState();
  o->closing_->script([weak] { return StoreOval::closing(weak); });
  return o;
}

lua::Value storeOvalHandle(const std::shared_ptr<StoreOval>& oval) { return lua::Value(lua::Handle::of(kTag, oval)); }

std::shared_ptr<StoreOval> storeOvalOf(const lua::Value& v) {
  // Any value that is not a handle gives null, so callers must check the result.
  if (v.kind() != lua::Value::Kind::Handle) return nullptr;
  return v.asHandle().as<StoreOval>(kTag);
}

namespace {
// The lambda runs once, when this constant is initialised; the constant exists just to make that
// call happen.
const bool registered = [] {
  // menu-store-oval(layer, watermark, basePriority): watermark nil means on.
  Registry::instance().addRig(kTag, [](Environment& env, const Args& a) -> Results {
    MenuStoreOvalDef d;
    d.layer = menu::layerArg(a, 0);
    // Only an explicit false turns the backdrop off; a missing argument or another kind of value
    // leaves it on.
    d.watermark = !(a.size() > 1 && a[1].kind() == lua::Value::Kind::Boolean && !a[1].asBoolean());
    d.basePriority = static_cast<int>(menu::numberArg(a, 2));
    return {storeOvalHandle(loadMenuStoreOval(env, d))};
  });
  return true;
}();
}  // namespace

}  // namespace game
