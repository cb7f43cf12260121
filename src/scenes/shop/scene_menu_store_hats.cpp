/*
 * Sells costumes from a fixed list and puts on those already owned. The shared list-shop code
 * builds the screen and is handed refresh and actOnRow before it starts. A purchase changes the
 * game state first, then the shop if it still stands, and saves last.
 */
#include "scenes/shop/scene_menu_store_hats.hpp"

#include "code/elements/registry.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "rigs/shop/shop_analytics.hpp"
#include "rigs/shop/shop_flow.hpp"
#include "rigs/shop/shop_texts.hpp"
#include "shell/game_state_store.hpp"

namespace game {
namespace {

using shop::RowStatus;

void refresh(ListShopScene& s) {
  const auto* gs = menu::state();
  for (auto& row : s.rows) {
    // Tested first, since a bought costume in use is also in boughtCostumes and would otherwise
    // show as Owned.
    if (gs && gs->costume == row.id)
      row.updateItem(RowStatus::Worn);
    else if (gs && gs->boughtCostumes.contains(row.id))
      row.updateItem(RowStatus::Owned);
    else
      row.updateItem(RowStatus::ForSale);
  }
}

// Wears the costume: the callback redresses the wolf underneath, and the game is saved.
void putOn(ListShopScene& s, GameState& gs, const std::string& costume) {
  gs.costume = costume;
  shop::callBack(s.callback, costume);
  refresh(s);
  menu::saveGame();
}

eng::Task<> actOnRow(WeakListShop weak, std::size_t i) {
  std::string id, question;
  double price = 0;
  {
    auto s = lockLive(weak);
    auto* gs = menu::state();
    if (!s || !gs || i >= s->rows.size()) co_return;
    const auto& row = s->rows[i];
    if (row.status == RowStatus::Worn) co_return;
    if (row.status == RowStatus::Owned) {
      putOn(*s, *gs, row.id);
      co_return;
    }
    // Copied out while the shop is locked, as the row may be gone once the question is answered.
    id = row.id;
    price = row.price;
    question = shop::purchaseQuestion(row.text, row.price);
    auto layer = s->layer;
    auto& env = s->env();
    s.reset();
    const bool yes = co_await shop::confirm(env, layer, question);
    if (!yes) co_return;
  }
  // The balance and what is owned are read again now: a gift may have come in, or the costume
  // been put on elsewhere, while the question was open.
  auto s = lockLive(weak);
  auto* gs = menu::state();
  if (!gs) co_return;
  // Owned by now: no second charge, and it is put on only if the shop still stands.
  if (gs->boughtCostumes.contains(id)) {
    if (s) putOn(*s, *gs, id);
    co_return;
  }
  // An equal balance is enough: 50 coins buy the 50-coin glasses and leave 0, while 49 lead to the
  // offer.
  if (gs->coins < price) {
    s.reset();
    co_await offerMoreCoins(weak);
    co_return;
  }
  if (s) s->purchase->play();
  gs->boughtCostumes.insert(id);
  gs->coins -= price;
  shop::logEvent(id + shop::texts::kBoughtSuffix);
  gs->costume = id;
  // The purchase stands without the shop; only the callback and the rows need it.
  if (s) {
    shop::callBack(s->callback, id);
    refresh(*s);
  }
  menu::saveGame();
}

void build(MenuStoreHatsScene& scene, const Args& args) {
  buildListShop(scene, args, MenuStoreHatsScene::kTitle);
  for (const auto& offer : MenuStoreHatsScene::kOffers)
    addRow(scene, offer.picture, offer.text, offer.price, offer.costume);
  scene.refreshRows = refresh;
  scene.actOnRow = actOnRow;
  startListShop(scene);
}

const bool registered = [] {
  Registry::instance().addScene<MenuStoreHatsScene>("scene-menu-store-hats", build);
  return true;
}();

}  // namespace
}  // namespace game
