#pragma once
// The Thread element: an engine coroutine thread, resumed once per frame.
#include <memory>

#include "code/elements/element.hpp"
#include "engine/scheduler.hpp"

namespace game {

class Environment;

class Thread : public eng::Thread, public Element {
 public:
  explicit Thread(eng::Scheduler& s);
};

// Makes a thread registered in the environment's current container.
std::shared_ptr<Thread> makeThread(Environment& env);

}  // namespace game
