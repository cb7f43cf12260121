/*
 * Creates a short-lived circular sensor that pushes what it touches outwards and runs the touched
 * fixtures' explosion callbacks. loadExplosion prepares the sound and starts the phases thread,
 * which waits, arms the blast, plays the sound and removes the blast a frame later. In between,
 * contacts reach touch through the handler that arm attaches. The two registered rigs differ in
 * blast size and particles.
 */
#include "rigs/level/explosion.hpp"

#include <cmath>

#include "code/elements/environment.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/thread.hpp"
#include "rigs/level/gameplay_level.hpp"
#include "rigs/level/level_rig_args.hpp"
#include "shell/constants/game_constants.hpp"

namespace game {
namespace {

class Blast : public PhysicsActor {};

void touch(PhysicsActor& blast, PhysicsFixture* other) {
  // Wolves get neither push nor callback; a fixture whose type check gives no answer is treated as
  // not a wolf.
  if (!other || other->isType(PHYSICS_TYPE_WOLF).value_or(false)) return;
  auto body = other->fixture ? other->fixture->getBody() : nullptr;
  if (body && !body->isGone()) {
    const auto c = blast.location();
    const auto p = body->getLoc();
    const double dx = p.x - c.x, dy = p.y - c.y, len = std::hypot(dx, dy);
    // The push has the same strength at any distance: an offset of (3, 4) gives 0.6 and 0.8 of
    // kBlastPush. At the exact centre there is no direction and the division would be by zero, so
    // only the callback runs.
    if (len > 0) body->applyLinearImpulse(kBlastPush * dx / len, kBlastPush * dy / len);
  }
  auto keep = other->fixture;  // the callback may destroy its owner
  if (other->onExplosion) {
    // Called through a copy, so the function object survives if the callback destroys the fixture
    // that holds it.
    auto fn = other->onExplosion;
    fn();
  }
}

void arm(const std::shared_ptr<Blast>& b, const ExplosionDef& d) {
  b->physics->setBodyType(eng::BodyType::Dynamic);
  auto& body = *b->physics->body;
  // Without gravity the blast stays at its point while it is live.
  body.setGravityScale(0);
  body.setAngularDamping(0);
  body.setActive(true);
  body.setAwake(true);
  body.setBullet(false);
  b->physics->setLoc(d.x, d.y);
  auto f = b->physics->addCircle(0, 0, d.small ? kSmallBlastRadius : kBigBlastRadius);
  f->setFilter(PHYSICS_CATEGORY_EXPLOSION, PHYSICS_MASK_EXPLOSION);
  // A sensor reports contacts without colliding, so bodies are moved only by the impulse in touch.
  f->fixture->setSensor(true);
  f->fixture->setDensity(1);
  f->isExplosion = true;
  b->onContact(f, eng::ContactPhase::Begin,
               [](PhysicsActor& self, eng::ContactPhase, PhysicsFixture&, PhysicsFixture* other, eng::Contact&) {
                 touch(self, other);
               });
}

// The parameters are taken by value because the coroutine runs on after loadExplosion has
// returned. The environment is weak, so the first wait does not keep it alive.
eng::Task<> phases(std::weak_ptr<Environment> envRef, ExplosionDef d, std::shared_ptr<Sound> sound) {
  // The thread first runs on the frame after the load (waiting); one frame later it is armed.
  co_await eng::nextFrame();
  auto env = envRef.lock();
  if (!env) co_return;
  // Without a world there is nothing to put the blast in: the sound is released unplayed and no
  // particles appear.
  if (!d.world) {
    env->release(*sound);
    co_return;
  }
  auto blast = makePhysicsActor<Blast>(*env, {d.world, false});
  arm(blast, d);
  sound->play();
  if (d.particles)
    if (auto* level = gameplayLevelOf(*env)) {
      if (d.small) {
        level->emitEffect("explosion_small", d.x, d.y);
      } else {
        level->emitEffect("explosion_big", d.x, d.y);
        level->emitEffect("explosion_big_stars", d.x, d.y);
      }
    }
  co_await eng::nextFrame();  // live for the one step between
  blast->physics->destroyed = true;
  blast->destroy();
  // Spent: the blast leaves the level, its sound once it has played.
  env->release(*blast);
  releaseWhenQuiet(*env, std::move(sound));
}

}  // namespace

void loadExplosion(Environment& env, const ExplosionDef& def) {
  // The layers are set before the thread starts, so they are in place when phases emits. All three
  // effects get this layer whatever the blast's size; without particles the level's layers stay as
  // they were.
  if (def.particles)
    if (auto* level = gameplayLevelOf(env))
      for (const char* key : {"explosion_big", "explosion_big_stars", "explosion_small"})
        level->setEffectLayer(key, def.layer);
  auto sound = makeSound(env, def.small ? "resources/sound/Explosion_7.L.wav" : "resources/sound/Explosion_3.L.wav");
  runOnce(env, phases(env.weak_from_this(), def, sound));
}

namespace {
const bool registered = [] {
  Registry::instance().addRig("gameplay-explosion", [](Environment& env, const Args& a) -> Results {
    const auto l = LevelRigArgs::from(a);
    // A truthy fifth argument selects the small blast; a missing one gives the big blast.
    loadExplosion(env, {l.layer, l.world, l.x, l.y, a.size() > 4 && a[4].truthy(), true});
    return {};
  });
  Registry::instance().addRig("gameplay-explosion-death", [](Environment& env, const Args& a) -> Results {
    const auto l = LevelRigArgs::from(a);
    // Always the small blast, with sound and push but no particles.
    loadExplosion(env, {l.layer, l.world, l.x, l.y, true, false});
    return {};
  });
  return true;
}();
}  // namespace

}  // namespace game
