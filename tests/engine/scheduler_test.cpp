// The resume rules that state machines and buttons rely on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/log.hpp"

namespace {

using eng::Task;

struct Fixture : ::testing::Test {
  eng::Engine engine;
  std::vector<std::string> trace;
  void steps(int n) {
    for (int i = 0; i < n; ++i) engine.step();
  }
  Task<> loop(std::string name, int n) {
    for (int i = 0; i < n; ++i) {
      trace.push_back(name + std::to_string(i));
      co_await eng::nextFrame();
    }
  }
};

TEST_F(Fixture, ThreadsResumeInStartOrderAndStartOnTheNextPass) {
  engine.scheduler().start(loop("a", 3));
  engine.scheduler().start(loop("b", 3));
  EXPECT_TRUE(trace.empty());  // nothing runs before the first pass
  steps(2);
  EXPECT_EQ(trace, (std::vector<std::string>{"a0", "b0", "a1", "b1"}));
}

TEST_F(Fixture, ThreadStartedDuringAPassRunsOnTheNextPass) {
  engine.scheduler().start([](Fixture* f) -> Task<> {
    f->trace.push_back("parent");
    f->engine.scheduler().start(f->loop("child", 2));
    co_await eng::nextFrame();
    f->trace.push_back("parent2");
  }(this));
  steps(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"parent"}));
  steps(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"parent", "parent2", "child0"}));
}

TEST_F(Fixture, RestartMovesThreadToTheEndOfTheOrder) {
  auto a = engine.scheduler().start(loop("a", 5));
  engine.scheduler().start(loop("b", 5));
  steps(1);
  a->run(loop("A", 5));
  steps(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"a0", "b0", "b1", "A0"}));
}

TEST_F(Fixture, StopFromInsideRunsToNextSuspensionThenNeverResumes) {
  std::shared_ptr<eng::Thread> self;
  bool destroyed = false;
  struct Guard {
    bool* flag;
    ~Guard() { *flag = true; }
  };
  self = engine.scheduler().start([](Fixture* f, std::shared_ptr<eng::Thread>* me, bool* d) -> Task<> {
    Guard g{d};
    f->trace.push_back("before");
    (*me)->stop();
    f->trace.push_back("after stop");  // still runs
    EXPECT_FALSE(*d);
    co_await eng::nextFrame();
    f->trace.push_back("never");
  }(this, &self, &destroyed));
  steps(3);
  EXPECT_EQ(trace, (std::vector<std::string>{"before", "after stop"}));
  EXPECT_TRUE(destroyed);  // the frame went away at its suspension
  EXPECT_FALSE(self->isBusy());
}

TEST_F(Fixture, StopOfSuspendedThreadDestroysItsFrameAtOnce) {
  bool destroyed = false;
  struct Guard {
    bool* flag;
    ~Guard() { *flag = true; }
  };
  auto t = engine.scheduler().start([](bool* d) -> Task<> {
    Guard g{d};
    for (;;) co_await eng::nextFrame();
  }(&destroyed));
  steps(2);
  EXPECT_FALSE(destroyed);
  t->stop();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(engine.scheduler().liveCount(), 0u);
}

// A state machine's goto: thread A's body starts B and goes on to its next yield.
TEST_F(Fixture, RunningAnotherThreadFromABodyLetsTheBodyFinishItsStatements) {
  auto a = engine.scheduler().makeThread();
  auto b = engine.scheduler().makeThread();
  b->run([](Fixture* f, std::shared_ptr<eng::Thread> other, std::shared_ptr<eng::Thread> self) -> Task<> {
    f->trace.push_back("S1");
    self->stop();
    other->run(f->loop("S2-", 2));
    f->trace.push_back("S1 tail");
    co_await eng::nextFrame();
    f->trace.push_back("S1 resumed");
  }(this, a, b));
  steps(3);
  EXPECT_EQ(trace, (std::vector<std::string>{"S1", "S1 tail", "S2-0", "S2-1"}));
}

