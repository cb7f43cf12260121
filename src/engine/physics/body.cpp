/*
 * Bridges callers who use world units and degrees to a Box2D body that uses metres and radians. A
 * body starts with only a stored placement; join makes the engine's body from it, leave destroys
 * that body but keeps the last placement, and detach forgets it when the world goes. Setters hand
 * a small function to apply, which runs it now or queues it with the world. The add functions
 * build a shape in metres and pass it to adopt, which joins the fixture or queues the join.
 */
#include "engine/physics/body.hpp"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/physics/physics_world.hpp"
#include "engine/physics/polygon_outline.hpp"

namespace eng {
namespace {

// Multiplying turns radians into degrees and dividing turns degrees into radians: 90 / kDeg is
// about 1.5708.
constexpr double kDeg = 180.0 / std::numbers::pi;

b2BodyType toB2(BodyType t) {
  switch (t) {
    case BodyType::Static: return b2_staticBody;
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Dynamic: return b2_dynamicBody;
  }
  // Reached only by a value outside the enum, which then counts as static.
  return b2_staticBody;
}

}  // namespace

// Registers with the world but makes no Box2D body; until join runs, body_ is null and loc_ and
// rot_ hold the placement.
Body::Body(PhysicsWorld& world, BodyType type, double x, double y, double degrees)
    : world_(&world), type_(type), loc_{x, y}, rot_(degrees) {
  world_->bodies_.insert(this);
  syncNode();
}

// Fixtures may outlive the body in other hands, so their back pointers are cleared first, even
// when the world has already gone.
Body::~Body() {
  for (auto& f : fixtures_) f->rawBody_ = nullptr;
  if (!world_) return;
  world_->bodies_.erase(this);
  if (!body_) return;
  // Nothing may reach this object any more; the physics engine's body goes now or after the step.
  body_->GetUserData().pointer = 0;
  // A contact report that destroying the body still triggers finds no wrapper here, and dispatch
  // drops it.
  for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) f->GetUserData().pointer = 0;
  for (auto& f : fixtures_) f->fixture_ = nullptr;
  PhysicsWorld* w = world_;
  b2Body* raw = body_;
  // The function captures the world and the raw body but not this, since it may run after the
  // destructor has finished.
  w->runOrDefer([w, raw] { w->lockedCall([&] { w->b2().DestroyBody(raw); }); });
  // Contact dispatch holds no references to the wrappers it calls: during a step they stay alive
  // until it ends.
  if (w->isLocked()) w->defer([fixtures = std::move(fixtures_)] {});
}

// A call made before the body joins is queued even with whileLocked true, as there is nothing yet
// to run f on. The queue holds the body weakly, and f is dropped without effect if the body is
// gone or still has no engine body when its turn comes.
template <class F>
void Body::apply(F&& f, bool whileLocked) {
  if (isGone()) return;
  if (body_ && (whileLocked || !world_->isLocked())) {
    f(*body_);
    return;
  }
  world_->defer([w = weak_from_this(), f = std::forward<F>(f)]() mutable {
    auto b = w.lock();
    if (b && !b->isGone() && b->body_) f(*b->body_);
  });
}

// Must run outside a step, because Box2D creates no bodies while locked. Fixtures are not joined
// here; adopt sees to each of them. At 100 units per metre, a loc_ of (250, 50) becomes (2.5,
// 0.5).
void Body::join() {
  const double m = 1.0 / world_->unitsPerMetre();
  b2BodyDef def;
  def.type = toB2(type_);
  def.position.Set(float(loc_.x * m), float(loc_.y * m));
  def.angle = float(rot_ / kDeg);
  def.userData.pointer = reinterpret_cast<uintptr_t>(this);
  body_ = world_->b2().CreateBody(&def);
  syncNode();
}

void Body::leave() {
  if (!body_ || !world_) return;
  // Saves the final placement, since getLoc and getRot fall back to loc_ and rot_ once body_ is
  // null.
  syncNode();
  b2Body* raw = body_;
  // Touching fixtures get their end-contact reports during this call, with this body as the other.
  world_->lockedCall([&] { world_->b2().DestroyBody(raw); });
  // Cleared only after the call above, so that handlers of those end reports can still read this
  // body's position and velocity.
  body_ = nullptr;
  for (auto& f : fixtures_) f->fixture_ = nullptr;
}

