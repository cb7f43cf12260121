// The shop hub driven for real: pushed over the title as its openers push it, left with the close
// button or the back key as each host allows, and handing the pattern's offset on to the shop it
// opens.
#include <gtest/gtest.h>

#include "../../support/game_run.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/registry.hpp"
#include "engine/log.hpp"
#include "scenes/menu/scene_menu_main.hpp"
#include "scenes/shop/scene_menu_store.hpp"
#include "shell/game_state_store.hpp"

namespace {

using game::MenuStoreScene;
using testsupport::GameRun;

struct ShopHub : GameRun {
  std::shared_ptr<MenuStoreScene> hub;
  // Waits for the title, then pushes the hub over it as the openers do.
  eng::Task<bool> open() {
    if (!co_await until([&] {
          auto t = std::dynamic_pointer_cast<game::MenuMainScene>(current());
          return t && !t->locked;
        }))
      co_return false;
    auto& nav = *game->context().nav;
    hub = std::dynamic_pointer_cast<MenuStoreScene>(nav.loadScene("scene-menu-store", {}));
    if (!hub) co_return false;
    nav.pushScene(hub);
    co_await frames(10);
    co_return current() == hub;
  }
  void reset() {
    hub.reset();
    game.reset();
    game::res().runGarbageCollector();
    host.reset();
  }
};

// Which way out each host has: the close button (top left) and the back key.
TEST_F(ShopHub, EachHostLeavesByItsOwnWayOut) {
  struct Case {
    const char* profile;
    bool closeButton, backKey;
  };
  for (const Case c : {Case{"linux", true, true}, Case{"iphone", true, false}, Case{"android", false, true},
                       Case{"amazon", true, true}}) {
    SCOPED_TRACE(c.profile);
    ASSERT_TRUE(start(c.profile));
    eng::LogCapture log;
    bool opened = false;
    std::optional<int> byClose, byBack;
    run([&]() -> eng::Task<> {
      opened = co_await open();
      if (!opened) co_return;
      if (std::string(c.profile) == "linux") capture("shop-hub");
      co_await tap(-360, 250);
      co_await frames(2);
      byClose = hub->lastEvent;
      hub->lastEvent.reset();
      host->touch().pressBack();
      co_await frames(2);
      byBack = hub->lastEvent;
    });
    EXPECT_TRUE(opened);
    EXPECT_TRUE(log.contains(MenuStoreScene::kOnFocusLog));
    EXPECT_EQ(byClose.has_value(), c.closeButton);
    // After the close button the loop has ended; the back key still raises the event again.
    EXPECT_EQ(byBack.has_value(), c.backKey);
    EXPECT_EQ(byClose.value_or(MenuStoreScene::EVENT_DONE), MenuStoreScene::EVENT_DONE);
    reset();
  }
}

TEST_F(ShopHub, ATapBesideTheButtonsDoesNothingAndAMissingShopLeavesTheHubOpen) {
  ASSERT_TRUE(start());
  eng::LogCapture log;
  bool opened = false, stayed = false, stillCurrent = false;
  run([&]() -> eng::Task<> {
    opened = co_await open();
    if (!opened) co_return;
    co_await tap(0, -250);
    co_await frames(3);
    stayed = current() == hub && !hub->lastEvent;
    co_await tap(-290, 0);  // the item shop's button
    co_await frames(3);
    stillCurrent = current() == hub && !hub->lastEvent;
  });
  EXPECT_TRUE(opened);
  EXPECT_TRUE(stayed);
  if (!game::Registry::instance().findScene("scene-menu-store-items")) {
    EXPECT_TRUE(stillCurrent);
    EXPECT_TRUE(log.contains("cannot open scene-menu-store-items"));
  }
}

}  // namespace
