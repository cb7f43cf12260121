// The coin popups on simulated device hosts: the commercial offer's answers, the resume offer's
// rule (counter, coins, video ready), the free-coins popup's rewards (paid once per request, also
// after the popup has closed) and its rows, and the coin offer panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "../../support/game_run.hpp"
#include "../../support/menu_fixture.hpp"
#include "engine/log.hpp"
#include "engine/platform/fake/social_network.hpp"
#include "engine/platform/fake/tweet_composer.hpp"
#include "engine/platform/fake/url_opener.hpp"
#include "engine/platform/fake/video_ad_network.hpp"
#include "rigs/shop/menu_store_oval.hpp"
#include "rigs/shop/menu_store_popup.hpp"
#include "rigs/shop/shop_analytics.hpp"
#include "rigs/shop/shop_texts.hpp"
#include "scenes/menu/scene_menu_main.hpp"
#include "scenes/shop/scene_menu_commercial.hpp"
#include "scenes/shop/scene_menu_free_coins.hpp"
#include "shell/game_state_store.hpp"

namespace {

using game::MenuCommercialScene;
using game::MenuFreeCoinsScene;
namespace texts = game::shop::texts;

// Each DeviceRun test starts a whole game, then passes run() a coroutine that waits for the
// unlocked title, pushes or triggers a popup, taps it and copies what it finds into locals. The
// checks mostly follow after run(), so a coroutine that gave up early shows as an empty optional
// or a wrong value. Shop events collect in one list, and the accessors dereference the game, so
// start() has to succeed before they are used. The panel test at the end needs no game: OfferPanel
// puts a bare scene and layer on the menu fixture and steps it by hand.
struct DeviceRun : testsupport::GameRun {
  std::vector<std::string> events;
  // Starts the game and watches its shop events (the watch is the game's and goes with it).
  bool start(const std::string& profile) {
    if (!GameRun::start(profile)) return false;
    // The callback keeps a raw pointer to the fixture, so it must not outlive it; the destructor
    // takes it off again while the list still exists.
    game::shop::watchEvents([this](const std::string& n, const std::optional<eng::Json>&) { events.push_back(n); });
    return true;
  }
  ~DeviceRun() override {
    if (game) game::shop::watchEvents({});
  }
  eng::Task<bool> titleReady() {
    // The cast gives null for any other scene, so the wait goes on until the title is on top and
    // its lock is off. Callers leave their coroutine when this yields false.
    co_return co_await until([&] {
      auto t = std::dynamic_pointer_cast<game::MenuMainScene>(current());
      return t && !t->locked;
    });
  }
  // The middle of a picture that carries its own place in the art.
  static eng::Vec2 centre(const game::Sprite& s) {
    // Location plus the middle of the bounds: a sprite at (10, 20) with bounds x 0..40 and y
    // -10..10 gives (30, 20). Scale and parents are not counted, and without bounds the location
    // itself is the answer.
    const auto at = s.getLoc();
    const auto b = s.getBounds();
    return b ? eng::Vec2{at.x + (b->x0 + b->x1) / 2, at.y + (b->y0 + b->y1) / 2} : at;
  }
  game::GameState& gs() { return *game->store().gamestate; }
  // A cast to a reference throws std::bad_cast when the platform's network is not the fake one, so
  // a wrong host fails at once.
  eng::FakeVideoAdNetwork& videos() { return dynamic_cast<eng::FakeVideoAdNetwork&>(*game->platform().videoAds); }
  // Pushes the popup as its callers do and returns it once it is on top.
  template <class S>
  eng::Task<std::shared_ptr<S>> push(std::string scene, game::Args args) {
    // The parameters are taken by value because they live in the coroutine's frame; references to
    // a caller's temporaries could dangle once the frames below suspend it.
    auto s = std::dynamic_pointer_cast<S>(nav().loadScene(scene, args));
    nav().pushPopup(s);
    co_await frames(3);
    co_return s;
  }
};

TEST_F(DeviceRun, TheCommercialStartsTheVideoOnYesAndClosesEitherWay) {
  ASSERT_TRUE(start("iphone"));
  std::optional<int> yesEvent, noEvent;
  run([&]() -> eng::Task<> {
    if (!co_await titleReady()) co_return;
    const std::string commercial = "scene-menu-commercial";
    // The third argument names the video zone: 2 is the resume offer, 1 the free coins. It decides
    // which event is logged, as the expected list at the end shows.
    game::Args resumeZone{0, 0, lua::Value(2)}, freeZone{0, 0, lua::Value(1)};
    auto yes = co_await push<MenuCommercialScene>(commercial, resumeZone);
    capture("shop-commercial");
    co_await tap(-130, -110);  // Yes: the resume zone's video
    yesEvent = yes->lastEvent;
    // The test pops the popup itself, after reading the answer from lastEvent, so the second offer
    // opens over the title again.
    nav().popScene();
    auto no = co_await push<MenuCommercialScene>(commercial, freeZone);
    co_await tap(130, -110);
    noEvent = no->lastEvent;
    nav().popScene();
  });
  EXPECT_EQ(yesEvent, MenuCommercialScene::EVENT_DONE);
  EXPECT_EQ(noEvent, MenuCommercialScene::EVENT_DONE);
  // last() may return null, so this has to be an ASSERT: the next line dereferences the result.
  // The first recorded argument is the zone as text.
  ASSERT_NE(videos().calls.last("playVideo"), nullptr);
  EXPECT_EQ(videos().calls.last("playVideo")->args, (std::vector<std::string>{"2", "false", "false"}));
  EXPECT_EQ(events, (std::vector<std::string>{"adColonyResumeVideoStarted", "adColonyFreeCoinsVideoDecline"}));
}

TEST_F(DeviceRun, OnAndroidTheBackKeyAnswersTheCommercialWithNo) {
  ASSERT_TRUE(start("android"));
  std::optional<int> event;
  bool handled = false;
  run([&]() -> eng::Task<> {
    if (!co_await titleReady()) co_return;
    const std::string commercial = "scene-menu-commercial";
    // The zone is given by name here instead of by number; the decline event below shows that it
    // is taken as the resume offer.
    game::Args zone{0, 0, lua::Value("resume-zone")};
    auto offer = co_await push<MenuCommercialScene>(commercial, zone);
    handled = host->touch().pressBack();
    co_await frames(1);
    event = offer->lastEvent;
    nav().popScene();
  });
  EXPECT_TRUE(handled);
  EXPECT_EQ(event, MenuCommercialScene::EVENT_DONE);
  EXPECT_EQ(events, std::vector<std::string>{"adColonyResumeVideoDecline"});
  EXPECT_EQ(videos().calls.count("playVideo"), 0u);
}

TEST_F(DeviceRun, AResumeOffersTheVideoOnlyWhenTheCounterHasRunOutCoinsAreLowAndAVideoIsReady) {
  struct Case {
    const char* name;
    double counter, coins;
    bool ready, shown;
  };
  // The cases sit on the edges: 999 coins is still low and 1000 is not, and a counter below zero
  // counts as run out. Each refusing case breaks just one condition.
  const Case cases[] = {
      {"all met", 0, 999, true, true},
      {"counter still running", 5, 0, true, false},
      {"counter below zero", -40, 0, true, true},
      {"1000 coins", 0, 1000, true, false},
      {"no video", 0, 0, false, false},
  };
  ASSERT_TRUE(start("iphone"));
  std::vector<std::pair<bool, double>> seen;  // shown, counter after
  bool laterResumeShown = false;
  run([&]() -> eng::Task<> {
    if (!co_await titleReady()) co_return;
    for (const auto& c : cases) {
      gs().resumesTilNextAd = c.counter;
      gs().coins = c.coins;
      // Zones left from the previous case would make a video ready where the table says none is.
      videos().readyZones.clear();
      if (c.ready) videos().readyZones.insert("2");
      // This flag stands for the device coming back to the game; the frames after it give the game
      // time to notice and decide.
      game->context().gameResumed = true;
      co_await frames(3);
      auto offer = std::dynamic_pointer_cast<MenuCommercialScene>(current());
      if (offer) {
        // The offer has to be answered before the next case, which would otherwise find it still
        // on top.
        co_await tap(130, -110);  // No
        co_await frames(2);
      }
      seen.push_back({offer != nullptr, gs().resumesTilNextAd.value_or(0)});
    }
    // A resume that found the counter running is spent: making a video ready later shows nothing.
    gs().resumesTilNextAd = 100;
    // With the counter at 100 this resume is turned down. Coins are still 0 from the last case, so
    // once the counter is zeroed and the zone is ready, the lack of a new resume is all that holds
    // the offer back.
    game->context().gameResumed = true;
    co_await frames(2);
    gs().resumesTilNextAd = 0;
    videos().readyZones.insert("2");
    co_await frames(5);
    laterResumeShown = std::dynamic_pointer_cast<MenuCommercialScene>(current()) != nullptr;
  });
  // Stops here if the title never came, since the loop below would then check nothing and pass.
  ASSERT_EQ(seen.size(), std::size(cases));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(seen[i].first, cases[i].shown);
    // A shown offer sets the counter back to about 18000, with slack for the frames since.
    // Otherwise it has run down for three frames: 5 ends near 2, and 0 stays 0.
    if (cases[i].shown)
      EXPECT_NEAR(seen[i].second, 18000, 20);
    else
      EXPECT_NEAR(seen[i].second, std::max(0.0, cases[i].counter - 3), 1);  // counts down to 0, no further
  }
  EXPECT_FALSE(laterResumeShown);
}

