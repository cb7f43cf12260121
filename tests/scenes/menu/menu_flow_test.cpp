// The front end driven for real: the game headless at 960 by 640 from a fresh save, with scripted
// taps in window pixels, through splash, title, world select and the loading screen to the map.
#include <gtest/gtest.h>

#include "../../support/game_run.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/state_machine.hpp"
#include "code/kinds/textbox.hpp"
#include "engine/log.hpp"
#include "engine/platform/fake/tweet_composer.hpp"
#include "rigs/menu/menu_boards.hpp"
#include "rigs/menu/menu_tray_settings.hpp"
#include "rigs/menu/menu_tray_social.hpp"
#include "scenes/menu/scene_menu_main.hpp"
#include "scenes/menu/scene_menu_world.hpp"
#include "scenes/shop/scene_menu_poor.hpp"
#include "shell/game_state_store.hpp"

namespace {

using testsupport::GameRun;

std::shared_ptr<game::MenuMainScene> title(GameRun& r) {
  return std::dynamic_pointer_cast<game::MenuMainScene>(r.current());
}
std::shared_ptr<game::MenuWorldScene> worldSelect(GameRun& r) {
  return std::dynamic_pointer_cast<game::MenuWorldScene>(r.current());
}
// The title once its intro has ended and its buttons take taps.
bool titleReady(GameRun& r) {
  auto t = title(r);
  return t && !t->locked;
}

struct MenuFlow : GameRun {};

TEST_F(MenuFlow, AFreshSaveGoesFromSplashThroughTitleAndWorldSelectToTheForestMap) {
  ASSERT_TRUE(start());
  bool splash = false, titled = false, selected = false, loading = false;
  run([&]() -> eng::Task<> {
    splash = co_await until([&] { return current() && current() == game->mainLoop()->menuSplash; }, 60);
    co_await frames(20);
    capture("menu-splash");
    titled = co_await until([&] { return titleReady(*this); });
    if (!titled) co_return;
    co_await frames(30);
    capture("menu-title");
    co_await tap(0, -250);  // Play
    selected = co_await until([&] { return worldSelect(*this) != nullptr; });
    if (!selected) co_return;
    co_await frames(30);
    capture("menu-world-select");
    co_await tap(0, 0);  // the forest's picture: launch
    loading = co_await until([&] { return current() && current() == game->mainLoop()->menuLoading; }, 300);
    capture("menu-loading");
    // The map follows when its scene exists.
    if (game::Registry::instance().findScene("scene-overworld")) {
      co_await until([&] { return current() && current() == game->mainLoop()->overworld; }, 600);
      co_await frames(60);
      capture("menu-forest-map");
    }
  });
  EXPECT_TRUE(splash);
  EXPECT_TRUE(titled);
  EXPECT_TRUE(selected);
  EXPECT_TRUE(loading);
  const auto& gs = *game->store().gamestate;
  EXPECT_EQ(gs.currentWorld, "forest");
  EXPECT_EQ(gs.wolfWorldFile, "game-worlds/forest.lua");
  EXPECT_TRUE(gs.worlds.at("forest").flyIn);
  EXPECT_TRUE(gs.CAN_SHOW_PUSH);
  const auto& trail = game->mainLoop()->trail;
  ASSERT_GE(trail.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(trail.begin(), trail.begin() + 4),
            (std::vector<std::string>{"splash", "menu", "world select", "overworld"}));
  if (game::Registry::instance().findScene("scene-overworld")) {
    EXPECT_EQ(current(), game->mainLoop()->overworld);
  }
}

TEST_F(MenuFlow, TheSettingsTrayResetsTheSaveButKeepsTheCoins) {
  ASSERT_TRUE(start());
  auto& gs = *game->store().gamestate;
  gs.coins = 500;
  gs.costume = "bunny";
  gs.worlds.at("cave").isLocked = false;
  game::saveGame(game->store());
  bool reset = false;
  run([&]() -> eng::Task<> {
    if (!co_await until([&] { return titleReady(*this); })) co_return;
    co_await tap(-350, -250);  // settings: the tray opens upward
    co_await frames(20);
    capture("menu-settings-tray");
    co_await tap(-350, 0);  // the reset icon, 250 above the tray's foot
    co_await frames(20);
    capture("menu-settings-reset");
    EXPECT_TRUE(title(*this)->settingsTray->dialogActive());
    co_await tap(-120, -80);  // OK
    reset = co_await until([&] { return !title(*this)->settingsTray->dialogActive(); }, 60);
  });
  EXPECT_TRUE(reset);
  // The save as the next start reads it.
  game::GameStateStore saved;
  saved.services = game->store().services;
  game::loadGame(saved);
  ASSERT_TRUE(saved.gamestate);
  EXPECT_EQ(saved.gamestate->coins, 500);
  EXPECT_EQ(saved.gamestate->costume, "normal");
  EXPECT_TRUE(saved.gamestate->worlds.at("cave").isLocked);
  EXPECT_FALSE(saved.gamestate->registered);
}

TEST_F(MenuFlow, ATweetPaysTwentyCoinsOnceAfterTheTitleWasBuiltAgain) {
  ASSERT_TRUE(start("iphone"));
  auto& tweets = dynamic_cast<eng::FakeTweetComposer&>(*game->platform().tweets);
  double before = 0, afterOne = 0, afterTwo = 0;
  std::string toast;
  run([&]() -> eng::Task<> {
    if (!co_await until([&] { return titleReady(*this); })) co_return;
    // To world select and back: a second title installs its tray's handler in place of the first.
    co_await tap(0, -250);
    if (!co_await until([&] { return worldSelect(*this) != nullptr; })) co_return;
    co_await frames(10);
    co_await tap(-375, -260);  // back
    if (!co_await until([&] { return titleReady(*this); })) co_return;
    before = game->store().gamestate->coins;
    tweets.sendTweet();
    co_await frames(10);
    afterOne = game->store().gamestate->coins;
    toast = title(*this)->socialTray->toastText->text();
    capture("menu-tweet-toast");
    tweets.sendTweet();
    co_await frames(2);
    afterTwo = game->store().gamestate->coins;
  });
  EXPECT_EQ(afterOne - before, 20);
  EXPECT_EQ(afterTwo - afterOne, 20);
  EXPECT_EQ(toast, game::menu::texts::kTweetThanks);
  EXPECT_TRUE(game->store().gamestate->tweetedThisSession);
}

TEST_F(MenuFlow, TheBackKeyOnAndroid) {
  ASSERT_TRUE(start("android"));
  bool titleLeaves = true, backToTitle = false;
  run([&]() -> eng::Task<> {
    if (!co_await until([&] { return titleReady(*this); })) co_return;
    // The title lets the platform's default act (leaving the app).
    titleLeaves = !host->touch().pressBack();
    co_await tap(0, -250);
    if (!co_await until([&] { return worldSelect(*this) != nullptr; })) co_return;
    co_await frames(5);
    EXPECT_TRUE(host->touch().pressBack());
    backToTitle = co_await until([&] { return title(*this) != nullptr; });
  });
  EXPECT_TRUE(titleLeaves);
  EXPECT_TRUE(backToTitle);
}

}  // namespace

