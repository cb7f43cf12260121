/*
 * Ties a sprite's physics to the level's world and to its tracked set. Building attaches the world
 * and the clean-up first, then registers and tracks the object; a derived rig adds its body and
 * handlers later. Contact handlers usually end in breakWith or destroy, and the destroyed mark
 * they leave turns away further reports. The handle functions carry objects and patrols through
 * script values.
 */
#include "rigs/level/physics_object.hpp"

#include "code/elements/environment.hpp"
#include "code/elements/registry.hpp"
#include "code/error.hpp"

namespace game {

PhysicsActor::PhysicsActor() { decorateAsPhysicsObject(); }

void PhysicsActor::attachBase(Environment& env, const PhysicsObjectDef& def) {
  if (def.animated) decorateAsFlashAnim(env);
  world_ = def.world;
  if (def.world) physics->setWorld(def.world);
  // The hook takes the object from its argument and captures nothing, so it forms no ownership
  // cycle with the object that stores it.
  physics->onDestroy = [](Sprite& s) {
    auto& self = static_cast<PhysicsActor&>(s);
    if (auto w = self.world()) w->removeTrackedObject(&self);
    if (self.hasAI) {
      // setAI raises hasAI even for a null patrol, hence the second test. Clearing the flag keeps
      // a second run from stopping the patrol again.
      if (self.AI) self.AI->stop();
      self.hasAI = false;
    }
  };
  env.add(std::static_pointer_cast<Element>(self()));
  if (def.world) def.world->addTrackedObject(self());
}

bool PhysicsActor::setAI(std::shared_ptr<PatrolAI> ai) {
  AI = std::move(ai);
  hasAI = true;
  return true;
}

void PhysicsActor::destroy() {
  physics->destroy();
  physics->destroyed = true;
}

eng::Vec2 PhysicsActor::location() const {
  if (physics && physics->body && !physics->body->isGone()) return physics->body->getLoc();
  return getPropLoc();
}

void PhysicsActor::setLocation(double x, double y) {
  if (physics && physics->body && !physics->body->isGone())
    physics->body->setLoc(x, y);
  else
    setPropLoc(x, y);
}

void PhysicsActor::onContact(const std::shared_ptr<PhysicsFixture>& fixture, eng::ContactPhases phases,
                             ContactRule rule, std::optional<std::uint16_t> categoryFilter) {
  if (!fixture || !fixture->fixture) raise("onContact needs a fixture of the object");
  // Reports arrive for every touching pair on every step, so the handler takes no references: the
  // liveness checks read the weak references' counts, and the object and the fixture records a
  // handler releases during a step live until the step ends (PhysicsObject::release).
  std::weak_ptr<Element> weak = self();
  std::weak_ptr<PhysicsFixture> own = fixture;
  PhysicsActor* actor = this;
  PhysicsFixture* mine = fixture.get();
  fixture->fixture->setHandler(
      [weak, own, actor, mine, rule = std::move(rule)](eng::ContactPhase phase, eng::Fixture&, eng::Fixture& other,
                                                       eng::Contact& c) {
        // The order matters: the raw actor pointer may be read only once the weak reference shows
        // the object still exists.
        if (weak.expired() || own.expired() || actor->isDestroyed()) return;
        rule(*actor, phase, *mine, PhysicsFixture::of(other), c);
      },
      phases, categoryFilter);
}

void PhysicsActor::breakWith(const BreakRule& rule) {
  // Two contacts in one step can both ask for the break; the second finds the mark and scores
  // nothing.
  if (isDestroyed()) return;
  // Read before destroy, which takes the body away; the popup still needs this place.
  const eng::Vec2 at = location();
  if (rule.particles) rule.particles(at.x, at.y);
  if (rule.sound) rule.sound();
  destroy();
  if (rule.popup) rule.popup(at.x, at.y, rule.score);
  if (rule.addScore) rule.addScore(rule.score);
}

// The body must already exist, as it is dereferenced without a check.
void PhysicsActor::settleBody(double angularDamping, bool awake, double mass) {
  auto& body = *physics->body;
  body.setMassData(mass, 1);
  body.setAngularDamping(angularDamping);
  body.setActive(true);
  body.setAwake(awake);
  body.setBullet(false);
}

void PhysicsActor::makeVariant(double degrees) {
  std::weak_ptr<Element> weak = self();
  // The copy of the present resetRig is wrapped, so resetBy has to come first: called later it
  // would replace the wrapper and lose the rotation. Variants nest: 90 and then 180 turns to 90 on
  // a reset, then to 180, which stands.
  auto base = resetRig;
  resetRig = [weak, base, degrees] {
    if (base) base();
    // Only a weak reference is captured, because the object stores this function itself and a
    // strong one would keep it alive for good.
    if (auto s = std::static_pointer_cast<PhysicsActor>(weak.lock()))
      if (s->physics->body) s->physics->setRot(degrees);
  };
  if (physics->body) physics->setRot(degrees);
}

std::shared_ptr<PhysicsActor> loadPhysicsObject(Environment& env, const PhysicsObjectDef& def) {
  return makePhysicsActor<PhysicsActor>(env, def);
}

lua::Value levelObjectHandle(const std::shared_ptr<LevelObject>& object) {
  return lua::Value(lua::Handle::of(kLevelObjectTag, object));
}

std::shared_ptr<LevelObject> levelObjectOf(const lua::Value& v) {
  if (v.kind() != lua::Value::Kind::Handle) return nullptr;
  return v.asHandle().as<LevelObject>(kLevelObjectTag);
}

lua::Value patrolHandle(const std::shared_ptr<PatrolAI>& ai) { return lua::Value(lua::Handle::of(kPatrolAITag, ai)); }

std::shared_ptr<PatrolAI> patrolOf(const lua::Value& v) {
  if (v.kind() != lua::Value::Kind::Handle) return nullptr;
  return v.asHandle().as<PatrolAI>(kPatrolAITag);
}

namespace {
const bool registered = [] {
  // physics-object(world, animated): the world comes as the GameplayWorld handle.
  Registry::instance().addRig("physics-object", [](Environment& env, const Args& a) -> Results {
    PhysicsObjectDef def;
    // Without a world handle def.world stays null, and attachBase builds the object untracked.
    if (!a.empty()) def.world = gameplayWorldOf(a[0]);
    def.animated = a.size() > 1 && a[1].truthy();
    auto o = loadPhysicsObject(env, def);
    return {levelObjectHandle(o)};
  });
  return true;
}();
}  // namespace

}  // namespace game
