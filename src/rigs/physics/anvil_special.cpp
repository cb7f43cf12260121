/*
 * Builds the special anvil and runs its fall, landing and explosion. loadSpecialAnvil sets up the
 * body, sound and trail and registers contact for two phases: before the solver, where
 * non-boundaries are made passable, and after it, where a boundary hit goes on to land. Two flags,
 * bounced and readytodie, make the first hit start a timer and a later one call blowUp. The
 * delayed callbacks hold weak references, so they do nothing once the anvil is gone. A static
 * initializer makes the rig known to the registry.
 */
#include "rigs/physics/anvil_special.hpp"

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/particles.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/thread.hpp"
#include "code/res/sprite_decks.hpp"
#include "code/util/random.hpp"
#include "code/util/util.hpp"
#include "engine/anim/seek_move.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/level/gameplay_level.hpp"
#include "rigs/level/level_rig_args.hpp"
#include "shell/constants/game_constants.hpp"

namespace game {
namespace {

GameplayLevel* levelOf(const std::weak_ptr<Environment>& env) {
  auto e = env.lock();
  return e ? gameplayLevelOf(*e) : nullptr;
}

eng::Task<> shake(std::weak_ptr<eng::Transform> camera) {
  for (double dy : kSpecialAnvilShake) {
    auto c = camera.lock();
    if (!c) co_return;
    const std::shared_ptr<const eng::Waitable> move =
        eng::moveLoc(*ctx().actions, c, 0, dy, kSpecialAnvilShakeStep, eng::Ease::Flat);
    // Dropped before the wait, so that this local pointer does not keep the camera alive while the
    // task is suspended.
    c.reset();
    co_await eng::waitFor(move);
  }
}

}  // namespace

void SpecialAnvil::contact(eng::ContactPhase phase, PhysicsFixture* other, eng::Contact& c) {
  if (isDestroyed() || !other) return;
  const bool boundary = other->isType(PHYSICS_TYPE_BOUNDARY).value_or(false);
  if (phase == eng::ContactPhase::PreSolve && !boundary) {
    // Falls through: every step it overlaps the object, the object hears onKill.
    c.setEnabled(false);
    // Copied before onKill runs, as other may be gone when the effect below needs its place.
    const eng::Vec2 at = other->getLoc();
    if (other->onKill) {
      auto keep = other->fixture;  // the callback may destroy its owner
      auto fn = other->onKill;
      fn();
    }
    if (auto* level = levelOf(env_)) level->emitEffect("brimstone", at.x, at.y);
    return;
  }
  if (phase == eng::ContactPhase::PostSolve && boundary) land(c.normalImpulse());
}

// For example, a landing at 0 s starts the shake and the fuse, one at 0.3 s can only sound, and
// one at 0.6 s blows the anvil up.
void SpecialAnvil::land(double impulse) {
  if (impulse > kSpecialAnvilHitImpulse) hitSound_->play();
  if (!bounced) {
    bounced = true;
    shakeThread_->run(shake(camera_));
    std::weak_ptr<SpecialAnvil> weak = std::static_pointer_cast<SpecialAnvil>(self());
    util::callWithDelay(
        [weak] {
          if (auto s = weak.lock()) s->readytodie = true;
        },
        kSpecialAnvilFuse);
  } else if (readytodie) {
    blowUp();
  }
}

void SpecialAnvil::blowUp() {
  const eng::Vec2 at = location();
  physics->destroyed = true;
  if (trail_) trail_->stop();
  if (auto* level = levelOf(env_)) level->emitEffect("anvil_boom", at.x, at.y);
  destroy();
}

std::shared_ptr<SpecialAnvil> loadSpecialAnvil(Environment& env, const SpecialAnvilDef& def) {
  auto a = makePhysicsActor<SpecialAnvil>(env, {def.world, false});
  a->env_ = env.weak_from_this();
  a->camera_ = def.camera ? def.camera : std::make_shared<eng::Transform>();
  // Stays null without a gameplay level; the emitter is then still made but gets no system.
  std::shared_ptr<ParticleSystem> trailSystem;
  if (auto* level = gameplayLevelOf(env)) {
    for (const char* key : {"brimstone", "anvil_trail", "anvil_boom"}) level->setEffectLayer(key, def.layer);
    trailSystem = level->effectSystem("anvil_trail");
  }
  a->hitSound_ = makeSound(env, "resources/sound/Anvil_Hit_Ground_1.L.wav");
  a->shakeThread_ = makeThread(env);

  a->physics->destroyed = false;
  a->setDeck(spriteDeck("gameplay2"));
  a->setIndex(static_cast<unsigned>(SD_GAMEPLAY2_ANVIL_SPECIAL));
  a->physics->setBodyType(eng::BodyType::Dynamic);
  a->setLayer(def.layer);
  a->settleBody(0, true);
  auto& body = *a->physics->body;
  body.setTransform(def.x, def.y, static_cast<double>(Random::instance().randomInt(-30, 30)));
  a->fixture = a->physics->addRect({kSpecialAnvilWidth, kSpecialAnvilHeight});
  a->fixture->setFilter(PHYSICS_CATEGORY_OBSTACLE_HARD, PHYSICS_MASK_FALLING_OBSTACLE);
  a->fixture->fixture->setDensity(1);
  a->fixture->fixture->setFriction(1);
  // The rebound lifts the anvil off the floor, which leads to the later contact that land needs to
  // blow it up.
  a->fixture->fixture->setRestitution(0.5);
  a->state = PHYSICS_OBSTACLE_STATE_NORMAL;
  std::weak_ptr<SpecialAnvil> weak = a;
  // The cast holds because this handler is registered on an actor made as a SpecialAnvil.
  a->onContact(a->fixture, eng::ContactPhase::PreSolve | eng::ContactPhase::PostSolve,
               [](PhysicsActor& self, eng::ContactPhase phase, PhysicsFixture&, PhysicsFixture* other,
                  eng::Contact& c) { static_cast<SpecialAnvil&>(self).contact(phase, other, c); });

  // The trail: an emitter of its own riding the anvil, feeding the shared trail effect's system.
  a->trail_ = makeParticleEmitter(env);
  a->trail_->setAngle(45, 135);
  a->trail_->setMagnitude(5, 10);
  a->trail_->setFrequency(0);
  a->trail_->setRadius(32);
  if (trailSystem) {
    trailSystem->setPriority(1000);
    a->trail_->setSystem(trailSystem);
  }
  a->trail_->setParent(body.node());
  util::callWithDelay(
      [weak] {
        if (auto s = weak.lock(); s && !s->isDestroyed() && s->trail()) s->trail()->start();
      },
      kSpecialAnvilTrailDelay);
  return a;
}

lua::Value cameraTransformHandle(const std::shared_ptr<eng::Transform>& camera) {
  return camera ? lua::Value(lua::Handle::of(kCameraTransformTag, camera)) : lua::Value();
}

namespace {
const bool registered = [] {
  // physics-anvil-special(layer, world, x, y, camera)
  Registry::instance().addRig("physics-anvil-special", [](Environment& env, const Args& a) -> Results {
    const auto l = LevelRigArgs::from(a);
    SpecialAnvilDef d{l.layer, l.world, l.x, l.y, nullptr};
    // The fifth argument is optional: if it is absent or not a handle, camera stays null and
    // loadSpecialAnvil supplies a transform.
    if (a.size() > 4 && a[4].kind() == lua::Value::Kind::Handle)
      d.camera = a[4].asHandle().as<eng::Transform>(kCameraTransformTag);
    return {levelObjectHandle(loadSpecialAnvil(env, d))};
  });
  return true;
}();
}  // namespace

}  // namespace game
