#include "engine/physics/contact_dispatch.hpp"

#include <memory>

#include "engine/physics/fixture.hpp"

namespace eng {
namespace {

std::shared_ptr<Fixture> wrapperOf(b2Fixture* f) {
  auto* w = reinterpret_cast<Fixture*>(f->GetUserData().pointer);
  return w ? w->weak_from_this().lock() : nullptr;
}

}  // namespace

void ContactDispatch::deliver(b2Contact* c, ContactPhase phase, const b2ContactImpulse* impulse) {
  // Both wrappers stay alive through the calls, whatever the handlers let go of.
  auto a = wrapperOf(c->GetFixtureA());
  auto b = wrapperOf(c->GetFixtureB());
  if (!a || !b) return;
  Contact contact(c, impulse);
  if (a->wants(phase, c->GetFixtureB()->GetFilterData().categoryBits)) {
    auto h = a->handler_;  // copy: the handler may replace itself
    h(phase, *a, *b, contact);
  }
  if (b->wants(phase, c->GetFixtureA()->GetFilterData().categoryBits)) {
    auto h = b->handler_;
    h(phase, *b, *a, contact);
  }
}

}  // namespace eng
