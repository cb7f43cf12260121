#include "engine/anim/action_manager.hpp"

#include <algorithm>

#include "engine/anim/action.hpp"

namespace eng {

ActionManager::ActionManager(Engine& engine) : engine_(engine) {
  hook_ = engine_.addHook(Phase::Actions, [this](double dt) { update(dt); });
  engine_.setService<ActionManager>(this);
}

ActionManager::~ActionManager() {
  engine_.removeHook(hook_);
  if (engine_.service<ActionManager>() == this) engine_.setService<ActionManager>(nullptr);
  // Actions that outlive the manager can no longer start; running ones end here.
  alive_.reset();
  auto entries = std::move(entries_);
  for (auto& e : entries)
    if (isLive(e)) e.action->stop();
}

ActionManager* ActionManager::current() {
  Engine* e = Engine::instance();
  return e ? e->service<ActionManager>() : nullptr;
}

bool ActionManager::isLive(const Entry& e) { return e.action->running_ && e.action->generation_ == e.generation; }

void ActionManager::enqueue(const std::shared_ptr<Action>& a) { entries_.push_back({a, a->generation_}); }

std::size_t ActionManager::runningCount() const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), isLive));
}

void ActionManager::update(double dt) {
  if (inUpdate_) return;  // an explicit update from inside a listener would reorder the pass
  inUpdate_ = true;
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Entry e = entries_[i];  // copy: steps may start actions and reallocate the list
    if (!isLive(e) || e.action->paused_) continue;
    e.action->step(dt);
  }
  std::erase_if(entries_, [](const Entry& e) { return !isLive(e); });
  inUpdate_ = false;
}

}  // namespace eng
