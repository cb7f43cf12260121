#pragma once
// The StateMachine element. Each state's body runs as a fresh coroutine on the thread that did not
// run the previous state (two threads, A and B, the first state on B). goTo returns to its caller:
// a body that calls goTo runs on to its next yield and is never resumed after it; the new body runs
// when the engine next resumes its threads. (`goto` is a C++ keyword, hence goTo.)
//
// A state takes its own arguments: a StateOf<double, bool> is entered with goTo(state, y, on) and
// its body is a coroutine of (double, bool), checked by the compiler. State is the state of none.
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "code/elements/element.hpp"
#include "code/kinds/state_fwd.hpp"
#include "code/kinds/thread.hpp"
#include "engine/task.hpp"

namespace game {

class Environment;

// What every state record is to its machine: which machine, and a body to drop at clean-up.
class StateBase {
 public:
  virtual ~StateBase() = default;
  StateBase(const StateBase&) = delete;
  StateBase& operator=(const StateBase&) = delete;

 protected:
  explicit StateBase(StateMachine* m) : machine_(m) {}
  StateMachine* machine_;

 private:
  friend class StateMachine;
  virtual void dropBody() = 0;
};

// A state record made by newState<Args...>; `script` records (or replaces) its body.
template <class... Args>
class StateOf : public StateBase {
 public:
  using Body = std::function<eng::Task<>(Args...)>;
  // Nothing once the machine is cleaned up.
  void script(Body body) {
    if (machine_) body_ = std::move(body);
  }

 private:
  friend class StateMachine;
  explicit StateOf(StateMachine* m) : StateBase(m) {}
  void dropBody() override { body_ = nullptr; }
  Body body_;
};

class StateMachine : public Element {
 public:
  StateMachine(std::shared_ptr<Thread> a, std::shared_ptr<Thread> b);

  template <class... Args>
  std::shared_ptr<StateOf<Args...>> newState() {
    auto s = std::shared_ptr<StateOf<Args...>>(new StateOf<Args...>(this));
    states_.push_back(s);
    return s;
  }
  // Enters the state with its arguments (a state without a body stops the running one only).
  template <class... Args>
  void goTo(const std::shared_ptr<StateOf<Args...>>& state, std::type_identity_t<Args>... args) {
    if (Thread* t = enter(state)) t->run(runBody<Args...>(state->body_, std::move(args)...));
  }
  // The current state; null before the first goTo.
  std::shared_ptr<StateBase> getState() const { return current_; }

 private:
  // Makes the state current and stops the running body; the thread the new body runs on, or null
  // once the machine is cleaned up.
  Thread* enter(std::shared_ptr<StateBase> state);
  template <class... Args>
  static eng::Task<> runBody(std::function<eng::Task<>(Args...)> body, Args... args) {
    if (body) co_await body(std::move(args)...);
  }

  std::shared_ptr<Thread> a_, b_;
  Thread* running_ = nullptr;
  std::vector<std::shared_ptr<StateBase>> states_;
  std::shared_ptr<StateBase> current_;
};

// Makes the machine's two threads (registered first) and the machine.
std::shared_ptr<StateMachine> makeStateMachine(Environment& env);

}  // namespace game
