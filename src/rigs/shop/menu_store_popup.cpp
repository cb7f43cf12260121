/*
 * Lays out one to six icons under a title, with an optional offer-wall line below, and reacts to
 * touches on them. Building the popup fills the icon list in the order of the places table and
 * starts a single watching state, which polls once a frame for a touch going down. A touch on an
 * icon runs its stored callback; one on the offer line logs an event and asks for the offers view.
 * Owners then change pictures and callbacks by icon number.
 */
#include "rigs/shop/menu_store_popup.hpp"

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/registry.hpp"
#include "code/error.hpp"
#include "code/res/sprite_decks.hpp"
#include "code/services/tapjoy.hpp"
#include "engine/log.hpp"
#include "generated/sprite_indices.hpp"
#include "lua/function_ref.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "rigs/shop/shop_analytics.hpp"
#include "shell/game_state_store.hpp"

namespace game {
namespace {

constexpr eng::Color kBlue{0.2f, 0.4f, 1, 1};
constexpr double kIconField = 64;

}  // namespace

// The order of the places is the icon numbering. With five icons the lower row runs right to left:
// icon 4 is at x 120 and icon 5 at -120. Other counts give an empty list, which the loader turns
// into an error.
std::vector<std::pair<double, double>> storePopupPlaces(int count) {
  switch (count) {
    case 1: return {{0, 0}};
    case 2: return {{-120, 0}, {120, 0}};
    case 3: return {{-240, 0}, {0, 0}, {240, 0}};
    case 4: return {{-120, 105}, {120, 105}, {-120, -75}, {120, -75}};
    case 5: return {{-240, 105}, {0, 105}, {240, 105}, {120, -75}, {-120, -75}};
    case 6: return {{-240, 105}, {0, 105}, {240, 105}, {-240, -75}, {0, -75}, {240, -75}};
    default: return {};
  }
}

// Numbers start at 1, so icon 1 is element 0; anything outside the list gives null. Testing i >= 1
// first keeps a negative number from turning into a huge unsigned one.
StorePopup::Icon* StorePopup::icon(int i) {
  return i >= 1 && static_cast<std::size_t>(i) <= icons.size() ? &icons[static_cast<std::size_t>(i) - 1] : nullptr;
}

// A null deck or absent index leaves that part of the picture unchanged, so either can be set
// alone.
void StorePopup::setIcon(int i, std::shared_ptr<eng::Deck> deck, std::optional<unsigned> index) {
  auto* ic = icon(i);
  if (!ic) return;
  if (deck) ic->sprite->setDeck(std::move(deck));
  if (index) ic->sprite->setIndex(*index);
}

void StorePopup::setIconCallback(int i, std::function<void()> callback) {
  auto* ic = icon(i);
  // An empty callback is ignored, so the previous one stays in place.
  if (ic && callback) ic->callback = std::move(callback);
}

eng::Task<> StorePopup::watch(std::weak_ptr<StorePopup> weak) {
  for (;;) {
    co_await eng::nextFrame();
    auto p = weak.lock();
    if (!p) co_return;
    const auto at = menu::wentDownOn(*p->def_.layer);
    if (!at) continue;
    for (auto& ic : p->icons) {
      if (!ic.field->inside(at->x, at->y)) continue;
      // Calls a copy, because the callback may replace itself through setIconCallback and would
      // otherwise destroy the function that is still running.
      auto callback = ic.callback;
      if (callback) callback();
      break;
    }
    p = weak.lock();
    if (!p || !p->offerField || !p->offerField->inside(at->x, at->y)) continue;
    eng::Json data;
    if (p->def_.levelName) data["levelName"] = *p->def_.levelName;
    if (p->def_.difficulty) data["difficulty"] = *p->def_.difficulty;
    auto* gs = menu::state();
    data["coins"] = gs ? gs->coins : 0;
    shop::logEvent(kOfferWallEvent, data);
    // The event above is logged even when there is no service to show the offers.
    if (p->def_.tapjoy)
      p->def_.tapjoy->showOffersWebView([](const eng::HttpResponse&, std::shared_ptr<WebView> view) {
        if (view) view->show();
      });
  }
}

std::shared_ptr<StorePopup> loadMenuStorePopup(Environment& env, const MenuStorePopupDef& def) {
  const auto places = storePopupPlaces(def.count);
  // Checked before anything is built, so a bad count leaves no half-made popup.
  if (places.empty()) raise("menu-store-popup: the icon count must be 1 to 6, not " + std::to_string(def.count));
  auto p = std::make_shared<StorePopup>();
  p->def_ = def;
  const auto& L = def.layer;
  p->group = menu::group(env);
  p->title =
      menu::text(env, L, menu::textSpec("screebie32", 650, 200, 0, 210, 0, eng::HAlign::Center, kBlue), p->group);
  p->title->setText(StorePopup::kTitle);
  for (const auto& [x, y] : places) {
    StorePopup::Icon ic;
    ic.sprite = menu::picture(env, L, "gameplay", 0, x, y, 0, p->group);
    ic.field = makeTouchField(env, kIconField, kIconField);
    ic.field->setLoc(x, y);
    // Until an owner sets its own callback, touching the icon just writes a log line.
    ic.callback = [] { eng::logLine(StorePopup::kDefaultCallbackLog); };
    p->icons.push_back(std::move(ic));
  }
  if (def.offerWall) {
    p->offerButton = menu::picture(env, L, "gameplay", SD_GAMEPLAY_HUD_LIVES_BACK, 0, -190, 0, p->group, true);
    p->offerButton->setScl(16, 1);
    p->offerText =
        menu::text(env, L, menu::textSpec("screebie16", 650, 100, 0, -210, 1, eng::HAlign::Center, kBlue), p->group);
    p->offerText->setText(StorePopup::kOfferLine);
    p->offerField = makeTouchField(env, 650, 100);
    p->offerField->setLoc(0, -210);
  }
  // The popup owns the machine that holds this script, so a shared capture would keep the popup
  // alive for good.
  std::weak_ptr<StorePopup> weak = p;
  p->machine_ = makeStateMachine(env);
  auto watching = p->machine_->newState();
  watching->script([weak] { return StorePopup::watch(weak); });
  p->machine_->goTo(watching);
  return p;
}

namespace {
const bool registered = [] {
  // menu-store-popup(layer, count, offerWall): count 3 and the offer-wall line by default.
  Registry::instance().addRig("menu-store-popup", [](Environment& env, const Args& a) -> Results {
    MenuStorePopupDef d;
    d.layer = menu::layerArg(a, 0);
    d.count = static_cast<int>(menu::numberArg(a, 1, 3));
    // Only an explicit false drops the offer line; nil or any other kind of value keeps it.
    d.offerWall = !(a.size() > 2 && a[2].kind() == lua::Value::Kind::Boolean && !a[2].asBoolean());
    return {lua::Handle::of("menu-store-popup", loadMenuStorePopup(env, d))};
  });
  return true;
}();
}  // namespace

}  // namespace game