TEST_F(Fixture, RestartingItselfReplacesTheBodyWithoutLosingTheNewOne) {
  auto t = engine.scheduler().makeThread();
  t->run([](Fixture* f, eng::Thread* self) -> Task<> {
    f->trace.push_back("old");
    self->run(f->loop("new", 2));
    co_await eng::nextFrame();
    f->trace.push_back("old resumed");
  }(this, t.get()));
  steps(3);
  EXPECT_EQ(trace, (std::vector<std::string>{"old", "new0", "new1"}));
}

TEST_F(Fixture, WaitSecondsYieldsAtLeastOnceAndCountsSimulatedTime) {
  struct Case {
    double seconds;
    int passesUntilDone;
  };
  // 1/60 s steps; waitSeconds(0) yields once.
  for (Case c : {Case{0, 1}, Case{1.0 / 60.0, 1}, Case{0.5, 30}, Case{1.0, 60}}) {
    eng::Engine e;
    e.clock().setMode(eng::StepMode::Fixed60);
    bool started = false, done = false;
    e.scheduler().start([](double s, bool* st, bool* dn) -> Task<> {
      *st = true;
      co_await eng::waitSeconds(s);
      *dn = true;
    }(c.seconds, &started, &done));
    e.step();  // first pass: the body starts and waits
    ASSERT_TRUE(started);
    int passes = 0;
    while (!done && passes < 1000) {
      e.step();
      ++passes;
    }
    EXPECT_EQ(passes, c.passesUntilDone) << "seconds " << c.seconds;
  }
}

TEST_F(Fixture, NestedTasksReturnValuesAndPropagateErrors) {
  auto inner = [](int v) -> Task<int> {
    co_await eng::nextFrame();
    co_return v * 2;
  };
  auto failing = []() -> Task<int> {
    co_await eng::nextFrame();
    throw std::runtime_error("boom");
  };
  int got = 0;
  bool caught = false;
  engine.scheduler().start([](auto nested, auto throwing, int* g, bool* c) -> Task<> {
    *g = co_await nested(21);
    try {
      co_await throwing();
    } catch (const std::runtime_error& e) {
      *c = std::string(e.what()) == "boom";
    }
  }(inner, failing, &got, &caught));
  steps(5);
  EXPECT_EQ(got, 42);
  EXPECT_TRUE(caught);
}

TEST_F(Fixture, AnErrorEndsOnlyItsThreadAndIsLogged) {
  eng::LogCapture log;
  engine.scheduler().start([]() -> Task<> {
    co_await eng::nextFrame();
    throw std::runtime_error("thread failed");
  }());
  engine.scheduler().start(loop("ok", 4));
  steps(4);
  EXPECT_TRUE(log.contains("thread failed"));
  EXPECT_EQ(trace, (std::vector<std::string>{"ok0", "ok1", "ok2", "ok3"}));
}

TEST_F(Fixture, EventWakesEveryWaiterOnTheNextPass) {
  eng::Event ev;
  int woke = 0;
  for (int i = 0; i < 2; ++i)
    engine.scheduler().start([](eng::Event* e, int* w) -> Task<> {
      co_await e->wait();
      ++*w;
    }(&ev, &woke));
  steps(3);
  EXPECT_EQ(woke, 0);
  ev.raise();
  steps(1);
  EXPECT_EQ(woke, 2);
}

// A coroutine bound to its owner holds it weakly: the owner released while the coroutine waits is
// freed at once, and the next pass ends the coroutine without touching it (nor its wait's test).
struct Owner {
  std::vector<std::string>* trace;
};

Task<> touchEveryPass(eng::Owned<Owner> o) {
  for (;;) {
    o->trace->push_back("touch");
    // A local, not a temporary of the co_await: GCC 12 destroys a lambda temporary there twice when
    // the frame goes while suspended on it.
    auto test = eng::waitUntil([o] {
      o->trace->push_back("test");
      return true;
    });
    co_await test;
  }
}

