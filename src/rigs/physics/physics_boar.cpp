/*
 * Decides what a contact does to the boar and carries it out. The fixture's handler passes
 * post-solve contacts to contact, which gathers the facts into a BoarHit, has boarRule judge them
 * without side effects and acts on the outcome. A wolf hit also sets playHitAnim, which
 * nextIdleSpan uses up when it next picks a span.
 */
#include "rigs/physics/physics_boar.hpp"

#include "code/elements/registry.hpp"
#include "code/kinds/sound.hpp"
#include "code/util/random.hpp"

namespace game {

// The limits are strict. From anything but the wolf, an impulse of 0.5 kills only in low gravity
// and 1.2 kills in either, but at vy -20 or below neither does. A wolf hit never kills, whatever
// its impulse.
BoarOutcome boarRule(const BoarHit& h) {
  BoarOutcome o;
  o.stopsAI = h.impulse > 0.9 && h.walking;
  if (h.byWolf)
    o.wolfHit = true;
  else
    o.dies = h.vy > -20 && h.impulse > (h.lowGravity ? 0.3 : 0.9);
  return o;
}

FrameSegment Boar::nextIdleSpan() {
  if (playHitAnim) {
    playHitAnim = false;
    return kHit;
  }
  return Random::instance().randomInt(0, 1) == 0 ? anims.idle : kIdle2;
}

void Boar::contact(bool byWolf, double impulse) {
  if (isDestroyed() || !physics->body) return;
  // Read before stopAI runs, so the slowing starts from the velocity at the contact: (100, -50)
  // becomes (60, -30).
  const auto v = physics->body->getLinearVelocity();
  BoarHit h;
  h.byWolf = byWolf;
  h.impulse = impulse;
  h.vy = v.y;
  h.walking = hasAI;
  h.lowGravity = lowGravity();
  const auto o = boarRule(h);
  if (o.stopsAI) stopAI();
  if (o.dies) deathWithAnchor();
  if (o.wolfHit) {
    wolfHitSound_->play();
    stopAI();
    playHitAnim = true;
    physics->body->setLinearVelocity(0.6 * v.x, 0.6 * v.y);
  }
}

void Boar::armFixture(const std::shared_ptr<PhysicsFixture>& f) {
  std::weak_ptr<Boar> weak = std::static_pointer_cast<Boar>(self());
  onContact(f, eng::ContactPhase::PreSolve | eng::ContactPhase::PostSolve,
            [](PhysicsActor& self, eng::ContactPhase phase, PhysicsFixture&, PhysicsFixture* other, eng::Contact& c) {
              // The impulse is known only once the contact has been solved.
              if (phase != eng::ContactPhase::PostSolve) return;
              static_cast<Boar&>(self).contact(other && other->isType(PHYSICS_TYPE_WOLF).value_or(false),
                                               c.normalImpulse());
            });
  // Only the cheat anvil's onKill: blasts and balls push the boar, and it dies of them only
  // through the impact that follows.
  f->onKill = [weak] {
    if (auto b = weak.lock()) b->death();
  };
}

std::shared_ptr<Boar> loadBoar(Environment& env, const LevelRigArgs& a) {
  auto b = makePhysicsActor<Boar>(env, {a.world, true});
  // Made before setUp, as contact plays it with no null check.
  b->wolfHitSound_ = makeSound(env, "resources/sound/Boar_1.L.wav");
  b->setUp(env, kBoar, a);
  return b;
}

namespace {
const bool registered = [] {
  Registry::instance().addRig(std::string(kBoar.name), [](Environment& env, const Args& a) -> Results {
    return {levelObjectHandle(loadBoar(env, LevelRigArgs::from(a)))};
  });
  return true;
}();
}  // namespace

}  // namespace game
