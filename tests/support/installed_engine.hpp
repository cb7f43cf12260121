#pragma once
// Installs an engine as the running one for a test: the engine instance and a game context that
// names it (the framework reaches the engine through the context).
#include "code/context.hpp"
#include "engine/engine.hpp"

namespace testsupport {

struct InstalledEngine {
  game::GameContext ctx;
  explicit InstalledEngine(eng::Engine& e) {
    eng::Engine::setInstance(&e);
    ctx.engine = &e;
    game::GameContext::setCurrent(&ctx);
  }
  ~InstalledEngine() {
    if (game::GameContext::current() == &ctx) game::GameContext::setCurrent(nullptr);
    eng::Engine::setInstance(nullptr);
  }
  InstalledEngine(const InstalledEngine&) = delete;
  InstalledEngine& operator=(const InstalledEngine&) = delete;
};

}  // namespace testsupport
