// Eases, curves, anims, timers, seeks and moves as the game's scripts use them.
#include "engine/anim/anim.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/action_manager.hpp"
#include "engine/anim/seek_move.hpp"
#include "engine/engine.hpp"
#include "engine/transform.hpp"

namespace {

using eng::Attr;
using eng::Ease;
using eng::PlayMode;
using eng::Task;
using eng::TimerEvent;

// Plays curves, timers, seeks and moves on a real engine and checks attribute values after an
// exact number of steps. A curve turns time into a value, an anim links curves to attributes of a
// target, and the action manager advances whatever was started each time the engine steps. Actions
// do not own their targets, so a test can drop the fixture's node to see what happens when a
// target goes away. The manager is built from the engine and therefore has to be declared after
// it, which also destroys it first.
struct Anims : ::testing::Test {
  eng::Engine engine;
  eng::ActionManager actions{engine};
  std::shared_ptr<eng::Transform> node = std::make_shared<eng::Transform>();

  void steps(int n) {
    for (int i = 0; i < n; ++i) engine.step();
  }
  // Steps of 1/60 s.
  void seconds(double s) { steps(static_cast<int>(s * 60 + 0.5)); }

  std::shared_ptr<eng::AnimCurve> curve(std::vector<eng::AnimKey> keys) {
    auto c = std::make_shared<eng::AnimCurve>();
    for (const auto& k : keys) c->addKey(k.time, k.value, k.ease);
    return c;
  }
  // The anim is returned unstarted, so a test can set listeners before the first value is written.
  std::shared_ptr<eng::Anim> anim(std::shared_ptr<eng::AnimCurve> c, Attr a, bool relative, PlayMode mode) {
    auto an = std::make_shared<eng::Anim>(actions);
    an->addLink(std::move(c), node, a, relative);
    an->setMode(mode);
    return an;
  }
};

// A target with colour channels only (props of the renderer have these too).
struct Tint : eng::AttrTarget {
  // An attribute exists only if it has an entry here; a test that needs another one adds it to the
  // map first.
  std::map<Attr, double> v{{Attr::Red, 1}, {Attr::Green, 1}, {Attr::Blue, 1}, {Attr::Alpha, 1}};
  bool getAttr(Attr a, double& out) const override {
    auto it = v.find(a);
    if (it == v.end()) return false;
    out = it->second;
    return true;
  }
  // An unknown attribute is refused and not inserted, so a link to a missing channel cannot create
  // it.
  bool setAttr(Attr a, double x) override {
    auto it = v.find(a);
    if (it == v.end()) return false;
    it->second = x;
    return true;
  }
};

TEST(Ease, EveryKindRunsFromZeroToOneThroughItsDocumentedShape) {
  struct Case {
    Ease e;
    double quarter, half;
  };
  // The expected values follow from powers: 2 for the plain eases, 1.5 for the soft and 3 for the
  // sharp ones. EaseOut is t^2, so 0.25 gives 0.0625; EaseIn mirrors it as 1 - (1 - t)^2, giving
  // 0.4375. The smooth kinds run the power over each half: Smooth at 0.25 is 0.5 * 0.5^2 = 0.125.
  const Case cases[] = {
      {Ease::Linear, 0.25, 0.5},
      {Ease::Flat, 0, 0},
      {Ease::EaseIn, 1 - 0.5625, 0.75},
      {Ease::EaseOut, 0.0625, 0.25},
      {Ease::SoftEaseIn, 1 - 0.649519052838329, 0.646446609406726},
      {Ease::SoftEaseOut, 0.125, 0.353553390593274},
      {Ease::SharpEaseIn, 1 - 0.421875, 0.875},
      {Ease::SharpEaseOut, 0.015625, 0.125},
      {Ease::Smooth, 0.125, 0.5},
      {Ease::SoftSmooth, 0.176776695296637, 0.5},
      {Ease::SharpSmooth, 0.0625, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.e));
    EXPECT_DOUBLE_EQ(eng::ease(c.e, 0), 0);
    EXPECT_NEAR(eng::ease(c.e, 0.25), c.quarter, 1e-12);
    EXPECT_NEAR(eng::ease(c.e, 0.5), c.half, 1e-12);
    // This holds for Flat too: it stays at 0 through the span and jumps to 1 at its end.
    EXPECT_DOUBLE_EQ(eng::ease(c.e, 1), 1);
    EXPECT_DOUBLE_EQ(eng::ease(c.e, 2), 1);  // clamped
  }
}

