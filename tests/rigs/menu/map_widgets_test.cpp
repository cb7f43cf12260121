// The widgets the world map loads from the menus: the difficulty picker, the map tray, the news
// ticker against a loopback server, and the message popup.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "../../support/http_server.hpp"
#include "../../support/menu_fixture.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/textbox.hpp"
#include "engine/gfx/text_box.hpp"
#include "engine/log.hpp"
#include "rigs/menu/menu_difficulty.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "rigs/menu/menu_overworld_tray.hpp"
#include "rigs/menu/menu_ticker.hpp"
#include "scenes/menu/scene_message_ok.hpp"
#include "shell/state_constants.hpp"

namespace {

using menutest::MenuFixture;

// A scene of its own for the widgets under test, current on the navigator.
struct Widgets : MenuFixture {
  std::shared_ptr<game::Scene> scene = game::Scene::create(nav.get());
  std::shared_ptr<game::Layer> layer = game::makeLayer(scene->env());
  Widgets() {
    scene->pushLayer(layer);
    nav->gotoScene(scene);
  }
};

struct PickerCase {
  int state;
  std::array<bool, 3> open;
};

TEST_F(Widgets, PickerOpensTheDifficultiesTheNodeHasEarned) {
  auto p = game::loadMenuDifficulty(scene->env(), {layer});
  const std::vector<PickerCase> cases = {{game::LEVEL_STATE_LOCKED, {false, false, false}},
                                         {game::LEVEL_STATE_UNLOCKED, {true, false, false}},
                                         {game::LEVEL_STATE_COMPLETED_EASY, {true, true, false}},
                                         {game::LEVEL_STATE_COMPLETED_MEDIUM, {true, true, true}},
                                         {game::LEVEL_STATE_COMPLETED_HARD, {true, true, true}}};
  for (const auto& c : cases) {
    p->spawn(c.state);
    step(2);
    EXPECT_TRUE(p->animating);
    ASSERT_TRUE(stepUntil([&] { return !p->animating; }, 60)) << c.state;
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(*p->locks[i]->isVisible(), !c.open[i]) << c.state << " lock " << i;
      EXPECT_EQ(p->difficulty[i]->color().r < 0.5f, !c.open[i]) << c.state << " tint " << i;
    }
    // Back, at (-210, 125) scaled by 1.3.
    tap(-273, 162.5);
    ASSERT_TRUE(stepUntil([&] { return !p->animating && p->background->getLoc().x == 1000; }, 60));
    // No leftover grey for the next spawn.
    for (auto& d : p->difficulty) EXPECT_EQ(d->color().r, 1.0f);
  }
}

TEST_F(Widgets, PickerCallsTheChosenDifficultyAndIgnoresLockedOnes) {
  auto p = game::loadMenuDifficulty(scene->env(), {layer});
  std::vector<std::string> calls;
  p->setEasySelectCallback([&](game::DifficultyPicker&) { calls.push_back("easy"); });
  p->setMediumSelectCallback([&](game::DifficultyPicker&) { calls.push_back("medium"); });
  p->setBackSelectCallback([&](game::DifficultyPicker&) { calls.push_back("back"); });
  p->spawn(game::LEVEL_STATE_UNLOCKED);
  // Back during the slide-in does nothing.
  tap(-273, 162.5);
  ASSERT_TRUE(stepUntil([&] { return !p->animating; }, 60));
  tap(18 * 1.3, 0);  // medium: locked
  EXPECT_TRUE(calls.empty());
  tap(-110 * 1.3, 0);  // easy
  EXPECT_EQ(calls, std::vector<std::string>{"easy"});
  EXPECT_TRUE(p->animating);
  tap(-273, 162.5);  // back after the choice: the slide-out has switched it off
  ASSERT_TRUE(stepUntil([&] { return !p->animating; }, 60));
  EXPECT_EQ(calls, std::vector<std::string>{"easy"});
  EXPECT_FALSE(*p->panel->isVisible());
}

