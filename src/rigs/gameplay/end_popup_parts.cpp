/*
 * Supplies the buttons and the shop visit for a popup. Both kinds of button start transparent and
 * with clicks off, so the popup can fade them in and then enable them through setClickable. The
 * store sign's release callback returns a task, which lets it run something long such as
 * visitShopHub, suspended until the shop scene reports its event.
 */
#include "rigs/gameplay/end_popup_parts.hpp"

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/scene.hpp"
#include "code/error.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/mixins/flash_anim.hpp"
#include "code/res/sprite_decks.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "engine/log.hpp"

namespace game::endpopup {
namespace {
// A task that finishes at once, for a sign without a callback, whose click handler must still
// return one.
eng::Task<> nothing() { co_return; }
}  // namespace

std::shared_ptr<Sprite> dialogButton(Environment& env, const std::shared_ptr<Layer>& layer, int index, double x,
                                     double y, std::function<void()> onRelease) {
  auto b = makeSpriteButton(env);
  b->setDeck(spriteDeck("menuDialog"));
  b->setIndex(static_cast<unsigned>(index));
  b->setLoc(x, y);
  b->setLayer(layer);
  b->setColor(0, 0, 0, 0);
  auto grow = [](Element& e, double, double) { static_cast<Sprite&>(e).setScl(1.1, 1.1); };
  auto shrink = [](Element& e, double, double) { static_cast<Sprite&>(e).setScl(1, 1); };
  b->button->setClickDownCallback(grow);
  b->button->setNoClickCallback(shrink);
  b->button->setClickUpCallback([shrink, onRelease](Element& e, double tx, double ty) {
    // Back to normal size first, since the press left the button at 1.1 and the callback may do
    // anything, even close the popup.
    shrink(e, tx, ty);
    if (onRelease) onRelease();
  });
  b->button->setClickEnabled(false);
  return b;
}

std::shared_ptr<Sprite> storeSign(Environment& env, const std::shared_ptr<Layer>& layer, int priority,
                                  std::function<eng::Task<>()> onRelease) {
  auto s = makeSpriteButtonWithAnim(env);
  auto decks = s->flash->loadFlashFlipbookAnim(kStoreSignFlipbook, 1, 17);
  if (!decks.empty()) s->setDeck(decks.front());
  s->decorateAsUIObject();
  s->setPriority(priority);
  s->setLayer(layer);
  s->setColor(0, 0, 0, 0);
  playIdle(*s);
  // Set when the finger has left the sign since its press, so the idle loop restarts only once.
  auto left = std::make_shared<bool>(false);
  s->button->setClickDownCallback([left](Element& e, double, double) {
    playPressed(static_cast<Sprite&>(e));
    *left = false;
  });
  s->button->setNoClickCallback([left](Element& e, double, double) {
    if (*left) return;
    *left = true;
    playIdle(static_cast<Sprite&>(e));
  });
  s->button->setClickUpCallback([onRelease](Element& e, double, double) -> eng::Task<> {
    playIdle(static_cast<Sprite&>(e));
    if (onRelease) return onRelease();
    return nothing();
  });
  s->button->setClickEnabled(false);
  return s;
}

// Idle and pressed are two spans of one flipbook, frames 2 to 11 and 12 to 16, so changing state
// means setting the span and starting again.
void playIdle(Sprite& sign) {
  sign.flash->setMode(eng::PlayMode::Loop);
  sign.flash->setAnimSpan(2, 11);
  sign.flash->start();
}

void playPressed(Sprite& sign) {
  sign.flash->setMode(eng::PlayMode::Loop);
  sign.flash->setAnimSpan(12, 16);
  sign.flash->start();
}

eng::Task<> visitShopHub(Args args) {
  Navigator* nav = ctx().nav.get();
  if (!nav) co_return;
  std::shared_ptr<Scene> shop;
  try {
    shop = nav->loadScene("scene-menu-store", args);
  } catch (const ScriptError&) {
    // logged where it was raised
  } catch (const std::exception& e) {
    eng::logLine(std::string("error: ") + e.what());
  }
  // A failed load leaves before the push, so popScene below only ever answers a push made here.
  if (!shop) co_return;
  nav->pushScene(shop);
  co_await shop->waitEvent();
  nav->popScene();
  if (nav->runGarbageCollector) nav->runGarbageCollector();
}

// A sprite without a button counts as not clickable, and setClickable leaves it alone.
bool clickable(const Sprite& s) { return s.button && s.button->isClickEnabled(); }
void setClickable(Sprite& s, bool on) {
  if (s.button) s.button->setClickEnabled(on);
}

}  // namespace game::endpopup
