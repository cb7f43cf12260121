// The cheat menu, spin and cheat run on the real gameplay scene with scripted touches: the payment
// rule (a coupon first, coins only when there are enough, never below zero), the offer that stays
// open with too few coins, the first-use save, and each cheat on a three-pig fixture level with
// FORCE_CHEAT and a seeded generator; frames of each cheat go to out/cheats/.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "code/content/content_factories.hpp"
#include "code/context.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/navigator.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/textbox.hpp"
#include "code/res/resource_registry.hpp"
#include "code/res/sprite_decks.hpp"
#include "code/util/random.hpp"
#include "engine/anim/action_manager.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/engine.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/gfx/viewport.hpp"
#include "engine/input/touch_sensor.hpp"
#include "engine/log.hpp"
#include "lua/runtime.hpp"
#include "rigs/gameplay/cheat_texts.hpp"
#include "rigs/gameplay/cheat_wheel.hpp"
#include "rigs/gameplay/gameplay_hud_queue.hpp"
#include "rigs/gameplay/hud_counters.hpp"
#include "rigs/level/gameplay_camera.hpp"
#include "rigs/level/gameplay_cannon.hpp"
#include "rigs/physics/physics_pig.hpp"
#include "scenes/gameplay/cheat_effects.hpp"
#include "scenes/gameplay/cheat_states.hpp"
#include "scenes/gameplay/play_machine.hpp"
#include "scenes/gameplay/scene_gameplay.hpp"
#include "shell/achievements/achievements.hpp"
#include "shell/constants/game_constants_lua.hpp"
#include "shell/game_state_store.hpp"
#include "shell/save_file.hpp"
#include "shell/shell_context.hpp"
#include "shell/start/dev_switches.hpp"
#include "support/gfx_test_support.hpp"
#include "support/play_level.hpp"
#include "support/screen_boxes.hpp"
#include "support/temp_dir.hpp"

namespace {

using Play = game::PlayMachine::Play;
using game::cheat::Paid;

struct PayCase {
  double coins, coupons;
  int price;
  bool couponOffered;
  Paid paid;
  double coinsAfter, couponsAfter;
};

TEST(CheatPayment, ACouponFirstCoinsOnlyWhenEnoughAndNeverBelowZero) {
  const double nan = std::nan("");
  const std::vector<PayCase> cases = {
      {1000, 2, 200, true, Paid::Coupon, 1000, 1},  // a coupon before coins
      {1000, 0, 200, false, Paid::Coins, 800, 0},
      {200, 0, 200, false, Paid::Coins, 0, 0},  // exactly enough
      {199, 0, 200, false, Paid::No, 199, 0},   // too few: nothing taken
      {0, 0, 200, false, Paid::No, 0, 0},
      {-50, 0, 200, false, Paid::No, -50, 0},  // a bad balance is never charged
      {nan, 0, 200, false, Paid::No, nan, 0},
      {0, 0, 0, false, Paid::Coins, 0, 0},        // a free spin
      {100, 0.5, 200, true, Paid::No, 100, 0.5},  // half a coupon is none
      {300, 1, 200, false, Paid::Coins, 100, 1},  // the offer was made without the coupon
  };
  for (const auto& c : cases) {
    double coins = c.coins, coupons = c.coupons;
    EXPECT_EQ(game::cheat::pay(coins, coupons, c.price, c.couponOffered), c.paid) << c.coins << " " << c.price;
    if (std::isnan(c.coinsAfter))
      EXPECT_TRUE(std::isnan(coins));
    else
      EXPECT_EQ(coins, c.coinsAfter) << c.coins << " " << c.price;
    EXPECT_EQ(coupons, c.couponsAfter);
  }
}

// The three-pig fixture level with a real cannon of two shots, a game state of 1000 coins saved in
// a folder of its own, and a seeded generator.
struct CheatScene : ::testing::Test, testsupport::PlayLevel {
  game::GameStateStore store;
  testsupport::TempDir saves{"cheats"};