TEST_F(DeviceRun, ATweetAndAnInvitePayTwentyCoinsOnceEachAlsoAfterThePopupClosed) {
  ASSERT_TRUE(start("iphone"));
  eng::LogCapture log;
  double afterTweet = 0, afterRepeat = 0, afterInvite = 0, afterLate = 0;
  int counted = 0;
  std::string thanks;
  bool tweeted = false;
  run([&]() -> eng::Task<> {
    if (!co_await titleReady()) co_return;
    auto& tweets = dynamic_cast<eng::FakeTweetComposer&>(*game->platform().tweets);
    auto& social = dynamic_cast<eng::FakeSocialNetwork&>(*game->platform().social);
    social.sessionValid = true;
    gs().coins = 5;
    // The handler writes to a local of the test body through a reference; that local is declared
    // outside the coroutine, so it is still there whenever a reward calls back.
    auto handler = game->lua().makeFunction("onCoinsChanged", [&counted](lua::Args&) -> std::vector<lua::Value> {
      ++counted;
      return {};
    });
    const std::string freeCoins = "scene-menu-free-coins";
    game::Args args{0, 0, lua::Value(handler)};
    auto popup = co_await push<MenuFreeCoinsScene>(freeCoins, args);
    capture("shop-free-coins");
    const auto tweetAt = centre(*popup->tweet);
    co_await tap(tweetAt.x, tweetAt.y);
    tweets.sendTweet();
    co_await frames(2);
    afterTweet = gs().coins;
    tweeted = gs().tweetedThisSession;
    thanks = popup->thanksText->text();
    // The first tweet used up the request made by the tap, so this one finds none open: the coins
    // stay at 25 and the log gets its single unasked-reward line.
    tweets.sendTweet();  // the platform repeats itself: nothing more
    afterRepeat = gs().coins;
    const auto inviteAt = centre(*popup->invite);
    co_await tap(inviteAt.x, inviteAt.y);
    social.completeDialog();
    afterInvite = gs().coins;
    // A reward that lands after the popup has gone still counts and is saved.
    co_await tap(inviteAt.x, inviteAt.y);
    // The second invite is still open here. The popup is told it is done, popped, and garbage is
    // collected before the dialog completes, so the reward arrives with no popup on the stack.
    popup->navEvent(MenuFreeCoinsScene::EVENT_DONE);
    nav().popScene();
    game::res().runGarbageCollector();
    social.completeDialog();
    afterLate = gs().coins;
  });
  EXPECT_EQ(afterTweet, 25);
  EXPECT_TRUE(tweeted);
  EXPECT_EQ(thanks, texts::kTweetThanks);
  EXPECT_EQ(afterRepeat, 25);
  EXPECT_EQ(afterInvite, 45);
  // The sum runs 5 + 20 for the tweet, + 20 for the invite, + 20 for the late invite = 65.
  EXPECT_EQ(afterLate, 65);
  // The tweet and the first invite call the handler; the late invite pays without calling it.
  EXPECT_EQ(counted, 2);  // only while the popup stood
  std::size_t ignored = 0;
  for (const auto& l : log.lines()) ignored += l.find(texts::kUnaskedReward) != std::string::npos;
  EXPECT_EQ(ignored, 1u);
  // A second store with the same services reads the save back, so the 65 comes from what was
  // written and not from the running game's memory.
  game::GameStateStore saved;
  saved.services = game->store().services;
  saved.gamestate.emplace();
  game::loadGame(saved);
  EXPECT_EQ(saved.gamestate->coins, 65);
  for (const char* e : {texts::kTweetTry, texts::kTweetSuccess, texts::kInviteShown, texts::kInviteDone})
    EXPECT_NE(std::find(events.begin(), events.end(), e), events.end()) << e;
}

