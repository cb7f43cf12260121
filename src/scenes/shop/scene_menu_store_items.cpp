/*
 * Sells wheel spins, which can be bought again and again, and trails and an XP boost, which are
 * not sold while owned or active. actOnRow picks the path from the offer's kind and the row's
 * status. Both buying paths ask through confirmRow, then fetch the game state again and charge it.
 * Row i is read together with offerOf(i), so rows must keep the order of the offers.
 */
#include "scenes/shop/scene_menu_store_items.hpp"

#include "code/elements/registry.hpp"
#include "engine/number_text.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "rigs/shop/shop_analytics.hpp"
#include "rigs/shop/shop_flow.hpp"
#include "rigs/shop/shop_texts.hpp"
#include "shell/game_state_store.hpp"

namespace game {
namespace {

using shop::RowStatus;
using Offer = MenuStoreItemsScene::Offer;
using Kind = MenuStoreItemsScene::Kind;

bool isXPBoost(const Offer& o) { return std::string(o.prodId) == MenuStoreItemsScene::kXPBoost; }

// Spin rows get a new count line and no status; the others get a status from the game state.
// Without a game state the rows stay as they are.
void refresh(ListShopScene& s) {
  const auto* gs = menu::state();
  if (!gs) return;
  for (std::size_t i = 0; i < s.rows.size(); ++i) {
    const auto& offer = MenuStoreItemsScene::offerOf(i);
    if (offer.kind == Kind::Consume)
      s.rows[i].showSecondLine(MenuStoreItemsScene::inventoryLine(gs->boughtItems.spins, offer));
  }
  for (std::size_t i = 0; i < s.rows.size(); ++i) {
    const auto& offer = MenuStoreItemsScene::offerOf(i);
    auto& row = s.rows[i];
    if (offer.kind == Kind::Consume) continue;
    // Presence is what counts, not the value: a boost at 0 is active, and only an empty one is for
    // sale.
    if (isXPBoost(offer))
      row.updateItem(gs->xpboost ? RowStatus::Worn : RowStatus::ForSale);
    else if (gs->trail == row.id)
      row.updateItem(RowStatus::Worn);
    else if (gs->boughtItems.trails.contains(row.id))
      row.updateItem(RowStatus::Owned);
    else
      row.updateItem(RowStatus::ForSale);
  }
}

// Puts the trail in use: the callback shows it on the wolf underneath, and the game is saved.
void switchTrail(ListShopScene& s, GameState& gs, const std::string& trail) {
  gs.trail = trail;
  shop::callBack(s.callback, trail);
  refresh(s);
  menu::saveGame();
}

// The question for the row; false when the player said No (or the shop went meanwhile).
eng::Task<bool> confirmRow(WeakListShop weak, std::size_t i) {
  // The question and the layer are taken while the shop is locked, then the lock is dropped for
  // the wait. The index is not checked here, as actOnRow has done so.
  auto s = lockLive(weak);
  if (!s) co_return false;
  const auto& row = s->rows[i];
  std::string question = shop::purchaseQuestion(row.text, row.price);
  auto layer = s->layer;
  auto& env = s->env();
  s.reset();
  co_return co_await shop::confirm(env, layer, question);
}

eng::Task<> buySpins(WeakListShop weak, std::size_t i) {
  const Offer& offer = MenuStoreItemsScene::offerOf(i);
  if (!co_await confirmRow(weak, i)) co_return;
  auto* gs = menu::state();
  if (!gs) co_return;
  if (gs->coins >= offer.price) {
    // The five-pack adds 5 and any other consumable 1, so 3 spins become 8 or 4.
    gs->boughtItems.spins += std::string(offer.prodId) == "fiveWheelSpins" ? 5 : 1;
    if (auto s = lockLive(weak)) s->purchase->play();
    gs->coins -= offer.price;
    shop::logEvent(std::string(offer.prodId) + shop::texts::kBoughtSuffix);
  } else {
    co_await offerMoreCoins(weak);
  }
  // Reached after a purchase and after the offer of coins alike, so both end in a save. The shop
  // is locked anew because it may have closed during a wait.
  if (auto s = lockLive(weak)) refresh(*s);
  menu::saveGame();
}

eng::Task<> buyEquip(WeakListShop weak, std::size_t i) {
  const Offer& offer = MenuStoreItemsScene::offerOf(i);
  const std::string id = offer.prodId;
  if (!co_await confirmRow(weak, i)) co_return;
  // Read again now: what is owned and the balance may have changed while the question was open.
  auto* gs = menu::state();
  if (!gs) co_return;
  auto s = lockLive(weak);
  // Obtained while the question was open: a trail is switched on and an active boost left alone,
  // with no coins taken in either case.
  if (isXPBoost(offer) ? gs->xpboost.has_value() : gs->boughtItems.trails.contains(id)) {
    if (s && !isXPBoost(offer)) switchTrail(*s, *gs, id);
    co_return;
  }
  if (gs->coins < offer.price) {
    s.reset();
    co_await offerMoreCoins(weak);
    co_return;
  }
  if (isXPBoost(offer)) {
    // Zero already marks the boost as active, since the checks look for a value being present.
    gs->xpboost = 0;
  } else {
    gs->trail = id;
    if (s) shop::callBack(s->callback, id);
    gs->boughtItems.trails.insert(id);
  }
  if (s) s->purchase->play();
  gs->coins -= offer.price;
  shop::logEvent(id + shop::texts::kBoughtSuffix);
  if (s) {
    s->rows[i].updateItem(RowStatus::Worn);
    // Works out the rows again from the game state, so the trail worn before falls back to Owned.
    refresh(*s);
  }
  menu::saveGame();
}

eng::Task<> actOnRow(WeakListShop weak, std::size_t i) {
  auto s = lockLive(weak);
  auto* gs = menu::state();
  if (!s || !gs || i >= s->rows.size()) co_return;
  const Offer& offer = MenuStoreItemsScene::offerOf(i);
  // Consumables skip the status switch: they are never owned or worn, and each tap leads to the
  // question.
  if (offer.kind == Kind::Consume) {
    s.reset();
    co_await buySpins(weak, i);
    co_return;
  }
  switch (s->rows[i].status) {
    case RowStatus::ForSale:
      s.reset();
      co_await buyEquip(weak, i);
      break;
    // Nothing is awaited here, so the shop may stay locked through the switch.
    case RowStatus::Owned: switchTrail(*s, *gs, s->rows[i].id); break;
    case RowStatus::Worn:
      // A tap on the trail in use does nothing; for an active boost the player gets a notice.
      if (isXPBoost(offer)) {
        auto layer = s->layer;
        auto& env = s->env();
        std::string text = shop::texts::kXPBoostActive;
        s.reset();
        co_await shop::notice(env, layer, text);
      }
      break;
  }
}

void build(MenuStoreItemsScene& scene, const Args& args) {
  buildListShop(scene, args, MenuStoreItemsScene::kTitle);
  for (const auto& offer : MenuStoreItemsScene::kOffers) {
    // Spin rows need the second line for their count, which refresh writes; the boost's line is
    // fixed and set here once.
    const bool second = offer.kind == Kind::Consume || isXPBoost(offer);
    auto& row = addRow(scene, offer.index, offer.text, offer.price, offer.prodId, second);
    if (isXPBoost(offer)) row.showSecondLine(shop::texts::kXPBoostLine);
  }
  scene.refreshRows = refresh;
  scene.actOnRow = actOnRow;
  startListShop(scene);
}

const bool registered = [] {
  Registry::instance().addScene<MenuStoreItemsScene>("scene-menu-store-items", build);
  return true;
}();

}  // namespace

std::string MenuStoreItemsScene::inventoryLine(double count, const Offer& offer) {
  // Exactly 1 takes altCount; everything else, 0 included, takes countName.
  const char* word = count == 1 ? offer.altCount : offer.countName;
  return eng::numberText(count) + " " + word + shop::texts::kInInventory;
}

}  // namespace game