TEST_F(Fixture, ABoundThreadEndsWhenItsOwnerIsReleasedWhileItWaits) {
  auto owner = std::make_shared<Owner>(Owner{&trace});
  std::weak_ptr<Owner> weak = owner;
  auto t = engine.scheduler().start(eng::boundTo(weak, touchEveryPass(weak)));
  steps(2);
  EXPECT_EQ(trace, (std::vector<std::string>{"touch", "test", "touch"}));
  owner.reset();
  EXPECT_TRUE(weak.expired());  // the waiting coroutine kept no hold on it
  steps(2);
  EXPECT_EQ(trace.size(), 3u);
  EXPECT_FALSE(t->isBusy());
}

TEST_F(Fixture, ABoundThreadNeverStartsWhenItsOwnerIsGoneBeforeItsFirstPass) {
  auto owner = std::make_shared<Owner>(Owner{&trace});
  auto t = engine.scheduler().start(eng::boundTo(owner, touchEveryPass(owner)));
  owner.reset();
  steps(2);
  EXPECT_TRUE(trace.empty());
  EXPECT_FALSE(t->isBusy());
}

// While a bound thread runs it holds its owner: a body that drops the last other hold goes on
// safely to its next suspension, and the owner goes when the pass is done with the thread.
TEST_F(Fixture, ABoundThreadHoldsItsOwnerUntilItsNextSuspension) {
  auto owner = std::make_shared<Owner>(Owner{&trace});
  std::weak_ptr<Owner> weak = owner;
  auto t =
      engine.scheduler().start(eng::boundTo(weak, [](eng::Owned<Owner> o, std::shared_ptr<Owner>* outside) -> Task<> {
        outside->reset();
        o->trace->push_back("still here");
        co_await eng::nextFrame();
        o->trace->push_back("never");
      }(weak, &owner)));
  steps(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"still here"}));
  EXPECT_TRUE(weak.expired());
  steps(1);
  EXPECT_EQ(trace.size(), 1u);
  EXPECT_FALSE(t->isBusy());
}

// A thread still running when the engine goes holds objects that unhook themselves and use services
// from their destructors: those must still find the engine whole.
TEST(EngineShutdown, ThreadFramesDieWhileHooksAndServicesStillExist) {
  struct Unhooks {
    Unhooks(eng::Engine& e, bool* saw)
        : engine(e), hook(e.addHook(eng::Phase::Actions, [](double) {})), sawService(saw) {}
    Unhooks(const Unhooks&) = delete;
    eng::Engine& engine;
    eng::Engine::HookId hook;
    bool* sawService;
    ~Unhooks() {
      *sawService = engine.service<int>() != nullptr;
      engine.removeHook(hook);
    }
  };
  bool sawService = false;
  int service = 7;
  {
    eng::Engine engine;
    engine.setService(&service);
    auto holder = std::make_shared<Unhooks>(engine, &sawService);
    engine.scheduler().start([](std::shared_ptr<Unhooks> h) -> Task<> {
      for (;;) {
        (void)h;
        co_await eng::nextFrame();
      }
    }(std::move(holder)));
    engine.step();
  }
  EXPECT_TRUE(sawService);
}

TEST(Clock, ModesAndReset) {
  eng::Clock c;
  c.setMode(eng::StepMode::Fixed30);
  EXPECT_EQ(c.stepsForFrame(5.0), 1);  // not real time: one step per frame
  c.advance();
  EXPECT_DOUBLE_EQ(c.elapsed(), 1.0 / 30.0);

  c.setRealTime(true);
  EXPECT_EQ(c.stepsForFrame(2.5 / 30.0), 2);  // catches up
  EXPECT_EQ(c.stepsForFrame(10.0), eng::Clock::kMaxCatchUpSteps);
  c.requestReset();
  EXPECT_EQ(c.stepsForFrame(10.0), 1);  // a long load is not caught up

  c.setMode(eng::StepMode::Variable);
  c.stepsForFrame(0.02);
  EXPECT_DOUBLE_EQ(c.step(), 0.02);
  c.stepsForFrame(3.0);
  EXPECT_DOUBLE_EQ(c.step(), eng::Clock::kMaxVariableStep);
}

}  // namespace
