#pragma once
// Advances the started actions of one engine once per simulation step, from its Actions phase.
// It registers itself as the engine's ActionManager service while it exists.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine.hpp"

namespace eng {

class Action;

class ActionManager {
 public:
  explicit ActionManager(Engine& engine);
  ~ActionManager();
  ActionManager(const ActionManager&) = delete;
  ActionManager& operator=(const ActionManager&) = delete;

  // Advances every action that was running when the pass began, in start order.
  void update(double dt);

  // Number of running actions.
  std::size_t runningCount() const;

  // Visits each running action in start order (the seeks use it to take over attributes).
  template <class F>
  void forEachRunning(F&& f) const {
    for (const auto& e : entries_)
      if (isLive(e)) f(*e.action);
  }

  // The manager of the running game's engine; nullptr when there is none.
  static ActionManager* current();

 private:
  friend class Action;
  struct Entry {
    std::shared_ptr<Action> action;
    std::uint64_t generation;
  };
  static bool isLive(const Entry& e);
  void enqueue(const std::shared_ptr<Action>& a);

  Engine& engine_;
  Engine::HookId hook_;
  std::vector<Entry> entries_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  bool inUpdate_ = false;
};

}  // namespace eng