namespace {

// World select with a locked cave: enough coins buy it, too few start the not-enough flow.
struct WorldUnlock : GameRun {
  bool reach(double coins) { return start() && ((game->store().gamestate->coins = coins), true); }
  eng::Task<bool> toCave() {
    if (!co_await until([&] { return titleReady(*this); })) co_return false;
    co_await tap(0, -250);
    if (!co_await until([&] { return worldSelect(*this) != nullptr; })) co_return false;
    co_await frames(5);
    co_await tap(430, 0);  // the next zone
    co_await frames(40);
    co_return worldSelect(*this)->current == 2;
  }
};

TEST_F(WorldUnlock, ExactlyThePriceBuysTheCaveAndSavesAtOnce) {
  ASSERT_TRUE(reach(1000));
  bool atCave = false, dialog = false;
  run([&]() -> eng::Task<> {
    atCave = co_await toCave();
    if (!atCave) co_return;
    co_await tap(0, 0);  // the locked cave's picture
    co_await frames(30);
    dialog = worldSelect(*this)->dialogText->text() == "Unlock for <c:FF9>1000 coins<c>?";
    capture("menu-world-unlock");
    co_await tap(-120, -30);  // OK
    co_await frames(5);
    capture("menu-world-unlocked");
  });
  EXPECT_TRUE(atCave);
  EXPECT_TRUE(dialog);
  EXPECT_EQ(game->store().gamestate->coins, 0);
  EXPECT_FALSE(game->store().gamestate->worlds.at("cave").isLocked);
  game::GameStateStore saved;
  saved.services = game->store().services;
  game::loadGame(saved);
  ASSERT_TRUE(saved.gamestate);
  EXPECT_FALSE(saved.gamestate->worlds.at("cave").isLocked);
  EXPECT_EQ(saved.gamestate->coins, 0);
}

TEST_F(WorldUnlock, OneCoinShortStartsTheNotEnoughFlowAndBuysNothing) {
  ASSERT_TRUE(reach(999));
  eng::LogCapture log;
  bool atCave = false, idleAgain = false;
  run([&]() -> eng::Task<> {
    atCave = co_await toCave();
    if (!atCave) co_return;
    co_await tap(0, 0);
    // The not-enough-coins popup opens over world select; its close mark leaves it.
    if (!co_await until([&] { return std::dynamic_pointer_cast<game::MenuPoorScene>(current()) != nullptr; }, 120))
      co_return;
    co_await frames(10);
    co_await tap(270, 160);
    idleAgain = co_await until(
        [&] {
          auto w = worldSelect(*this);
          return w && w->select->getState() == w->idle;
        },
        120);
  });
  EXPECT_TRUE(atCave);
  EXPECT_TRUE(idleAgain);
  EXPECT_EQ(game->store().gamestate->coins, 999);
  EXPECT_TRUE(game->store().gamestate->worlds.at("cave").isLocked);
}

}  // namespace

