// The wear shop and the item shop driven through their rows: a table of purchases over both
// catalogues (coins, what is owned and worn, the row tapped, the answer) checked against the saved
// game read back from the save file, the analytics events and the shop's callback; the lists'
// scroll limits; and what each row shows.
#include <gtest/gtest.h>

#include <filesystem>

#include "../../support/game_run.hpp"
#include "../../support/menu_fixture.hpp"
#include "../../support/temp_dir.hpp"
#include "code/elements/navigator.hpp"
#include "code/util/util.hpp"
#include "engine/gfx/image.hpp"
#include "engine/gfx/text_box.hpp"
#include "lua/function_ref.hpp"
#include "rigs/shop/shop_analytics.hpp"
#include "rigs/shop/shop_flow.hpp"
#include "rigs/shop/shop_openers.hpp"
#include "scenes/menu/scene_menu_main.hpp"
#include "scenes/menu/scene_message_ok.hpp"
#include "scenes/shop/scene_menu_poor.hpp"
#include "scenes/shop/scene_menu_store_hats.hpp"
#include "scenes/shop/scene_menu_store_items.hpp"

namespace {

using game::ListShopScene;
using game::shop::RowStatus;

enum class Answer { Ok, No, NoDialog };

struct ListShops : menutest::MenuFixture {
  std::vector<std::string> events;
  std::vector<std::string> called;  // the ids the shop's callback got
  std::shared_ptr<ListShopScene> shop;
  std::unique_ptr<testsupport::TempDir> saves;

  ListShops() {
    game::shop::watchEvents(
        [this](const std::string& name, const std::optional<eng::Json>&) { events.push_back(name); });
  }
  ~ListShops() override { game::shop::watchEvents({}); }