// Touches nothing in the engine. From here on isGone is true, so setters do nothing and the
// destructor stops early.
void Body::detach() {
  world_ = nullptr;
  body_ = nullptr;
  for (auto& f : fixtures_) f->fixture_ = nullptr;
}

void Body::syncNode() {
  if (body_) {
    const double u = world_->unitsPerMetre();
    const b2Vec2 p = body_->GetPosition();
    loc_ = {p.x * u, p.y * u};
    rot_ = body_->GetAngle() * kDeg;
  }
  node_->setLoc(loc_.x, loc_.y);
  node_->setRot(rot_);
}

// Reads the engine directly, because loc_ is only as fresh as the last syncNode.
Vec2 Body::getLoc() const {
  if (!body_) return loc_;
  const double u = world_->unitsPerMetre();
  const b2Vec2 p = body_->GetPosition();
  return {p.x * u, p.y * u};
}

double Body::getRot() const { return body_ ? body_->GetAngle() * kDeg : rot_; }

void Body::setTransform(double x, double y, double degrees) {
  if (isGone()) return;
  if (!body_) {  // not in the world yet: it joins there
    loc_ = {x, y};
    rot_ = degrees;
    syncNode();
    return;
  }
  const double m = 1.0 / world_->unitsPerMetre();
  // Box2D moves no body during a step, so this waits for its end. A queued function may use this
  // because apply holds a strong reference while running it.
  apply(
      [this, x, y, degrees, m](b2Body& b) {
        b.SetTransform(b2Vec2(float(x * m), float(y * m)), float(degrees / kDeg));
        syncNode();
      },
      false);
}

Vec2 Body::getLinearVelocity() const {
  if (!body_) return {};
  const double u = world_->unitsPerMetre();
  const b2Vec2 v = body_->GetLinearVelocity();
  return {v.x * u, v.y * u};
}

void Body::setLinearVelocity(double vx, double vy) {
  // Tested here as well as in apply, because the scale below needs a world and a gone body may
  // have none.
  if (isGone()) return;
  const float m = float(1.0 / world_->unitsPerMetre());
  apply([=](b2Body& b) { b.SetLinearVelocity(b2Vec2(float(vx) * m, float(vy) * m)); }, true);
}

double Body::getAngularVelocity() const { return body_ ? body_->GetAngularVelocity() * kDeg : 0.0; }

void Body::setAngularVelocity(double dps) {
  apply([=](b2Body& b) { b.SetAngularVelocity(float(dps / kDeg)); }, true);
}

void Body::applyLinearImpulse(double ix, double iy) {
  if (isGone()) return;
  const float m = float(1.0 / world_->unitsPerMetre());
  apply([=](b2Body& b) { b.ApplyLinearImpulseToCenter(b2Vec2(float(ix) * m, float(iy) * m), true); }, true);
}

// The point is in world coordinates and is fixed when called, even if the impulse is queued; away
// from the centre of mass it also changes the spin.
void Body::applyLinearImpulse(double ix, double iy, double px, double py) {
  if (isGone()) return;
  const float m = float(1.0 / world_->unitsPerMetre());
  apply(
      [=](b2Body& b) {
        b.ApplyLinearImpulse(b2Vec2(float(ix) * m, float(iy) * m), b2Vec2(float(px) * m, float(py) * m), true);
      },
      true);
}

void Body::applyForce(double fx, double fy) {
  if (isGone()) return;
  const float m = float(1.0 / world_->unitsPerMetre());
  apply([=](b2Body& b) { b.ApplyForceToCenter(b2Vec2(float(fx) * m, float(fy) * m), true); }, true);
}

void Body::applyForce(double fx, double fy, double px, double py) {
  if (isGone()) return;
  const float m = float(1.0 / world_->unitsPerMetre());
  apply(
      [=](b2Body& b) {
        b.ApplyForce(b2Vec2(float(fx) * m, float(fy) * m), b2Vec2(float(px) * m, float(py) * m), true);
      },
      true);
}

