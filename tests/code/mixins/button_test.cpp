// Button polling over touch sequences, and callbacks that wait, on buttons of a scene.
#include "code/mixins/button.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/elements/element.hpp"
#include "code/elements/layer_element.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/thread.hpp"
#include "engine/gfx/quad_deck.hpp"
#include "engine/input/touch_sensor.hpp"
#include "support/kinds_fixture.hpp"

namespace {

// Runs one frame of polling whose callbacks do not wait.
void pollNow(game::ButtonBehaviour& b) {
  // poll() hands back a coroutine task that is resumed here by hand, exactly once. If a callback
  // waited, the task would still be suspended and done() would be false, so this helper suits only
  // callbacks that run straight through.
  auto t = b.poll();
  t.handle().resume();
  ASSERT_TRUE(t.done());
}

struct Frame {
  bool down;  // held this frame
  double x;   // inside is 0..10
};

// Frame numbers in calls count from 0, and a frame that calls nothing has no entry. In "press
// outside, drag in", frame 0 at x = 20 gives noClick, and frame 1 at x = 5 gives down without
// onClick, because the press itself fell outside.
struct Case {
  const char* name;
  std::vector<Frame> frames;
  std::vector<std::string> calls;  // "frame:callback"
  bool hasLayer = true;
};

TEST(Button, TouchSequences) {
  const std::vector<Case> cases = {
      {"tap inside", {{true, 5}, {false, 5}}, {"0:onClick", "0:down", "1:up"}},
      {"press inside, hold", {{true, 5}, {true, 6}, {false, 6}}, {"0:onClick", "0:down", "1:hold", "2:up"}},
      {"press inside, drag out, release outside",
       {{true, 5}, {true, 20}, {true, 30}, {false, 30}},
       {"0:onClick", "0:down", "1:noClick", "2:noClick"}},
      {"press outside, drag in, release inside",
       {{true, 20}, {true, 5}, {true, 6}, {false, 6}},
       {"0:noClick", "1:down", "2:hold", "3:up"}},
      {"out and back in: hold, not down",
       {{true, 5}, {true, 20}, {true, 5}, {false, 5}},
       {"0:onClick", "0:down", "1:noClick", "2:hold", "3:up"}},
      {"no layer: outside", {{true, 5}, {false, 5}}, {"0:noClick"}, false},
  };
  for (const auto& c : cases) {
    struct Dummy : game::Element {
      Dummy() : Element("dummy") {}
    } owner;
    // The touch hook and the recorders capture this counter by reference, so they follow the
    // polling loop below without being told which frame it is.
    std::size_t frame = 0;
    bool prevDown = false;
    std::vector<std::string> calls;
    game::ButtonBehaviour::Hooks hooks;
    // The first field is the press edge, true only where the touch is down now and was up a frame
    // ago. Two held frames in a row therefore give true, then false.
    hooks.touch = [&] {
      const Frame& f = c.frames[frame];
      game::TouchState t{f.down && !prevDown, f.down, f.x, 5};
      return t;
    };
    // The mapping is the identity, so the x values of the table are world positions. With the hook
    // left empty there is no world point to test, and the button must count the touch as outside.
    if (c.hasLayer) hooks.toWorld = [](double x, double y) { return std::optional(std::make_pair(x, y)); };
    hooks.inside = [](double x, double y) { return x >= 0 && x <= 10 && y >= 0 && y <= 10; };
    game::ButtonBehaviour b(owner, hooks);
    // The name is captured by value because the returned callback outlives this call's parameter;
    // frame and calls are shared by reference.
    auto rec = [&](const char* n) {
      return [&, n](game::Element&, double, double) { calls.push_back(std::to_string(frame) + ":" + n); };
    };
    b.setOnClickCallback(rec("onClick"));
    b.setClickDownCallback(rec("down"));
    b.setClickHoldCallback(rec("hold"));
    b.setClickUpCallback(rec("up"));
    b.setNoClickCallback(rec("noClick"));
    for (frame = 0; frame < c.frames.size(); ++frame) {
      pollNow(b);
      // This must follow the poll. Updated earlier, it would equal the current state and no press
      // edge would ever be reported.
      prevDown = c.frames[frame].down;
    }
    EXPECT_EQ(calls, c.calls) << c.name;
  }
}

TEST(Button, DisabledButtonCallsNothingAndDisarmForgetsCallbacks) {
  struct Dummy : game::Element {
    Dummy() : Element("dummy") {}
  } owner;
  int n = 0;
  game::ButtonBehaviour::Hooks hooks;
  // Each poll is told of a fresh press inside, so a count of 0 after the first poll comes from the
  // disabled flag and not from a lack of input.
  hooks.touch = [] { return game::TouchState{true, true, 5, 5}; };
  hooks.toWorld = [](double x, double y) { return std::optional(std::make_pair(x, y)); };
  hooks.inside = [](double, double) { return true; };
  game::ButtonBehaviour b(owner, hooks);
  b.setClickDownCallback([&](game::Element&, double, double) { ++n; });
  b.setClickEnabled(false);
  pollNow(b);
  EXPECT_EQ(n, 0);
  b.setClickEnabled(true);
  pollNow(b);
  EXPECT_EQ(n, 1);
  EXPECT_TRUE(b.isClickEnabled());
  b.disarm();
  EXPECT_FALSE(b.isClickEnabled());
  // disarm() has also switched clicking off, so it is switched on again here. Otherwise the last
  // poll would be silent for that reason alone and say nothing about the forgotten callback.
  b.setClickEnabled(true);
  pollNow(b);
  EXPECT_EQ(n, 1);
}

}  // namespace

