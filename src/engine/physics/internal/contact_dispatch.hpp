#pragma once
// Hands the physics engine's contact reports to the handlers of the fixtures involved.
#include <box2d/box2d.h>

#include <cstdint>

#include "engine/physics/contact.hpp"

namespace eng {

class ContactDispatch : public b2ContactListener {
 public:
  void BeginContact(b2Contact* c) override { deliver(c, ContactPhase::Begin, nullptr); }
  void EndContact(b2Contact* c) override { deliver(c, ContactPhase::End, nullptr); }
  void PreSolve(b2Contact* c, const b2Manifold*) override { deliver(c, ContactPhase::PreSolve, nullptr); }
  void PostSolve(b2Contact* c, const b2ContactImpulse* impulse) override {
    deliver(c, ContactPhase::PostSolve, impulse);
  }

 private:
  static void deliver(b2Contact* c, ContactPhase phase, const b2ContactImpulse* impulse);
  // The wrapper a physics engine fixture's tagged pointer names.
  static Fixture* wrapperOf(std::uintptr_t tagged);
  // Destroyed, or on a destroyed body.
  static bool gone(const Fixture& f);
};

}  // namespace eng
