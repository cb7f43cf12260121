// The play machine on the real gameplay scene with scripted touches: a win during the preview, a
// release in the dead zone, a shot that loses the level, re-entry, a kill wall and a restart, read
// from the machine's state trace, the scene's events and the level-list test's log line.
#include <gtest/gtest.h>

#include "engine/log.hpp"
#include "rigs/gameplay/tutorial.hpp"
#include "rigs/physics/physics_pig.hpp"
#include "rigs/physics/physics_wolf.hpp"
#include "shell/game_state_store.hpp"
#include "support/play_scene.hpp"

namespace {

using Play = game::PlayMachine::Play;
using testsupport::PlayScene;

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
  ctx.state = &store;
  auto card = s->tutorialCard;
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
  s->wolf->power = game::POWER_ROCKET;
  tapThrough(game::TUTORIAL_ROCKET);
  EXPECT_TRUE(store.gamestate->tutorials.count(game::TUTORIAL_ROCKET));
  frames(120);
  EXPECT_EQ(s->playMachine->state(), Play::InCannon);
  s->wolf->power = game::POWER_BALL;  // no tutorial
  frames(30);
  EXPECT_EQ(s->playMachine->state(), Play::InCannon);
  ctx.state = nullptr;
}

}  // namespace
