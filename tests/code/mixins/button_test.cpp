// Button polling over touch sequences.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/elements/element.hpp"
#include "code/mixins/button.hpp"

namespace {

struct Frame {
  bool down;   // held this frame
  double x;    // inside is 0..10
};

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
      {"press inside, drag out, release outside", {{true, 5}, {true, 20}, {true, 30}, {false, 30}},
       {"0:onClick", "0:down", "1:noClick", "2:noClick"}},
      {"press outside, drag in, release inside", {{true, 20}, {true, 5}, {true, 6}, {false, 6}},
       {"0:noClick", "1:down", "2:hold", "3:up"}},
      {"out and back in: hold, not down", {{true, 5}, {true, 20}, {true, 5}, {false, 5}},
       {"0:onClick", "0:down", "1:noClick", "2:hold", "3:up"}},
      {"no layer: outside", {{true, 5}, {false, 5}}, {"0:noClick"}, false},
  };
  for (const auto& c : cases) {
    struct Dummy : game::Element {
      Dummy() : Element("dummy") {}
    } owner;
    std::size_t frame = 0;
    bool prevDown = false;
    std::vector<std::string> calls;
    game::ButtonBehaviour::Hooks hooks;
    hooks.touch = [&] {
      const Frame& f = c.frames[frame];
      game::TouchState t{f.down && !prevDown, f.down, f.x, 5};
      return t;
    };
    if (c.hasLayer) hooks.toWorld = [](double x, double y) { return std::optional(std::make_pair(x, y)); };
    hooks.inside = [](double x, double y) { return x >= 0 && x <= 10 && y >= 0 && y <= 10; };
    game::ButtonBehaviour b(owner, hooks);
    auto rec = [&](const char* n) { return [&, n](game::Element&, double, double) { calls.push_back(std::to_string(frame) + ":" + n); }; };
    b.setOnClickCallback(rec("onClick"));
    b.setClickDownCallback(rec("down"));
    b.setClickHoldCallback(rec("hold"));
    b.setClickUpCallback(rec("up"));
    b.setNoClickCallback(rec("noClick"));
    for (frame = 0; frame < c.frames.size(); ++frame) {
      b.poll();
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
  hooks.touch = [] { return game::TouchState{true, true, 5, 5}; };
  hooks.toWorld = [](double x, double y) { return std::optional(std::make_pair(x, y)); };
  hooks.inside = [](double, double) { return true; };
  game::ButtonBehaviour b(owner, hooks);
  b.setClickDownCallback([&](game::Element&, double, double) { ++n; });
  b.setClickEnabled(false);
  b.poll();
  EXPECT_EQ(n, 0);
  b.setClickEnabled(true);
  b.poll();
  EXPECT_EQ(n, 1);
  b.disarm();
  b.setClickEnabled(true);
  b.poll();
  EXPECT_EQ(n, 1);
}

}  // namespace