TEST(AnimCurve, EachKeysEaseShapesTheSpanToTheNextKey) {
  eng::AnimCurve c;
  EXPECT_EQ(c.valueAt(1), 0);  // empty
  // Added out of order: keys are kept in time order.
  c.addKey(2, 0, Ease::Flat);
  c.addKey(0, 0, Ease::Linear);
  c.addKey(3, 20);
  c.addKey(1, 10, Ease::EaseIn);
  // Outside the keys the nearest end value holds. At 1.5 the EaseIn of the key at 1 is halfway,
  // 0.75 of the way from 10 to 0, so 2.5 is left; the Flat key at 2 holds 0 right up to the key at
  // 3.
  const std::pair<double, double> table[] = {
      {-1, 0}, {0, 0}, {0.5, 5}, {1, 10}, {1.5, 10 - 10 * 0.75}, {2, 0}, {2.5, 0}, {2.999, 0}, {3, 20}, {9, 20},
  };
  for (auto [t, v] : table) EXPECT_NEAR(c.valueAt(t), v, 1e-9) << "t=" << t;
  // The length is the time of the last key, not the number of keys or the last one added.
  EXPECT_EQ(c.length(), 3);
}

TEST_F(Anims, OncePlaysToItsEndFromTheNextStepAndReportsItsEnd) {
  auto a = anim(curve({{0, 0, Ease::Linear}, {1, 60, Ease::Linear}}), Attr::XLoc, false, PlayMode::Once);
  int loops = 0, ends = 0;
  a->setListener(TimerEvent::Loop, [&] { ++loops; });
  a->setListener(TimerEvent::EndSpan, [&] { ++ends; });
  node->setLoc(-5, 0);
  a->start();
  EXPECT_EQ(node->getLoc().x, 0);  // the start value at once
  // One step is 1/60 s on a curve that rises 60 per second, so x grows by 1 per step.
  steps(1);
  EXPECT_NEAR(node->getLoc().x, 1, 1e-9);
  steps(29);
  EXPECT_NEAR(node->getLoc().x, 30, 1e-9);
  steps(30);
  EXPECT_DOUBLE_EQ(node->getLoc().x, 60);
  EXPECT_FALSE(a->isBusy());
  // Even a single play counts as one finished pass, so Loop fires once beside EndSpan.
  EXPECT_EQ(loops, 1);
  EXPECT_EQ(ends, 1);
  // Starting again from the end plays it again from the beginning.
  a->start();
  steps(30);
  EXPECT_NEAR(node->getLoc().x, 30, 1e-9);
}

