// State machine goTo semantics that the play state machine and the cannons rely on.
#include "code/kinds/state_machine.hpp"

#include <gtest/gtest.h>

#include "code/elements/scene.hpp"
#include "engine/engine.hpp"
#include "support/installed_engine.hpp"

namespace {

// Runs state bodies as coroutines on an engine stepped by hand and compares the trace or tick
// count they leave, which shows both the order and the number of resumptions. Tests make a machine
// in the fixture's scene, give its states scripts, call goTo and then step. The engine is
// installed before the constructor makes the scene, and the destructor cleans the scene up while
// that engine still exists.
struct StateMachineTest : ::testing::Test {
  eng::Engine engine;
  std::shared_ptr<game::Scene> scene;
  std::vector<std::string> trace;
  testsupport::InstalledEngine installed{engine};
  StateMachineTest() { scene = game::Scene::create(nullptr); }
  ~StateMachineTest() override { scene->cleanUp(); }
  void steps(int n) {
    for (int i = 0; i < n; ++i) engine.step();
  }
};

TEST_F(StateMachineTest, GoToFromInsideABodyFinishesItsStatementsAndNeverResumesIt) {
  auto sm = game::makeStateMachine(scene->env());
  auto s1 = sm->newState();
  auto s2 = sm->newState();
  s1->script([this, sm, s2]() -> eng::Task<> {
    trace.push_back("S1 start");
    co_await eng::nextFrame();
    sm->goTo(s2);
    EXPECT_EQ(sm->getState(), s2);  // current from the moment goTo is called
    trace.push_back("S1 after goTo");
    co_await eng::nextFrame();
    trace.push_back("S1 resumed");
  });
  s2->script([this]() -> eng::Task<> {
    for (;;) {
      trace.push_back("S2");
      co_await eng::nextFrame();
    }
  });
  EXPECT_EQ(sm->getState(), nullptr);
  sm->goTo(s1);
  steps(4);
  // Four steps leave four entries. "S1 resumed" is absent because the wait after goTo is never
  // continued.
  EXPECT_EQ(trace, (std::vector<std::string>{"S1 start", "S1 after goTo", "S2", "S2"}));
}

TEST_F(StateMachineTest, GoToTheCurrentStateRestartsItsBodyAndArgumentsArrive) {
  auto sm = game::makeStateMachine(scene->env());
  auto s = sm->newState<int, std::string>();
  s->script([this](int n, std::string word) -> eng::Task<> {
    trace.push_back("run " + std::to_string(n) + " " + word);
    for (;;) co_await eng::nextFrame();
  });
  sm->goTo(s, 1, "a");
  steps(2);
  sm->goTo(s, 2, "b");
  steps(2);
  // The body writes only on entry and then loops, so the second entry proves a restart with the
  // new arguments.
  EXPECT_EQ(trace, (std::vector<std::string>{"run 1 a", "run 2 b"}));
}

TEST_F(StateMachineTest, ThreadsAreRegisteredBeforeTheMachineAndStopAtCleanUp) {
  auto sm = game::makeStateMachine(scene->env());
  auto kinds = std::vector<std::string>{};
  for (auto& e : scene->elements()) kinds.push_back(e->kind());
  // makeStateMachine adds its two threads ahead of the machine, and the scene keeps that order.
  EXPECT_EQ(kinds, (std::vector<std::string>{"thread", "thread", "state machine"}));
  auto s = sm->newState();
  int ticks = 0;
  s->script([&ticks]() -> eng::Task<> {
    for (;;) {
      ++ticks;
      co_await eng::nextFrame();
    }
  });
  sm->goTo(s);
  steps(3);
  scene->cleanUp();
  steps(3);
  // One tick for each of the three steps before the clean-up and none for the three after it.
  EXPECT_EQ(ticks, 3);
  sm->goTo(s);  // after clean-up: nothing runs
  steps(2);
  EXPECT_EQ(ticks, 3);
}

}  // namespace