TEST_F(DeviceRun, ATweetAskedForInOneGameIsNotPaidInTheNextGameOfTheProcess) {
  ASSERT_TRUE(start("iphone"));
  run([&]() -> eng::Task<> {
    if (!co_await titleReady()) co_return;
    const std::string freeCoins = "scene-menu-free-coins";
    game::Args none;
    auto popup = co_await push<MenuFreeCoinsScene>(freeCoins, none);
    const auto tweetAt = centre(*popup->tweet);
    co_await tap(tweetAt.x, tweetAt.y);  // asked for; the game ends before the tweet is sent
  });
  // The game goes first, then what its scripts leave behind, and the host last, because the game
  // runs on that host. The next start() then builds both anew in the same process.
  game.reset();
  game::res().runGarbageCollector();
  host.reset();

  ASSERT_TRUE(start("iphone"));
  eng::LogCapture log;
  std::optional<double> before, after;
  run([&]() -> eng::Task<> {
    if (!co_await titleReady()) co_return;
    const std::string freeCoins = "scene-menu-free-coins";
    game::Args none;
    // The popup is open but its tweet row is not tapped, so the tweet sent below has no request in
    // this game.
    co_await push<MenuFreeCoinsScene>(freeCoins, none);
    before = gs().coins;
    dynamic_cast<eng::FakeTweetComposer&>(*game->platform().tweets).sendTweet();
    co_await frames(2);
    after = gs().coins;
  });
  ASSERT_TRUE(before && after);
  EXPECT_EQ(*after, *before);
  std::size_t ignored = 0;
  for (const auto& l : log.lines()) ignored += l.find(texts::kUnaskedReward) != std::string::npos;
  // The log line proves that the tweet did reach the reward code and was turned down there;
  // unchanged coins alone would also fit a tweet that got lost.
  EXPECT_EQ(ignored, 1u);
}

