// The level's end on the real gameplay scene: a won fixture level runs the whole breakdown and the
// save read back holds the ledger's numbers; NEXT, REPLAY and the store of the success popup; the
// failure popup's NEXT and REPLAY. The analytics rows are read from the event database.
#include <gtest/gtest.h>

#include "code/elements/element.hpp"
#include "code/elements/layer_element.hpp"
#include "engine/gfx/image.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/io/documents.hpp"
#include "engine/platform/fake/device_info.hpp"
#include "engine/platform/fake/system_dialogs.hpp"
#include "engine/platform/platform.hpp"
#include "rigs/gameplay/failure_popup.hpp"
#include "rigs/gameplay/success_popup.hpp"
#include "rigs/physics/physics_pig.hpp"
#include "scenes/gameplay/play_machine.hpp"
#include "scenes/gameplay/scene_gameplay.hpp"
#include "shell/game_state.hpp"
#include "shell/game_state_store.hpp"
#include "shell/scene_events.hpp"
#include "shell/worlds/game_state_worlds.hpp"
#include "shell/worlds/world_definition.hpp"
#include "support/analytics_rows.hpp"
#include "support/gameplay_fixture.hpp"
#include "support/gfx_test_support.hpp"
#include "support/screen_boxes.hpp"
#include "support/temp_dir.hpp"

namespace {

using Phase = game::SuccessPopup::Phase;

struct LevelEnd : testsupport::GameplayFixture {
  testsupport::TempDir dir{"level-end"};
  eng::FakeDeviceInfo device;
  eng::Window* win = gfxtest::window(960, 640);
  game::MapRecord launch;
  std::unique_ptr<eng::Platform> phone;  // a device host's bridges, when a test asks for them
  int wins = 0;

  LevelEnd() {
    store.services.saveFolder = [p = dir.path()]() -> std::optional<std::string> { return p; };
    eng::setDocumentsFolder(dir.path());
    game::ApsalarEnvironment ae;
    ae.http = &http;
    ae.device = &device;
    ae.baseUrl = "http://127.0.0.1:9/api/v1/";
    online.apsalar = std::make_unique<game::Apsalar>(true, ae, game::ApsalarKeys{"key", "secret"});
    online.apsalar->startSession();

    auto& g = *store.gamestate;
    g.coins = 100;
    g.wolfLevel = 1;
    g.totalScore.overall = 4500;
    g.currentPlayerUniqueID = "p7";
    game::WorldProgress forest;
    forest.nodes.resize(3);
    forest.nodes[1].highScore = 800;
    g.worlds["forest"] = forest;
    // Node 2 of the forest, played on easy: its win callback unlocks node 3.
    launch.worldName = "forest";
    launch.difficulty = "easy";
    game::MapRecord::Node node;
    node.id = 2;
    node.name = "Node Two";
    auto onWin = lua::Table::make();
    onWin->set(std::string("easy"), lua::Value(lua.makeFunction("onWin", [this](lua::Args&) {
                 ++wins;
                 store.gamestate->worlds["forest"].nodes[2].state = game::LEVEL_STATE_UNLOCKED;
                 return std::vector<lua::Value>{};
               })));
    node.onWin = lua::Value(onWin);
    launch.node = node;
    ctx.levelLaunch = &launch;
  }
  ~LevelEnd() override {
    if (s) s->cleanUp();
    ctx.platform = nullptr;
    s.reset();
    online.apsalar.reset();
    eng::resetDocumentsFolder();
  }

