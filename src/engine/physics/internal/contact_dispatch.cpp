#include "engine/physics/internal/contact_dispatch.hpp"

#include <cstdint>

#include "engine/physics/body.hpp"
#include "engine/physics/fixture.hpp"

namespace eng {

inline bool Fixture::wants(ContactPhase p, std::uint16_t otherCategory) const {
  if (destroyed_ || !handler_ || !phases_.has(p)) return false;
  if (!rawBody_ || rawBody_->isDestroyed()) return false;
  return !categoryFilter_ || (*categoryFilter_ & otherCategory) != 0;
}

Fixture* ContactDispatch::wrapperOf(std::uintptr_t tagged) {
  return reinterpret_cast<Fixture*>(tagged & ~Fixture::kTagBits);
}

void ContactDispatch::deliver(b2Contact* c, ContactPhase phase, const b2ContactImpulse* impulse) {
  // The wrappers' pointers carry their phases and gone flag, so a contact that reaches no handler
  // (blocks resting on blocks, every pre- and post-solve) costs two loads and a test.
  const std::uintptr_t ta = c->GetFixtureA()->GetUserData().pointer;
  const std::uintptr_t tb = c->GetFixtureB()->GetUserData().pointer;
  if (!ta || !tb) return;
  // A destroyed fixture blocks nothing for the rest of the step it was destroyed in (it leaves the
  // world after the step), also when a handler destroyed it in this very call and in the physics
  // engine's sub-steps for fast bodies, which ask again.
  const bool preSolve = phase == ContactPhase::PreSolve;
  if (preSolve && ((ta | tb) & Fixture::kGoneBit)) {
    c->SetEnabled(false);
    return;
  }
  if (((ta | tb) & static_cast<std::uintptr_t>(phase)) == 0) return;
  // The wrappers outlive the calls: during a step neither they nor a handler replaced in one are
  // released before the step ends.
  Fixture* a = wrapperOf(ta);
  Fixture* b = wrapperOf(tb);
  const bool toA = a->wants(phase, c->GetFixtureB()->GetFilterData().categoryBits);
  const bool toB = b->wants(phase, c->GetFixtureA()->GetFilterData().categoryBits);
  if (!toA && !toB) return;
  Contact contact(c, impulse);
  if (toA) {
    if (const ContactHandler* h = a->handler_.get()) (*h)(phase, *a, *b, contact);
  }
  // Asked again after the first call, which may have destroyed b or changed its handler.
  if (b->wants(phase, c->GetFixtureA()->GetFilterData().categoryBits)) {
    if (const ContactHandler* h = b->handler_.get()) (*h)(phase, *b, *a, contact);
  }
  if (preSolve && (gone(*a) || gone(*b))) c->SetEnabled(false);
}

bool ContactDispatch::gone(const Fixture& f) { return f.destroyed_ || !f.rawBody_ || f.rawBody_->isDestroyed(); }

}  // namespace eng
