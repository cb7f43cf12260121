/*
 * Builds the physics world on the context's engine and registers it with the environment; its
 * clean-up part stops the world before the release is logged.
 */
#include "code/kinds/box2d_world.hpp"

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/log.hpp"
#include "engine/log.hpp"

namespace game {

Box2DWorld::Box2DWorld(eng::Engine& e) : eng::PhysicsWorld(e), Element("box2d world") {
  addCleanUpPart([this] {
    eng::logLine("!! HERE !! WE !! ARE !!");
    stop();
    log::res("cleanUp box2DWorld");
  });
}

std::shared_ptr<Box2DWorld> makeBox2DWorld(Environment& env) {
  return env.add(Element::make<Box2DWorld>(*ctx().engine));
}

}  // namespace game