// Not scaled by the world's units: the value reaches Box2D as given, in newton metres.
void Body::applyTorque(double t) {
  apply([=](b2Body& b) { b.ApplyTorque(float(t), true); }, true);
}
void Body::applyAngularImpulse(double i) {
  apply([=](b2Body& b) { b.ApplyAngularImpulse(float(i), true); }, true);
}

void Body::setLinearDamping(double d) {
  apply([=](b2Body& b) { b.SetLinearDamping(float(d)); }, true);
}
void Body::setAngularDamping(double d) {
  apply([=](b2Body& b) { b.SetAngularDamping(float(d)); }, true);
}
void Body::setGravityScale(double s) {
  apply([=](b2Body& b) { b.SetGravityScale(float(s)); }, true);
}
void Body::setBullet(bool on) {
  apply([=](b2Body& b) { b.SetBullet(on); }, true);
}
bool Body::isBullet() const { return body_ && body_->IsBullet(); }
// Waits for the end of a step because Box2D recomputes the mass data when this changes.
void Body::setFixedRotation(bool on) {
  apply([=](b2Body& b) { b.SetFixedRotation(on); }, false);
}
bool Body::isFixedRotation() const { return body_ && body_->IsFixedRotation(); }
void Body::setAwake(bool on) {
  apply([=](b2Body& b) { b.SetAwake(on); }, true);
}
bool Body::isAwake() const { return body_ && body_->IsAwake(); }
// Switching adds or removes the fixtures' collision proxies, which Box2D forbids during a step.
void Body::setActive(bool on) {
  apply([=](b2Body& b) { b.SetEnabled(on); }, false);
}
bool Body::isActive() const { return body_ && body_->IsEnabled(); }

void Body::setType(BodyType t) {
  if (isGone()) return;
  // Stored at once so that a body still waiting to join is made with the new type.
  type_ = t;
  apply([=](b2Body& b) { b.SetType(toB2(t)); }, false);
}

void Body::resetMass() {
  apply([](b2Body& b) { b.ResetMassData(); }, false);
}

double Body::getMass() const { return body_ ? body_->GetMass() : 0.0; }

double Body::getInertia() const {
  if (!body_) return 0.0;
  const b2Vec2 c = body_->GetLocalCenter();
  // Box2D reports inertia about the body's origin, so the share due to the centre's offset is
  // taken off: 23 about the origin, with mass 2 and centre (3, 0), gives 23 - 2 * 9 = 5.
  return body_->GetInertia() - body_->GetMass() * b2Dot(c, c);
}

// The values last until the mass is next computed from the fixtures' densities, as resetMass does.
void Body::setMassData(double mass, double inertia) {
  apply(
      [=](b2Body& b) {
        b2MassData md;
        md.mass = float(mass);
        md.center = b.GetLocalCenter();
        md.I = float(inertia + mass * b2Dot(md.center, md.center));  // about the body's origin
        b.SetMassData(&md);
      },
      false);
}

// The fixture is listed at once, even if it joins later. The queued join holds it weakly and does
// nothing if it was destroyed or its body is not in the engine by then, so a new body's own join
// has to run first.
std::shared_ptr<Fixture> Body::adopt(std::shared_ptr<Fixture> f) {
  fixtures_.push_back(f);
  if (body_ && !world_->isLocked()) {
    f->join();
  } else if (!isGone()) {
    world_->defer([w = std::weak_ptr<Fixture>(f)] {
      auto fx = w.lock();
      if (fx && !fx->destroyed_ && fx->rawBody_ && fx->rawBody_->body_) fx->join();
    });
  }
  return f;
}

std::shared_ptr<Fixture> Body::addRect(double width, double height) {
  return addRect(-width / 2, -height / 2, width / 2, height / 2);
}