TEST_F(Anims, PlayModesRunThroughTheSpan) {
  struct Case {
    PlayMode mode;
    double after15, after25;  // values after 1.5 s and 2.5 s of a 0 -> 10 linear curve over 1 s
    // Each direction of PingPong counts as a pass, so it has two behind it after 2.5 s, just like
    // Loop.
    int loopsAfter25;
    bool busyAfter25;
  };
  const Case cases[] = {
      {PlayMode::Once, 10, 10, 1, false},     {PlayMode::Reverse, 0, 0, 1, false}, {PlayMode::Loop, 5, 5, 2, true},
      {PlayMode::ReverseLoop, 5, 5, 2, true}, {PlayMode::PingPong, 5, 5, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    auto a = anim(curve({{0, 0, Ease::Linear}, {1, 10, Ease::Linear}}), Attr::XLoc, false, c.mode);
    int loops = 0;
    a->setListener(TimerEvent::Loop, [&] { ++loops; });
    a->start();
    seconds(0.25);
    const bool backwards = c.mode == PlayMode::Reverse || c.mode == PlayMode::ReverseLoop;
    EXPECT_NEAR(node->getLoc().x, backwards ? 7.5 : 2.5, 1e-9);
    // At 1.5 s the repeating modes are in the middle of their second pass and read 5 in either
    // direction, while Once rests at 10 and Reverse at 0.
    seconds(1.25);
    EXPECT_NEAR(node->getLoc().x, c.after15, 1e-9);
    seconds(1.0);
    EXPECT_NEAR(node->getLoc().x, c.after25, 1e-9);
    EXPECT_EQ(loops, c.loopsAfter25);
    EXPECT_EQ(a->isBusy(), c.busyAfter25);
    if (c.mode == PlayMode::PingPong) {
      seconds(0.25);  // on its way up again in the second round trip: 2.75 s
      EXPECT_NEAR(node->getLoc().x, 7.5, 1e-9);
    }
    // The manager keeps a running anim alive, so without this the looping ones would go on writing
    // x during the next case.
    a->stop();
  }
}

TEST_F(Anims, RelativeLoopKeepsAddingEachPassesChange) {
  // A steady spin: a looping 0 -> 90 curve over 1 s added to the rotation.
  auto a = anim(curve({{0, 0, Ease::Linear}, {1, 90, Ease::Linear}}), Attr::ZRot, true, PlayMode::Loop);
  node->setRot(10);
  a->start();
  EXPECT_EQ(node->getRot(), 10);  // relative links do not jump at start
  // Each step adds the curve's change since the last one, and the jump from 90 back to 0 is not
  // taken off: 2.5 passes add 225.
  seconds(2.5);
  EXPECT_NEAR(node->getRot(), 10 + 225, 1e-6);
}

TEST_F(Anims, RelativeBobAddsUpWithAMoveOnTheSameAttribute) {
  auto bob = anim(curve({{0, 0, Ease::EaseIn}, {0.25, 6, Ease::EaseOut}, {0.5, 0}}), Attr::YLoc, true, PlayMode::Loop);
  node->setLoc(0, 100);
  bob->start();
  // The move adds its changes as well, so neither action overwrites what the other wrote to y.
  auto mv = eng::moveLoc(actions, node, 0, 50, 0.5, Ease::Linear);
  seconds(0.25);
  // After 0.25 s the bob is at its peak of 6 and the move is halfway through its 50. A full bob
  // adds up to nothing, which leaves 150 at the end.
  EXPECT_NEAR(node->getLoc().y, 100 + 6 + 25, 1e-6);
  seconds(0.25);
  EXPECT_NEAR(node->getLoc().y, 150, 1e-6);
  EXPECT_FALSE(mv->isBusy());
  EXPECT_TRUE(bob->isBusy());
}

TEST_F(Anims, ExplicitSpanPlaysPartOfAFlatKeyedCurve) {
  // A flipbook-style curve: picture k from time (k - 1) * 0.2 on.
  auto c = std::make_shared<eng::AnimCurve>();
  const double frame = 0.2;
  // The keys lie at 0, 0.2, 0.4, 0.6 and 0.8 with values 101 to 105; Flat holds each value until
  // the next key.
  for (int k = 1; k <= 5; ++k) c->addKey((k - 1) * frame, 100 + k, Ease::Flat);
  auto pic = std::make_shared<Tint>();
  // The colour channels alone are there by default, so without this entry the link would have
  // nothing to write to.
  pic->v[Attr::Index] = 0;
  auto a = std::make_shared<eng::Anim>(actions);
  a->addLink(c, pic, Attr::Index);
  // The span runs from 0.2 to 0.6, so the checks below read the curve at 0.3, 0.5 and 0.6.
  a->setSpan(1 * frame, 3 * frame);  // frames 2 to 4
  a->setTime(1 * frame);
  a->start();
  EXPECT_EQ(pic->v[Attr::Index], 102);
  seconds(0.1);
  EXPECT_EQ(pic->v[Attr::Index], 102);
  seconds(0.2);
  EXPECT_EQ(pic->v[Attr::Index], 103);
  seconds(0.1);
  EXPECT_EQ(pic->v[Attr::Index], 104);  // the span's end shows its last key
  EXPECT_FALSE(a->isBusy());
  // Backwards from where it stopped, at three times the speed.
  a->setMode(PlayMode::Reverse);
  // Each step now takes off 3/60 = 0.05 s: five steps lead from 0.6 to 0.35, which is still
  // picture 102.
  a->setSpeed(3);
  a->start();
  steps(5);  // 0.25 s of anim time
  EXPECT_EQ(pic->v[Attr::Index], 102);
  EXPECT_TRUE(a->isBusy());
  // Eight steps in all cover the 0.4 s of the span, so the anim stops at its start.
  steps(3);
  EXPECT_EQ(pic->v[Attr::Index], 102);
  EXPECT_FALSE(a->isBusy());
}

TEST_F(Anims, AnAnimWhoseTargetIsGoneStops) {
  auto a = anim(curve({{0, 0}, {1, 1}}), Attr::XLoc, false, PlayMode::Loop);
  a->start();
  steps(2);
  // This drops the last owner of the node. The anim finds out when it is next advanced, hence the
  // step before the check.
  node.reset();
  steps(1);
  EXPECT_FALSE(a->isBusy());
}

TEST_F(Anims, TimersCallTheirListenersPerPass) {
  auto looping = std::make_shared<eng::Timer>(actions);
  looping->setSpan(0.5);
  looping->setMode(PlayMode::Loop);
  int loops = 0;
  looping->setListener(TimerEvent::Loop, [&] { ++loops; });
  looping->start();

  auto once = std::make_shared<eng::Timer>(actions);
  once->setSpan(1);
  int onceLoops = 0, onceEnds = 0;
  once->setListener(TimerEvent::Loop, [&] { ++onceLoops; });
  once->setListener(TimerEvent::EndSpan, [&] { ++onceEnds; });
  once->start();
  // With the local pointer gone, the counts checked below can only come from the manager's own
  // reference.
  once.reset();  // a started timer lives on in the manager

  // A delayed call: the first loop event stops the timer and calls the function.
  int delayed = 0;
  {
    auto t = std::make_shared<eng::Timer>(actions);
    t->setSpan(0.25);
    t->setMode(PlayMode::Loop);
    // A shared_ptr captured in the timer's own listener would make the timer own itself and never
    // be freed.
    eng::Timer* raw = t.get();
    t->setListener(TimerEvent::Loop, [raw, &delayed] {
      raw->stop();
      ++delayed;
    });
    t->start();
  }
  // 0.25 s is 15 steps, so after 14 the call must still be waiting.
  steps(14);
  EXPECT_EQ(delayed, 0);
  steps(1);
  EXPECT_EQ(delayed, 1);
  seconds(1.75);  // 2 s in all
  // 120 steps have passed by now, four passes of 0.5 s.
  EXPECT_EQ(loops, 4);
  EXPECT_EQ(onceLoops, 1);
  EXPECT_EQ(onceEnds, 1);
  EXPECT_EQ(delayed, 1);
  EXPECT_EQ(actions.runningCount(), 1u);  // only the looping timer
}

TEST_F(Anims, ActionsAdvanceInStartOrderAndActionsStartedInAStepWaitForTheNext) {
  std::vector<std::string> trace;
  // The span is exactly one step, so each timer adds its name once per step and the trace shows
  // the order of advance.
  auto timer = [&](std::string name) {
    auto t = std::make_shared<eng::Timer>(actions);
    t->setSpan(1.0 / 60);
    t->setMode(PlayMode::Loop);
    t->setListener(TimerEvent::Loop, [&trace, name] { trace.push_back(name); });
    return t;
  };
  auto a = timer("a"), b = timer("b"), c = timer("c");
  // This replaces the listener set by the helper, so c adds its name once and stops.
  c->setListener(TimerEvent::Loop, [&] {
    trace.push_back("c");
    c->stop();
  });
  a->start();
  b->start();
  // a starts c from its listener: c first advances on the next step.
  a->setListener(TimerEvent::Loop, [&] {
    trace.push_back("a");
    // In the second step c has already stopped when a's turn comes; the trace then has five
    // entries, and the size check keeps c from starting again.
    if (!c->isBusy() && trace.size() < 3) c->start();
  });
  steps(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"a", "b"}));
  a->start();  // a restart moves a to the end
  steps(1);
  // In the second step b comes first, then c, which was started during the first, then a, whose
  // restart put it behind both.
  EXPECT_EQ(trace, (std::vector<std::string>{"a", "b", "b", "c", "a"}));
}