  CheatScene() {
    ctx.state = &store;
    store.gamestate.emplace();
    store.gamestate->coins = 1000;
    store.services.saveFolder = [this] { return std::optional<std::string>(saves.path()); };
    game::Random::instance().seed(11);
  }
  ~CheatScene() override {
    // The level goes before the game state it pays from.
    nav->clearStack();
    if (s) s->cleanUp();
    s.reset();
  }
  void load(const char* level = "tests/fixtures/levels/three-pig-level.lua") {
    PlayLevel::load(level, Cannon::Installed, 2);
  }
  using PlayLevel::until;
  bool untilState(Play p, int maxFrames = 1800) { return PlayLevel::until(p, maxFrames); }
  // A tap at a point of the HUD (window and HUD coincide here: no viewport).
  void tap(double x, double y) {
    touch.queueTouch({eng::TouchEvent::Kind::Down, 1, x, y, 1});
    frames(2);
    touch.queueTouch({eng::TouchEvent::Kind::Up, 1, x, y, 1});
    frames(2);
  }
  // From the cannon to the offer: the cheat button pressed and released, once the view is on the
  // cannon and the queue's pulse is over (the machine takes no touch before).
  void openMenu() {
    ASSERT_TRUE(untilState(Play::InCannon));
    ASSERT_TRUE(until([&] { return s->playCamera->fitter->getFitDistance() < 15; }));
    frames(3);
    ASSERT_TRUE(until([&] { return !s->queue || !s->queue->isPulsing(); }));
    tap(284, 270);
    ASSERT_TRUE(untilState(Play::CheatMenu, 10));
    frames(2);
  }
  // YES, the wheel brought in, a tap, the spin, EXECUTE: into CHEAT_RUN.
  void buyAndRun() {
    tap(210, 130);
    ASSERT_TRUE(untilState(Play::Spin, 10));
    ASSERT_TRUE(until([&] { return s->cheatWheel->isReady(); }, 180));
    tap(0, 0);
    ASSERT_TRUE(until([&] { return s->cheatWheel->getCheat().has_value() && !s->cheatWheel->isSpinning(); }, 900));
    frames(2);
    tap(-10, -20);
    ASSERT_TRUE(untilState(Play::CheatRun, 10));
  }
  void force(const char* key) { ctx.config->FORCE_CHEAT = std::string(key); }
  int livingPigs() const {
    int n = 0;
    for (const auto& e : s->enemies)
      if (auto p = std::dynamic_pointer_cast<game::Pig>(e); p && !p->isDestroyed()) ++n;
    return n;
  }
  bool saved() const { return std::filesystem::exists(store.savePath().value_or("")); }
  void picture(const std::string& name) {
    eng::Window* win = gfxtest::window(480, 320);
    if (!win) return;
    auto vp = std::make_shared<eng::Viewport>();
    vp->setSize(480, 320);
    vp->setScale(960, 640);
    for (auto& l : s->getLayers()) l->setViewport(vp);
    eng::Renderer r(win, &engine);
    r.setRenderPasses({s->getLayers().begin(), s->getLayers().end()});
    r.setClearColor(s->background.clearColor);
    r.drawFrame();
    std::filesystem::create_directories("out/cheats");
    EXPECT_TRUE(r.capturePng("out/cheats/" + name + ".png"));
    for (auto& l : s->getLayers()) l->setViewport(nullptr);
  }
};

TEST_F(CheatScene, LightningClearsAThreePigLevelAndItIsWon) {
  force("lightning");
  load();
  eng::LogCapture log;
  ASSERT_EQ(s->livingEnemies, 3);
  openMenu();
  EXPECT_EQ(s->cheatWheel->text(), game::cheat::texts::spinFor(200));
  EXPECT_EQ(s->busy, true);
  picture("wheel-in-level");
  buyAndRun();
  EXPECT_EQ(store.gamestate->coins, 800);
  EXPECT_TRUE(store.gamestate->usedCheats.count("lightning"));
  EXPECT_TRUE(saved());  // the first use saves at once
  ASSERT_TRUE(until([&] { return livingPigs() < 3; }, 900));
  picture("lightning");
  ASSERT_TRUE(untilState(Play::InCannon, 1200));
  EXPECT_EQ(s->livingEnemies, 0);
  EXPECT_EQ(livingPigs(), 0);
  ASSERT_TRUE(untilState(Play::End, 200));
  frames(2);
  EXPECT_EQ(s->lastEvent, game::GameplayScene::EVENT_WIN);
  EXPECT_EQ(s->score, 3 * game::PIG_SCORE_VALUE);
}

// The offer and the re-spin question: the balloon's lines stand clear of YES and NO; while the
// wheel is up the score under its coin stack and the buttons under its balloon step aside, and
// the score comes back when it is cleared.
TEST_F(CheatScene, TheWheelsLinesClearItsButtonsAndWhatItCoversStepsAside) {
  using testsupport::drawnBox, testsupport::overlaps;
  load();
  auto score = s->scoreCounter;
  const std::vector<eng::Prop*> covered{score->text.get(), s->pauseButton.get(), s->cheatButton.get()};
  auto coveredDrawn = [&](std::size_t upTo) {
    std::string drawn;
    for (std::size_t i = 0; i < upTo; ++i)
      if (covered[i]->drawn()) drawn += std::to_string(i) + " ";
    return drawn;
  };
  openMenu();
  auto& w = *s->cheatWheel;
  auto linesClear = [&] {
    const auto text = *drawnBox(*w.balloonText, *s->hudLayer);
    return !overlaps(text, *drawnBox(*w.yes, *s->hudLayer)) && !overlaps(text, *drawnBox(*w.no, *s->hudLayer)) &&
           text.yMax() <= 320 && text.xMax() <= 480;
  };
  EXPECT_TRUE(linesClear()) << w.text();
  EXPECT_EQ(coveredDrawn(covered.size()), "");
  picture("wheel-offer");
  tap(210, 130);  // YES
  ASSERT_TRUE(until([&] { return w.isReady(); }, 180));
  tap(0, 0);
  ASSERT_TRUE(until([&] { return w.getCheat().has_value() && !w.isSpinning(); }, 900));
  tap(-40, 130);  // AGAIN: the longest question, over YES and NO
  EXPECT_EQ(w.text(), game::cheat::texts::spinAgainFor(200));
  EXPECT_TRUE(linesClear()) << w.text();
  EXPECT_EQ(coveredDrawn(covered.size()), "");
  picture("wheel-respin");
  tap(385, 140);  // NO
  tap(-10, -20);  // EXECUTE
  ASSERT_TRUE(untilState(Play::CheatRun, 10));
  frames(2);
  // The score comes back with the wheel gone; the buttons are the cheat's to show again.
  EXPECT_FALSE(w.backdrop->isVisible().value_or(false));
  EXPECT_TRUE(score->text->drawn());
}

// The offer silences the music for good: a fade back in that the return to the cannon started is
// stopped, not left to bring the music back under the wheel.
TEST_F(CheatScene, TheOfferStopsTheMusicFadeOfTheReturn) {
  eng::Mixer mixer(engine, false);
  ctx.mixer = &mixer;
  ctx.soundOn = true;
  load();
  ASSERT_TRUE(untilState(Play::InCannon));
  waitForAim();
  const auto b = cannon->barrel->getWorldLoc();
  // A pull held until the music is out, released in the dead zone: the quiet cue, then the fade in.
  touch.queueTouch({eng::TouchEvent::Kind::Down, 1, b.x - 90, b.y, 1});
  frames(2);
  touch.queueTouch({eng::TouchEvent::Kind::Move, 1, b.x - 30, b.y, 1});
  frames(130);
  ASSERT_NEAR(s->music->volume().value_or(-1), 0, 1e-9);
  touch.queueTouch({eng::TouchEvent::Kind::Up, 1, b.x - 30, b.y, 1});
  ASSERT_TRUE(untilState(Play::InCannon, 10));
  openMenu();
  const double atOffer = s->music->volume().value_or(-1);
  frames(150);
  EXPECT_EQ(s->playMachine->state(), Play::CheatMenu);
  EXPECT_EQ(atOffer, 0);
  EXPECT_EQ(s->music->volume().value_or(-1), 0);
  nav->clearStack();
  s->cleanUp();
  s.reset();
}

TEST_F(CheatScene, TooFewCoinsNeverRunTheCheatAndTheOfferStaysOpen) {
  force("lightning");
  store.gamestate->coins = 150;
  load();
  openMenu();
  tap(210, 130);  // YES
  frames(2);
  EXPECT_EQ(s->playMachine->state(), Play::CheatMenu);
  EXPECT_EQ(store.gamestate->coins, 150);
  EXPECT_FALSE(s->cheatWheel->getCheat());
  // The not-enough-coins popup is on top; its close ends the path.
  ASSERT_NE(nav->currentScene(), s);
  nav->currentScene()->navEvent(1);
  ASSERT_TRUE(until([&] { return nav->currentScene() == s; }, 30));
  frames(2);
  EXPECT_EQ(s->cheatWheel->text(), game::cheat::texts::thatsRight(200));
  EXPECT_EQ(s->playMachine->state(), Play::CheatMenu);
  // Coins gained meanwhile let the next YES succeed; NO would have gone back to the cannon.
  store.gamestate->coins = 250;
  tap(210, 130);
  ASSERT_TRUE(untilState(Play::Spin, 10));
  EXPECT_EQ(store.gamestate->coins, 50);
  EXPECT_EQ(livingPigs(), 3);
}

TEST_F(CheatScene, ACouponPaysBeforeCoinsAndNoDeclines) {
  store.gamestate->boughtItems.spins = 2;
  load();
  openMenu();
  EXPECT_EQ(s->cheatWheel->text(), game::cheat::texts::useCoupon(2));
  tap(385, 140);  // NO
  ASSERT_TRUE(untilState(Play::InCannon, 10));
  EXPECT_FALSE(s->busy);
  frames(60);
  tap(284, 270);
  ASSERT_TRUE(untilState(Play::CheatMenu, 10));
  frames(2);
  tap(210, 130);
  ASSERT_TRUE(untilState(Play::Spin, 10));
  EXPECT_EQ(store.gamestate->boughtItems.spins, 1);
  EXPECT_EQ(store.gamestate->coins, 1000);
  // The re-spin offer takes the last coupon, then asks for coins; NO keeps the cheat.
  ASSERT_TRUE(until([&] { return s->cheatWheel->isReady(); }, 180));
  tap(0, 0);
  ASSERT_TRUE(until([&] { return s->cheatWheel->getCheat().has_value() && !s->cheatWheel->isSpinning(); }, 900));
  const int firstStop = s->cheatWheel->rotation();
  tap(-40, 130);  // AGAIN
  EXPECT_EQ(s->cheatWheel->text(), game::cheat::texts::useCoupon(1));
  tap(210, 130);
  EXPECT_EQ(store.gamestate->boughtItems.spins, 0);
  EXPECT_EQ(s->cheatWheel->text(), game::cheat::texts::kAnotherWhirl);
  ASSERT_TRUE(until([&] { return s->cheatWheel->isReady(); }, 180));
  tap(0, 0);
  ASSERT_TRUE(until([&] { return !s->cheatWheel->isSpinning() && s->cheatWheel->rotation() != firstStop; }, 900));
  EXPECT_LT(s->cheatWheel->rotation(), firstStop - 800);  // on from where the last spin stopped
  tap(-40, 130);
  EXPECT_EQ(s->cheatWheel->text(), game::cheat::texts::spinAgainFor(200));
  tap(385, 140);  // NO
  EXPECT_EQ(s->cheatWheel->text(), game::cheat::texts::kGoWithThis);
  EXPECT_EQ(store.gamestate->coins, 1000);
  tap(-10, -20);  // EXECUTE
  ASSERT_TRUE(untilState(Play::CheatRun, 10));
}

TEST_F(CheatScene, ExtraShotAddsAShotToTheCurrentCannonAndSavesOnlyTheFirstUse) {
  force("shot");
  std::vector<std::pair<std::string, double>> reports;
  game::AchievementServices services;
  services.state = [this] { return &*store.gamestate; };
  services.reportToCloud = [&reports](const std::string& id, double percent, auto) {
    reports.push_back({id, percent});
  };
  game::Achievements achievements(services);
  ctx.achievements = &achievements;
  store.gamestate->currentPlayerUniqueID = "player-1";
  store.gamestate->usedCheats = {"anvil"};
  load();
  openMenu();
  buyAndRun();
  EXPECT_TRUE(saved());
  ASSERT_EQ(reports.size(), 1u);  // the first use reports the all-cheats achievement
  EXPECT_EQ(reports[0].first, "usedAllCheats");
  EXPECT_NEAR(reports[0].second, 100.0 * 2 / 6, 1e-9);
  frames(95);
  picture("shot");
  ASSERT_TRUE(untilState(Play::InCannon, 600));
  EXPECT_EQ(cannon->getRemaining(), 3);
  std::filesystem::remove(*store.savePath());
  frames(30);
  openMenu();
  buyAndRun();
  ASSERT_TRUE(untilState(Play::InCannon, 600));
  EXPECT_EQ(cannon->getRemaining(), 4);
  EXPECT_FALSE(saved());  // a later use of the same cheat does not save, nor report
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(store.gamestate->coins, 600);
  ctx.achievements = nullptr;
}

TEST_F(CheatScene, TreasureGivesAPowerUpWhileTheQueueHasRoom) {
  force("treasure");
  load();
  const int before = s->queue->getItemCount();
  openMenu();
  buyAndRun();
  const auto coins = store.gamestate->coins;
  ASSERT_TRUE(until([&] { return engine.clock().elapsed() > 0 && s->playMachine->state() == Play::CheatRun; }, 10));
  frames(90);
  picture("treasure");
  ASSERT_TRUE(untilState(Play::InCannon, 900));
  EXPECT_EQ(s->queue->getItemCount(), before + 1);
  EXPECT_EQ(store.gamestate->coins, coins);
}

TEST_F(CheatScene, TheSlotsOutcomeFollowsItsDraw) {
  force("death");
  load();
  openMenu();
  buyAndRun();
  frames(240);  // the first turn's slot spins
  picture("slot");
  ASSERT_TRUE(untilState(Play::InCannon, 3000));
  const auto& turns = s->cheatKit->slotTurns;
  ASSERT_FALSE(turns.empty());
  // A draw of 4 ends on the death symbol and kills the enemy of the turn; a pig that a blast took
  // gets no turn of its own, so every pig had a turn or died.
  std::vector<bool> hadTurn(s->enemies.size(), false);
  for (const auto& t : turns) {
    ASSERT_LT(t.enemy, s->enemies.size());
    EXPECT_GE(t.draw, 4);
    EXPECT_LE(t.draw, 6);
    hadTurn[t.enemy] = true;
    const auto pig = std::dynamic_pointer_cast<game::Pig>(s->enemies[t.enemy]);
    if (t.draw == 4) {
      EXPECT_TRUE(pig->isDestroyed()) << t.enemy;
    }
  }
  for (std::size_t i = 0; i < s->enemies.size(); ++i)
    EXPECT_TRUE(hadTurn[i] || std::dynamic_pointer_cast<game::Pig>(s->enemies[i])->isDestroyed()) << i;
  EXPECT_EQ(s->livingEnemies, livingPigs());
  EXPECT_TRUE(s->world->isRunning());
  EXPECT_EQ(s->playCamera->fitter->getFitMode(), eng::FitMode::Anchors);
}

TEST_F(CheatScene, SpecialModeSpinsFreeAndLandsOnLightning) {
  load("tests/fixtures/levels/three-pig-special.lua");
  openMenu();
  EXPECT_EQ(s->cheatWheel->text(), game::cheat::texts::kFreeSpin);
  buyAndRun();
  EXPECT_EQ(store.gamestate->coins, 1000);
  EXPECT_EQ(s->cheatWheel->rotation(), -496);
  EXPECT_EQ(*s->cheatWheel->getCheat(), "lightning");
}

TEST_F(CheatScene, ALevelWithoutCheatsNeverOpensTheWheel) {
  load("tests/fixtures/levels/small-level-no-cheats.lua");
  EXPECT_FALSE(s->cheatEffects);
  ASSERT_TRUE(untilState(Play::InCannon));
  frames(200);
  tap(284, 270);
  frames(10);
  EXPECT_EQ(s->playMachine->state(), Play::InCannon);
  EXPECT_FALSE(s->cheatWheel);
  EXPECT_LT(s->cheatButton->color().r, 0.5f);
}

TEST_F(CheatScene, AnvilRainRunsToItsEndAfterTheLastPig) {
  force("anvil");
  load();
  openMenu();
  // The last pig dies while the wheel turns: anvil rain finds no span of living enemies.
  for (const auto& e : s->enemies) std::dynamic_pointer_cast<game::Pig>(e)->death();
  buyAndRun();
  frames(320);
  picture("anvil");
  ASSERT_TRUE(untilState(Play::InCannon, 1800));
  EXPECT_EQ(s->cheatKit->anvilsDropped, 5);
  EXPECT_EQ(s->background.skyColor->value().r, 1.0f);
  EXPECT_EQ(s->playCamera->fitter->getFitMode(), eng::FitMode::Anchors);
}

TEST_F(CheatScene, AnvilRainInMansionModeDropsThree) {
  force("anvil");
  load("tests/fixtures/levels/three-pig-mansion.lua");
  openMenu();
  buyAndRun();
  ASSERT_TRUE(untilState(Play::InCannon, 1800));
  EXPECT_EQ(s->cheatKit->anvilsDropped, 3);
}

TEST_F(CheatScene, RocketLaunchTakesThreeTapsAndBlastsThem) {
  force("bomb");
  load();
  openMenu();
  buyAndRun();
  frames(150);  // the panels slide in
  // A drag moves the view and sets nothing; three taps set the targets on the pigs.
  touch.queueTouch({eng::TouchEvent::Kind::Down, 1, 100, 100, 1});
  frames(2);
  touch.queueTouch({eng::TouchEvent::Kind::Move, 1, 200, 100, 1});
  frames(2);
  touch.queueTouch({eng::TouchEvent::Kind::Up, 1, 200, 100, 1});
  frames(2);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto at = std::dynamic_pointer_cast<game::Pig>(s->enemies[i])->location();
    tap(at.x, at.y);
  }
  picture("rockets");
  ASSERT_TRUE(untilState(Play::InCannon, 900));
  EXPECT_EQ(livingPigs(), 0);
  EXPECT_TRUE(*s->pauseButton->isVisible());
}

