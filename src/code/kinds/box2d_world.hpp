#pragma once
// The Box2DWorld element: the engine's physics world.
#include <memory>

#include "code/elements/element.hpp"
#include "engine/physics/physics_world.hpp"

namespace game {

class Environment;

class Box2DWorld : public eng::PhysicsWorld, public Element {
 public:
  explicit Box2DWorld(eng::Engine& e);
};

std::shared_ptr<Box2DWorld> makeBox2DWorld(Environment& env);

}  // namespace game