TEST_F(Anims, SeeksAndMovesReachTheirValuesAndThreadsWaitForThem) {
  node->setLoc(10, 20);
  auto tint = std::make_shared<Tint>();
  std::vector<std::pair<std::string, double>> trace;
  // The fixture is passed as a pointer parameter, since captures of this temporary lambda would be
  // gone once the thread resumes.
  engine.scheduler().start([](Anims* f, std::shared_ptr<Tint> tone, auto* log) -> Task<> {
    auto& m = f->actions;
    co_await eng::waitFor(eng::seekLoc(m, f->node, 100, -20, 0.5, Ease::SoftEaseIn));
    log->push_back({"seekLoc", f->engine.clock().elapsed()});
    co_await eng::waitFor(eng::moveRot(m, f->node, 90, 0.25, Ease::Linear));
    co_await eng::waitFor(eng::seekScl(m, f->node, 2, 3, 0.25));
    // A move adds to the present value where a seek goes to a fixed one: (2, 3) becomes (1, 2),
    // and with no duration it needs no steps.
    co_await eng::waitFor(eng::moveScl(m, f->node, -1, -1, 0));
    co_await eng::waitFor(eng::seekRot(m, f->node, 45, 0.25));
    co_await eng::waitFor(eng::seekColor(m, tone, 0.5, 0.25, 0, 0, 0.25, Ease::SharpEaseOut));
    log->push_back({"done", f->engine.clock().elapsed()});
  }(this, tint, &trace));
  // The waits add up to 1.5 s, so 3 s is enough for the thread to finish.
  seconds(3);
  ASSERT_EQ(trace.size(), 2u);
  // Started in the first pass, the seek advances from the second step and ends at the 31st.
  EXPECT_NEAR(trace[0].second, 31.0 / 60, 1e-9);
  EXPECT_NEAR(node->getLoc().x, 100, 1e-9);
  EXPECT_NEAR(node->getLoc().y, -20, 1e-9);
  EXPECT_NEAR(node->getRot(), 45, 1e-9);
  EXPECT_NEAR(node->getScl().x, 1, 1e-9);
  EXPECT_NEAR(node->getScl().y, 2, 1e-9);
  EXPECT_NEAR(tint->v[Attr::Red], 0.5, 1e-9);
  EXPECT_NEAR(tint->v[Attr::Green], 0.25, 1e-9);
  EXPECT_NEAR(tint->v[Attr::Alpha], 0, 1e-9);
}

