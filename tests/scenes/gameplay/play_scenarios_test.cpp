// Shots on the real gameplay scene with the real cannon, wolf, planks and pigs of the autoplay
// fixture level, read from the play machine's trace, the scene's events and the test-mode lines:
// a win in SETTLE and in NEXT_SHOT, a loss while a second cannon still holds shots, re-entry into
// the open cannon, a kill wall, a swipe that skips SETTLE's wait, a touch held across a pushed
// screen and the back key in every state of a shot.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "code/elements/element.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "code/util/random.hpp"
#include "engine/log.hpp"
#include "rigs/level/gameplay_camera.hpp"
#include "rigs/level/gameplay_cannon.hpp"
#include "rigs/physics/physics_pig.hpp"
#include "scenes/gameplay/play_machine.hpp"
#include "scenes/gameplay/scene_gameplay.hpp"
#include "support/play_level.hpp"

namespace {

using Play = game::PlayMachine::Play;
constexpr const char* kLevel = "tests/fixtures/levels/autoplay-level.lua";

// The autoplay fixture level with its own forest cannon.
struct Scenario : ::testing::Test, testsupport::PlayLevel {
  Scenario() { load(kLevel, Cannon::FromMap); }
  // Steps until the machine has entered `p` after `from` entries of the trace.
  bool entered(const char* name, std::size_t from, int maxFrames = 3600) {
    for (int i = 0; i < maxFrames; ++i) {
      const auto& t = s->playMachine->trace;
      for (std::size_t k = from; k < t.size(); ++k)
        if (t[k] == name) return true;
      engine.step();
    }
    return false;
  }
  std::vector<std::string> since(std::size_t from) const {
    const auto& t = s->playMachine->trace;
    return {t.begin() + static_cast<std::ptrdiff_t>(std::min(from, t.size())), t.end()};
  }
  void shoot(double degrees, double power) {
    ASSERT_TRUE(until(Play::InCannon));
    shootAt(degrees, power);
  }
  // A second cannon far to the right: the level leaves single-cannon mode, so re-entry is tested.
  std::shared_ptr<game::GameplayCannon> addSecondCannon() {
    game::CannonDef d;
    d.layer = s->worldLayer;
    d.x = 900;
    d.y = 300;
    d.fitter = s->playCamera->fitter;
    d.barrel = {"gameplay", 1};
    d.plunger = {"gameplay", 2};
    d.spring = {"gameplay", 3};
    auto second = game::loadGameplayCannon(s->env(), d);
    second->id = 2;
    s->cannons.push_back(second);
    s->singleCannon = false;
    return second;
  }
  void killAll() {
    for (const auto& e : s->enemies)
      if (auto pig = std::dynamic_pointer_cast<game::Pig>(e)) pig->death();
  }
};

using Trace = std::vector<std::string>;

TEST_F(Scenario, AllPigsDeadInFlightWinInSettleTwoSecondsAfterRest) {
  eng::LogCapture log;
  shoot(90, 0.5);
  ASSERT_TRUE(until(Play::Flight, 10));
  const auto from = s->playMachine->trace.size() - 1;
  killAll();
  ASSERT_TRUE(until(Play::Settle));
  ASSERT_TRUE(until(Play::End, 1200));
  frames(2);
  EXPECT_EQ(s->lastEvent, game::GameplayScene::EVENT_WIN);
  EXPECT_EQ(since(from), (Trace{"FLIGHT", "SETTLE", "END"}));
  EXPECT_TRUE(log.contains(std::string("test level won: ") + kLevel));
}

// A real winning shot breaks planks and kills the pigs by contact; what the play spent (pork,
// score popups, the cannon's recoil, the move to END) leaves the level, so replays keep its
// elements to one number.
TEST_F(Scenario, WinningShotsReplayedKeepTheLevelsElementsToOneCount) {
  // Seeded: a pork piece thrown onto a slope can come to rest before its third bounce and stay,
  // as play leaves it; this seed throws none there.
  game::Random::instance().seed(1);
  std::vector<std::size_t> counts;
  for (int round = 0; round < 3; ++round) {
    shoot(32, 0.6);
    ASSERT_TRUE(until(Play::End, 3600));
    frames(2);
    ASSERT_EQ(s->lastEvent, game::GameplayScene::EVENT_WIN) << "round " << round;
    frames(300);  // the pork has bounced its last and the numbers have faded
    s->restartLevel();
    ASSERT_TRUE(until(Play::InCannon));
    frames(5);
    counts.push_back(game::Element::liveTotal());
  }
  EXPECT_EQ(counts, std::vector<std::size_t>(counts.size(), counts.front()));
}

TEST_F(Scenario, PigsDyingAsTheLastShotEndsWinInNextShot) {
  ASSERT_TRUE(until(Play::InCannon));
  cannon->setUses(1);
  shoot(90, 0.5);  // up and back down by the cannon: nothing is hit
  ASSERT_TRUE(until(Play::Flight, 10));
  const auto from = s->playMachine->trace.size() - 1;
  ASSERT_TRUE(until(Play::NextShot, 3600));
  killAll();  // NEXT_SHOT's body runs on the next frame
  ASSERT_TRUE(until(Play::End, 5));
  frames(2);
  EXPECT_EQ(s->lastEvent, game::GameplayScene::EVENT_WIN);
  EXPECT_EQ(since(from), (Trace{"FLIGHT", "SETTLE", "NEXT_SHOT", "END"}));
  ASSERT_TRUE(s->shotsLeft.has_value());
  EXPECT_EQ(*s->shotsLeft, 0);
}

TEST_F(Scenario, TheLastShotOfTheCurrentCannonLosesThoughAnotherCannonHasShots) {
  eng::LogCapture log;
  auto second = addSecondCannon();
  ASSERT_TRUE(until(Play::InCannon));
  cannon->setUses(1);
  shoot(90, 0.5);
  ASSERT_TRUE(until(Play::End, 3600)) << ::testing::PrintToString(s->playMachine->trace);
  frames(2);
  EXPECT_EQ(s->lastEvent, game::GameplayScene::EVENT_LOSE);
  EXPECT_EQ(second->getRemaining(), game::cannon::kNewCannonShots);
  EXPECT_TRUE(log.contains(std::string("test level lost: ") + kLevel));
  EXPECT_FALSE(log.contains("in range"));
}

TEST_F(Scenario, AWolfFallingBackIntoItsOpenCannonReEntersIt) {
  eng::LogCapture log;
  addSecondCannon();
  shoot(90, 1.0);  // straight up: out of the ring's range and back into it
  ASSERT_TRUE(until(Play::Flight, 10));
  const auto from = s->playMachine->trace.size() - 1;
  EXPECT_EQ(cannon->getRemaining(), 2);
  ASSERT_TRUE(entered("IN_CANNON", from)) << ::testing::PrintToString(since(from));
  EXPECT_EQ(since(from), (Trace{"FLIGHT", "IN_CANNON"}));
  EXPECT_TRUE(log.contains("in range"));
  EXPECT_EQ(cannon->getRemaining(), 2);
  EXPECT_EQ(s->livingEnemies, 2);
}

TEST_F(Scenario, AShotIntoTheLeftKillWallGoesToTheNextShotWithoutSettling) {
  shoot(150, 1.0);  // back over the cannon, off the level's left edge
  ASSERT_TRUE(until(Play::Flight, 10));
  const auto from = s->playMachine->trace.size() - 1;
  ASSERT_TRUE(entered("NEXT_SHOT", from)) << ::testing::PrintToString(since(from));
  const auto t = since(from);
  EXPECT_EQ(t.front(), "FLIGHT");
  EXPECT_EQ(std::count(t.begin(), t.end(), "SETTLE"), 0) << ::testing::PrintToString(t);
  ASSERT_TRUE(entered("IN_CANNON", from));
  EXPECT_EQ(cannon->getRemaining(), 2);
}

TEST_F(Scenario, ASwipeInSettleSkipsTheWaitForRest) {
  // Without a swipe SETTLE lasts at least its one grace second; a swipe ends it on its release.
  shoot(90, 0.5);
  ASSERT_TRUE(until(Play::Settle, 3600));
  touch.queueTouch({eng::TouchEvent::Kind::Down, 1, 100, 100, 1});
  frames(2);
  touch.queueTouch({eng::TouchEvent::Kind::Move, 1, 300, 120, 1});
  frames(2);
  touch.queueTouch({eng::TouchEvent::Kind::Up, 1, 300, 120, 1});
  int n = 4;
  for (; n < 600 && s->playMachine->state() == Play::Settle; ++n) frames(1);
  EXPECT_LT(n, 10);
  EXPECT_NE(s->playMachine->state(), Play::Settle);
}

TEST_F(Scenario, ATapInSettleIsNoSwipe) {
  shoot(90, 0.5);
  ASSERT_TRUE(until(Play::Settle, 3600));
  touch.queueTouch({eng::TouchEvent::Kind::Down, 1, 100, 100, 1});
  frames(2);
  touch.queueTouch({eng::TouchEvent::Kind::Up, 1, 100, 100, 1});
  int n = 2;
  for (; n < 600 && s->playMachine->state() == Play::Settle; ++n) frames(1);
  EXPECT_GE(n, 60);  // at least the grace second
}

}  // namespace

