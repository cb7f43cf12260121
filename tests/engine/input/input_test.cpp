// The touch snapshot that buttons, the cannon and the camera all read in the same step.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/input/touch_sensor.hpp"

namespace {

using eng::Key;
using eng::TouchEvent;
using eng::TouchSensor;

struct Input : ::testing::Test {
  eng::Engine engine;
  TouchSensor sensor{engine};

  void script(const std::string& text) {
    std::string error;
    auto events = eng::parseInputScript(text, error);
    ASSERT_TRUE(events) << error;
    sensor.queueScript(*events);
  }
  // "D" went down, "U" released, "H" held, "-" nothing, for each step.
  std::string states(int steps) {
    std::string out;
    for (int i = 0; i < steps; ++i) {
      engine.step();
      std::string s;
      if (sensor.down()) s += 'D';
      if (sensor.up()) s += 'U';
      if (sensor.isDown()) s += 'H';
      out += (s.empty() ? "-" : s) + " ";
    }
    return out;
  }
  void touch(TouchEvent::Kind kind, int id, double x, double y, int taps = 1) {
    sensor.queueTouch({kind, id, x, y, taps});
  }
};

TEST_F(Input, ScriptedPressHeldAndReleaseAcrossSteps) {
  script("1 down 10 20\n2 move 15 25\n4 up 30 40\n");
  EXPECT_EQ(states(6), "- DH H H U - ");
  EXPECT_DOUBLE_EQ(sensor.position().x, 30);  // the released touch keeps its last position
  EXPECT_DOUBLE_EQ(sensor.position().y, 40);
  EXPECT_EQ(sensor.tapCount(), 1);
}

// "wait ready" holds what follows until the game says it is ready, then plays it with its spacing
// kept: on time when the game is ready at once, later by as many steps as the wait lasted, never
// while no check is installed.
TEST_F(Input, AScriptedWaitDelaysTheRestUntilTheGameIsReady) {
  struct Case {
    int readyAt;  // the first step whose check answers ready (-1: no check installed)
    const char* want;
  };
  for (const Case& c : {Case{0, "- DH H U - - - - "}, Case{4, "- - - - DH H U - "}, Case{-1, "- - - - - - - - "}}) {
    SCOPED_TRACE(c.readyAt);
    eng::Engine e;
    TouchSensor t{e};
    if (c.readyAt >= 0) t.setReadyCheck([&t, &c] { return t.stepIndex() >= static_cast<std::uint64_t>(c.readyAt); });
    std::string error;
    auto events = eng::parseInputScript("1 wait ready\n1 down 10 20\n3 up 10 20\n", error);
    ASSERT_TRUE(events) << error;
    t.queueScript(*events);
    std::string out;
    bool waited = false;
    for (int i = 0; i < 8; ++i) {
      e.step();
      waited = waited || t.scriptWaiting();
      std::string st;
      if (t.down()) st += 'D';
      if (t.up()) st += 'U';
      if (t.isDown()) st += 'H';
      out += (st.empty() ? "-" : st) + " ";
    }
    EXPECT_EQ(out, c.want);
    EXPECT_EQ(waited, c.readyAt != 0);
  }
}

TEST_F(Input, EveryReaderOfAStepSeesTheSameSnapshot) {
  script("0 down 5 6\n");
  std::vector<bool> seen;
  engine.scheduler().start([](TouchSensor* s, std::vector<bool>* out) -> eng::Task<> {
    for (int i = 0; i < 2; ++i) {
      out->push_back(s->down());
      co_await eng::nextFrame();
    }
  }(&sensor, &seen));
  engine.addHook(eng::Phase::Late, [&](double) { seen.push_back(sensor.down()); });
  engine.step();
  EXPECT_TRUE(sensor.down());  // still there after two readers
  engine.step();
  EXPECT_EQ(seen, (std::vector<bool>{true, true, false, false}));
}

TEST_F(Input, AClickWithinOneStepIsStillSeenHeld) {
  touch(TouchEvent::Kind::Down, 1, 1, 1);
  touch(TouchEvent::Kind::Up, 1, 2, 2);
  touch(TouchEvent::Kind::Down, 1, 3, 3);  // waits behind the release
  EXPECT_EQ(states(4), "DH U DH H ");
  EXPECT_DOUBLE_EQ(sensor.position().x, 3);
}

TEST_F(Input, TwoFingersAreActiveOldestFirstAndAThirdIsIgnored) {
  touch(TouchEvent::Kind::Down, 7, 0, 0);
  engine.step();
  touch(TouchEvent::Kind::Down, 3, 100, 0);
  touch(TouchEvent::Kind::Down, 9, 50, 50);
  engine.step();
  EXPECT_EQ(sensor.activeTouches(), (std::vector<int>{7, 3}));
  EXPECT_TRUE(sensor.touch(3)->wentDown);
  EXPECT_FALSE(sensor.touch(7)->wentDown);
  EXPECT_EQ(sensor.touch(9), nullptr);

  touch(TouchEvent::Kind::Up, 7, 0, 0);
  engine.step();
  EXPECT_EQ(sensor.activeTouches(), (std::vector<int>{3}));  // a released touch is not active
  EXPECT_TRUE(sensor.up());
  EXPECT_DOUBLE_EQ(sensor.position().x, 100);  // the primary is the oldest held touch
}

TEST_F(Input, DoubleTapCountComesThroughForTouchHosts) {
  touch(TouchEvent::Kind::Down, 1, 0, 0, 2);
  engine.step();
  EXPECT_EQ(sensor.tapCount(), 2);
}

TEST_F(Input, MouseIsTouchOneWithTapCountOneAndAnyButton) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 40;
  e.motion.y = 50;
  sensor.handleSdlEvent(e);
  engine.step();
  EXPECT_FALSE(sensor.isDown());
  EXPECT_TRUE(sensor.activeTouches().empty());
  EXPECT_DOUBLE_EQ(sensor.position().x, 40);  // the pointer is tracked while no button is held

  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  e.button.x = 41;
  e.button.y = 51;
  sensor.handleSdlEvent(e);
  e.button.button = SDL_BUTTON_LEFT;  // a second button while one is held: still one touch
  sensor.handleSdlEvent(e);
  engine.step();
  EXPECT_TRUE(sensor.down());
  EXPECT_EQ(sensor.activeTouches(), (std::vector<int>{TouchSensor::kMouseTouchId}));
  EXPECT_EQ(sensor.tapCount(), 1);

