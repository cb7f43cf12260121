/*
 * Registers a rig for each row of kPropellers and runs the bar behind it. Blasts, kills, iron
 * balls and, for the wooden bar, contacts are turned into a Hit and meet in hit(), which deals
 * with the steel bar on the spot and carries out the outcome of woodenPropellerRule for the wooden
 * one. The stored speed outlives a rebuild, so build() ends by spinning the new body at it. A
 * coroutine started at load checks the angle once a frame for the whoosh.
 */
#include "rigs/physics/propellers.hpp"

#include <cmath>

#include "code/elements/environment.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/thread.hpp"
#include "code/res/sprite_decks.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "shell/constants/game_constants.hpp"

namespace game {
namespace {

using Action = BlockOutcome::Action;

BlockOutcome breakWith(EffectKeys fx, std::string_view sound = {}) {
  BlockOutcome o;
  o.action = Action::Destroy;
  o.effects = fx;
  o.sound = sound;
  o.score = PLANK_LONG_SCORE_VALUE;
  return o;
}

BlockOutcome crack(std::string_view sound = {}) {
  BlockOutcome o;
  o.action = Action::Crack;
  o.crackedPicture = true;
  o.sound = sound;
  return o;
}

eng::Task<> whooshing(std::weak_ptr<Propeller> self) {
  for (;;) {
    co_await eng::nextFrame();
    // The strong pointer lives for one pass of the loop only, so the suspended coroutine does not
    // keep the propeller alive and ends on the first frame after it is gone.
    auto p = self.lock();
    if (!p) co_return;
    p->whooshFrame();
  }
}

}  // namespace

BlockOutcome woodenPropellerRule(bool cracked, const Hit& h) {
  switch (h.kind) {
    case HitKind::PreSolve:
      // Fire needs no minimum impulse and skips the cracked stage.
      if (h.byWolf && h.flags.flame) {
        auto o = breakWith({"fire", "splinter_burnt"});
        o.disableContact = true;
        return o;
      }
      return {};
    case HitKind::PostSolve: {
      // An impulse of 0.5 does nothing, 1.2 or exactly 2 only makes the knock sound, and 2.1
      // cracks a whole bar or breaks a cracked one.
      if (!h.byWolf || h.impulse <= kPropellerKnockImpulse) return {};
      if (h.impulse <= kPropellerCrackImpulse) {
        BlockOutcome knock;
        knock.sound = kPropellerImpactSound;
        return knock;
      }
      return cracked ? breakWith({"splinter", {}}, kPropellerImpactSound) : crack(kPropellerImpactSound);
    }
    case HitKind::Explosion: return cracked ? breakWith({"splinter", {}}) : crack();
    case HitKind::Kill: {
      auto o = breakWith({"splinter", {}});
      o.log = kPropellerKillLog;
      return o;
    }
  }
  return {};
}

bool Propeller::setSpeed(double s) {
  // NaN and infinity are answered with true as well, but leave the stored speed and the spin as
  // they were.
  if (!std::isfinite(s)) return true;
  speed_ = s;
  spin(s);
  return true;
}

double Propeller::angularVelocity() const {
  return physics->body && !physics->body->isGone() ? physics->body->getAngularVelocity() : 0;
}

void Propeller::spin(double degreesPerSecond) {
  if (physics->body && !physics->body->isGone()) physics->body->setAngularVelocity(degreesPerSecond);
}

void Propeller::hit(const Hit& h, eng::Contact* contact) {
  if (isDestroyed()) return;
  if (!def->wooden) {
    // Nothing breaks the steel one: a blast or an iron ball stops it, the cheat anvil removes it.
    if (h.kind == HitKind::Explosion) spin(0);
    if (h.kind == HitKind::Kill) destroy();
    return;
  }
  const auto o = woodenPropellerRule(state == PHYSICS_OBSTACLE_STATE_CRACKED, h);
  carryOut(o, contact);
  // Only the body slows down: with 90 stored it turns at 45, while speed_ stays 90 for the next
  // build().
  if (o.cracks()) spin(speed_.value_or(0) / 2);  // always half the map's speed
}

void Propeller::whooshFrame() {
  if (isDestroyed() || !physics->body || physics->body->isGone()) return;
  // The bar looks the same after half a turn, so the angle is taken modulo 180. fmod keeps the
  // sign of a negative angle, hence the lift below: -179.5 becomes 0.5 and whooshes, -0.5 becomes
  // 179.5 and does not.
  double angle = std::fmod(physics->body->getRot(), 180);
  if (angle < 0) angle += 180;
  if (angle >= kWhooshWindow) return;
  if (def->wooden && std::abs(angularVelocity()) <= kWoodenWhooshSpeed) return;
  whoosh_->play();
  ++whooshes_;
}

void Propeller::build() {
  const PropellerDef& d = *def;
  // Takes down what an earlier build left; the destroyed flag is cleared after it so that the new
  // bar takes hits again.
  destroy();
  physics->destroyed = false;
  setDeck(spriteDeck("gameplay2"));
  setIndex(static_cast<unsigned>(d.picture));
  physics->setWorld(world());
  physics->setBodyType(eng::BodyType::Kinematic);
  setLayer(layer_.lock());
  settleBody(1, true);
  physics->setLoc(spawn_.x, spawn_.y);
  fixture = physics->addRect({kPropellerWidth, kPropellerHeight});
  fixture->setFilter(PHYSICS_CATEGORY_OBSTACLE_HARD, PHYSICS_MASK_OBSTACLE);
  fixture->fixture->setRestitution(d.restitution);
  // The propeller owns the fixture and the fixture holds these callbacks, so a strong pointer in
  // them would form a cycle and neither would be freed.
  std::weak_ptr<Propeller> weak = std::static_pointer_cast<Propeller>(self());
  auto callout = [weak](HitKind kind) {
    return [weak, kind] {
      Hit h;
      h.kind = kind;
      if (auto s = weak.lock()) s->hit(h, nullptr);
    };
  };
  fixture->onExplosion = callout(HitKind::Explosion);
  fixture->onKill = callout(HitKind::Kill);
  if (d.wooden) {
    state = PHYSICS_OBSTACLE_STATE_NORMAL;
    onContact(fixture, eng::ContactPhase::PreSolve | eng::ContactPhase::PostSolve,
              [](PhysicsActor& self, eng::ContactPhase phase, PhysicsFixture&, PhysicsFixture* other, eng::Contact& c) {
                static_cast<Propeller&>(self).hit(hitOf(phase, other, c), &c);
              });
    // An iron ball shares the kill path here and the blast path on the steel bar. Both are copies,
    // so they must come after the two assignments above.
    fixture->onIronBall = fixture->onKill;
  } else {
    fixture->onIronBall = fixture->onExplosion;
  }
  if (speed_) spin(*speed_);
}

std::shared_ptr<Propeller> loadPropeller(Environment& env, const PropellerDef& def, const LevelRigArgs& a) {
  auto p = makePhysicsActor<Propeller>(env, {a.world, false});
  p->def = &def;
  p->setSpawnPoint(a.x, a.y);
  if (def.wooden) {
    p->speed_ = 0;
    p->crackedPicture = def.cracked;
    p->makeParts(env, a.layer, {"splinter", "fire", "splinter_burnt"}, {kPropellerImpactSound});
    if (auto s = p->soundOf(kPropellerImpactSound)) s->setVolume(0.5);
  } else {
    p->env_ = env.weak_from_this();
    p->layer_ = a.layer;
  }
  p->whoosh_ = makeSound(env, "resources/sound/Wolf_Whoosh_1.L.wav");
  p->whoosh_->setVolume(0.1);
  p->resetBy(&Propeller::build);
  std::weak_ptr<Propeller> weak = p;
  p->whooshThread_ = makeThread(env);
  p->whooshThread_->run(whooshing(weak));
  return p;
}

namespace {
const bool registered = [] {
  // Capturing def by reference, and keeping its address in the propeller, works because
  // kPropellers lasts as long as the program.
  for (const auto& def : kPropellers)
    Registry::instance().addRig(std::string(def.name), [&def](Environment& env, const Args& a) -> Results {
      return {levelObjectHandle(loadPropeller(env, def, LevelRigArgs::from(a)))};
    });
  return true;
}();
}  // namespace

}  // namespace game
