#pragma once
// The StateMachine element. Each state's body runs as a fresh coroutine on the thread that did not
// run the previous state (two threads, A and B, the first state on B). goTo returns to its caller:
// a body that calls goTo runs on to its next yield and is never resumed after it; the new body runs
// when the engine next resumes its threads. (`goto` is a C++ keyword, hence goTo.)
#include <any>
#include <functional>
#include <memory>
#include <vector>

#include "code/elements/element.hpp"
#include "code/kinds/thread.hpp"
#include "engine/task.hpp"

namespace game {

class Environment;
class StateMachine;

using StateArgs = std::vector<std::any>;
using StateBody = std::function<eng::Task<>(const StateArgs&)>;

// A state record made by newState; `script` records (or replaces) its body.
class State {
 public:
  void script(StateBody body);
  void script(std::function<eng::Task<>()> body);

 private:
  friend class StateMachine;
  explicit State(StateMachine* m) : machine_(m) {}
  StateMachine* machine_;
};

class StateMachine : public Element {
 public:
  StateMachine(std::shared_ptr<Thread> a, std::shared_ptr<Thread> b);

  std::shared_ptr<State> newState();
  void goTo(const std::shared_ptr<State>& state, StateArgs args = {});
  // The current state; null before the first goTo.
  std::shared_ptr<State> getState() const { return current_; }

 private:
  friend class State;
  std::shared_ptr<Thread> a_, b_;
  Thread* running_ = nullptr;
  std::vector<std::pair<State*, StateBody>> bodies_;
  std::vector<std::shared_ptr<State>> states_;
  std::shared_ptr<State> current_;
};

// Makes the machine's two threads (registered first) and the machine.
std::shared_ptr<StateMachine> makeStateMachine(Environment& env);

}  // namespace game
