#include "engine/physics/contact_dispatch.hpp"

#include <memory>

#include "engine/physics/body.hpp"
#include "engine/physics/fixture.hpp"

namespace eng {
namespace {

std::shared_ptr<Fixture> wrapperOf(b2Fixture* f) {
  auto* w = reinterpret_cast<Fixture*>(f->GetUserData().pointer);
  return w ? w->weak_from_this().lock() : nullptr;
}

bool gone(const Fixture& f) {
  auto body = f.getBody();
  return f.isDestroyed() || !body || body->isDestroyed();
}

}  // namespace

void ContactDispatch::deliver(b2Contact* c, ContactPhase phase, const b2ContactImpulse* impulse) {
  // Both wrappers stay alive through the calls, whatever the handlers let go of.
  auto a = wrapperOf(c->GetFixtureA());
  auto b = wrapperOf(c->GetFixtureB());
  if (!a || !b) return;
  // A destroyed fixture blocks nothing for the rest of the step it was destroyed in (it leaves the
  // world after the step), also when a handler destroyed it in this very call and in the physics
  // engine's sub-steps for fast bodies, which ask again.
  const bool preSolve = phase == ContactPhase::PreSolve;
  if (preSolve && (gone(*a) || gone(*b))) {
    c->SetEnabled(false);
    return;
  }
  Contact contact(c, impulse);
  if (a->wants(phase, c->GetFixtureB()->GetFilterData().categoryBits)) {
    auto h = a->handler_;  // copy: the handler may replace itself
    h(phase, *a, *b, contact);
  }
  if (b->wants(phase, c->GetFixtureA()->GetFilterData().categoryBits)) {
    auto h = b->handler_;
    h(phase, *b, *a, contact);
  }
  if (preSolve && (gone(*a) || gone(*b))) c->SetEnabled(false);
}

}  // namespace eng