  e.type = SDL_MOUSEBUTTONUP;
  sensor.handleSdlEvent(e);  // the right button is still held
  engine.step();
  EXPECT_TRUE(sensor.isDown());
  e.button.button = SDL_BUTTON_RIGHT;
  sensor.handleSdlEvent(e);
  engine.step();
  EXPECT_TRUE(sensor.up());
  EXPECT_FALSE(sensor.isDown());
}

TEST_F(Input, ZoomKeysActOncePerPressAndIgnoreRepeat) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_q;
  sensor.handleSdlEvent(e);
  engine.step();
  EXPECT_TRUE(sensor.keyPressed(Key::ZoomIn));
  e.key.repeat = 1;
  sensor.handleSdlEvent(e);
  engine.step();
  EXPECT_FALSE(sensor.keyPressed(Key::ZoomIn));
  EXPECT_TRUE(sensor.keyHeld(Key::ZoomIn));

  script("2 key a\n");  // two steps have run: this is step 2
  engine.step();
  EXPECT_TRUE(sensor.keyPressed(Key::ZoomOut));
  EXPECT_FALSE(sensor.keyHeld(Key::ZoomOut));
}

TEST_F(Input, BackKeyGoesToTheOneHandlerOnHostsThatHaveIt) {
  std::vector<std::string> calls;
  sensor.setBackHandler([&] {
    calls.push_back("first");
    return true;
  });
  sensor.setBackHandler([&] {
    calls.push_back("second");
    return false;
  });
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_ESCAPE;
  sensor.handleSdlEvent(e);
  engine.step();
  EXPECT_TRUE(calls.empty());  // a desktop host has no back key

  sensor.setHasBackKey(true);
  script("1 key back\n");
  engine.step();
  EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
  EXPECT_FALSE(sensor.pressBack());
  sensor.setBackHandler({});
  EXPECT_FALSE(sensor.pressBack());
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(Input, RegistersItselfWithTheEngineWhileItLives) {
  EXPECT_EQ(engine.service<TouchSensor>(), &sensor);
  {
    eng::Engine other;
    { TouchSensor s(other); }
    EXPECT_EQ(other.service<TouchSensor>(), nullptr);
    other.step();  // its hook is gone too
  }
}

}  // namespace
