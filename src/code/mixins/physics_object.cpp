/*
 * Ties a sprite to a physics body and wraps each engine fixture in a record that other objects can
 * act through. The calls need an order: setWorld, then setBodyType, then shapes and transforms,
 * which raise while there is no body. New fixtures pass through adopt, which links record, engine
 * fixture and owner. Calls on a record reach the body through its fixture, and those that change
 * the body skip one that is gone.
 */
#include "code/mixins/physics_object.hpp"

#include "code/error.hpp"
#include "code/kinds/sprite.hpp"
#include "code/util/bit.hpp"
#include "engine/physics/physics_world.hpp"

namespace game {

std::optional<bool> PhysicsFixture::isType(int type) const {
  if (fixedType) return type == *fixedType;
  if (!category) return std::nullopt;
  return bit::isSet(type, *category);
}

void PhysicsFixture::setFilter(double c, double m, double group) {
  // The engine takes 16-bit values, so the doubles are narrowed here, while category and mask keep
  // them as given; isType reads that category. Both are recorded even without an engine fixture,
  // and group isn't recorded.
  if (fixture)
    fixture->setFilter(static_cast<std::uint16_t>(c), static_cast<std::uint16_t>(m), static_cast<std::int16_t>(group));
  category = c;
  mask = m;
}

void PhysicsObject::setBodyType(eng::BodyType type) {
  if (!world) raise("setBodyType called before setWorld");
  body = world->createBody(type);
  // The sprite follows the body (and, being re-parented, leaves its group).
  owner_->setParent(body->node());
}

std::shared_ptr<PhysicsFixture> PhysicsFixture::adopt(std::shared_ptr<eng::Fixture> f, std::weak_ptr<Element> object) {
  auto pf = std::make_shared<PhysicsFixture>();
  pf->fixture = std::move(f);
  pf->object = std::move(object);
  if (pf->fixture) pf->fixture->setOwner(pf);
  return pf;
}

eng::Vec2 PhysicsFixture::getLoc() const {
  if (auto s = std::dynamic_pointer_cast<Sprite>(object.lock())) return s->getLoc();
  auto b = body();
  return b ? b->getLoc() : eng::Vec2{};
}

void PhysicsFixture::applyLinearImpulse(double ix, double iy) {
  if (auto b = body(); b && !b->isGone()) b->applyLinearImpulse(ix, iy);
}

void PhysicsFixture::applyLinearImpulse(double ix, double iy, double px, double py) {
  if (auto b = body(); b && !b->isGone()) b->applyLinearImpulse(ix, iy, px, py);
}

eng::Vec2 PhysicsFixture::getLinearVelocity() const {
  auto b = body();
  return b ? b->getLinearVelocity() : eng::Vec2{};
}

void PhysicsFixture::setLinearVelocity(double vx, double vy) {
  if (auto b = body(); b && !b->isGone()) b->setLinearVelocity(vx, vy);
}

bool PhysicsFixture::isAwake() const {
  auto b = body();
  return b && b->isAwake();
}

void PhysicsFixture::setAwake(bool on) {
  if (auto b = body(); b && !b->isGone()) b->setAwake(on);
}

bool PhysicsFixture::isActive() const {
  auto b = body();
  return b && b->isActive();
}

void PhysicsFixture::setActive(bool on) {
  if (auto b = body(); b && !b->isGone()) b->setActive(on);
}

std::shared_ptr<PhysicsFixture> PhysicsObject::adopt(std::shared_ptr<eng::Fixture> f) {
  auto pf = PhysicsFixture::adopt(std::move(f), owner_->self());
  fixtures.push_back(pf);
  return pf;
}

std::shared_ptr<PhysicsFixture> PhysicsObject::addRect(const std::vector<double>& a) {
  if (a.size() != 2 && a.size() != 4) raise("expected 2 or 4 parameters ( besides 'self' )");
  if (!body) raise("addRect called before setBodyType");
  return adopt(a.size() == 2 ? body->addRect(a[0], a[1]) : body->addRect(a[0], a[1], a[2], a[3]));
}

std::shared_ptr<PhysicsFixture> PhysicsObject::addCircle(double x, double y, double r) {
  if (!body) raise("addCircle called before setBodyType");
  return adopt(body->addCircle(x, y, r));
}

std::shared_ptr<PhysicsFixture> PhysicsObject::addPolygon(const std::vector<double>& c) {
  if (!body) raise("addPolygon called before setBodyType");
  std::vector<eng::Vec2> outline;
  // Coordinates are taken in x, y pairs and a last one without a partner is dropped: five numbers
  // give two points.
  for (std::size_t i = 0; i + 1 < c.size(); i += 2) outline.push_back({c[i], c[i + 1]});
  return adopt(body->addPolygon(outline));
}

void PhysicsObject::setLoc(double x, double y) {
  if (!body) raise("setLoc called before setBodyType");
  body->setLoc(x, y);
}

void PhysicsObject::setRot(double degrees) {
  if (!body) raise("setRot called before setBodyType");
  body->setRot(degrees);
}

void PhysicsObject::addLoc(double dx, double dy) {
  if (!body) raise("addLoc called before setBodyType");
  const auto l = body->getLoc();
  body->setLoc(l.x + dx, l.y + dy);
}

// destroy calls this before the clean-up chain, which may call it again; the emptied list and the
// null body leave a second run nothing to release.
void PhysicsObject::release() {
  destroyed = true;
  for (auto& f : fixtures)
    if (f->fixture) f->fixture->destroy();
  // The callback does nothing itself: its captures keep the records and the owner alive until the
  // world lets go of it.
  if (world && world->isLocked() && !fixtures.empty())
    world->afterStep([records = std::move(fixtures), keep = owner_->self()] {});
  fixtures.clear();
  if (body) body->destroy();
  body.reset();
}

void PhysicsObject::destroy() {
  if (onDestroy) {
    // The callback runs while body and fixtures still exist, and from a copy, so it may replace
    // onDestroy.
    auto fn = onDestroy;
    fn(*owner_);
  }
  release();
  owner_->cleanUp();
}

}  // namespace game