// The corners may come in any order. With Box2D's usual slop of 0.005 m and 100 units per metre, a
// side under 1 unit counts as thin.
std::shared_ptr<Fixture> Body::addRect(double x0, double y0, double x1, double y1) {
  if (isGone()) return nullptr;
  const double m = 1.0 / world_->unitsPerMetre();
  const double w = std::abs(x1 - x0) * m, h = std::abs(y1 - y0) * m;
  const double cx = (x0 + x1) / 2 * m, cy = (y0 + y1) / 2 * m;
  // The physics engine welds points closer than its slop: a thinner box is a line, made an edge.
  const double thin = 2 * b2_linearSlop;
  if (w < thin || h < thin) {
    auto edge = std::make_unique<b2EdgeShape>();
    // Thin both ways is nearly a point, and an edge there could have no length. SetAsBox takes
    // half sizes, so this square is 2 * thin on a side.
    if (w < thin && h < thin) {
      auto box = std::make_unique<b2PolygonShape>();
      box->SetAsBox(float(thin), float(thin), b2Vec2(float(cx), float(cy)), 0);
      return adopt(std::make_shared<Fixture>(*this, std::move(box)));
    }
    if (w < thin)
      edge->SetTwoSided(b2Vec2(float(cx), float(y0 * m)), b2Vec2(float(cx), float(y1 * m)));
    else
      edge->SetTwoSided(b2Vec2(float(x0 * m), float(cy)), b2Vec2(float(x1 * m), float(cy)));
    return adopt(std::make_shared<Fixture>(*this, std::move(edge)));
  }
  auto box = std::make_unique<b2PolygonShape>();
  box->SetAsBox(float(w / 2), float(h / 2), b2Vec2(float(cx), float(cy)), 0);
  return adopt(std::make_shared<Fixture>(*this, std::move(box)));
}

std::shared_ptr<Fixture> Body::addCircle(double x, double y, double radius) {
  if (isGone()) return nullptr;
  const double m = 1.0 / world_->unitsPerMetre();
  auto c = std::make_unique<b2CircleShape>();
  c->m_p.Set(float(x * m), float(y * m));
  // A zero or negative radius also ends up as the slop.
  c->m_radius = float(std::max(radius * m, double(b2_linearSlop)));
  return adopt(std::make_shared<Fixture>(*this, std::move(c)));
}

std::shared_ptr<Fixture> Body::addPolygon(const std::vector<Vec2>& outline) {
  // The size test comes before the copy into pts, which has room for b2_maxPolygonVertices points
  // only.
  if (isGone() || outline.size() < 3 || outline.size() > b2_maxPolygonVertices) return nullptr;
  const double m = 1.0 / world_->unitsPerMetre();
  std::vector<Vec2> ccw = counterClockwise(outline);
  if (!isConvex(ccw)) return nullptr;
  b2Vec2 pts[b2_maxPolygonVertices];
  for (std::size_t i = 0; i < ccw.size(); ++i) pts[i].Set(float(ccw[i].x * m), float(ccw[i].y * m));
  // Reject what the engine would weld into less than a triangle.
  for (std::size_t i = 0; i < ccw.size(); ++i)
    if (b2DistanceSquared(pts[i], pts[(i + 1) % ccw.size()]) < 0.25f * b2_linearSlop * b2_linearSlop) return nullptr;
  auto poly = std::make_unique<b2PolygonShape>();
  poly->Set(pts, int32(ccw.size()));
  return adopt(std::make_shared<Fixture>(*this, std::move(poly)));
}

std::vector<std::shared_ptr<Fixture>> Body::addConcavePolygon(const std::vector<Vec2>& outline) {
  std::vector<std::shared_ptr<Fixture>> out;
  const auto ccw = counterClockwise(outline);
  // A convex outline with too many points for one Box2D polygon, say 10, is cut into triangles as
  // well.
  if (ccw.size() <= b2_maxPolygonVertices && isConvex(ccw)) {
    if (auto f = addPolygon(ccw)) out.push_back(f);
    return out;
  }
  // Triangles that addPolygon rejects are skipped, so the result can have gaps or be empty.
  for (const auto& tri : triangulate(outline))
    if (auto f = addPolygon(tri)) out.push_back(f);
  return out;
}

std::vector<std::shared_ptr<Fixture>> Body::fixtures() const {
  std::vector<std::shared_ptr<Fixture>> out;
  for (const auto& f : fixtures_)
    if (!f->destroyed_) out.push_back(f);
  return out;
}

// The marks are set before anything leaves, so contacts later in the same step already see the
// body and its fixtures as gone.
void Body::destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  for (auto& f : fixtures_) {
    f->destroyed_ = true;
    f->publishTag();
  }
  if (!world_) return;
  if (body_ && !world_->isLocked())
    leave();
  else
    world_->defer([self = shared_from_this()] { self->leave(); });
}

}  // namespace eng