// A restart from the pause menu cuts a cheat off: what it hid, darkened or stopped comes back.
TEST_F(CheatScene, ARestartInTheMiddleOfACheatPutsPlayBack) {
  force("bomb");
  load();
  openMenu();
  buyAndRun();
  frames(150);
  EXPECT_FALSE(*s->pauseButton->isVisible());
  s->restartLevel();
  frames(2);
  EXPECT_TRUE(*s->pauseButton->isVisible());
  EXPECT_TRUE(*s->cheatButton->isVisible());
  EXPECT_NE(s->playMachine->state(), Play::CheatRun);
}

TEST_F(CheatScene, ARestartDuringTheSpinTakesTheWheelAway) {
  load();
  openMenu();
  tap(210, 130);
  ASSERT_TRUE(untilState(Play::Spin, 10));
  frames(30);
  EXPECT_TRUE(*s->cheatWheel->wheel->isVisible());
  s->restartLevel();
  frames(2);
  EXPECT_FALSE(*s->cheatWheel->wheel->isVisible());
  EXPECT_FALSE(*s->cheatWheel->balloon->isVisible());
  ASSERT_TRUE(untilState(Play::InCannon));
  frames(2);
  EXPECT_FALSE(s->busy);
}

TEST_F(CheatScene, ARestartInTheMiddleOfTheStormClearsTheSky) {
  force("lightning");
  load();
  openMenu();
  buyAndRun();
  frames(200);  // the storm is drawing in
  EXPECT_LT(s->background.skyColor->value().r, 0.9f);
  s->restartLevel();
  frames(2);
  EXPECT_EQ(s->background.skyColor->value().r, 1.0f);
  ASSERT_TRUE(untilState(Play::InCannon));
  EXPECT_EQ(livingPigs(), 3);
}

}  // namespace
