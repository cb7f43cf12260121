#pragma once
// What a contact handler sees: the phase, its own fixture, the other fixture and the contact.
#include <cstdint>
#include <functional>

#include "engine/transform.hpp"

class b2Contact;
struct b2ContactImpulse;

namespace eng {

class Fixture;

enum class ContactPhase : std::uint8_t { Begin = 1, End = 2, PreSolve = 4, PostSolve = 8 };

// A set of phases: one ContactPhase, or several or'ed together.
struct ContactPhases {
  std::uint8_t bits = 0;
  constexpr ContactPhases() = default;
  constexpr ContactPhases(ContactPhase p) : bits(static_cast<std::uint8_t>(p)) {}  // NOLINT: implicit
  constexpr bool has(ContactPhase p) const { return (bits & static_cast<std::uint8_t>(p)) != 0; }
};
constexpr ContactPhases operator|(ContactPhases a, ContactPhases b) {
  ContactPhases r;
  r.bits = static_cast<std::uint8_t>(a.bits | b.bits);
  return r;
}
constexpr ContactPhases operator|(ContactPhase a, ContactPhase b) { return ContactPhases(a) | ContactPhases(b); }
inline constexpr ContactPhases kAllPhases =
    ContactPhase::Begin | ContactPhase::End | ContactPhase::PreSolve | ContactPhase::PostSolve;

class Contact {
 public:
  Contact(b2Contact* c, const b2ContactImpulse* impulse) : contact_(c), impulse_(impulse) {}

  // Post-solve: the sum of the normal impulses over the contact's points, as the physics engine
  // reports it (kg m/s: metres, not world units); 0 in the other phases.
  double normalImpulse() const;
  // Pre-solve: false switches the contact off for this step, so the two bodies pass through each
  // other in it (the physics engine switches it on again before the next step's pre-solve).
  void setEnabled(bool on);
  bool isEnabled() const;
  bool isTouching() const;
  // The contact's normal in world coordinates, pointing from the given fixture (one of the two) to
  // the other; (0, 0) while the two do not touch.
  Vec2 normalFrom(const Fixture& from) const;

 private:
  b2Contact* contact_;
  const b2ContactImpulse* impulse_;
};

using ContactHandler = std::function<void(ContactPhase, Fixture& self, Fixture& other, Contact& contact)>;

}  // namespace eng