namespace {

// A touch held on the plunger while another screen is pushed over the level and released there,
// and the back key in every state of a shot: the machine stays in states the flow knows, and the
// level still plays to its end.
TEST_F(Scenario, ATouchHeldAcrossAScreenPushedOverTheLevelLeavesAKnownState) {
  if (!game::Registry::instance().findScene("scene-test-empty"))
    game::Registry::instance().addScene<game::Scene>("scene-test-empty", [](game::Scene&, const game::Args&) {});
  ASSERT_TRUE(until(Play::InCannon));
  for (int i = 0; i < 900 && s->playCamera->fitter->getFitDistance() >= 15; ++i) frames(1);
  frames(2);
  const auto p = cannon->plunger->getWorldLoc();
  touch.queueTouch({eng::TouchEvent::Kind::Down, 1, p.x, p.y, 1});
  frames(3);
  auto over = nav->loadScene("scene-test-empty", {});
  nav->pushScene(over);
  touch.queueTouch({eng::TouchEvent::Kind::Move, 1, p.x - 60, p.y - 60, 1});
  frames(2);
  touch.queueTouch({eng::TouchEvent::Kind::Up, 1, p.x - 60, p.y - 60, 1});
  frames(3);
  nav->popScene();
  frames(3);
  const auto st = s->playMachine->state();
  EXPECT_TRUE(st == Play::InCannon || st == Play::Fire || st == Play::Flight) << s->playMachine->trace.back();
  // Play on: the shots left go straight up until the level is lost.
  for (int k = 0; k < 5 && s->playMachine->state() != Play::End; ++k)
    if (until(Play::InCannon, 1200)) shoot(90, 0.5);
  EXPECT_TRUE(until(Play::End, 4000)) << ::testing::PrintToString(s->playMachine->trace);
}

TEST_F(Scenario, TheBackKeyInEveryStateOfAShotLeavesTheFlowGoing) {
  touch.setHasBackKey(true);
  ASSERT_TRUE(until(Play::InCannon));
  cannon->setUses(1);
  const std::size_t from = s->playMachine->trace.size();
  shoot(90, 0.5);
  // The back key once in each state the shot passes through, on its first frame there.
  std::set<std::string> pressedIn;
  for (int i = 0; i < 4000 && s->playMachine->state() != Play::End; ++i) {
    const std::string now = s->playMachine->trace.back();
    if (pressedIn.insert(now).second) touch.queueKeyPress(eng::Key::Back);
    frames(1);
  }
  EXPECT_EQ(s->playMachine->state(), Play::End) << ::testing::PrintToString(since(from));
  EXPECT_TRUE(pressedIn.count("FLIGHT") && pressedIn.count("SETTLE")) << ::testing::PrintToString(since(from));
}

}  // namespace
