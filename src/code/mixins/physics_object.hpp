#pragma once
// PhysicsObject: a body in a physics world with the fixtures added through it. setBodyType makes
// the body and parents the sprite to it (the sprite follows the body, and leaves its group);
// destroy releases body and fixtures and runs the element's whole clean-up chain, after which the
// owner's resetRig may build it again.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/physics/body.hpp"
#include "engine/physics/fixture.hpp"

namespace eng {
class PhysicsWorld;
}

namespace game {

class Element;
class Sprite;

// A fixture added through a PhysicsObject: it knows its owner and records its filter. The engine
// fixture's owner is this record (of() finds it from the fixture a contact reports).
struct PhysicsFixture {
  std::shared_ptr<eng::Fixture> fixture;
  std::weak_ptr<Element> object;
  std::optional<double> category, mask;
  // Whether the bit of the physics type is set in the category; no value without a category.
  // With fixedType, true for that type alone, whatever the category (boundaries).
  std::optional<bool> isType(int type) const;
  void setFilter(double category, double mask, double group = 0);
  std::optional<int> fixedType;

  // The fixture callbacks through which other objects hurt the owner (called without arguments;
  // an empty one is skipped), the wolf's power flags and the markers other rigs read.
  std::function<void()> onExplosion, onKill, onIronBall;
  bool flame = false, rocket = false, ball = false;
  bool usingAlt = false;  // the wolf's main fixture while the ball fixture stands in for it
  bool isIronBall = false, isMovingPlatform = false, isExplosion = false;

  // Makes the record of an engine fixture and makes it the fixture's owner.
  static std::shared_ptr<PhysicsFixture> adopt(std::shared_ptr<eng::Fixture> f, std::weak_ptr<Element> object);
  // The record of a fixture made through adopt; nullptr for any other.
  // Every owner of a fixture is its record (adopt is the only place that sets one). Inline: every
  // contact report that reaches a rule asks it. No reference is taken: a record released during a
  // step lives until the step ends (see PhysicsObject::release).
  static PhysicsFixture* of(const eng::Fixture& f) { return static_cast<PhysicsFixture*>(f.ownerIfAlive()); }

  // What other objects ask of the object a contact reports, through its fixture: the owner's
  // location (a sprite's getLoc, else its body's), and its body's impulses, velocity, sleep and
  // activity. A fixture is always made on a body; after the body is gone the calls change nothing
  // and the getters give the body's last state.
  eng::Vec2 getLoc() const;
  void applyLinearImpulse(double ix, double iy);
  void applyLinearImpulse(double ix, double iy, double px, double py);
  eng::Vec2 getLinearVelocity() const;
  void setLinearVelocity(double vx, double vy);
  bool isAwake() const;
  void setAwake(bool on);
  bool isActive() const;
  void setActive(bool on);

 private:
  std::shared_ptr<eng::Body> body() const { return fixture ? fixture->getBody() : nullptr; }
};

class PhysicsObject {
 public:
  explicit PhysicsObject(Sprite& owner) : owner_(&owner) {}

  void setWorld(std::shared_ptr<eng::PhysicsWorld> w) { world = std::move(w); }
  // Raises "setBodyType called before setWorld" without a world.
  void setBodyType(eng::BodyType type);
  // addRect(w, h) or addRect(x0, y0, x1, y1); any other count raises
  // "expected 2 or 4 parameters ( besides 'self' )".
  std::shared_ptr<PhysicsFixture> addRect(const std::vector<double>& args);
  std::shared_ptr<PhysicsFixture> addCircle(double x, double y, double radius);
  std::shared_ptr<PhysicsFixture> addPolygon(const std::vector<double>& coords);
  // The body's transform (needs a body).
  void setLoc(double x, double y);
  void setRot(double degrees);
  void addLoc(double dx, double dy);
  // Calls onDestroy, releases body and fixtures, then runs the element's whole clean-up chain.
  void destroy();
  // Releases body and fixtures (the clean-up part). During a physics step the fixture records and
  // the object itself live until the step ends, as contact handlers of the step use them without
  // taking references.
  void release();

  std::shared_ptr<eng::PhysicsWorld> world;
  std::shared_ptr<eng::Body> body;
  std::vector<std::shared_ptr<PhysicsFixture>> fixtures;
  bool destroyed = false;
  std::function<void(Sprite&)> onDestroy;

 private:
  std::shared_ptr<PhysicsFixture> adopt(std::shared_ptr<eng::Fixture> f);
  Sprite* owner_;
};

}  // namespace game
