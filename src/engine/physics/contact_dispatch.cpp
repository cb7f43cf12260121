#include "engine/physics/contact_dispatch.hpp"

#include <memory>

#include "engine/physics/body.hpp"
#include "engine/physics/fixture.hpp"

namespace eng {
namespace {

Fixture* wrapperOf(b2Fixture* f) { return reinterpret_cast<Fixture*>(f->GetUserData().pointer); }

}  // namespace

bool ContactDispatch::gone(const Fixture& f) {
  return f.destroyed_ || !f.rawBody_ || f.rawBody_->isDestroyed();
}

void ContactDispatch::deliver(b2Contact* c, ContactPhase phase, const b2ContactImpulse* impulse) {
  Fixture* a = wrapperOf(c->GetFixtureA());
  Fixture* b = wrapperOf(c->GetFixtureB());
  if (!a || !b) return;
  // A destroyed fixture blocks nothing for the rest of the step it was destroyed in (it leaves the
  // world after the step), also when a handler destroyed it in this very call and in the physics
  // engine's sub-steps for fast bodies, which ask again.
  const bool preSolve = phase == ContactPhase::PreSolve;
  if (preSolve && (gone(*a) || gone(*b))) {
    c->SetEnabled(false);
    return;
  }
  // Most contacts reach no handler (blocks resting on blocks): those cost two checks and nothing
  // more.
  const bool toA = a->wants(phase, c->GetFixtureB()->GetFilterData().categoryBits);
  const bool toB = b->wants(phase, c->GetFixtureA()->GetFilterData().categoryBits);
  if (!toA && !toB) return;
  // Both wrappers stay alive through the calls, whatever the handlers let go of.
  const std::shared_ptr<Fixture> keepA = a->weak_from_this().lock(), keepB = b->weak_from_this().lock();
  if (!keepA || !keepB) return;
  Contact contact(c, impulse);
  if (toA) {
    const auto h = a->handler_;  // the handler itself is not copied; it may replace itself
    if (h) (*h)(phase, *a, *b, contact);
  }
  // Asked again after the first call, which may have destroyed b or changed its handler.
  if (b->wants(phase, c->GetFixtureA()->GetFilterData().categoryBits)) {
    const auto h = b->handler_;
    if (h) (*h)(phase, *b, *a, contact);
  }
  if (preSolve && (gone(*a) || gone(*b))) c->SetEnabled(false);
}

}  // namespace eng