TEST_F(DeviceRun, TheVideoRowGreysWithoutAVideoAndStartsOnePausingTheResumeOffer) {
  ASSERT_TRUE(start("iphone"));
  bool greyed = false;
  std::optional<double> counter;
  run([&]() -> eng::Task<> {
    if (!co_await titleReady()) co_return;
    videos().readyZones.clear();
    const std::string freeCoins = "scene-menu-free-coins";
    game::Args none;
    auto popup = co_await push<MenuFreeCoinsScene>(freeCoins, none);
    greyed = !popup->videoAvailable && popup->video->color().r < 0.6f;
    const auto at = centre(*popup->video);
    co_await tap(at.x, at.y);
    // EXPECT works inside a coroutine, but a fatal ASSERT does not compile there, because it
    // expands to a plain return.
    EXPECT_EQ(videos().calls.count("playVideo"), 0u);
    videos().readyZones.insert("1");
    co_await frames(2);
    // Starting from 0 makes the change visible: beginning the video lifts the counter to about
    // 18000, which keeps the resume offer from following the video.
    gs().resumesTilNextAd = 0;
    co_await tap(at.x, at.y);
    counter = gs().resumesTilNextAd;
    // Registered meanwhile: the registration row goes within a frame.
    gs().registered = true;
    co_await frames(2);
    // An unset visibility counts as visible, so the check passes only on a row that was really
    // hidden.
    EXPECT_FALSE(popup->registration->isVisible().value_or(true));
  });
  EXPECT_TRUE(greyed);
  EXPECT_EQ(videos().calls.count("playVideo"), 1u);
  ASSERT_TRUE(counter);
  EXPECT_NEAR(*counter, 18000, 5);
}