// Buttons made by the factory in a scene, driven by the touch sensor frame by frame.

namespace {

struct SceneButtons : testsupport::KindsFixture {
  eng::TouchSensor touch{engine};
  std::shared_ptr<game::Layer> layer = game::makeLayer(env());
  std::shared_ptr<game::Sprite> button = game::makeSpriteButton(env());
  SceneButtons() {
    ctx.touch = &touch;
    auto deck = std::make_shared<eng::QuadDeck>();
    deck->setRect(-10, -10, 10, 10);
    button->setDeck(deck);
    button->setLayer(layer);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step();
  }
  // Down and up go into separate engine steps, so a tap takes two frames and the button can see
  // the held state between them.
  void tap() {
    touch.queueTouch({eng::TouchEvent::Kind::Down, 1, 0, 0});
    frames(1);
    touch.queueTouch({eng::TouchEvent::Kind::Up, 1, 0, 0});
    frames(1);
  }
};

TEST_F(SceneButtons, ACallbackMayWaitAndPollingGoesOnWhenItReturns) {
  std::vector<std::string> trace;
  // The setter takes coroutines as well as plain functions. Captures live in the stored closure,
  // not in the coroutine's frame, so the callback has to stay stored while a call of it is
  // waiting.
  button->button->setClickDownCallback([&trace](game::Element&, double, double) -> eng::Task<> {
    trace.push_back("down");
    for (int i = 0; i < 3; ++i) co_await eng::nextFrame();  // a press tween
    trace.push_back("tween done");
  });
  button->button->setClickUpCallback([&trace](game::Element&, double, double) { trace.push_back("up"); });
  frames(1);
  tap();
  // While the down callback waits the button reads no touch: the release is seen once it returns
  // (the touch is up by then).
  frames(5);
  // Had polling continued during the wait, "up" would stand before "tween done".
  EXPECT_EQ(trace, (std::vector<std::string>{"down", "tween done", "up"}));
}

TEST_F(SceneButtons, TheClickUpCallbackGetsTheElementsData) {
  auto value = std::make_shared<int>(42);
  button->data = value;
  std::shared_ptr<void> got;
  button->button->setClickUpCallback(
      [&got](game::Element&, double, double, const std::shared_ptr<void>& data) { got = data; });
  frames(1);
  tap();
  frames(1);
  // This compares addresses: the callback must receive the very object put in data, not merely an
  // equal number.
  EXPECT_EQ(got, value);
}

TEST_F(SceneButtons, AWaitingCallbackAndTheThreadsItStartsEndWithTheScene) {
  int resumed = 0, threadFrames = 0;
  auto& environment = env();
  button->button->setClickUpCallback(
      [&resumed, &threadFrames, &environment](game::Element&, double, double) -> eng::Task<> {
        auto t = game::makeThread(environment);
        // The counter is passed as a parameter because a coroutine keeps copies of its parameters.
        // A capture would be lost with the temporary lambda at the end of this statement, while
        // the thread runs on.
        t->run([](int* n) -> eng::Task<> {
          for (;;) {
            ++*n;
            co_await eng::nextFrame();
          }
        }(&threadFrames));
        // The wait has to outlast the frames before cleanUp() but end within the 700 after it. At
        // sixty frames a second those last about 11.7 seconds, so a surviving callback would raise
        // resumed.
        co_await eng::waitSeconds(10);
        ++resumed;
      });
  frames(1);
  tap();
  frames(3);
  // Without this check a thread that never started would pass the later comparison as 0 equal to
  // 0.
  ASSERT_GT(threadFrames, 0);
  scene->cleanUp();
  const int seen = threadFrames;
  frames(700);
  EXPECT_EQ(threadFrames, seen);
  EXPECT_EQ(resumed, 0);
}

}  // namespace
