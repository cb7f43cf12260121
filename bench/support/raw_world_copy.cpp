/*
 * Builds a second Box2D world from a game world's bodies and fixtures, steps it by itself, and
 * counts or wakes bodies in either world. The constructor takes everything it needs while the
 * source is alive, so stepping the copy later leaves the source as it was. Each static helper
 * walks the game world's bodies just as its member namesake walks the copy's.
 */
#include "raw_world_copy.hpp"

#include <box2d/box2d.h>

#include <algorithm>

#include "engine/physics/physics_world.hpp"

namespace eng {

RawWorldCopy::RawWorldCopy(PhysicsWorld& from)
    : velocityIterations_(from.velocityIterations_), positionIterations_(from.positionIterations_) {
  b2World& src = from.b2();
  world_ = std::make_unique<b2World>(src.GetGravity());
  // Box2D puts new bodies and fixtures at the head of their lists, so the copy's lists run in the
  // reverse of the source's order.
  for (const b2Body* b = src.GetBodyList(); b; b = b->GetNext()) {
    b2BodyDef d;
    d.type = b->GetType();
    d.position = b->GetPosition();
    d.angle = b->GetAngle();
    d.linearVelocity = b->GetLinearVelocity();
    d.angularVelocity = b->GetAngularVelocity();
    d.linearDamping = b->GetLinearDamping();
    d.angularDamping = b->GetAngularDamping();
    d.allowSleep = b->IsSleepingAllowed();
    d.awake = b->IsAwake();
    d.fixedRotation = b->IsFixedRotation();
    d.bullet = b->IsBullet();
    d.enabled = b->IsEnabled();
    d.gravityScale = b->GetGravityScale();
    b2Body* copy = world_->CreateBody(&d);
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      b2FixtureDef fd;
      // Box2D clones the shape in CreateFixture, so pointing at the source fixture's shape shares
      // nothing afterwards.
      fd.shape = f->GetShape();
      fd.friction = f->GetFriction();
      fd.restitution = f->GetRestitution();
      fd.restitutionThreshold = f->GetRestitutionThreshold();
      fd.density = f->GetDensity();
      fd.isSensor = f->IsSensor();
      fd.filter = f->GetFilterData();
      copy->CreateFixture(&fd);
    }
    // The copy's mass is its fixtures'; a body whose mass was set by hand keeps that.
    b2MassData m;
    b->GetMassData(&m);
    // This has to follow the fixtures, because adding one with density recomputes the body's mass
    // and would overwrite the values set here.
    if (d.type == b2_dynamicBody) copy->SetMassData(&m);
  }
}

RawWorldCopy::~RawWorldCopy() = default;

void RawWorldCopy::step(double dt) { world_->Step(float(dt), velocityIterations_, positionIterations_); }

int RawWorldCopy::bodyCount() const { return world_->GetBodyCount(); }

int RawWorldCopy::awakeCount() const {
  int n = 0;
  for (const b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) n += b->IsAwake() ? 1 : 0;
  return n;
}

void RawWorldCopy::wakeAll() {
  // Static bodies are skipped, as they never move.
  for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
    if (b->GetType() != b2_staticBody) b->SetAwake(true);
}

int RawWorldCopy::awakeCount(PhysicsWorld& w) {
  int n = 0;
  for (const b2Body* b = w.b2().GetBodyList(); b; b = b->GetNext()) n += b->IsAwake() ? 1 : 0;
  return n;
}

void RawWorldCopy::wakeAll(PhysicsWorld& w) {
  for (b2Body* b = w.b2().GetBodyList(); b; b = b->GetNext())
    if (b->GetType() != b2_staticBody) b->SetAwake(true);
}

double medianOf(std::vector<double> ratios) {
  if (ratios.empty()) return 0;
  // With an even count this is the upper of the two middle values, not their mean: for {1, 2, 3,
  // 4} the index is 2 and the result 3. The vector is taken by value because nth_element reorders
  // it.
  auto mid = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
  std::nth_element(ratios.begin(), mid, ratios.end());
  return *mid;
}

}  // namespace eng
