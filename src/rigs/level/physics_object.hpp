#pragma once
// The physics object base (`physics-object`): a sprite with a body in the level's world, entered
// in the world's tracked set when made, with the default answers the gameplay scene asks of every
// object it builds from a tile. Object rigs derive from PhysicsActor, build through
// makePhysicsActor, add their body and fixture in their reset, and register their contact
// handlers through onContact, which keeps the `destroyed` guard for them.
//
// Destroying: destroy() runs onDestroy (out of the tracked set, the patrol stopped), removes the
// body and fixtures (after the physics step when called from a contact), takes the sprite off its
// layer and marks the object destroyed at once; a second destroy is harmless. A reset builds the
// object again and clears the mark; it does not enter the tracked set again.
#include <functional>
#include <memory>
#include <optional>

#include "code/kinds/sprite.hpp"
#include "engine/physics/contact.hpp"
#include "rigs/level/gameplay_world.hpp"
#include "rigs/level/level_object.hpp"

namespace game {

class Environment;

struct PhysicsObjectDef {
  std::shared_ptr<GameplayWorld> world;
  // Built with flipbook playback (pigs, the boar, the wolf's bombs, the gems).
  bool animated = false;
};

class PhysicsActor : public Sprite, public LevelObject {
 public:
  PhysicsActor();

  Element& element() override { return *this; }
  // The level's shader draws the object's sprite.
  void setShader(const std::shared_ptr<eng::Shader>& shader) override { Sprite::setShader(shader); }

  bool setAI(std::shared_ptr<PatrolAI> ai) override;
  std::shared_ptr<PatrolAI> AI;
  bool hasAI = false;

  // PhysicsObstacleState for the kinds that crack (blocks, anvils, the iron ball, the wooden
  // propeller, the armoured pig); none for the rest.
  std::optional<int> state;

  std::shared_ptr<GameplayWorld> world() const { return world_.lock(); }
  bool isDestroyed() const { return physics && physics->destroyed; }
  void destroy();
  // The object's place: the body's while it has one, else the sprite's own.
  eng::Vec2 location() const;
  void setLocation(double x, double y);

  // A contact handler on one of the object's fixtures, for the given phases and optionally only
  // with fixtures whose category shares a bit with the filter. It is called with the object itself,
  // the phase, the fixture, the other fixture's record (nullptr for a fixture made outside the
  // mixin) and the contact; once the object is destroyed it is no longer called.
  using ContactRule = std::function<void(PhysicsActor& self, eng::ContactPhase, PhysicsFixture& own,
                                         PhysicsFixture* other, eng::Contact&)>;
  void onContact(const std::shared_ptr<PhysicsFixture>& fixture, eng::ContactPhases phases, ContactRule rule,
                 std::optional<std::uint16_t> categoryFilter = std::nullopt);

  // A break with score: read the location, the particles there, the sound, destroy, the popup at
  // the location read first, the score. Each part may be empty.
  struct BreakRule {
    std::function<void(double x, double y)> particles;
    std::function<void()> sound;
    std::function<void(double x, double y, int value)> popup;
    std::function<void(int value)> addScore;
    int score = 0;
  };
  void breakWith(const BreakRule& rule);

  // A rotation variant: the object turned to `degrees` now and after every reset.
  void makeVariant(double degrees);

  // The body settings of the common reset, on the body just made: mass data (mass, 1), the angular
  // damping, active, awake or asleep, not a bullet. (A fixture with a density sets the mass again.)
  void settleBody(double angularDamping, bool awake, double mass = 1);

  // The last step of building an object rig: resetRig runs the rig's rebuild (a member of T, the
  // object held weakly), and runs it once now.
  template <class T>
  void resetBy(void (T::*rebuild)()) {
    std::weak_ptr<Element> weak = self();
    resetRig = [weak, rebuild] {
      if (auto s = std::static_pointer_cast<T>(weak.lock())) ((*s).*rebuild)();
    };
    resetRig();
  }

 private:
  template <class T>
  friend std::shared_ptr<T> makePhysicsActor(Environment& env, const PhysicsObjectDef& def);
  void attachBase(Environment& env, const PhysicsObjectDef& def);
  std::weak_ptr<GameplayWorld> world_;
};

// Makes the object of an object rig (T derives from PhysicsActor), registers it in the current
// container and enters it in the world's tracked set.
template <class T>
std::shared_ptr<T> makePhysicsActor(Environment& env, const PhysicsObjectDef& def) {
  auto o = Element::make<T>();
  o->attachBase(env, def);
  return o;
}

// The rig `physics-object` itself: (world, animated).
std::shared_ptr<PhysicsActor> loadPhysicsObject(Environment& env, const PhysicsObjectDef& def);

}  // namespace game