  // A new game in a fresh save folder, then the shop pushed as the hub pushes it.
  void open(const char* scene) {
    nav->clearStack();
    saves = std::make_unique<testsupport::TempDir>("shop");
    const std::string folder = saves->path();
    store.services.saveFolder = [folder] { return std::optional<std::string>(folder); };
    events.clear();
    called.clear();
    auto cb = lua.makeFunction("callback", [this](lua::Args& a) -> std::vector<lua::Value> {
      called.push_back(a.optString(1).value_or("?"));
      return {};
    });
    shop = std::dynamic_pointer_cast<ListShopScene>(nav->loadScene(scene, {0, 0, lua::Value(cb)}));
    ASSERT_NE(shop, nullptr);
    nav->gotoScene(shop);
    step(2);
  }
  bool saved() const { return std::filesystem::exists(saves->file("game-state.lua")); }
  game::GameState readSave() {
    game::GameStateStore other;
    other.services = store.services;
    other.gamestate.emplace();
    game::loadGame(other);
    return *other.gamestate;
  }
  // Scrolls row k into view and taps its picture; answers the question when one comes.
  void tapRow(std::size_t k, Answer answer) {
    const double limit = shop->list->limit();
    const double offset = std::min(135.0 * static_cast<double>(k), limit);
    shop->list->group->setLoc(0, offset);
    const auto& row = shop->rows[k];
    const auto at = row.icon->getLoc();
    tap(at.x, at.y + offset);
    step(15);  // the box's pop
    if (answer == Answer::Ok) tap(-100, -35);
    if (answer == Answer::No) tap(100, -39);
    step(3);
  }
  // Closes the not-enough-coins popup as its close mark does, when it is up.
  bool dismissPoor() {
    auto poor = std::dynamic_pointer_cast<game::MenuPoorScene>(nav->currentScene());
    if (!poor) return false;
    poor->navEvent(game::MenuPoorScene::EVENT_DONE);
    step(3);
    return true;
  }
};

struct Given {
  double coins = 0;
  std::vector<std::string> owned;
  std::optional<std::string> worn;
  bool xpboost = false;
  double spins = 0;
};

struct Expect {
  double coins;
  std::string worn;  // costume or trail in use
  bool saved;
  std::optional<std::string> event;
  bool poor = false;    // the not-enough-coins popup came up
  bool called = false;  // the shop's callback got the new id
};

void giveState(game::GameState& gs, const Given& g, bool costumes) {
  gs.coins = g.coins;
  for (const auto& id : g.owned) (costumes ? gs.boughtCostumes : gs.boughtItems.trails).insert(id);
  if (g.worn) (costumes ? gs.costume : gs.trail) = *g.worn;
  if (g.xpboost) gs.xpboost = 0;
  gs.boughtItems.spins = g.spins;
}

TEST_F(ListShops, WearShopPurchasesAndPutOnsFollowTheStateAndSaveOnlyWhenTheyChangeIt) {
  struct Case {
    const char* name;
    Given given;
    std::size_t row;
    Answer answer;
    Expect expect;
  };
  const Case cases[] = {
      {"buy cateye", {1000, {}, {}, false, 0}, 1, Answer::Ok, {950, "cateye", true, "cateye bought", false, true}},
      {"exactly the price", {50, {}, {}, false, 0}, 1, Answer::Ok, {0, "cateye", true, "cateye bought", false, true}},
      {"refused", {1000, {}, {}, false, 0}, 1, Answer::No, {1000, "normal", false, {}, false, false}},
      {"too few coins", {49, {}, {}, false, 0}, 1, Answer::Ok, {49, "normal", false, {}, true, false}},
      {"put on an owned one",
       {10, {"granny"}, {}, false, 0},
       2,
       Answer::NoDialog,
       {10, "granny", true, {}, false, true}},
      {"the worn one",
       {10, {"granny"}, "granny", false, 0},
       2,
       Answer::NoDialog,
       {10, "granny", false, {}, false, false}},
      {"the last row", {20000, {}, {}, false, 0}, 23, Answer::Ok, {0, "topHat", true, "topHat bought", false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store.gamestate.emplace();
    giveState(*store.gamestate, c.given, true);
    open("scene-menu-store-hats");
    tapRow(c.row, c.answer);
    const bool poor = dismissPoor();
    EXPECT_EQ(poor, c.expect.poor);
    EXPECT_EQ(saved(), c.expect.saved);
    const auto gs = c.expect.saved ? readSave() : *store.gamestate;
    EXPECT_EQ(gs.coins, c.expect.coins);
    EXPECT_EQ(gs.costume, c.expect.worn);
    EXPECT_TRUE(gs.boughtCostumes.contains(c.expect.worn));
    EXPECT_TRUE(gs.boughtCostumes.contains("normal"));
    EXPECT_EQ(events.size(), c.expect.event ? 1u : 0u);
    if (c.expect.event && !events.empty()) {
      EXPECT_EQ(events[0], *c.expect.event);
    }
    EXPECT_EQ(called, c.expect.called ? std::vector<std::string>{c.expect.worn} : std::vector<std::string>{});
    // The rows show the state as it is now.
    for (const auto& row : shop->rows)
      EXPECT_EQ(row.status, gs.costume == row.id                 ? RowStatus::Worn
                            : gs.boughtCostumes.contains(row.id) ? RowStatus::Owned
                                                                 : RowStatus::ForSale)
          << row.id;
  }
}

TEST_F(ListShops, ItemShopPurchasesCoverTheBoostTheSpinsAndTheTrails) {
  struct Case {
    const char* name;
    Given given;
    std::size_t row;
    Answer answer;
    Expect expect;
    double spins = 0;
    bool xpboost = false;
  };
  const Case cases[] = {
      {"buy the boost",
       {500, {}, {}, false, 0},
       0,
       Answer::Ok,
       {0, "dots", true, "XPBoost bought", false, false},
       0,
       true},
      {"the boost again", {500, {}, {}, true, 0}, 0, Answer::NoDialog, {500, "dots", false, {}, false, false}, 0, true},
      {"one spin",
       {100, {}, {}, false, 0},
       1,
       Answer::Ok,
       {0, "dots", true, "wheelSpin bought", false, false},
       1,
       false},
      {"five spins over one",
       {450, {}, {}, false, 1},
       2,
       Answer::Ok,
       {50, "dots", true, "fiveWheelSpins bought", false, false},
       6,
       false},
      {"spins short of coins save anyway",
       {10, {}, {}, false, 0},
       2,
       Answer::Ok,
       {10, "dots", true, {}, true, false},
       0,
       false},
      {"spins refused", {400, {}, {}, false, 0}, 2, Answer::No, {400, "dots", false, {}, false, false}, 0, false},
      {"buy bubbles",
       {150, {}, {}, false, 0},
       4,
       Answer::Ok,
       {50, "bubbleTrail", true, "bubbleTrail bought", false, true},
       0,
       false},
      {"trail short of coins", {99, {}, {}, false, 0}, 4, Answer::Ok, {99, "dots", false, {}, true, false}, 0, false},
      {"switch to an owned trail",
       {0, {"heartTrail"}, {}, false, 0},
       8,
       Answer::NoDialog,
       {0, "heartTrail", true, {}, false, true},
       0,
       false},
      {"the trail in use", {0, {}, {}, false, 0}, 3, Answer::NoDialog, {0, "dots", false, {}, false, false}, 0, false},
      {"money bags",
       {20000, {}, {}, false, 0},
       13,
       Answer::Ok,
       {0, "moneyTrail", true, "moneyTrail bought", false, true},
       0,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store.gamestate.emplace();
    giveState(*store.gamestate, c.given, false);
    open("scene-menu-store-items");
    tapRow(c.row, c.answer);
    const bool poor = dismissPoor();
    EXPECT_EQ(poor, c.expect.poor);
    EXPECT_EQ(saved(), c.expect.saved);
    const auto gs = c.expect.saved ? readSave() : *store.gamestate;
    EXPECT_EQ(gs.coins, c.expect.coins);
    EXPECT_EQ(gs.trail, c.expect.worn);
    EXPECT_TRUE(gs.boughtItems.trails.contains(c.expect.worn));
    EXPECT_EQ(gs.boughtItems.spins, c.spins);
    EXPECT_EQ(gs.xpboost.has_value(), c.xpboost);
    EXPECT_EQ(events.size(), c.expect.event ? 1u : 0u);
    if (c.expect.event && !events.empty()) {
      EXPECT_EQ(events[0], *c.expect.event);
    }
    EXPECT_EQ(called, c.expect.called ? std::vector<std::string>{c.expect.worn} : std::vector<std::string>{});
    const std::string line =
        c.spins == 1 ? "1 spin in inventory." : std::to_string(int(c.spins)) + " spins in inventory.";
    EXPECT_EQ(shop->rows[1].subText->text(), line);
    EXPECT_EQ(shop->rows[2].subText->text(), line);
    EXPECT_EQ(shop->rows[0].status, c.xpboost ? RowStatus::Worn : RowStatus::ForSale);
  }
}

TEST_F(ListShops, ANewGameShowsTheFirstRowsWornAndTheRestForSaleWithTheirPrices) {
  open("scene-menu-store-hats");
  ASSERT_EQ(shop->rows.size(), 24u);
  EXPECT_EQ(shop->rows[0].status, RowStatus::Worn);
  EXPECT_TRUE(shop->rows[0].statusIconTwo->isVisible().value_or(false));
  EXPECT_FALSE(shop->rows[0].statusText->isVisible().value_or(true));
  for (std::size_t k = 1; k < shop->rows.size(); ++k) {
    EXPECT_EQ(shop->rows[k].status, RowStatus::ForSale);
    EXPECT_TRUE(shop->rows[k].statusText->isVisible().value_or(false));
  }
  EXPECT_EQ(shop->rows[23].statusText->text(), "20000");

  open("scene-menu-store-items");
  ASSERT_EQ(shop->rows.size(), 14u);
  EXPECT_EQ(shop->rows[0].subText->text(), "10000 more XP when you gain!");
  EXPECT_EQ(shop->rows[1].subText->text(), "0 spins in inventory.");
  EXPECT_EQ(shop->rows[3].status, RowStatus::Worn);  // Dot Trail
  EXPECT_TRUE(shop->rows[1].statusText->isVisible().value_or(false));
  // Tapping the boost once owned only tells so.
  store.gamestate->xpboost = 0;
  shop->refreshRows(*shop);
  tapRow(0, Answer::NoDialog);
  EXPECT_FALSE(saved());
  tap(0, -40);  // its one OK
  EXPECT_TRUE(events.empty());
}

// The balance and what is owned are read when the player answers, not when the question opened.
TEST_F(ListShops, APurchaseReadsTheStateAtTheAnswer) {
  store.gamestate->coins = 10;
  open("scene-menu-store-hats");
  tapRow(1, Answer::NoDialog);    // cateye, 50: the question opens with 10 coins
  store.gamestate->coins += 100;  // a coin gift lands meanwhile
  tap(-100, -35);
  step(3);
  EXPECT_EQ(store.gamestate->coins, 60);
  EXPECT_EQ(store.gamestate->costume, "cateye");
  EXPECT_EQ(events, std::vector<std::string>{"cateye bought"});

  events.clear();
  tapRow(2, Answer::NoDialog);                       // granny, 100
  store.gamestate->boughtCostumes.insert("granny");  // owned meanwhile: wearing it costs nothing
  tap(-100, -35);
  step(3);
  EXPECT_EQ(store.gamestate->coins, 60);
  EXPECT_EQ(store.gamestate->costume, "granny");
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(saved());
}

TEST(ListShopLimits, TheScrollLimitFollowsTheRowCount) {
  struct Case {
    int rows;
    double limit;
  };
  for (const Case c : {Case{24, 2774}, Case{14, 1424}, Case{1, 331}, Case{0, 466}}) {
    game::shop::ShopList l;
    l.n = c.rows;
    game::GameContext ctx;
    ctx.screen.logical.uiScaleY = 1.5;
    game::GameContext::setCurrent(&ctx);
    EXPECT_DOUBLE_EQ(l.limit(), c.limit * 1.5) << c.rows;
    game::GameContext::setCurrent(nullptr);
  }
}

// Where a prop draws, in world units: a text's ink, a picture's bounds.
std::optional<eng::Rect> worldBox(const eng::Prop& p) {
  std::optional<eng::Rect> local;
  if (const auto* t = dynamic_cast<const eng::TextBox*>(&p))
    for (const auto& g : t->layout().glyphs) local = local ? local->united(g.box) : g.box;
  else
    local = p.getBounds();
  if (!local) return std::nullopt;
  const auto a = p.modelToWorld(local->x0, local->y0), b = p.modelToWorld(local->x1, local->y1);
  return eng::Rect::spanning(a.x, a.y, b.x, b.y);
}

// A list at rest shows whole rows: when it opens and at the end of its scroll, every part of every
// row is wholly inside the list's window or wholly outside it, and the row after the third is out.
TEST_F(ListShops, EveryListShowsWholeRowsWhenItOpensAndAtTheEndOfItsScroll) {
  store.gamestate->xpboost = 0;  // the boost's row shows both badges
  for (const char* scene : {"scene-menu-store-hats", "scene-menu-store-items", "scene-menu-store-coins"})
    for (const bool atEnd : {false, true}) {
      open(scene);
      const double offset = atEnd ? shop->list->limit() : 0;
      shop->list->group->setLoc(0, offset);
      step(1);
      int whole = 0;
      for (std::size_t k = 0; k < shop->rows.size(); ++k) {
        const auto& r = shop->rows[k];
        bool in = false;
        for (const eng::Prop* p :
             std::initializer_list<const eng::Prop*>{r.icon.get(), r.textbox.get(), r.statusText.get(),
                                                     r.statusIconOne.get(), r.statusIconTwo.get(), r.subText.get()}) {
          if (!p || !p->drawn() || !p->clipRect()) continue;
          const auto box = worldBox(*p);
          if (!box) continue;
          const auto& w = *p->clipRect();
          const bool inside = box->xMin() >= w.xMin() - 0.5 && box->xMax() <= w.xMax() + 0.5 &&
                              box->yMin() >= w.yMin() - 0.5 && box->yMax() <= w.yMax() + 0.5;
          const bool outside = box->yMin() >= w.yMax() - 0.5 || box->yMax() <= w.yMin() + 0.5;
          EXPECT_TRUE(inside || outside) << scene << (atEnd ? " at its end" : " opened") << ": row " << k
                                         << " is cut by the window's edge";
          in = in || inside;
        }
        whole += in;
      }
      // A list shorter than three rows scrolled to its end has none in view.
      const int n = static_cast<int>(shop->rows.size());
      EXPECT_EQ(whole, atEnd ? (n >= 3 ? 3 : 0) : std::min(3, n)) << scene << (atEnd ? " at its end" : "");
    }
}

TEST_F(ListShops, DraggingBeyondTheLastRowSpringsBackToTheLimitAndNoRowIsBought) {
  store.gamestate->coins = 100000;
  open("scene-menu-store-hats");
  // Six strokes of 500 units up carry the list past its end.
  for (int stroke = 0; stroke < 6; ++stroke) {
    down(-300, -250);
    step(2);
    for (int i = 1; i <= 5; ++i) {
      moveTo(-300, -250 + 100 * i);
      step(1);
    }
    up(-300, 250);
    step(2);
  }
  step(20);
  EXPECT_NEAR(shop->list->group->getLoc().y, shop->list->limit(), 1e-6);
  step(20);
  EXPECT_FALSE(saved());
  EXPECT_TRUE(events.empty());
}

}  // namespace

namespace {

// White pixels of a captured shop between its list window's frame (its lower edge 293 units below
// the centre) and the screen's edge, where only the background may show.
int whitePixelsBelowTheListPanel(const std::filesystem::path& png) {
  const auto im = eng::loadImage(png.string());
  if (!im) return -1;
  int white = 0;
  for (int y = 320 + 293 + 2; y < im->height; ++y)
    for (int x = 0; x < im->width; ++x) {
      const auto* p = im->at(x, y);
      white += p[0] > 235 && p[1] > 235 && p[2] > 235;
    }
  return white;
}

struct ListShopRun : testsupport::GameRun {
  // Pushes the shop as a screen from a thread of its own (as an opener does) and returns it once
  // it is on top.
  eng::Task<std::shared_ptr<ListShopScene>> openShop(std::string scene) {
    game::util::runInThread([](std::string name) -> eng::Task<> {
      game::Args offset{lua::Value(0), lua::Value(0)};
      co_await game::shop::runScreen(std::move(name), std::move(offset));
    }(std::move(scene)));
    co_await frames(5);
    co_return std::dynamic_pointer_cast<ListShopScene>(current());
  }
  eng::Task<bool> titleReady() {
    co_return co_await until([&] {
      auto t = std::dynamic_pointer_cast<game::MenuMainScene>(current());
      return t && !t->locked;
    });
  }
};

// The hub opens both shops with its pattern offset; each is drawn and left with its close button.
TEST_F(ListShopRun, TheHubOpensBothShopsWhichShowTheirRowsAndCloseAgain) {
  ASSERT_TRUE(start());
  std::vector<std::string> opened;
  std::vector<int> whiteBelowPanel;
  bool backAtHub = false;
  run([&]() -> eng::Task<> {
    if (!co_await titleReady()) co_return;
    auto& nav = *game->context().nav;
    auto hub = nav.loadScene("scene-menu-store", {});
    nav.pushScene(hub);
    co_await frames(10);
    for (const double x : {0.0, -290.0}) {
      co_await tap(x, 0);
      co_await frames(10);
      auto shop = std::dynamic_pointer_cast<ListShopScene>(current());
      if (!shop) co_return;
      opened.push_back(shop->frame->title->text());
      capture(x == 0 ? "shop-wear" : "shop-items");
      co_await frames(1);
      whiteBelowPanel.push_back(
          whitePixelsBelowTheListPanel(source / "out" / (x == 0 ? "shop-wear.png" : "shop-items.png")));
      if (x != 0) {
        co_await tap(-300, game::shop::rowY(1));  // a spin row: the question
        co_await frames(20);
        capture("shop-items-question");
        co_await tap(100, -39);
        co_await frames(3);
      }
      co_await tap(-360, 250);
      co_await frames(3);
      backAtHub = current() == hub;
    }
  });
  EXPECT_EQ(opened, (std::vector<std::string>{"Wear", "Items"}));
  EXPECT_TRUE(backAtHub);
  // The rows' white names and prices show inside the list's window only: the fourth row, below
  // it, is left out.
  EXPECT_EQ(whiteBelowPanel, (std::vector<int>{0, 0}));
}

}  // namespace

namespace {

// As the pause menu opens the hub: the callbacks handed to it reach the shops, which call them
// with the new costume or trail; closing everything leaves the screen below current again.
TEST_F(ListShopRun, TheHubHandsItsCallbacksToTheShopsItOpens) {
  ASSERT_TRUE(start());
  std::vector<std::string> costumes, trails;
  std::shared_ptr<game::Scene> below;
  bool backBelow = false;
  run([&]() -> eng::Task<> {
    if (!co_await titleReady()) co_return;
    below = current();
    game->store().gamestate->coins = 1000;
    auto costume = game::shop::callbackValue([&](const std::string& id) { costumes.push_back(id); });
    auto trail = game::shop::callbackValue([&](const std::string& id) { trails.push_back(id); });
    game::util::runInThread(game::shop::openShopHub(costume, trail));
    co_await frames(5);
    for (const double x : {0.0, -290.0}) {  // the wear shop, then the item shop
      co_await tap(x, 0);
      co_await frames(5);
      const double row = x == 0 ? 1 : 4;  // cateye, bubbles
      co_await tap(-300, game::shop::rowY(static_cast<int>(row)));
      co_await frames(15);
      co_await tap(-100, -35);  // OK
      co_await frames(3);
      co_await tap(-360, 250);  // the shop's close button
      co_await frames(3);
    }
    co_await tap(-360, 250);  // the hub's
    co_await frames(3);
    backBelow = current() == below;
  });
  EXPECT_EQ(costumes, std::vector<std::string>{"cateye"});
  EXPECT_EQ(trails, std::vector<std::string>{"bubbleTrail"});
  EXPECT_TRUE(backBelow);
  EXPECT_EQ(game->store().gamestate->coins, 1000 - 50 - 100);
}

}  // namespace

namespace {

// A purchase on a simulated Android host, where the back key is the only way out: one bought,
// one refused, one short of coins whose not-enough-coins popup the back key closes.
TEST_F(ListShopRun, OnAndroidAPurchaseSucceedsIsRefusedOrFallsShortAndTheBackKeyLeaves) {
  ASSERT_TRUE(start("android"));
  struct Seen {
    double coins;
    std::string costume;
  };
  std::vector<Seen> seen;
  bool poorShown = false, leftShop = false;
  run([&]() -> eng::Task<> {
    if (!co_await titleReady()) co_return;
    auto& gs = *game->store().gamestate;
    gs.coins = 120;
    std::string hats = "scene-menu-store-hats";
    auto shop = co_await openShop(hats);
    if (!shop) co_return;
    for (const auto& [row, ok] : {std::pair{1, true}, std::pair{2, false}, std::pair{3, true}}) {
      co_await tap(-300, game::shop::rowY(row));
      co_await frames(15);
      if (ok)
        co_await tap(-100, -35);
      else
        co_await tap(100, -39);
      co_await frames(3);
      if (std::dynamic_pointer_cast<game::MenuPoorScene>(current())) {
        poorShown = true;
        host->touch().pressBack();
        co_await frames(3);
      }
      seen.push_back({gs.coins, gs.costume});
    }
    host->touch().pressBack();
    co_await frames(3);
    leftShop = current() != shop;
  });
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].coins, 70);  // cateye bought
  EXPECT_EQ(seen[0].costume, "cateye");
  EXPECT_EQ(seen[1].coins, 70);  // granny refused
  EXPECT_EQ(seen[2].coins, 70);  // tallsocks: 200 is more than 70
  EXPECT_EQ(seen[2].costume, "cateye");
  EXPECT_TRUE(poorShown);
  EXPECT_TRUE(leftShop);
}

}  // namespace

namespace {

// On Kindle a purchase short of coins shows the message with the way to the coin store instead of
// the not-enough-coins popup; the shop does not wait for it.
TEST_F(ListShopRun, OnKindleTooFewCoinsShowTheMessageThatLeadsToTheCoinStore) {
  ASSERT_TRUE(start("amazon"));
  bool message = false, shopRunning = false;
  run([&]() -> eng::Task<> {
    if (!co_await titleReady()) co_return;
    std::string items = "scene-menu-store-items";
    auto shop = co_await openShop(items);
    if (!shop) co_return;
    co_await tap(-300, game::shop::rowY(0));  // the boost, 500 coins
    co_await frames(15);
    co_await tap(-100, -35);
    co_await frames(3);
    message = std::dynamic_pointer_cast<game::MessageOkScene>(current()) != nullptr;
    // Its balance still follows the coins under the message.
    game->store().gamestate->coins = 7;
    co_await frames(2);
    shopRunning = shop->frame->balance->text() == "7";
  });
  EXPECT_TRUE(message);
  EXPECT_TRUE(shopRunning);
}

}  // namespace