TEST_F(Widgets, MapTrayOpensTogglesTheSoundAndRaisesTheMapsEvents) {
  int fades = 0;
  game::MenuOverworldTrayDef d;
  d.layer = layer;
  d.x = -345;
  d.y = 280;
  d.screenFade = [&] { ++fades; };
  auto t = game::loadMenuOverworldTray(scene->env(), d);
  game::MenuTicker ticker;
  t->toggleShow(&ticker);
  EXPECT_FALSE(ticker.clickable);
  t->toggleShow(&ticker);  // ignored while opening
  EXPECT_FALSE(t->isHidden());
  ASSERT_TRUE(stepUntil([&] { return !t->animating; }, 60));
  EXPECT_EQ(t->group->getScl().y, 1);
  // Sound at (-16, -125) from the anchor: mute (tinted), then unmute.
  tap(-345 - 16, 280 - 125);
  EXPECT_TRUE(t->muted);
  EXPECT_EQ(t->sound->color().a, 0.5f);
  tap(-345 - 16, 280 - 125);
  EXPECT_FALSE(t->muted);
  // Leaderboards only raise the request.
  tap(-345 - 12, 280 - 185);
  EXPECT_TRUE(t->triggerBoards());
  t->resetBoardTrigger();
  // Worlds: the fade at once, the event half a second later.
  tap(-345 - 10, 280 - 300);
  EXPECT_EQ(fades, 1);
  EXPECT_FALSE(scene->pendingEvent());
  step(30);
  EXPECT_EQ(scene->pendingEvent(), 3);
  t->forceClose(&ticker);
  EXPECT_TRUE(ticker.clickable);
  ASSERT_TRUE(stepUntil([&] { return !t->animating; }, 60));
  EXPECT_FALSE(*t->tray->isVisible());
  // Closed: the home button does nothing.
  tap(-345 - 22, 280 - 65);
  EXPECT_EQ(scene->pendingEvent(), 3);
}

// The ticker against a loopback server that fails twice and then answers.
struct Ticker : Widgets {
  testsupport::HttpTestServer server;
  std::atomic<int> asked{0};
  Ticker() {
    online.settings.set(game::setting::kTickerBaseUrl, server.baseUrl());
    online.settings.set(game::setting::kCloudClientKey, "k3y");
    server.route("/osmer/ticker/news", [this](const testsupport::HttpRequestRecord&) {
      if (++asked <= 2) return testsupport::HttpReply::withStatus(500, "down");
      return testsupport::HttpReply::json(
          R"([{"text":"one","action":"NONE"},{"text":"<b>two</b> <c:F00>red<c>","action":"openURL","value":"http://x"}])");
    });
  }
  std::shared_ptr<game::MenuTicker> load() {
    game::MenuTickerDef d{layer, 250, "menuMain", 25, "resources/PQMainMenuFlipbook.fla.lua", 17, nullptr};
    auto t = game::loadMenuTicker(scene->env(), d);
    t->setScene(scene);
    return t;
  }
  // One frame of a caller that asks the ticker to run every frame, as the title screen does.
  // The server's replies land on the frame after their request, so the counts of frames below
  // are game time only.
  void frameOfCaller(game::MenuTicker& t) {
    t.start();
    ASSERT_TRUE(stepAndAwaitReplies());
  }
};

TEST_F(Ticker, AFailureStopsItTheNextStartAsksAgainThenItScrollsAndWrapsTheItems) {
  auto t = load();
  EXPECT_EQ(t->text->text(), "NO TICKER");
  // Each failed reply stops the ticker, and the caller's start on the next frame asks the service
  // again at once: the two failures and the answer come within a few frames, not seconds.
  for (int i = 0; i < 120 && asked < 1; ++i) frameOfCaller(*t);
  ASSERT_EQ(asked, 1);
  int frames = 0;
  for (; frames < 60 && t->curState != game::MenuTicker::SCROLLING; ++frames) frameOfCaller(*t);
  EXPECT_LT(frames, 30);
  EXPECT_EQ(asked, 3);
  ASSERT_EQ(t->newsItems.size(), 2u);
  step(2);
  EXPECT_EQ(t->text->text(), "one");
  EXPECT_EQ(store.gamestate->nextTicker, 2);
  // Only the colour tags are markup; the rest is shown as text.
  EXPECT_EQ(t->newsItems[1].text, "<b>two</b> <c:F00>red<c>");
  // On a desktop host the request carries only the client key.
  EXPECT_EQ(server.requests().back().query(), "clientkey=k3y");
  // Each pass shows the next item, wrapping at the end of the list.
  step(35 * 60 + 5);
  EXPECT_EQ(t->text->text(), "<b>two</b> <c:F00>red<c>");
  EXPECT_EQ(store.gamestate->nextTicker, 1);
  step(35 * 60 + 5);
  EXPECT_EQ(t->text->text(), "one");
  EXPECT_EQ(store.gamestate->nextTicker, 2);
}

TEST_F(Ticker, MalformedRepliesStopItAndASavedNextItemIsKeptWhenInRange) {
  auto t = load();
  EXPECT_FALSE(t->takeReply("not json"));
  EXPECT_FALSE(t->takeReply("[]"));
  EXPECT_FALSE(t->takeReply(R"({"text":"one"})"));
  store.gamestate->nextTicker = 3;
  EXPECT_TRUE(t->takeReply(R"([{"text":"a"},{"text":"b"},{"text":"c"}])"));
  EXPECT_EQ(t->nextItem, 3);
  store.gamestate->nextTicker = 7;
  t->nextItem = 1;
  EXPECT_TRUE(t->takeReply(R"([{"text":"a"}])"));
  EXPECT_EQ(t->nextItem, 1);
  // An over-long text is cut to the bar.
  EXPECT_TRUE(t->takeReply("[{\"text\":\"" + std::string(400, 'x') + "\"}]"));
  EXPECT_EQ(t->newsItems[0].text, std::string(140, 'x') + "...");
}

TEST_F(Widgets, MessagePopupShowsTitleAndTextAndRemovesOnlyItself) {
  auto popup = nav->loadScene("scene-message-ok", {0, 0, "the message", lua::Value(), lua::Value(), "Title"});
  nav->pushPopup(popup);
  ASSERT_EQ(nav->currentScene(), popup);
  step();
  // A release away from its buttons does nothing.
  tap(300, 200);
  EXPECT_EQ(nav->currentScene(), popup);
  // OK at (0, -75).
  tap(0, -75);
  EXPECT_EQ(nav->currentScene(), scene);
  EXPECT_TRUE(popup->cleaned());
  EXPECT_EQ(nav->stack().size(), 1u);
}

TEST_F(Widgets, MessagePopupBackKeyOnAndroidClosesThePopupOnly) {
  ctx.flags.ANDROID_DEVICE = true;
  touch.setHasBackKey(true);
  auto lower = nav->loadScene("scene-message-ok", {0, 0, "lower"});
  auto upper = nav->loadScene("scene-message-ok", {0, 0});
  nav->pushPopup(lower);
  nav->pushPopup(upper);
  step();
  EXPECT_TRUE(touch.pressBack());
  EXPECT_EQ(upper->lastEvent, game::MessageOkScene::EVENT_DONE);
  EXPECT_EQ(nav->currentScene(), lower);
  EXPECT_FALSE(lower->cleaned());
}

TEST(MenuKit, ServerTextKeepsColourTagsAndCutsLongTexts) {
  struct Case {
    std::string in;
    std::size_t max;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"plain", 10, "plain"},
      {"<c:FF9>12345<c>678", 5, "<c:FF9>12345<c>..."},
      {"tab\there\x01", 20, "tabhere"},
      {"line\nbreak", 20, "line\nbreak"},
      {"h\xC3\xA9llo", 2, "h\xC3\xA9..."},
      {"<c:GGG>x", 20, "<c:GGG>x"},
  };
  for (const auto& c : cases) EXPECT_EQ(game::menu::serverText(c.in, c.max), c.out) << c.in;
}

}  // namespace

