#pragma once
// A scene of its own with an engine, an action manager and a game context (UI scale 1.5 by 1.2,
// sound off), for tests of the element kinds and mixins.
#include <gtest/gtest.h>

#include <memory>

#include "code/context.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/scene.hpp"
#include "engine/anim/action_manager.hpp"
#include "engine/engine.hpp"

namespace testsupport {

struct KindsFixture : ::testing::Test {
  eng::Engine engine;
  eng::ActionManager actions{engine};
  game::GameContext ctx;
  game::Navigator nav;
  std::shared_ptr<game::Scene> scene;
  KindsFixture() {
    eng::Engine::setInstance(&engine);
    ctx.engine = &engine;
    ctx.actions = &actions;
    ctx.soundOn = false;
    ctx.screen.logical.uiScaleX = 1.5;
    ctx.screen.logical.uiScaleY = 1.2;
    game::GameContext::setCurrent(&ctx);
    scene = game::Scene::create(&nav);
  }
  ~KindsFixture() override {
    scene->cleanUp();
    game::GameContext::setCurrent(nullptr);
    eng::Engine::setInstance(nullptr);
  }
  game::Environment& env() { return scene->env(); }
};

}  // namespace testsupport
