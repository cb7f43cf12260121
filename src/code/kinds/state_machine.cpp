/*
 * Alternates between two threads so that a running body can start its successor without replacing
 * the coroutine it is executing in. enter stops the thread in use and returns the other, on which
 * goTo runs the new body.
 */
#include "code/kinds/state_machine.hpp"

#include "code/elements/environment.hpp"
#include "code/log.hpp"

namespace game {

// running_ is read from a_, not from the moved-from parameter, which relies on a_ being declared
// before it.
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
    for (auto& s : states_) {
      // Callers may still hold state records. Dropping the body frees whatever it captured, and
      // the null machine makes later script calls do nothing.
      s->dropBody();
      s->machine_ = nullptr;
    }
    states_.clear();
    current_.reset();
  });
}

Thread* StateMachine::enter(std::shared_ptr<StateBase> state) {
  if (!a_ || !b_) return nullptr;  // cleaned up: nothing runs any more
  current_ = std::move(state);
  if (running_ == a_.get()) {
    a_->stop();
    running_ = b_.get();
  } else {
    b_->stop();
    running_ = a_.get();
  }
  return running_;
}

std::shared_ptr<StateMachine> makeStateMachine(Environment& env) {
  auto a = makeThread(env);
  auto b = makeThread(env);
  return env.add(Element::make<StateMachine>(std::move(a), std::move(b)));
}

}  // namespace game
