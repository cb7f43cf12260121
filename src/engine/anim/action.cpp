#include "engine/anim/action.hpp"

#include "engine/anim/action_manager.hpp"

namespace eng {

Action::Action(ActionManager& manager) : manager_(&manager), managerAlive_(manager.alive_) {}

Action::~Action() = default;

ActionManager* Action::manager() const { return managerAlive_.expired() ? nullptr : manager_; }

void Action::start() {
  ActionManager* m = manager();
  if (!m) return;
  ++generation_;
  running_ = true;
  paused_ = false;
  onStart();
  // onStart may have ended the action at once (a seek whose target is gone).
  if (running_) m->enqueue(shared_from_this());
}

void Action::stop() {
  ++generation_;
  running_ = false;
}

void Action::finish() {
  ++generation_;
  running_ = false;
  if (onFinish_) {
    auto fn = onFinish_;  // copy: the listener may replace itself
    fn();
  }
}

}  // namespace eng
