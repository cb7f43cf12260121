/*
 * Builds the popup for a lost level hidden and at scale 0, then runs it through two coroutine
 * states. failureBreakdown sends the machine to show, which grows the group and hands over to
 * ready, where the buttons take touches and the buttons, coin icon and balance fade in. A hit test
 * needs both Phase::Ready and the button's touch handling, so losing either makes it false.
 * Callbacks and the shop visit hold weak pointers, because the popup itself owns the objects that
 * store them.
 */
#include "rigs/gameplay/failure_popup.hpp"

#include <cmath>

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/registry.hpp"
#include "code/elements/scene.hpp"
#include "code/error.hpp"
#include "code/mixins/flash_anim.hpp"
#include "engine/log.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/gameplay/end_popup_parts.hpp"
#include "rigs/overworld/overworld_common.hpp"
#include "shell/game_state.hpp"

namespace game {
namespace {

using namespace overworld;
using eng::Ease;
using Weak = std::weak_ptr<FailurePopup>;

constexpr const char* kTag = "FailurePopup";
constexpr double kSignX = -350, kSignStartY = -450, kSignShownY = -220;

// Whole coins only: 12.9 gives "12", since floor drops the fraction and the integer cast keeps
// std::to_string from printing six decimals. Without a game state the text is "0".
std::string balanceText() {
  const GameState* s = gameState();
  return std::to_string(static_cast<long long>(std::floor(s ? s->coins : 0)));
}

eng::Task<> showState(eng::Owned<FailurePopup> p) {
  p->updateCoins();
  p->setVisible(true);
  p->voice->play();
  co_await eng::waitFor(seekScl(p.lock(), 1, 1, 0.25, Ease::EaseIn));
  // The phase has to change here, because readyState does not set it and both hit tests and
  // dismiss depend on it.
  p->phase = FailurePopup::Phase::Ready;
  p->machine->goTo(p->ready);
}

eng::Task<> readyState(eng::Owned<FailurePopup> p) {
  endpopup::setClickable(*p->next, true);
  endpopup::setClickable(*p->replay, true);
  // Back to the start point first, so a repeated show slides the full 230 units again. The sign is
  // opaque at once and arrives by moving, while the others fade in.
  p->storeSign->setLoc(kSignX, kSignStartY);
  p->storeSign->setColor(1, 1, 1, 1);
  p->storeSign->seekUILoc(kSignX, kSignShownY, 0.25, Ease::SoftEaseIn);
  endpopup::setClickable(*p->storeSign, true);
  for (const std::shared_ptr<eng::AttrTarget>& t :
       {std::shared_ptr<eng::AttrTarget>(p->replay), std::shared_ptr<eng::AttrTarget>(p->storeSign),
        std::shared_ptr<eng::AttrTarget>(p->coinIcon), std::shared_ptr<eng::AttrTarget>(p->coinText),
        std::shared_ptr<eng::AttrTarget>(p->next)})
    seekColor(t, 1, 1, 1, 1, 0.25);
  co_return;
}

// The shop hub over the level; the buttons stay off while it is up.
eng::Task<> visitShop(Weak weak) {
  // This lock ends before the wait below, so an open shop does not keep the popup alive. With
  // touch handling off, nextInside and restartInside are false although the phase stays Ready, so
  // a release in the shop cannot count as NEXT or REPLAY.
  if (auto p = weak.lock())
    for (auto& b : {p->next, p->replay, p->storeSign}) endpopup::setClickable(*b, false);
  else
    co_return;
  co_await endpopup::visitShopHub(Args{});
  // The popup may be gone by now, hence the second lock.
  if (auto q = weak.lock()) {
    for (auto& b : {q->next, q->replay, q->storeSign}) endpopup::setClickable(*b, true);
    q->updateCoins();
  }
}

}  // namespace

void FailurePopup::failureBreakdown() {
  // The phase changes first, so a popup shown again from Ready refuses hit tests while it grows.
  phase = Phase::Show;
  machine->goTo(show);
}

bool FailurePopup::nextInside(double x, double y) const {
  return phase == Phase::Ready && endpopup::clickable(*next) && next->inside(x, y);
}

bool FailurePopup::restartInside(double x, double y) const {
  return phase == Phase::Ready && endpopup::clickable(*replay) && replay->inside(x, y);
}

void FailurePopup::dismiss() {
  // A call during the 0.25 s growth does nothing.
  if (phase != Phase::Ready) return;
  for (auto& b : {next, replay, storeSign}) endpopup::setClickable(*b, false);
  for (auto& s : {next, replay, storeSign, coinIcon}) s->setColor(0, 0, 0, 0);
  coinText->setColor(0, 0, 0, 0);
  setVisible(false);
  setLoc(0, 0);
}

void FailurePopup::updateCoins() { coinText->setText(balanceText()); }

std::shared_ptr<FailurePopup> loadFailurePopup(Environment& env, const FailurePopupDef& def) {
  auto p = env.add(Element::make<FailurePopup>());
  p->layer = def.layer;
  p->setLoc(0, 0);
  p->window = deckSprite(env, "menuDialog", SD_MENU_DIALOG_WINDOW, def.layer, 5);
  p->window->setScl(0.8, 0.8);
  p->insertChild(p->window);
  p->title = textBox(env, "screebie32", 720, 120, def.layer, 6, true);
  p->title->setLoc(0, 140);
  p->title->setText(FailurePopup::kTitle);
  // A little under the font's own size, so the line stands clear of the window's frame.
  p->title->setTextSize(p->title->textSize() * 0.9);
  p->insertChild(p->title);
  p->voice = loadedSound(env, FailurePopup::kVoice, 1, false, true);
  p->click = loadedSound(env, endpopup::kClickSound);
  Weak weak = p;
  auto pressed = [weak] {
    if (auto q = weak.lock()) {
      q->voice->stop();
      q->click->play();
    }
  };
  // NEXT and REPLAY are not inserted into the group, so its growth and hiding do not reach them.
  // They sit in layer coordinates, and dismiss has to make them transparent separately.
  p->next = endpopup::dialogButton(env, def.layer, SD_MENU_DIALOG_NEXT, 155, -130, pressed);
  p->next->setPriority(6);
  p->replay = endpopup::dialogButton(env, def.layer, SD_MENU_DIALOG_REPLAY, -155, -130, pressed);
  p->replay->setPriority(6);

  p->storeSign = endpopup::storeSign(env, def.layer, 10, [weak] { return visitShop(weak); });
  p->storeSign->setLoc(kSignX, kSignStartY);
  p->insertChild(p->storeSign);

  p->coinIcon = deckSprite(env, "menuDialog", SD_MENU_DIALOG_COIN, def.layer, 6);
  p->coinIcon->setLoc(-55, 10);
  p->coinIcon->setColor(0, 0, 0, 0);
  p->insertChild(p->coinIcon);
  p->coinText = textBox(env, "screebie22", 240, 140, def.layer, 6);
  p->coinText->setLoc(100, -25);
  p->coinText->setColor(0, 0, 0, 0);
  p->insertChild(p->coinText);
  p->updateCoins();

  p->machine = makeStateMachine(env);
  p->show = stateOf<FailurePopup>(*p->machine, weak, showState);
  p->ready = stateOf<FailurePopup>(*p->machine, weak, readyState);
  p->setVisible(false);
  p->setScl(0, 0);
  return p;
}

lua::Value failurePopupHandle(const std::shared_ptr<FailurePopup>& p) { return lua::Value(lua::Handle::of(kTag, p)); }
std::shared_ptr<FailurePopup> failurePopupOf(const lua::Value& v) {
  // The kind is checked before asHandle; the tag is the one failurePopupHandle packs with.
  if (v.kind() != lua::Value::Kind::Handle) return nullptr;
  return v.asHandle().as<FailurePopup>(kTag);
}

namespace {
const bool registered = [] {
  // gameplay-failure-popup(layer)
  Registry::instance().addRig("gameplay-failure-popup", [](Environment& env, const Args& a) -> Results {
    return {failurePopupHandle(loadFailurePopup(env, {layerArg(a, 0)}))};
  });
  return true;
}();
}  // namespace

}  // namespace game