  game::SuccessPopup& success() { return *s->successPopup; }
  game::FailurePopup& failure() { return *s->failurePopup; }
  // Wins with the cannon's shot unused: every pig dies while the wolf sits in the cannon.
  void winInCannon() {
    ASSERT_TRUE(until(Play::InCannon));
    for (const auto& e : s->enemies) std::dynamic_pointer_cast<game::Pig>(e)->death();
    ASSERT_TRUE(until(Play::End));
    step(2);
  }
  // The play machine's move at a lost last shot.
  void loseWithTheShot() {
    ASSERT_TRUE(until(Play::InCannon));
    s->playMachine->go(Play::End, false);
    step(2);
  }
  void tapOn(const game::Sprite& b) {
    const auto at = b.getLoc();
    tap(at.x, at.y);
  }
  void capture(const std::string& name) {
    if (!win) return;
    eng::Renderer r(win);
    std::vector<std::shared_ptr<eng::Layer>> passes;
    for (const auto& l : nav->renderPasses()) passes.push_back(l);
    r.setRenderPasses(passes);
    r.drawFrame();
    std::filesystem::create_directories("out");
    eng::savePng(win->readPixels(), "out/" + name + ".png");
  }
  std::vector<std::string> analytics() { return testsupport::analyticsNames(dir.path()); }
  bool logged(const std::string& name) {
    const auto rows = analytics();
    return std::find(rows.begin(), rows.end(), name) != rows.end();
  }
  game::GameState saved() {
    game::GameStateStore again;
    again.services.saveFolder = store.services.saveFolder;
    game::loadGame(again);
    EXPECT_TRUE(again.gamestate.has_value());
    return again.gamestate ? *again.gamestate : game::GameState{};
  }
};

TEST_F(LevelEnd, AWonLevelRunsTheBreakdownAndSavesWhatTheLedgerCounts) {
  load();
  winInCannon();
  ASSERT_EQ(success().phase, Phase::Breakdown);
  step(30);
  capture("success-popup-breakdown");
  ASSERT_TRUE(stepUntil([&] { return success().phase == Phase::Ready; }, 4000));
  step(90);
  capture("success-popup-ready");

  // Raw 1000 on easy, one shot left: 1250; the fire power left in the queue adds 200 (the
  // fixture's "portal" is no power): 1450, a new best over 800. Coin score 1450: 15 steps, a coin
  // every second one, 7 coins; the experience passes 5000 on the way from 4500 to 5950: level 2
  // and 5 coins.
  const auto& w = *success().ledger;
  EXPECT_EQ(w.finalScore, 1450);
  EXPECT_EQ(w.conversionSteps, 15);
  EXPECT_EQ(s->levelResult->score, 1450);
  EXPECT_EQ(s->levelResult->shotsLeft, 1);
  const game::GameState g = saved();
  EXPECT_EQ(g.coins, 112);
  EXPECT_EQ(g.wolfLevel, 2);
  EXPECT_EQ(g.totalScore.overall, 5950);
  ASSERT_TRUE(g.worlds.count("forest"));
  EXPECT_EQ(g.worlds.at("forest").nodes[1].highScore, 1450);
  EXPECT_EQ(g.worlds.at("forest").nodes[2].state, game::LEVEL_STATE_UNLOCKED);
  EXPECT_EQ(g.event, "rankup");
  EXPECT_EQ(g.levelsToAskForName, -1);
  EXPECT_EQ(wins, 1);
  EXPECT_EQ(success().messages.back(), "Your level is: 2 - <c:FF0>" + std::string(game::XPLEVEL_NAME[1]) + "<c>");
  EXPECT_EQ(success().coinText->text(), "0112");
  const std::vector<std::string> rows = {"levelCompletetests/fixtures/levels/small-level.lua", "beat small-level",
                                         "levelUp" + std::string(game::XPLEVEL_NAME[0])};
  for (const auto& row : rows) EXPECT_TRUE(logged(row)) << row;
}

TEST_F(LevelEnd, ATapSkipsTheCountsAndTheButtonsWaitForReady) {
  load();
  winInCannon();
  step(20);
  // NEXT is inert during the breakdown; the same tap sets the skip flag.
  tapOn(*success().next);
  EXPECT_EQ(s->lastEvent, game::GameplayScene::EVENT_LOADED);
  EXPECT_TRUE(success().skip);
  // Skipped, every wait is one frame: the 13 conversion steps and the rest end in well under 3 s.
  EXPECT_TRUE(stepUntil([&] { return success().phase == Phase::Ready; }, 180));
}

TEST_F(LevelEnd, NextLeavesReplayRestartsAndTheStoreComesBackWithTheBalance) {
  load();
  winInCannon();
  ASSERT_TRUE(stepUntil([&] { return success().phase == Phase::Ready; }, 4000));
  step(100);  // the store sign slides in after 1 s

  // The store sign pushes the shop hub; its done event brings the popup back with the balance.
  tapOn(*success().storeSign);
  step(2);
  ASSERT_NE(nav->currentScene(), s);
  store.gamestate->coins = 4321;
  nav->currentScene()->navEvent(1);
  step(3);
  EXPECT_EQ(nav->currentScene(), s);
  EXPECT_EQ(success().coinText->text(), "4321");

  // REPLAY: the level starts over in place, the popup hidden, the event cleared.
  tapOn(*success().replay);
  step(2);
  EXPECT_EQ(success().window->isVisible().value_or(false), false);
  EXPECT_FALSE(store.gamestate->event.has_value());
  EXPECT_TRUE(logged("winRestart"));
  ASSERT_TRUE(until(Play::InCannon));
  EXPECT_EQ(s->score, 0);

  // The second win: NEXT raises EVENT_WIN.
  for (const auto& e : s->enemies) std::dynamic_pointer_cast<game::Pig>(e)->death();
  ASSERT_TRUE(until(Play::End));
  step(2);
  EXPECT_EQ(success().phase, Phase::Breakdown);
  ASSERT_TRUE(stepUntil([&] { return success().phase == Phase::Ready; }, 4000));
  step(5);
  tapOn(*success().next);
  EXPECT_EQ(s->lastEvent, game::GameplayScene::EVENT_WIN);
  EXPECT_TRUE(logged("winToOW"));
}

// A restart rebuilds the pigs, the pickups, the queue's icons and the titles; what they replace
// leaves the level, and so do the spent pieces of a won play (the pork of the dying pigs, their
// score popups' threads, the delayed move to END). Restarts from the pause menu, retries after a
// lost shot and replays after a win, however many, keep the level's elements to one number.
TEST_F(LevelEnd, RestartsKeepTheLevelsElementsToOneCount) {
  load("tests/fixtures/levels/three-pig-level.lua");
  std::vector<std::size_t> counts;
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(until(Play::InCannon));
    step(5);
    counts.push_back(game::Element::liveTotal());
    s->restartFromPauseMenu();
  }
  for (int round = 0; round < 3; ++round) {
    loseWithTheShot();
    step(30);
    tapOn(*failure().replay);
    ASSERT_TRUE(until(Play::InCannon));
    step(5);
    counts.push_back(game::Element::liveTotal());
  }
  for (int round = 0; round < 3; ++round) {
    winInCannon();
    ASSERT_EQ(success().phase, Phase::Breakdown);
    ASSERT_TRUE(stepUntil([&] { return success().phase == Phase::Ready; }, 4000));
    step(5);
    tapOn(*success().replay);
    ASSERT_TRUE(until(Play::InCannon));
    step(5);
    counts.push_back(game::Element::liveTotal());
  }
  EXPECT_EQ(counts, std::vector<std::size_t>(counts.size(), counts.front()));
}

