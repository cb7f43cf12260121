#pragma once
// Steps an engine until a condition holds, for tests whose replies come from a server thread. The
// wait is bounded by wall time so a broken reply fails the test instead of hanging it.
#include <chrono>
#include <functional>
#include <thread>

#include "engine/engine.hpp"

namespace testsupport {

inline bool stepUntil(eng::Engine& engine, const std::function<bool()>& pred,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    engine.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace testsupport
