#pragma once
// A fixture: one shape on a body, with its material, collision filter and contact handler. Made by
// the Body's add... functions. Values set before the fixture joins the world are kept and applied
// when it does.
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/physics/contact.hpp"

class b2Fixture;
class b2Shape;

namespace eng {

class Body;

// Aligned so that the physics engine's fixture can carry, in the low bits of its pointer to this
// wrapper, the phases whose reports reach the handler and whether the fixture is gone (see
// contactTag), which contact dispatch reads without following the pointer.
class alignas(32) Fixture : public std::enable_shared_from_this<Fixture> {
 public:
  Fixture(Body& body, std::unique_ptr<b2Shape> shape);
  ~Fixture();
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  void setDensity(double d);
  double getDensity() const { return density_; }
  void setFriction(double f);
  double getFriction() const { return friction_; }
  void setRestitution(double r);
  double getRestitution() const { return restitution_; }
  // The slowest approach speed (world units per second) at which the fixture still bounces; the
  // physics engine's default is one metre per second, below which contacts are inelastic.
  void setRestitutionThreshold(double unitsPerSecond);
  void setSensor(bool on);
  bool isSensor() const { return sensor_; }
  // Category bits, the categories it collides with, and a group index (Box2D's filter: a pair
  // collides when each mask holds the other's category, unless a shared group says otherwise).
  void setFilter(std::uint16_t category, std::uint16_t mask, std::int16_t group = 0);
  std::uint16_t getCategory() const { return category_; }
  std::uint16_t getMask() const { return mask_; }
  std::int16_t getGroup() const { return group_; }

  // The handler is called for the phases in `phases`; with a category filter, only for contacts
  // with fixtures whose category shares a bit with it.
  void setHandler(ContactHandler handler, ContactPhases phases = kAllPhases,
                  std::optional<std::uint16_t> categoryFilter = std::nullopt);
  void clearHandler();

  void destroy();
  bool isDestroyed() const { return destroyed_; }

  std::shared_ptr<Body> getBody() const { return body_.lock(); }

  void setOwner(std::weak_ptr<void> owner) {
    ownerAddress_ = owner.lock().get();
    owner_ = std::move(owner);
  }
  std::shared_ptr<void> getOwner() const { return owner_.lock(); }
  // The owner while it lives (nullptr after), without taking a reference: for contact handlers,
  // which run on every touching pair each step, of owners kept alive until the step ends.
  void* ownerIfAlive() const { return owner_.expired() ? nullptr : ownerAddress_; }
  void setId(std::uint64_t id) { id_ = id; }
  std::uint64_t getId() const { return id_; }

 private:
  friend class Body;
  friend class ContactDispatch;
  friend class Contact;
  void join();
  void leave();
  void detach();
  // Whether a contact with a fixture of that category in that phase reaches the handler (defined
  // beside contact dispatch, its only caller, so that it inlines there).
  inline bool wants(ContactPhase p, std::uint16_t otherCategory) const;
  // The low bits of the physics engine's pointer to this wrapper: the phases that reach a handler
  // (ContactPhase's bits; the category filter is checked on the wrapper) and kGoneBit once the
  // fixture or its body is destroyed. Written again by everything that changes them.
  static constexpr std::uintptr_t kGoneBit = 16, kTagBits = 31;
  std::uintptr_t contactTag() const;
  void publishTag();
  // Replaces the handler; one dropped during a step (maybe the very handler running) is released
  // only after the step.
  void replaceHandler(std::shared_ptr<const ContactHandler> handler);

  std::weak_ptr<Body> body_;
  Body* rawBody_;
  std::unique_ptr<b2Shape> shape_;
  b2Fixture* fixture_ = nullptr;
  double density_ = 0, friction_ = 0.2, restitution_ = 0;
  std::optional<double> restitutionThreshold_;
  bool sensor_ = false;
  std::uint16_t category_ = 1, mask_ = 0xFFFF;
  std::int16_t group_ = 0;
  // Shared so that a contact report calls the handler in place, and a handler that replaces itself
  // during its own call lives until the call returns.
  std::shared_ptr<const ContactHandler> handler_;
  ContactPhases phases_;
  std::optional<std::uint16_t> categoryFilter_;
  bool destroyed_ = false;
  std::weak_ptr<void> owner_;
  void* ownerAddress_ = nullptr;
  std::uint64_t id_ = 0;
};

}  // namespace eng
