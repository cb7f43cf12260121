#include "engine/physics/physics_world.hpp"

#include <box2d/box2d.h>

#include <chrono>

#include "engine/physics/internal/contact_dispatch.hpp"

namespace eng {

PhysicsWorld::PhysicsWorld(double unitsPerMetre)
    : upm_(unitsPerMetre > 0 ? unitsPerMetre : kDefaultUnitsPerMetre),
      world_(std::make_unique<b2World>(b2Vec2(0, -10))),
      dispatch_(std::make_unique<ContactDispatch>()) {
  world_->SetContactListener(dispatch_.get());
  world_->SetAutoClearForces(true);
}

PhysicsWorld::PhysicsWorld(Engine& engine, double unitsPerMetre) : PhysicsWorld(unitsPerMetre) {
  engine_ = &engine;
  hook_ = engine.addHook(Phase::Actions, [this](double dt) {
    if (running_) step(dt);
  });
}

PhysicsWorld::~PhysicsWorld() {
  if (engine_) engine_->removeHook(hook_);
  auto pending = std::move(deferred_);
  for (Body* b : bodies_) b->detach();
  bodies_.clear();
  pending.clear();  // may release the last references to bodies; they are detached already
  world_->SetContactListener(nullptr);
  world_.reset();
}

void PhysicsWorld::setGravity(double x, double y) { world_->SetGravity(b2Vec2(float(x), float(y))); }

Vec2 PhysicsWorld::getGravity() const {
  const b2Vec2 g = world_->GetGravity();
  return {g.x, g.y};
}

void PhysicsWorld::setIterations(int velocity, int position) {
  velocityIterations_ = velocity;
  positionIterations_ = position;
}

void PhysicsWorld::step(double dt) {
  if (isLocked()) return;  // a step from inside a contact handler
  const auto t0 = std::chrono::steady_clock::now();
  lockedCall([&] { world_->Step(float(dt), velocityIterations_, positionIterations_); });
  syncNodes();
  stepSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void PhysicsWorld::runOrDefer(std::function<void()> fn) {
  if (isLocked())
    defer(std::move(fn));
  else
    fn();
}

void PhysicsWorld::runDeferred() {
  if (flushing_) return;  // the running flush picks up what is added
  flushing_ = true;
  // Index loop: what runs may defer more (end-contact handlers of a body being destroyed).
  for (std::size_t i = 0; i < deferred_.size(); ++i) {
    auto fn = std::move(deferred_[i]);
    fn();
  }
  deferred_.clear();
  flushing_ = false;
}

void PhysicsWorld::syncNodes() {
  // The physics engine's own list, which its step has just walked, so only awake bodies reach
  // their wrappers; a body whose wrapper is gone carries no pointer back.
  for (b2Body* raw = world_->GetBodyList(); raw; raw = raw->GetNext())
    if (raw->IsAwake())
      if (auto* b = reinterpret_cast<Body*>(raw->GetUserData().pointer)) b->syncNode();
}

std::shared_ptr<Body> PhysicsWorld::createBody(BodyType type, double x, double y, double degrees) {
  auto b = std::make_shared<Body>(*this, type, x, y, degrees);
  runOrDefer([w = std::weak_ptr<Body>(b)] {
    if (auto body = w.lock(); body && !body->isGone()) body->join();
  });
  return b;
}

int PhysicsWorld::bodyCount() const { return world_->GetBodyCount(); }

}  // namespace eng
