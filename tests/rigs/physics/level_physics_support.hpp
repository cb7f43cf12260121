#pragma once
// A scene with the engine and context a level's physics rigs need, a GameplayWorld stepped by
// hand, and a stand-in wolf: a 64 x 64 dynamic box whose fixture has the wolf's category.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "code/context.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/navigator.hpp"
#include "code/kinds/box2d_world.hpp"
#include "code/kinds/sprite.hpp"
#include "engine/anim/action_manager.hpp"
#include "engine/engine.hpp"
#include "rigs/level/gameplay_level.hpp"
#include "rigs/level/gameplay_world.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/shell_context.hpp"

namespace testing_level {

// A scene that is a level to its rigs: it records the effects they emit and the score.
struct LevelScene : game::Scene, game::GameplayLevel {
  struct Emit {
    std::string key;
    double x, y;
  };
  std::vector<Emit> emits;
  int score = 0;
  void setEffectLayer(std::string_view, const std::shared_ptr<game::Layer>&) override {}
  void emitEffect(std::string_view key, double x, double y) override { emits.push_back({std::string(key), x, y}); }
  void addScore(int points) override { score += points; }
  // The effects that follow a parent now, by key.
  std::map<std::string, std::shared_ptr<eng::Transform>> follows;
  void followEffect(std::string_view key, const std::shared_ptr<eng::Transform>& parent) override {
    if (parent)
      follows[std::string(key)] = parent;
    else
      follows.erase(std::string(key));
  }
};

struct LevelPhysics : ::testing::Test {
  eng::Engine engine;
  eng::ActionManager actions{engine};
  game::ShellContext ctx;
  game::Navigator nav;
  std::shared_ptr<LevelScene> scene;
  std::shared_ptr<game::GameplayWorld> world;
  std::shared_ptr<game::Layer> layer;

  LevelPhysics() {
    eng::Engine::setInstance(&engine);
    ctx.engine = &engine;
    ctx.actions = &actions;
    ctx.soundOn = false;
    game::GameContext::setCurrent(&ctx);
    scene = game::Scene::create<LevelScene>(&nav);
    world = game::makeGameplayWorld(env(), false);
    scene->world = world;
    layer = game::makeLayer(env());
  }
  ~LevelPhysics() override {
    scene->cleanUp();
    game::GameContext::setCurrent(nullptr);
    eng::Engine::setInstance(nullptr);
  }
  game::Environment& env() { return scene->env(); }
  void steps(int n) {
    for (int i = 0; i < n; ++i) world->step(1.0 / 60);
  }

  struct Wolf {
    std::shared_ptr<game::Sprite> sprite;
    std::shared_ptr<game::PhysicsFixture> fixture;
    eng::Body& body() { return *sprite->physics->body; }
  };
  Wolf wolf(double x, double y) {
    Wolf w;
    w.sprite = game::makeSpriteWithPhysics(env());
    w.sprite->physics->setWorld(world);
    w.sprite->physics->setBodyType(eng::BodyType::Dynamic);
    w.sprite->physics->setLoc(x, y);
    w.fixture = w.sprite->physics->addRect({64, 64});
    w.fixture->fixture->setDensity(1);
    w.fixture->setFilter(game::PHYSICS_CATEGORY_WOLF, game::PHYSICS_MASK_WOLF);
    return w;
  }
};

}  // namespace testing_level
