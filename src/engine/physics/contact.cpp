#include "engine/physics/contact.hpp"

#include <box2d/box2d.h>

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

}  // namespace eng