TEST_F(LevelEnd, ALostLevelOffersTheMapOrARetry) {
  load();
  loseWithTheShot();
  EXPECT_EQ(failure().phase, game::FailurePopup::Phase::Show);
  // During the zoom NEXT does nothing.
  tapOn(*failure().next);
  EXPECT_EQ(s->lastEvent, game::GameplayScene::EVENT_LOADED);
  step(30);
  capture("failure-popup-ready");
  EXPECT_EQ(failure().coinText->text(), "100");

  // The popup's own store sign: the shop hub over the level, the balance shown plain afterwards.
  tapOn(*failure().storeSign);
  step(2);
  ASSERT_NE(nav->currentScene(), s);
  store.gamestate->coins = 1234;
  nav->currentScene()->navEvent(1);
  step(3);
  EXPECT_EQ(nav->currentScene(), s);
  EXPECT_EQ(failure().coinText->text(), "1234");

  tapOn(*failure().replay);
  EXPECT_TRUE(logged("failRetry"));
  EXPECT_EQ(failure().window->isVisible(), false);
  ASSERT_TRUE(until(Play::InCannon));

  loseWithTheShot();
  step(30);
  EXPECT_EQ(failure().window->isVisible(), true);
  tapOn(*failure().next);
  EXPECT_EQ(s->lastEvent, game::GameplayScene::EVENT_LOSE);
  EXPECT_TRUE(logged("failToOW"));
}

// Both popups at rest: every label, text and button inside the screen, none on another; the side
// buttons beside the success window, the store sign inside it; the failure window holding its title
// and buttons, its store sign standing apart.
TEST_F(LevelEnd, ThePopupsPiecesStandApartInsideTheScreen) {
  using testsupport::drawnBox, testsupport::overlaps, testsupport::within;
  const eng::Rect screen{0, 0, 960, 640};
  load();
  winInCannon();
  ASSERT_TRUE(stepUntil([&] { return success().phase == Phase::Ready; }, 4000));
  step(90);
  {
    auto& p = success();
    auto box = [&](const auto& e) { return *drawnBox(*e, *p.layer); };
    const auto window = box(p.window);
    std::vector<eng::Rect> pieces{box(p.scoreLabel),   box(p.scoreText), box(p.bestLabel), box(p.bestText),
                                  box(p.overallLabel), box(p.coinIcon),  box(p.coinText),  box(p.storeSign)};
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_TRUE(within(pieces[i], window)) << "piece " << i << " " << pieces[i] << " window " << window;
      for (std::size_t j = i + 1; j < pieces.size(); ++j)
        EXPECT_FALSE(overlaps(pieces[i], pieces[j])) << i << " " << pieces[i] << " and " << j << " " << pieces[j];
    }
    for (const auto& side : {p.next, p.replay}) {
      EXPECT_TRUE(within(box(side), screen)) << box(side);
      EXPECT_FALSE(overlaps(box(side), window)) << box(side) << " window " << window;
    }
    EXPECT_FALSE(overlaps(box(p.next), box(p.replay)));
  }
  tapOn(*success().replay);
  loseWithTheShot();
  step(30);
  {
    auto& p = failure();
    auto box = [&](const auto& e) { return *drawnBox(*e, *p.layer); };
    const auto window = box(p.window);
    for (const auto& r : {box(p.title), box(p.next), box(p.replay), box(p.coinIcon), box(p.coinText)})
      EXPECT_TRUE(within(r, window)) << r << " window " << window;
    EXPECT_TRUE(within(box(p.storeSign), screen));
    EXPECT_FALSE(overlaps(box(p.storeSign), window)) << box(p.storeSign) << " window " << window;
  }
}

}  // namespace

