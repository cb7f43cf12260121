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

// Runs one job on a new thread of the environment's current container. When the job ends the
// thread leaves its container, so a job started at every shot, kill or pause does not keep its
// thread until the scene ends; a job stopped before its end goes with the scene.
std::shared_ptr<Thread> runOnce(Environment& env, eng::Task<> job);

}  // namespace game
