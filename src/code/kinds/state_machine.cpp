#include "code/kinds/state_machine.hpp"

#include "code/elements/environment.hpp"
#include "code/log.hpp"

namespace game {

void State::script(StateBody body) {
  if (!machine_) return;
  for (auto& [s, b] : machine_->bodies_)
    if (s == this) {
      b = std::move(body);
      return;
    }
  machine_->bodies_.emplace_back(this, std::move(body));
}

void State::script(std::function<eng::Task<>()> body) {
  script(StateBody([body = std::move(body)](const StateArgs&) { return body(); }));
}

StateMachine::StateMachine(std::shared_ptr<Thread> a, std::shared_ptr<Thread> b)
    : Element("state machine"), a_(std::move(a)), b_(std::move(b)), running_(a_.get()) {
  addCleanUpPart([this] {
    log::res("cleanUp state machine");
    if (a_) a_->stop();
    if (b_) b_->stop();
    if (running_) running_->stop();
    a_.reset();
    b_.reset();
    running_ = nullptr;
    for (auto& s : states_) s->machine_ = nullptr;
    bodies_.clear();
    states_.clear();
    current_.reset();
  });
}

std::shared_ptr<State> StateMachine::newState() {
  auto s = std::shared_ptr<State>(new State(this));
  states_.push_back(s);
  return s;
}

void StateMachine::goTo(const std::shared_ptr<State>& state, StateArgs args) {
  if (!a_ || !b_) return;  // cleaned up: nothing runs any more
  current_ = state;
  if (running_ == a_.get()) {
    a_->stop();
    running_ = b_.get();
  } else {
    b_->stop();
    running_ = a_.get();
  }
  StateBody body;
  for (auto& [s, b] : bodies_)
    if (s == state.get()) body = b;
  running_->run([](StateBody body, StateArgs args) -> eng::Task<> {
    if (body) co_await body(args);
  }(std::move(body), std::move(args)));
}

std::shared_ptr<StateMachine> makeStateMachine(Environment& env) {
  auto a = makeThread(env);
  auto b = makeThread(env);
  return env.add(Element::make<StateMachine>(std::move(a), std::move(b)));
}

}  // namespace game