namespace {

TEST_F(MenuFlow, TheTitleIgnoresPressesDuringItsIntroAndPlayWhileTheCreditsRoll) {
  ASSERT_TRUE(start());
  bool stayedDuringIntro = false, stayedDuringCredits = false, left = false;
  run([&]() -> eng::Task<> {
    if (!co_await until([&] { return title(*this) != nullptr; })) co_return;
    co_await tap(0, -250);  // Play during the intro
    co_await frames(90);
    stayedDuringIntro = title(*this) && !title(*this)->pendingEvent();
    if (!co_await until([&] { return titleReady(*this); })) co_return;
    co_await tap(-350, -250);  // settings tray
    co_await frames(20);
    co_await tap(-350, -165);  // credits
    co_await frames(90);
    capture("menu-credits");
    co_await tap(0, -250);  // Play while the roll rises (on the roll: a drag of it)
    co_await frames(30);
    stayedDuringCredits = title(*this) && !title(*this)->pendingEvent() && title(*this)->settingsTray->creditsActive();
    co_await tap(-420, 100);  // beside the roll: it closes
    co_await frames(5);
    co_await tap(0, -250);  // Play leaves
    left = co_await until([&] { return worldSelect(*this) != nullptr; });
  });
  EXPECT_TRUE(stayedDuringIntro);
  EXPECT_TRUE(stayedDuringCredits);
  EXPECT_TRUE(left);
}

TEST_F(MenuFlow, EveryHostProfileReachesWorldSelect) {
  for (const char* profile : {"ipad", "amazon", "osx", "windows"}) {
    ASSERT_TRUE(start(profile)) << profile;
    bool reached = false;
    run([&]() -> eng::Task<> {
      if (!co_await until([&] { return titleReady(*this); })) co_return;
      co_await tap(0, -250);
      reached = co_await until([&] { return worldSelect(*this) != nullptr; });
    });
    EXPECT_TRUE(reached) << profile;
    game.reset();
    game::res().runGarbageCollector();
    host.reset();
  }
}

}  // namespace

namespace {

// The social tray's leaderboards without a nickname: the prompt, NO, then the panel.
TEST_F(MenuFlow, TheLeaderboardsOpenAfterThePromptIsDeclined) {
  ASSERT_TRUE(start());
  bool prompt = false, panel = false, notice = false;
  run([&]() -> eng::Task<> {
    if (!co_await until([&] { return titleReady(*this); })) co_return;
    co_await tap(350, -250);  // social tray
    co_await frames(20);
    capture("menu-social-tray");
    co_await tap(350, 0);  // leaderboards
    prompt = co_await until([&] { return title(*this)->shared->dialogOn; }, 60);
    co_await frames(15);
    capture("menu-nickname-prompt");
    auto t = title(*this);
    co_await tap(120, -80);  // NO
    panel = co_await until([&] { return t->socialTray->boards->isActive(); }, 60);
    co_await frames(30);
    // Without a player id the panel says a nickname is needed, in the message popup over it.
    capture("menu-boards-notice");
    notice = current() != t;
    co_await tap(0, -75);  // the popup's OK
    co_await frames(30);
    capture("menu-boards");
  });
  EXPECT_TRUE(prompt);
  EXPECT_TRUE(panel);
  EXPECT_TRUE(notice);
}

}  // namespace
