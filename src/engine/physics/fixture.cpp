/*
 * Keeps a fixture's settings on the wrapper and copies them to a Box2D fixture while there is one.
 * Setters store the value first and then pass it on, so join can build the engine's fixture from
 * the stored values at any later time. Destruction marks the wrapper at once, but leave waits
 * until the step ends if the world is locked.
 */
#include "engine/physics/fixture.hpp"

#include <box2d/box2d.h>

#include <algorithm>
#include <utility>

#include "engine/physics/body.hpp"
#include "engine/physics/physics_world.hpp"

namespace eng {

Fixture::Fixture(Body& body, std::unique_ptr<b2Shape> shape)
    : body_(body.weak_from_this()), rawBody_(&body), shape_(std::move(shape)) {}

// A fixture_ still set means the engine's fixture lives on; with a zero pointer, dispatch ignores
// its contacts.
Fixture::~Fixture() {
  if (fixture_) fixture_->GetUserData().pointer = 0;
}

// The body must already have its engine body, which is used here unchecked.
void Fixture::join() {
  b2FixtureDef def;
  def.shape = shape_.get();
  def.density = float(density_);
  def.friction = float(friction_);
  def.restitution = float(restitution_);
  // The threshold is kept in world units and converted here; when never set, Box2D's default
  // stays.
  if (restitutionThreshold_ && rawBody_->world_)
    def.restitutionThreshold = float(rawBody_->world_->toMetres(*restitutionThreshold_));
  def.isSensor = sensor_;
  def.filter.categoryBits = category_;
  def.filter.maskBits = mask_;
  def.filter.groupIndex = group_;
  def.userData.pointer = reinterpret_cast<uintptr_t>(this) | contactTag();
  fixture_ = rawBody_->body_->CreateFixture(&def);
}

// If the body left first, fixture_ is already null and only the list entry goes. Erasing that
// entry may drop the last reference to this fixture, so the caller must hold one.
void Fixture::leave() {
  if (fixture_ && rawBody_ && rawBody_->body_ && rawBody_->world_) {
    PhysicsWorld* w = rawBody_->world_;
    b2Body* b = rawBody_->body_;
    b2Fixture* f = fixture_;
    w->lockedCall([&] { b->DestroyFixture(f); });
  }
  fixture_ = nullptr;
  if (rawBody_) std::erase_if(rawBody_->fixtures_, [this](const auto& p) { return p.get() == this; });
}

void Fixture::setDensity(double d) {
  density_ = d;
  if (!fixture_) return;
  fixture_->SetDensity(float(d));
  // Box2D does not update the body's mass when a density changes; during a step this part waits
  // until its end.
  rawBody_->resetMass();
}

void Fixture::setFriction(double f) {
  friction_ = f;
  if (fixture_) fixture_->SetFriction(float(f));
}

void Fixture::setRestitution(double r) {
  restitution_ = r;
  if (fixture_) fixture_->SetRestitution(float(r));
}

void Fixture::setRestitutionThreshold(double unitsPerSecond) {
  restitutionThreshold_ = unitsPerSecond;
  if (fixture_ && rawBody_->world_)
    fixture_->SetRestitutionThreshold(float(rawBody_->world_->toMetres(unitsPerSecond)));
}

void Fixture::setSensor(bool on) {
  sensor_ = on;
  if (fixture_) fixture_->SetSensor(on);
}

void Fixture::setFilter(std::uint16_t category, std::uint16_t mask, std::int16_t group) {
  category_ = category;
  mask_ = mask;
  group_ = group;
  if (!fixture_) return;
  b2Filter f;
  f.categoryBits = category;
  f.maskBits = mask;
  f.groupIndex = group;
  fixture_->SetFilterData(f);
}

void Fixture::setHandler(ContactHandler handler, ContactPhases phases, std::optional<std::uint16_t> categoryFilter) {
  // An empty function becomes a null handler, the same as clearHandler.
  replaceHandler(handler ? std::make_shared<const ContactHandler>(std::move(handler)) : nullptr);
  phases_ = phases;
  categoryFilter_ = categoryFilter;
  // Comes last because the tag is worked out from the handler and phases just stored.
  publishTag();
}

void Fixture::clearHandler() {
  replaceHandler(nullptr);
  publishTag();
}

void Fixture::replaceHandler(std::shared_ptr<const ContactHandler> handler) {
  auto old = std::exchange(handler_, std::move(handler));
  PhysicsWorld* w = rawBody_ ? rawBody_->world_ : nullptr;
  // Outside a step the old handler is released when this function returns.
  if (old && w && w->isLocked()) w->defer([old = std::move(old)] {});
}

// Being gone overrides the phases, giving 16 alone. Otherwise a handler for Begin and PostSolve
// gives 1 + 8 = 9, and no handler gives 0.
std::uintptr_t Fixture::contactTag() const {
  if (destroyed_ || !rawBody_ || rawBody_->isDestroyed()) return kGoneBit;
  return handler_ ? phases_.bits : 0;
}

void Fixture::publishTag() {
  if (fixture_) fixture_->GetUserData().pointer = reinterpret_cast<uintptr_t>(this) | contactTag();
}

void Fixture::destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  publishTag();
  auto self = shared_from_this();  // leave() drops the body's reference
  PhysicsWorld* w = rawBody_ ? rawBody_->world_ : nullptr;
  if (w && w->isLocked())
    w->defer([self] { self->leave(); });
  else
    leave();
}

}  // namespace eng
