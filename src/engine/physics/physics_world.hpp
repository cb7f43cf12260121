#pragma once
// A physics world over Box2D, in world units.
//
// Units at this interface: positions and sizes in world units (unitsPerMetre of them make one
// physics metre: 100 for the game's levels); linear velocities in world units per second; linear
// impulses and forces in kg world-units per second (squared for forces); angles in degrees,
// counter-clockwise, and angular velocities in degrees per second. Gravity, masses, rotational
// inertia, torques, angular impulses, damping, density, friction, restitution and the normal impulse
// that contact handlers read are the physics engine's own (metres, kilograms, seconds).
//
// Box2D forbids changing the world during its step. Here a body, fixture or setting changed from a
// contact handler (or while bodies are being destroyed) takes effect right after the step, in the
// order asked; a body or fixture made then exists as an object at once and joins the world after the
// step. A destroyed body or fixture is marked destroyed at once: its handlers fall silent, while the
// fixtures it touched still get their end-contact reports when it leaves the world.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/engine.hpp"
#include "engine/physics/body.hpp"

class b2World;

namespace eng {

class ContactDispatch;

class PhysicsWorld {
 public:
  static constexpr double kDefaultUnitsPerMetre = 100;

  // A world that is stepped explicitly with step().
  explicit PhysicsWorld(double unitsPerMetre = kDefaultUnitsPerMetre);
  // A world that steps in the engine's Actions phase while it is started.
  explicit PhysicsWorld(Engine& engine, double unitsPerMetre = kDefaultUnitsPerMetre);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Metres per second squared, handed to the physics engine as given.
  void setGravity(double x, double y);
  Vec2 getGravity() const;
  void setIterations(int velocity, int position);

  void start() { running_ = true; }
  void stop() { running_ = false; }
  bool isRunning() const { return running_; }

  // One step of dt seconds (also while stopped); deferred changes run right after it.
  void step(double dt);
  // True during a step and while the physics engine reports the end of contacts of a body or
  // fixture being destroyed: changes made then are deferred.
  bool isLocked() const { return locked_ > 0; }
  // Runs fn now, or right after the step when called during one (a handler that lets a contact
  // act in its step and removes the body only after it).
  void afterStep(std::function<void()> fn) { runOrDefer(std::move(fn)); }

  std::shared_ptr<Body> createBody(BodyType type, double x = 0, double y = 0, double degrees = 0);
  // Bodies in the physics engine's world now.
  int bodyCount() const;
  // Seconds spent in step() so far: the physics engine's step with the contact handlers it calls,
  // the changes deferred to after it and the bodies' nodes following them (what a benchmark sets
  // against a bare step of the same bodies).
  double stepSeconds() const { return stepSeconds_; }

  double unitsPerMetre() const { return upm_; }
  double toMetres(double units) const { return units / upm_; }
  double toUnits(double metres) const { return metres * upm_; }

 private:
  friend class Body;
  friend class Fixture;
  friend class ContactDispatch;
  friend class PhysicsDebugDraw;
  friend class RawWorldCopy;

  b2World& b2() { return *world_; }

  // Runs fn now, or right after the step when the world is locked.
  void runOrDefer(std::function<void()> fn);
  void defer(std::function<void()> fn) { deferred_.push_back(std::move(fn)); }
  void runDeferred();
  // Calls into the physics engine with the world locked (contact reports may arrive); what the
  // handlers asked for runs when the outermost such call returns.
  template <class F>
  void lockedCall(F&& f) {
    ++locked_;
    f();
    if (--locked_ == 0) runDeferred();
  }
  void syncNodes();

  Engine* engine_ = nullptr;
  Engine::HookId hook_ = 0;
  double upm_;
  std::unique_ptr<b2World> world_;
  std::unique_ptr<ContactDispatch> dispatch_;
  std::unordered_set<Body*> bodies_;
  std::vector<std::function<void()>> deferred_;
  int velocityIterations_ = 8, positionIterations_ = 3;
  double stepSeconds_ = 0;
  int locked_ = 0;
  bool flushing_ = false;
  bool running_ = false;
};

}  // namespace eng
