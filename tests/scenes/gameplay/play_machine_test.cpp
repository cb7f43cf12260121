// The play machine on the real gameplay scene with scripted touches: a win during the preview, a
// release in the dead zone, a shot that loses the level, re-entry, a kill wall and a restart, read
// from the machine's state trace, the scene's events and the level-list test's log line.
#include <gtest/gtest.h>

#include "code/content/content_factories.hpp"
#include "code/context.hpp"
#include "code/elements/navigator.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "code/res/resource_registry.hpp"
#include "code/res/sprite_decks.hpp"
#include "engine/anim/action_manager.hpp"
#include "engine/engine.hpp"
#include "engine/input/touch_sensor.hpp"
#include "engine/log.hpp"
#include "lua/runtime.hpp"
#include "rigs/gameplay/gameplay_camera.hpp"
#include "rigs/gameplay/gameplay_cannon.hpp"
#include "rigs/gameplay/tutorial.hpp"
#include "rigs/physics/physics_pig.hpp"
#include "rigs/physics/physics_wolf.hpp"
#include "scenes/gameplay/play_machine.hpp"
#include "scenes/gameplay/scene_gameplay.hpp"
#include "shell/constants/game_constants_lua.hpp"
#include "shell/game_state_store.hpp"
#include "shell/shell_context.hpp"
#include "shell/start/dev_switches.hpp"
#include "support/gameplay_fixture.hpp"
#include "support/gameplay_stand_ins.hpp"

namespace {

using Play = game::PlayMachine::Play;

struct PlayScene : ::testing::Test {
  eng::Engine engine;
  eng::ActionManager actions{engine};
  eng::TouchSensor touch{engine};
  lua::Runtime lua;
  game::GameContext ctx;
  game::ShellContext shell;
  std::shared_ptr<game::Navigator> nav = std::make_shared<game::Navigator>();
  std::shared_ptr<game::GameplayScene> s;
  std::shared_ptr<game::GameplayCannon> cannon;

