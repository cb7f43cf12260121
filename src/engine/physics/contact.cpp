/*
 * Answers a contact handler's questions straight from Box2D's own contact and impulse, which it
 * borrows and does not own.
 */
#include "engine/physics/contact.hpp"

#include <box2d/box2d.h>

#include "engine/physics/fixture.hpp"

namespace eng {

double Contact::normalImpulse() const {
  if (!impulse_) return 0;
  double sum = 0;
  for (int i = 0; i < impulse_->count; ++i) sum += impulse_->normalImpulses[i];
  return sum;
}

void Contact::setEnabled(bool on) { contact_->SetEnabled(on); }
bool Contact::isEnabled() const { return contact_->IsEnabled(); }
bool Contact::isTouching() const { return contact_->IsTouching(); }

Vec2 Contact::normalFrom(const Fixture& from) const {
  if (!contact_->IsTouching()) return {};
  b2WorldManifold m;
  contact_->GetWorldManifold(&m);
  // Box2D's normal points from fixture A to fixture B.
  const double sign = contact_->GetFixtureA() == from.fixture_ ? 1 : -1;
  // A unit direction needs no conversion from metres. If Box2D's normal is (0, 1), fixture A gets
  // (0, 1) and fixture B gets (0, -1).
  return {sign * m.normal.x, sign * m.normal.y};
}

}  // namespace eng
