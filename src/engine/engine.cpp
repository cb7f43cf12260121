#include "engine/engine.hpp"

namespace eng {
namespace {
Engine* g_instance = nullptr;
}

Engine* Engine::instance() { return g_instance; }
void Engine::setInstance(Engine* e) { g_instance = e; }

Engine::HookId Engine::addHook(Phase phase, Hook hook) {
  const HookId id = nextId_++;
  hooks_[static_cast<std::size_t>(phase)].push_back({id, std::move(hook)});
  return id;
}

void Engine::removeHook(HookId id) {
  for (auto& list : hooks_) std::erase_if(list, [id](const Entry& e) { return e.id == id; });
}

void Engine::step() {
  clock_.advance();
  const double dt = clock_.step();
  for (std::size_t p = 0; p < hooks_.size(); ++p) {
    if (static_cast<Phase>(p) == Phase::Threads) scheduler_.pass();
    // Index loop: a hook may add hooks (they run from the next step on).
    auto& list = hooks_[p];
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n && i < list.size(); ++i) {
      auto hook = list[i].hook;  // copy: the hook may remove itself
      hook(dt);
    }
  }
}

int Engine::frame(double realDelta) {
  const int n = clock_.stepsForFrame(realDelta);
  for (int i = 0; i < n; ++i) step();
  return n;
}

}  // namespace eng