namespace {

// Two widgets under one release: the first to claim it acts, the other does not; the next
// release is free again.
TEST_F(Widgets, OneReleaseActsOnce) {
  step();
  EXPECT_TRUE(game::menu::claimTap());
  EXPECT_FALSE(game::menu::claimTap());
  step();
  EXPECT_TRUE(game::menu::claimTap());
}

}  // namespace

namespace {

// A tap on the bar counts only when it began on the bar, the ticker is clickable and its scene is
// current; each release disarms it.
TEST_F(Ticker, TapsRunTheItemOnTheBarOnlyWhenTheyMayCount) {
  auto t = load();
  asked = 2;  // the server answers at once
  for (int i = 0; i < 600 && !t->curItem; ++i) frameOfCaller(*t);
  ASSERT_EQ(t->curItem, 1);
  t->newsItems.resize(1);
  t->newsItems[0] = {"one", "NONE", std::nullopt};  // acting logs "no action"
  // Let the bar pass the middle of the screen, at the height of its row.
  step(60 * 12);
  const double y = 250;
  eng::LogCapture log;
  down(-400, 0);  // starts off the bar
  step(2);
  moveTo(0, y);
  step(2);
  up(0, y);
  step(2);
  t->clickable = false;
  tap(0, y);
  t->clickable = true;
  auto popup = nav->loadScene("scene-message-ok", {0, 0, "over the ticker"});
  nav->pushPopup(popup);
  tap(0, y);  // on the bar, but a popup is on top
  nav->popScene();
  EXPECT_FALSE(log.contains("no action"));
  tap(0, y);
  EXPECT_TRUE(log.contains("no action"));
}

}  // namespace