namespace {

// The very first win of a player without a nickname or id: the countdown becomes -1 and the prompt
// opens; refusing it sets the countdown to 5, and the breakdown goes on to READY and saves.
TEST_F(LevelEnd, TheFirstWinAsksForANicknameAndARefusalWaitsFiveWins) {
  store.gamestate->currentPlayerUniqueID.reset();
  load();
  winInCannon();
  ASSERT_TRUE(stepUntil([&] { return success().dialogOn; }, 4000));
  EXPECT_EQ(success().phase, Phase::Breakdown);
  step(20);
  capture("success-popup-nickname");
  tapOn(*success().promptNo);
  ASSERT_TRUE(stepUntil([&] { return success().phase == Phase::Ready; }, 60));
  EXPECT_FALSE(success().dialogOn);
  EXPECT_EQ(saved().levelsToAskForName, 5);
  EXPECT_FALSE(saved().currentPlayerName.has_value());
}

// On an iPhone, reaching wolf level 5 offers the review; "Never" sets neverReview for the next save.
TEST_F(LevelEnd, ReachingLevelFiveOnAPhoneOffersTheReview) {
  phone = std::make_unique<eng::Platform>(eng::makePlatform(eng::HostProfile::IPhone));
  ctx.platform = phone.get();
  ctx.flags.DEVICE = true;
  store.gamestate->wolfLevel = 4;
  store.gamestate->totalScore.overall = 50000 - 100;
  load();
  winInCannon();
  auto& dialogs = static_cast<eng::FakeSystemDialogs&>(*phone->dialogs);
  ASSERT_TRUE(stepUntil([&] { return dialogs.openDialog() != nullptr; }, 4000));
  EXPECT_EQ(dialogs.openDialog()->title, "Review Pelloquin!");
  ASSERT_EQ(dialogs.openDialog()->buttons.size(), 3u);
  EXPECT_EQ(dialogs.openDialog()->buttons[2].label, "Never");
  dialogs.press(2);
  EXPECT_TRUE(store.gamestate->neverReview);
  ASSERT_TRUE(stepUntil([&] { return success().phase == Phase::Ready; }, 4000));
  EXPECT_EQ(saved().wolfLevel, 5);
  EXPECT_TRUE(saved().neverReview);
}

}  // namespace

namespace {

// The forest's own win callback, kept in the launch record as the map hands it over, still runs
// after the world definition it was read with is gone: node 2 on easy is completed and node 3
// opens, in the save.
TEST_F(LevelEnd, TheForestsWinCallbackOutlivesItsWorldDefinition) {
  game::worlds::WorldBindings b;
  b.setAnyNodeGameState = game::worlds::nodeStateSetter(store);
  store.services.worldDefinitions = game::worlds::worldFileSource(lua, b, {PELLOQUIN_SOURCE_DIR});
  game::InitGamestate(store, false);
  store.gamestate->currentPlayerUniqueID = "p7";
  store.gamestate->worlds.at("forest").nodes[1].state = game::LEVEL_STATE_UNLOCKED;
  {
    const auto forest = game::worlds::readWorldDefinition(lua, "game-worlds/forest.lua", b, {PELLOQUIN_SOURCE_DIR});
    launch.node->onWin = forest.table.field("nodes").at(2).field("onWin");
  }
  lua.collectGarbage();
  load();
  winInCannon();
  ASSERT_TRUE(stepUntil([&] { return success().phase == Phase::Ready; }, 4000));
  const game::GameState g = saved();
  EXPECT_EQ(g.worlds.at("forest").nodes[1].state, game::LEVEL_STATE_COMPLETED_EASY);
  EXPECT_EQ(g.worlds.at("forest").nodes[2].state, game::LEVEL_STATE_UNLOCKED);
  EXPECT_TRUE(g.worlds.at("forest").nodes[2].isNew);
}

}  // namespace
