#pragma once
// A rigid body of a PhysicsWorld (see physics_world.hpp for units and for changes made during a
// step). Made by PhysicsWorld::createBody; the body leaves the world when destroy() is called or the
// last reference goes. Its node() is a transform that follows the body (sprites and anchors parent
// themselves to it); it is updated after every step and every transform change.
//
// During a step (from a contact handler) velocities, impulses, forces, damping, bullet and awake
// apply at once; the transform, type, activity, fixed rotation, mass data, new fixtures and
// destruction wait until right after the step (the getters show the old values until then). Like
// Box2D, moving a sleeping body does not wake it.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/fixture.hpp"
#include "engine/transform.hpp"

class b2Body;

namespace eng {

class PhysicsWorld;

enum class BodyType { Static, Kinematic, Dynamic };

class Body : public std::enable_shared_from_this<Body> {
 public:
  Body(PhysicsWorld& world, BodyType type, double x, double y, double degrees);
  ~Body();
  Body(const Body&) = delete;
  Body& operator=(const Body&) = delete;

  Vec2 getLoc() const;
  double getRot() const;
  void setTransform(double x, double y, double degrees);
  void setLoc(double x, double y) { setTransform(x, y, getRot()); }
  void setRot(double degrees) { setTransform(getLoc().x, getLoc().y, degrees); }

  Vec2 getLinearVelocity() const;
  void setLinearVelocity(double vx, double vy);
  double getAngularVelocity() const;
  void setAngularVelocity(double degreesPerSecond);

  // At the centre of mass, or at a world point.
  void applyLinearImpulse(double ix, double iy);
  void applyLinearImpulse(double ix, double iy, double px, double py);
  void applyForce(double fx, double fy);
  void applyForce(double fx, double fy, double px, double py);
  void applyTorque(double torque);
  void applyAngularImpulse(double impulse);

  void setLinearDamping(double d);
  void setAngularDamping(double d);
  // How much of the world's gravity the body feels (1 when made).
  void setGravityScale(double s);
  void setBullet(bool on);
  bool isBullet() const;
  void setFixedRotation(bool on);
  bool isFixedRotation() const;
  void setAwake(bool on);
  bool isAwake() const;
  // An inactive body takes no part in the simulation.
  void setActive(bool on);
  bool isActive() const;
  void setType(BodyType t);
  BodyType getType() const { return type_; }

  double getMass() const;
  // Rotational inertia about the centre of mass (kg m^2); 0 with fixed rotation.
  double getInertia() const;
  // Mass (kg) and rotational inertia about the centre of mass (kg m^2).
  void setMassData(double mass, double inertia);

  // Fixtures in body coordinates (world units). A rectangle of zero width or height becomes an edge
  // along its line, so it still blocks. addPolygon takes a convex outline of 3 to 8 points in either
  // winding and gives nullptr otherwise; addConcavePolygon cuts any simple outline into triangles.
  std::shared_ptr<Fixture> addRect(double width, double height);
  std::shared_ptr<Fixture> addRect(double x0, double y0, double x1, double y1);
  std::shared_ptr<Fixture> addCircle(double x, double y, double radius);
  std::shared_ptr<Fixture> addPolygon(const std::vector<Vec2>& outline);
  std::vector<std::shared_ptr<Fixture>> addConcavePolygon(const std::vector<Vec2>& outline);
  // The fixtures not destroyed, in the order added.
  std::vector<std::shared_ptr<Fixture>> fixtures() const;

  // Marks the body and its fixtures destroyed and takes them out of the world (after the step when
  // called during one). Harmless when repeated.
  void destroy();
  bool isDestroyed() const { return destroyed_; }
  // Destroyed, or its world is gone.
  bool isGone() const { return destroyed_ || !world_; }

  // The owner, held weakly, and an owner's id.
  void setOwner(std::weak_ptr<void> owner) { owner_ = std::move(owner); }
  std::shared_ptr<void> getOwner() const { return owner_.lock(); }
  void setId(std::uint64_t id) { id_ = id; }
  std::uint64_t getId() const { return id_; }

  const std::shared_ptr<Transform>& node() const { return node_; }
  PhysicsWorld* world() const { return world_; }
  // Whether the body is in the physics engine's world now: not before it joins (during a step, a new
  // body joins right after it) and not after it leaves.
  bool inWorld() const { return body_ != nullptr; }

 private:
  friend class PhysicsWorld;
  friend class Fixture;
  // Runs f on the physics engine's body now, or after the step when `whileLocked` is false and the
  // world is locked or the body has not joined the world yet.
  template <class F>
  void apply(F&& f, bool whileLocked);
  void join();
  void leave();
  void detach();     // the world goes away
  void resetMass();  // after a fixture's density changed
  void syncNode();
  std::shared_ptr<Fixture> adopt(std::shared_ptr<Fixture> f);

  PhysicsWorld* world_;
  b2Body* body_ = nullptr;
  BodyType type_;
  Vec2 loc_;  // where the body was last seen (or will join the world)
  double rot_;
  bool destroyed_ = false;
  std::vector<std::shared_ptr<Fixture>> fixtures_;
  std::shared_ptr<Transform> node_ = std::make_shared<Transform>();
  std::weak_ptr<void> owner_;
  std::uint64_t id_ = 0;
};

}  // namespace eng