  PlayScene() {
    testsupport::registerGameplayStandIns();
    eng::Engine::setInstance(&engine);
    engine.clock().setMode(eng::StepMode::Fixed60);
    ctx.engine = &engine;
    ctx.actions = &actions;
    ctx.touch = &touch;
    ctx.lua = &lua;
    ctx.nav = nav;
    ctx.screen.logical.unitsY = 640;
    game::GameContext::setCurrent(&ctx);
    shell.config = std::make_shared<game::DevSwitches>();
    shell.config->TEST_GAMEPLAY = true;
    game::ShellContext::setCurrent(&shell);
    game::installGameConstants(lua);
    game::installContentGlobals(lua);
    game::registerFontsAndSpriteDecks();
    game::installSpriteIndices(lua);
    s = std::static_pointer_cast<game::GameplayScene>(
        nav->loadScene("scene-gameplay", {lua::Value("tests/fixtures/levels/small-level.lua")}));
    // The fixture's cannon tiles build stand-ins; the shot needs a real cannon, at the same place.
    cannon = testsupport::installOneShotCannon(*s);
    nav->gotoScene(s);  // the scene acts on touches only while it is current
    s->restartLevel();
  }
  ~PlayScene() override {
    nav->clearStack();
    if (s) s->cleanUp();
    game::res().runGarbageCollector();
    game::ShellContext::setCurrent(nullptr);
    game::GameContext::setCurrent(nullptr);
    eng::Engine::setInstance(nullptr);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step();
  }
  // Steps until the machine is in the state (or 20 s pass); false if it never gets there.
  bool until(Play p, int maxFrames = 1200) {
    for (int i = 0; i < maxFrames; ++i) {
      if (s->playMachine->state() == p) return true;
      engine.step();
    }
    return s->playMachine->state() == p;
  }
  // The last n states entered.
  std::vector<std::string> last(std::size_t n) const {
    const auto& t = s->playMachine->trace;
    return {t.end() - static_cast<std::ptrdiff_t>(std::min(n, t.size())), t.end()};
  }
  // A drag on the plunger released at (dx, dy) from the barrel's pivot (window = world here).
  void shoot(double dx, double dy) {
    // IN_CANNON takes touches once the view has come to the cannon.
    for (int i = 0; i < 900 && s->playCamera->fitter->getFitDistance() >= 15; ++i) frames(1);
    frames(2);
    const auto b = cannon->barrel->getWorldLoc();
    touch.queueTouch({eng::TouchEvent::Kind::Down, 1, b.x - 90, b.y, 1});
    frames(2);
    touch.queueTouch({eng::TouchEvent::Kind::Move, 1, b.x + dx, b.y + dy, 1});
    frames(2);
    touch.queueTouch({eng::TouchEvent::Kind::Up, 1, b.x + dx, b.y + dy, 1});
    frames(2);
  }
  bool sawLine(const eng::LogCapture& log, const std::string& start) { return log.contains(start); }
};

TEST_F(PlayScene, AllEnemiesDeadBeforeTheFirstShotWinOneSecondIntoInCannon) {
  eng::LogCapture log;
  ASSERT_TRUE(until(Play::InCannon));
  for (const auto& e : s->enemies) std::dynamic_pointer_cast<game::Pig>(e)->death();
  EXPECT_EQ(s->livingEnemies, 0);
  frames(30);
  EXPECT_NE(s->playMachine->state(), Play::End);  // the 1 s delay
  ASSERT_TRUE(until(Play::End, 900));
  frames(2);
  EXPECT_EQ(s->lastEvent, game::GameplayScene::EVENT_WIN);
  EXPECT_EQ(s->highScore, game::PIG_SCORE_VALUE);
  EXPECT_EQ(s->shotsLeft, 1);
  EXPECT_TRUE(log.contains("test level won: tests/fixtures/levels/small-level.lua score 1000 shots 0/1"));
  const std::vector<std::string> want = {"START", "IN_CANNON", "END"};
  EXPECT_EQ(last(3), want);
}

TEST_F(PlayScene, AReleaseInTheDeadZoneReturnsToTheCannonWithoutAShot) {
  ASSERT_TRUE(until(Play::InCannon));
  frames(60);
  shoot(-30, 0);
  frames(4);
  EXPECT_EQ(s->playMachine->state(), Play::InCannon);
  EXPECT_EQ(cannon->getRemaining(), 1);
  const std::vector<std::string> tail = {"IN_CANNON", "AIM", "FIRE", "IN_CANNON"};
  EXPECT_EQ(last(4), tail);
}

TEST_F(PlayScene, AMissedLastShotLosesTheLevel) {
  eng::LogCapture log;
  ASSERT_TRUE(until(Play::InCannon));
  frames(60);
  shoot(0, -120);  // straight up: the wolf falls back by its cannon, away from the pig
  ASSERT_TRUE(until(Play::Flight, 10));
  EXPECT_EQ(cannon->getRemaining(), 0);
  ASSERT_TRUE(until(Play::End, 3000)) << ::testing::PrintToString(last(6));
  frames(2);
  EXPECT_EQ(s->lastEvent, game::GameplayScene::EVENT_LOSE);
  EXPECT_TRUE(log.contains("test level lost: tests/fixtures/levels/small-level.lua score"));
  const std::vector<std::string> tail = {"FLIGHT", "SETTLE", "NEXT_SHOT", "END"};
  EXPECT_EQ(last(4), tail);
  EXPECT_EQ(s->highScore, 0);
  EXPECT_FALSE(s->shotsLeft.has_value());
}

TEST_F(PlayScene, ARestartDropsAPendingWinAndStartsOver) {
  ASSERT_TRUE(until(Play::InCannon));
  for (const auto& e : s->enemies) std::dynamic_pointer_cast<game::Pig>(e)->death();
  frames(20);
  s->restartLevel();  // in the second before END
  frames(120);
  EXPECT_NE(s->playMachine->state(), Play::End);
  EXPECT_EQ(s->livingEnemies, static_cast<int>(s->enemies.size()));
  EXPECT_EQ(s->score, 0);
}

TEST_F(PlayScene, BadTouchesLeaveTheMachineInAStateItKnows) {
  ASSERT_TRUE(until(Play::InCannon));
  frames(60);
  // Off-screen, two fingers, and the back key in the middle of it all.
  touch.queueTouch({eng::TouchEvent::Kind::Down, 1, -5000, 9000, 1});
  touch.queueTouch({eng::TouchEvent::Kind::Down, 2, 7000, -3000, 1});
  touch.queueKeyPress(eng::Key::Back);
  frames(3);
  touch.queueTouch({eng::TouchEvent::Kind::Up, 2, 7000, -3000, 1});
  touch.queueTouch({eng::TouchEvent::Kind::Up, 1, -5000, 9000, 1});
  frames(5);
  EXPECT_EQ(s->playMachine->state(), Play::InCannon);
  EXPECT_EQ(cannon->getRemaining(), 1);
}

// The cannon's map tutorials show one after the other before the first shot, every time the level
// is played; a power's tutorial shows the first time the wolf holds it in this save, never again.
TEST_F(PlayScene, MapTutorialsShowEveryPlayAndAPowerTutorialOncePerSave) {
  game::GameStateStore store;
  store.gamestate.emplace();
  shell.state = &store;
  auto card = game::tutorialCardOf(s->tutorialCard);
  ASSERT_TRUE(card);
  auto tapThrough = [&](int tutorial) {
    ASSERT_TRUE(until(Play::Tutorial)) << ::testing::PrintToString(last(4));
    frames(40);  // the 0.5 s fade
    EXPECT_EQ(card->loaded(), tutorial);
    EXPECT_EQ(card->isVisible(), std::optional<bool>(true));
    EXPECT_EQ(card->color(), (eng::Color{1, 1, 1, 1}));
    EXPECT_TRUE(s->busy);
    touch.queueTouch({eng::TouchEvent::Kind::Down, 1, 10, 10, 1});
    frames(2);
    touch.queueTouch({eng::TouchEvent::Kind::Up, 1, 10, 10, 1});
    ASSERT_TRUE(until(Play::InCannon, 60));
    EXPECT_EQ(card->isVisible(), std::optional<bool>(false));
    EXPECT_FALSE(s->busy);
  };
  cannon->pushTutorial(game::TUTORIAL_MULTICANNON);
  cannon->pushTutorial(game::TUTORIAL_SHOOTING);
  for (int play = 0; play < 2; ++play) {
    s->restartLevel();
    tapThrough(game::TUTORIAL_SHOOTING);
    tapThrough(game::TUTORIAL_MULTICANNON);
    frames(60);
    EXPECT_EQ(s->playMachine->state(), Play::InCannon);
    EXPECT_TRUE(store.gamestate->tutorials.empty());  // map tutorials are never recorded
  }
  s->wolfRig->power = game::POWER_ROCKET;
  tapThrough(game::TUTORIAL_ROCKET);
  EXPECT_TRUE(store.gamestate->tutorials.count(game::TUTORIAL_ROCKET));
  frames(120);
  EXPECT_EQ(s->playMachine->state(), Play::InCannon);
  s->wolfRig->power = game::POWER_BALL;  // no tutorial
  frames(30);
  EXPECT_EQ(s->playMachine->state(), Play::InCannon);
  shell.state = nullptr;
}

}  // namespace
