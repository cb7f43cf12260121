#pragma once
// The game context of a hand-stepped test engine: the engine at the fixed 1/60 s step and the
// services a test gives it, installed as the running game's (the framework reaches them through
// the context). The caller uninstalls both at its end.
#include <memory>

#include "code/context.hpp"
#include "engine/engine.hpp"

namespace eng {
class ActionManager;
class TouchSensor;
}  // namespace eng
namespace lua {
class Runtime;
}  // namespace lua

namespace testsupport {

struct ContextParts {
  eng::ActionManager* actions = nullptr;
  eng::TouchSensor* touch = nullptr;
  lua::Runtime* lua = nullptr;
  std::shared_ptr<game::Navigator> nav;
};

inline void installFixedStepContext(game::GameContext& ctx, eng::Engine& engine, const ContextParts& parts) {
  eng::Engine::setInstance(&engine);
  engine.clock().setMode(eng::StepMode::Fixed60);
  ctx.engine = &engine;
  ctx.actions = parts.actions;
  ctx.touch = parts.touch;
  ctx.lua = parts.lua;
  ctx.nav = parts.nav;
  game::GameContext::setCurrent(&ctx);
}

}  // namespace testsupport
