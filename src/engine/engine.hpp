#pragma once
// The engine core: the clock, the scheduler and the per-step work of the other subsystems, which
// they register as hooks in a fixed order of phases.
//
// One simulation step runs, in order: Input (the touch snapshot of the step), Actions (anims,
// timers, physics worlds), Threads (one scheduler pass), Network (HTTP completions), Late.
// Actions run before threads so that an anim or timer started by a thread first advances on the
// next step, like a thread started during a pass.
#include <array>
#include <cstdint>
#include <functional>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/clock.hpp"
#include "engine/scheduler.hpp"

namespace eng {

enum class Phase { Input, Actions, Threads, Network, Late, Count };

class Engine {
 public:
  using Hook = std::function<void(double step)>;
  using HookId = std::uint64_t;

  Engine() = default;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Clock& clock() { return clock_; }
  Scheduler& scheduler() { return scheduler_; }

  HookId addHook(Phase phase, Hook hook);
  void removeHook(HookId id);

  // Subsystems that belong to this engine (the action manager, the input sensor, the mixer, ...)
  // make themselves findable here; a subsystem registers itself in its constructor and removes
  // itself in its destructor. Returns nullptr when none is registered.
  template <class T>
  T* service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }
  template <class T>
  void setService(T* s) {
    if (s)
      services_[std::type_index(typeid(T))] = s;
    else
      services_.erase(std::type_index(typeid(T)));
  }

  // One simulation step.
  void step();
  // Steps for one frame given the wall time since the last one; returns how many ran.
  int frame(double realDelta);

  // The engine of the running game (set by whoever owns it; tests make their own).
  static Engine* instance();
  static void setInstance(Engine* e);

 private:
  struct Entry {
    HookId id;
    Hook hook;
  };
  Clock clock_;
  std::array<std::vector<Entry>, static_cast<std::size_t>(Phase::Count)> hooks_;
  HookId nextId_ = 1;
  std::unordered_map<std::type_index, void*> services_;
  // Declared last so it is destroyed first: the frames of threads still running at shutdown own
  // scenes whose objects remove their hooks and look up services as they go.
  Scheduler scheduler_{clock_};
};

}  // namespace eng
