// The not-enough-coins popup driven for real: world select with a locked cave and one coin too
// few opens it; each of its buttons raises its event, and the caller removes it.
#include <gtest/gtest.h>

#include "../../support/game_run.hpp"
#include "code/kinds/state_machine.hpp"
#include "engine/log.hpp"
#include "scenes/menu/scene_menu_main.hpp"
#include "scenes/menu/scene_menu_world.hpp"
#include "scenes/shop/scene_menu_free_coins.hpp"
#include "scenes/shop/scene_menu_poor.hpp"
#include "scenes/shop/scene_menu_store_coins.hpp"
#include "shell/game_state_store.hpp"

namespace {

using game::MenuPoorScene;
using testsupport::GameRun;

// These coroutine helpers run inside the function a test hands to run(). They look at whatever
// scene is current and cast it, so a null result just means that another scene is on top.
struct PoorPopup : GameRun {
  std::shared_ptr<game::MenuWorldScene> worldSelect() {
    return std::dynamic_pointer_cast<game::MenuWorldScene>(current());
  }
  std::shared_ptr<MenuPoorScene> poor() { return std::dynamic_pointer_cast<MenuPoorScene>(current()); }
  // From the title to world select's cave, then a tap on the cave with 999 of its 1000 coins.
  eng::Task<bool> openOverCave() {
    // The title counts as ready only once it is both current and unlocked, so the first tap is not
    // sent while the scene still reports itself locked.
    if (!co_await until([&] {
          auto t = std::dynamic_pointer_cast<game::MenuMainScene>(current());
          return t && !t->locked;
        }))
      co_return false;
    co_await tap(0, -250);
    if (!co_await until([&] { return worldSelect() != nullptr; })) co_return false;
    co_await frames(5);
    co_await tap(430, 0);
    // The tap at x 430 moves the selection, and the centre tap that follows acts on whatever is
    // selected, so the 40 frames in between have to pass first.
    co_await frames(40);
    co_await tap(0, 0);
    co_return co_await until([&] { return poor() != nullptr; }, 120);
  }
};

struct Case {
  const char* name;
  double x, y;
  std::optional<int> event;  // absent: the popup stays
};

TEST_F(PoorPopup, EachButtonRaisesItsEventAndTheCallerRemovesThePopup) {
  const Case cases[] = {
      {"free coins", -130, -90, MenuPoorScene::EVENT_FREE_COINS},
      {"buy coins", 130, -90, MenuPoorScene::EVENT_BUY_COINS},
      {"close mark", 270, 160, MenuPoorScene::EVENT_DONE},
      {"the box's text", 0, 40, std::nullopt},
      {"outside the box", -400, 250, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(start());
    // The balance can only be set after start(), which creates the game, and must be in place
    // before run() reaches the tap on the cave. Each case starts a new game, so it is set again
    // every time.
    game->store().gamestate->coins = 999;
    std::optional<int> raised;
    bool opened = false, stillOpen = false, idleAgain = false, coinStore = false;
    run([&]() -> eng::Task<> {
      opened = co_await openOverCave();
      if (!opened) co_return;
      co_await frames(20);
      if (std::string(c.name) == "free coins") capture("shop-poor");
      // Holding the popup by shared_ptr keeps lastEvent readable after the caller has removed it
      // from the screen.
      auto p = poor();
      co_await tap(c.x, c.y);
      co_await frames(2);
      raised = p->lastEvent;
      // Comparing pointers rather than scene types makes sure that this very popup is still
      // current, not a second one opened in its place.
      stillOpen = poor() == p;
      if (stillOpen) co_return;
      // Buy coins leads on to the coin store, which its close button leaves.
      if (co_await until([&] { return std::dynamic_pointer_cast<game::MenuStoreCoinsScene>(current()) != nullptr; },
                         10)) {
        coinStore = true;
        co_await frames(5);
        co_await tap(-360, 250);
      }
      // Free coins leads on to the free-coins popup, which its close mark leaves.
      if (auto f = std::dynamic_pointer_cast<game::MenuFreeCoinsScene>(current())) {
        co_await frames(5);
        f->navEvent(game::MenuFreeCoinsScene::EVENT_DONE);
      }
      // Being current is not enough: world select's state machine must also be back in its idle
      // state, which shows that the caller finished handling the popup's event.
      idleAgain = co_await until(
          [&] {
            auto w = worldSelect();
            return w && w->select->getState() == w->idle;
          },
          120);
    });
    EXPECT_TRUE(opened);
    // Two empty optionals compare equal, so this also checks that the taps on the text and outside
    // the box raise nothing.
    EXPECT_EQ(raised, c.event);
    EXPECT_EQ(stillOpen, !c.event.has_value());
    if (c.event) {
      EXPECT_TRUE(idleAgain);
    }
    EXPECT_EQ(coinStore, c.event == MenuPoorScene::EVENT_BUY_COINS);
    // Neither the popup nor the scenes it leads to may spend coins or unlock the cave.
    EXPECT_EQ(game->store().gamestate->coins, 999);
    EXPECT_TRUE(game->store().gamestate->worlds.at("cave").isLocked);
    // The game is released first so that the collector can reclaim what it held, and the host it
    // ran on goes last.
    game.reset();
    game::res().runGarbageCollector();
    host.reset();
  }
}

TEST_F(PoorPopup, TheBackKeyClosesItOnAndroidOnly) {
  // Declaring the loop variable as std::string makes the later comparison with "android" compare
  // text instead of pointers.
  for (const std::string profile : {"android", "iphone"}) {
    SCOPED_TRACE(profile);
    ASSERT_TRUE(start(profile));
    game->store().gamestate->coins = 999;
    bool opened = false, handled = false;
    std::optional<int> raised;
    run([&]() -> eng::Task<> {
      opened = co_await openOverCave();
      if (!opened) co_return;
      co_await frames(5);
      auto p = poor();
      handled = host->touch().pressBack();
      co_await frames(3);
      raised = p->lastEvent;
    });
    EXPECT_TRUE(opened);
    if (profile == "android") {
      EXPECT_TRUE(handled);
      EXPECT_EQ(raised, MenuPoorScene::EVENT_DONE);
    } else {
      EXPECT_FALSE(raised.has_value());
    }
    game.reset();
    game::res().runGarbageCollector();
    host.reset();
  }
}

}  // namespace
