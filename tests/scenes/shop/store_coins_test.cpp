// The coin store driven for real: opened from the shop hub with the hub's pattern offset, its one
// row and its list's drag and spring back, and each host's way out.
#include <gtest/gtest.h>

#include <cmath>

#include "../../support/game_run.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/registry.hpp"
#include "scenes/menu/scene_menu_main.hpp"
#include "scenes/shop/scene_menu_free_coins.hpp"
#include "scenes/shop/scene_menu_store.hpp"
#include "scenes/shop/scene_menu_store_coins.hpp"
#include "shell/game_state_store.hpp"

namespace {

using game::MenuStoreCoinsScene;
using testsupport::GameRun;

struct CoinStore : GameRun {
  std::shared_ptr<MenuStoreCoinsScene> store;
  eng::Task<bool> titleReady() {
    co_return co_await until([&] {
      auto t = std::dynamic_pointer_cast<game::MenuMainScene>(current());
      return t && !t->locked;
    });
  }
  // Pushes the coin store over the title as the world map's get-coins button does.
  eng::Task<bool> open() {
    if (!co_await titleReady()) co_return false;
    auto& nav = *game->context().nav;
    store = std::dynamic_pointer_cast<MenuStoreCoinsScene>(
        nav.loadScene("scene-menu-store-coins", {lua::Value(0), lua::Value(0)}));
    if (!store) co_return false;
    nav.pushScene(store);
    co_await frames(10);
    co_return current() == store;
  }
  // A finger down at (x, y), moved by dy design units in steps, and lifted.
  eng::Task<> drag(double x, double y, double dy, int steps = 4) {
    auto& t = host->touch();
    auto w = window(x, y);
    t.queueTouch({eng::TouchEvent::Kind::Down, 1, w.x, w.y});
    co_await frames(2);
    for (int i = 1; i <= steps; ++i) {
      w = window(x, y + dy * i / steps);
      t.queueTouch({eng::TouchEvent::Kind::Move, 1, w.x, w.y});
      co_await frames(2);
    }
    t.queueTouch({eng::TouchEvent::Kind::Up, 1, w.x, w.y});
    co_await frames(2);
  }
  void reset() {
    store.reset();
    game.reset();
    game::res().runGarbageCollector();
    host.reset();
  }
};

TEST_F(CoinStore, TheHubOpensItWithThePatternWhereItWasAtTheTapAndTakesItBack) {
  ASSERT_TRUE(start());
  std::pair<double, double> atTap, storeStart;
  bool opened = false, backAtHub = false;
  run([&]() -> eng::Task<> {
    if (!co_await titleReady()) co_return;
    auto& nav = *game->context().nav;
    auto hub = std::dynamic_pointer_cast<game::MenuStoreScene>(nav.loadScene("scene-menu-store", {}));
    nav.pushScene(hub);
    co_await frames(120);  // two seconds of drift
    auto& t = host->touch();
    const auto w = window(290, 0);
    t.queueTouch({eng::TouchEvent::Kind::Down, 1, w.x, w.y});
    co_await frames(3);
    t.queueTouch({eng::TouchEvent::Kind::Up, 1, w.x, w.y});
    opened = co_await until([&] { return std::dynamic_pointer_cast<MenuStoreCoinsScene>(current()) != nullptr; }, 10);
    if (!opened) co_return;
    // Both drift at one rate from the tap on, so they agree however many frames have passed.
    atTap = hub->frame->patternOffset();
    store = std::dynamic_pointer_cast<MenuStoreCoinsScene>(current());
    storeStart = store->frame->patternOffset();
    co_await frames(30);
    capture("shop-coins");
    co_await tap(-360, 250);
    co_await frames(3);
    backAtHub = current() == hub;
  });
  ASSERT_TRUE(opened);
  EXPECT_GT(atTap.second, 0.1);
  EXPECT_NEAR(storeStart.second, atTap.second, 0.002);
  EXPECT_DOUBLE_EQ(storeStart.first, atTap.first);
  EXPECT_TRUE(backAtHub);
}

TEST_F(CoinStore, OnlyAReleaseWithoutADragTapsAndTheListSpringsBackFromBeyondItsEnds) {
  struct Case {
    const char* name;
    double dy;       // the finger's move over the row, design units
    bool tap;        // the release opens the free-coins popup
    double restsAt;  // where the list rests, design units (the limit is 331)
  };
  const Case cases[] = {
      {"still finger", 0, true, 0},     {"8 units up", 8, true, 0},  {"30 units up", 30, false, 30},
      {"50 units down", -50, false, 0}, {"far up", 500, false, 331},
  };
  ASSERT_TRUE(start());
  bool opened = false;
  std::vector<std::pair<bool, double>> seen;
  run([&]() -> eng::Task<> {
    opened = co_await open();
    if (!opened) co_return;
    for (const auto& c : cases) {
      co_await drag(-300, game::shop::rowY(0), c.dy);
      co_await frames(15);
      bool tapped = false;
      if (auto f = std::dynamic_pointer_cast<game::MenuFreeCoinsScene>(current())) {
        tapped = true;
        f->navEvent(game::MenuFreeCoinsScene::EVENT_DONE);
        co_await frames(3);
      }
      seen.push_back({tapped, store->list->group->getLoc().y / game->context().screen.logical.uiScaleY});
      store->list->group->setLoc(0, 0);
    }
  });
  ASSERT_TRUE(opened);
  ASSERT_EQ(seen.size(), std::size(cases));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(seen[i].first, cases[i].tap);
    EXPECT_NEAR(seen[i].second, cases[i].restsAt, 9);
  }
}

TEST_F(CoinStore, EachHostLeavesByItsOwnWayOutAndKindleHasNoRows) {
  struct Case {
    const char* profile;
    bool closeButton, backKey;
    std::size_t rows;
  };
  for (const Case c : {Case{"linux", true, true, 1}, Case{"android", false, true, 1}, Case{"amazon", true, true, 0}}) {
    SCOPED_TRACE(c.profile);
    ASSERT_TRUE(start(c.profile));
    bool opened = false;
    std::optional<int> byClose, byBack;
    run([&]() -> eng::Task<> {
      opened = co_await open();
      if (!opened) co_return;
      co_await tap(-360, 250);
      co_await frames(2);
      byClose = store->lastEvent;
      store->lastEvent.reset();
      host->touch().pressBack();
      co_await frames(2);
      byBack = store->lastEvent;
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(store->rows.size(), c.rows);
    EXPECT_EQ(byClose.has_value(), c.closeButton);
    EXPECT_EQ(byBack.has_value(), c.backKey);
    reset();
  }
}

}  // namespace