TEST_F(Anims, AFlatMoveTakesItsEndValueAtItsEnd) {
  auto tint = std::make_shared<Tint>();
  auto a = eng::seekColor(actions, tint, 1, 1, 1, 0.2, 0.1, Ease::Flat);
  // 0.1 s is six steps, and the Flat ease keeps alpha at 1 until the last of them.
  steps(5);
  EXPECT_EQ(tint->v[Attr::Alpha], 1);
  steps(1);
  EXPECT_NEAR(tint->v[Attr::Alpha], 0.2, 1e-12);
  EXPECT_FALSE(a->isBusy());
}

TEST_F(Anims, ALaterSeekOfTheSameAttributeWins) {
  auto first = eng::seekLoc(actions, node, 100, 50, 1, Ease::Linear);
  seconds(0.5);
  EXPECT_NEAR(node->getLoc().x, 50, 1e-9);
  // This takes only x away from the first seek. From 50 it reaches 0 in the same step in which the
  // first one brings y to 50.
  auto second = eng::seek(actions, node, {{Attr::XLoc, 0}}, 0.5, Ease::Linear);
  EXPECT_TRUE(first->isBusy());  // it still drives y
  seconds(0.5);
  EXPECT_NEAR(node->getLoc().x, 0, 1e-9);
  EXPECT_NEAR(node->getLoc().y, 50, 1e-9);
  EXPECT_FALSE(first->isBusy());
  EXPECT_FALSE(second->isBusy());
  // A seek that loses its only attribute ends at once.
  auto a = eng::seekRot(actions, node, 90, 1);
  auto b = eng::seekRot(actions, node, -90, 1);
  EXPECT_FALSE(a->isBusy());
  EXPECT_TRUE(b->isBusy());
}

TEST_F(Anims, ASeekOnATargetThatGoesAwayEndsAndReleasesItsWaiter) {
  bool resumed = false;
  auto s = eng::seekLoc(actions, node, 100, 100, 5);
  engine.scheduler().start([](std::shared_ptr<eng::AttrTween> seek, bool* r) -> Task<> {
    co_await eng::waitFor(seek);
    *r = true;
  }(s, &resumed));
  steps(3);
  node.reset();
  // Only a few steps of a 5 s seek have run, so it can end here for no other reason than the lost
  // target.
  steps(2);
  EXPECT_FALSE(s->isBusy());
  EXPECT_TRUE(resumed);
  // Seeking a target that is already gone ends at once.
  std::shared_ptr<eng::Transform> gone;
  EXPECT_FALSE(eng::seekLoc(actions, gone, 1, 1, 1)->isBusy());
}

TEST(ActionManager, RegistersAsTheEnginesServiceAndOutlivedActionsStayInert) {
  eng::Engine engine;
  // Declared outside the block so that the timer outlives its manager.
  std::shared_ptr<eng::Timer> t;
  {
    eng::ActionManager m(engine);
    EXPECT_EQ(engine.service<eng::ActionManager>(), &m);
    t = std::make_shared<eng::Timer>(m);
    t->setMode(PlayMode::Loop);
    t->setSpan(1);
    t->start();
    EXPECT_TRUE(t->isBusy());
  }
  EXPECT_EQ(engine.service<eng::ActionManager>(), nullptr);
  // The manager's end also ends what was still running, so nobody waits on a timer that will not
  // advance.
  EXPECT_FALSE(t->isBusy());
  t->start();  // no manager: nothing happens
  EXPECT_FALSE(t->isBusy());
  // A step without the manager must still work, which shows that the engine no longer calls it.
  engine.step();
}

}  // namespace