// The in-game coin store drawn open over the title, as a level's HUD layer would hold it.
TEST_F(DeviceRun, TheCoinStorePanelSlidesDownOverTheScreen) {
  ASSERT_TRUE(start("iphone"));
  bool open = false;
  run([&]() -> eng::Task<> {
    if (!co_await titleReady()) co_return;
    auto hud = game::Scene::create(&nav());
    auto layer = game::makeLayer(hud->env());
    hud->pushLayer(layer);
    nav().pushPopup(hud);
    game::MenuStoreOvalDef def;
    def.layer = layer;
    def.basePriority = 100;
    auto oval = game::loadMenuStoreOval(hud->env(), def);
    oval->toggleShow(std::string("test"));
    // Thirty frames let the slide finish; the check after it wants the panel both shown and at
    // rest.
    co_await frames(30);
    open = !oval->isHidden() && !oval->isAnimating();
    capture("shop-store-oval");
  });
  EXPECT_TRUE(open);
  EXPECT_EQ(events, std::vector<std::string>{"openCoinStore"});
}

// Members are built in the order they are declared: the scene needs the base's navigator and the
// layer needs the scene's environment, so they must not be swapped.
struct OfferPanel : menutest::MenuFixture {
  std::shared_ptr<game::Scene> scene = game::Scene::create(nav.get());
  std::shared_ptr<game::Layer> layer = game::makeLayer(scene->env());
  OfferPanel() {
    scene->pushLayer(layer);
    nav->gotoScene(scene);
  }
};

TEST_F(OfferPanel, IconsAnswerPressesInTheirPlacesAndTheOfferLineLogsItsEvent) {
  // The places are indexed from 0, so these are the fourth and fifth of five icons, which share a
  // lower row on either side of the centre.
  EXPECT_EQ(game::storePopupPlaces(5)[3], (std::pair<double, double>{120, -75}));
  EXPECT_EQ(game::storePopupPlaces(5)[4], (std::pair<double, double>{-120, -75}));
  EXPECT_THROW(game::loadMenuStorePopup(scene->env(), {layer, 7, true, nullptr, {}, {}}), std::exception);

  std::vector<std::string> events;
  // The callback refers to a local list, so the watch has to be cleared before the test returns,
  // as its last line does.
  game::shop::watchEvents([&](const std::string& n, const std::optional<eng::Json>&) { events.push_back(n); });
  auto p =
      game::loadMenuStorePopup(scene->env(), {layer, 3, true, nullptr, std::string("forest-1"), std::string("easy")});
  int pressed = 0;
  // Icons are numbered from 1: of three in a row, icon 1 lies at x -240 and icon 2 at the centre.
  p->setIconCallback(2, [&] { ++pressed; });
  eng::LogCapture log;
  step(2);
  down(0, 0);  // icon 2: a press is enough
  step(2);
  up(0, 0);
  step(2);
  EXPECT_EQ(pressed, 1);
  tap(-240, 0);  // icon 1 keeps its default
  EXPECT_NE(std::find(log.lines().begin(), log.lines().end(), "default store callback"), log.lines().end());
  tap(0, -210);
  // The whole list is compared, so this also shows that neither icon press logged a shop event.
  EXPECT_EQ(events, (std::vector<std::string>{"goOfferWall"}));
  auto bare = game::loadMenuStorePopup(scene->env(), {layer, 1, false, nullptr, {}, {}});
  EXPECT_EQ(bare->offerField, nullptr);
  game::shop::watchEvents({});
}

}  // namespace
