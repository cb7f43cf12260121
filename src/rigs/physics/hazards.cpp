/*
 * Runs the four hazards of kHazards through one path. Contacts and fixture callbacks are turned
 * into a HazardHit, hazardRule decides from that alone what happens, and Hazard::hit carries it
 * out. build() is the reset function: it tears the body down and sets it up again at the spawn
 * point with fresh handlers. The iron ball also starts a coroutine at the wolf's first touch that
 * holds a camera anchor in the fitter.
 */
#include "rigs/physics/hazards.hpp"

#include "code/elements/environment.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/camera_anchor.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "code/kinds/thread.hpp"
#include "code/res/sprite_decks.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "rigs/level/explosion.hpp"
#include "rigs/level/gameplay_camera.hpp"
#include "rigs/level/gameplay_level.hpp"
#include "rigs/physics/physics_wolf.hpp"
#include "shell/constants/game_constants.hpp"

namespace game {

HazardAction hazardRule(HazardKind kind, const HazardHit& h) {
  using K = HazardHit::Kind;
  switch (kind) {
    case HazardKind::Anvil:
    case HazardKind::IronBall:
      // Only post-solve carries an impulse. One of exactly 0.5 does nothing, and neither the wolf
      // nor the ground is ever smashed.
      if (h.kind == K::PostSolve && !h.byWolf && !h.byBoundary && h.impulse > kSmashImpulse) return HazardAction::Smash;
      return HazardAction::None;
    case HazardKind::RubberBall:
      if (h.kind == K::Explosion || h.kind == K::Kill) return HazardAction::Burn;
      if (h.kind == K::PreSolve && h.byWolf && h.flame) return HazardAction::Burn;
      return HazardAction::None;
    case HazardKind::Barrel:
      // The handler hears only wolf and enemy contacts; an enemy's does nothing.
      if (h.kind == K::Explosion || h.kind == K::Kill || h.kind == K::IronBall) return HazardAction::Explode;
      // Either phase will do and no impulse is needed, so the lightest touch by the wolf sets the
      // barrel off.
      return h.byWolf ? HazardAction::Explode : HazardAction::None;
  }
  return HazardAction::None;
}

// Keeps the ball in the camera's view with the wolf until the wolf is in a cannon again.
eng::Task<> ironBallAnchor(std::weak_ptr<Hazard> self) {
  // The strong reference ends with this block. Held across the wait below, it would keep the
  // hazard alive for as long as the coroutine runs.
  if (auto h = self.lock()) {
    if (h->fitter_) insertTempAnchor(*h->fitter_, h->anchor_);
    h->inserted_ = true;
  }
  for (;;) {
    co_await eng::nextFrame();
    auto h = self.lock();
    if (!h) co_return;
    auto wolf = h->wolf_.lock();
    if (wolf && wolf->isInCannon()) {
      if (h->fitter_) removeTempAnchor(*h->fitter_, h->anchor_);
      h->inserted_ = false;
      co_return;
    }
  }
}

void Hazard::touchedByWolf() {
  if (def->kind != HazardKind::IronBall || !firstContact_) return;
  // build() leaves this flag alone, so the camera move happens once per load and not after each
  // reset.
  firstContact_ = false;
  anchorThread_->run(ironBallAnchor(std::static_pointer_cast<Hazard>(self())));
}

void Hazard::hit(const HazardHit& h, PhysicsFixture* other) {
  // Makes every hit after a burn or an explosion a no-op until build() clears the flag.
  if (isDestroyed()) return;
  // Comes before the rule, which answers None when the wolf touches an iron ball.
  if (h.byWolf) touchedByWolf();
  auto env = env_.lock();
  auto* level = env ? gameplayLevelOf(*env) : nullptr;
  const eng::Vec2 at = location();
  switch (hazardRule(def->kind, h)) {
    case HazardAction::None: return;
    case HazardAction::Smash:
      if (other && other->onIronBall) {
        auto keep = other->fixture;  // the callback may destroy its owner
        // Runs from a copy, because destroying the owner could free the stored function while it
        // is still executing.
        auto fn = other->onIronBall;
        fn();
      }
      return;
    case HazardAction::Burn: {
      if (level) level->emitEffect("fire", at.x, at.y);
      // Gone for every handler at once, but the body stays through this step so the wolf that
      // burnt it still bounces off it.
      physics->destroyed = true;
      std::weak_ptr<Hazard> weak = std::static_pointer_cast<Hazard>(self());
      auto w = world();
      // A reset may rebuild the ball before this runs. build() clears `destroyed`, so the check
      // spares the new body.
      auto remove = [weak] {
        if (auto s = weak.lock(); s && s->physics->destroyed) s->destroy();
      };
      if (w)
        w->afterStep(remove);
      else
        remove();
      return;
    }
    case HazardAction::Explode:
      if (env) loadExplosion(*env, {layer_.lock(), world(), at.x, at.y, false, true});
      destroy();
      return;
  }
}

void Hazard::build() {
  const HazardDef& d = *def;
  destroy();
  physics->destroyed = false;
  setDeck(spriteDeck("gameplay2"));
  setIndex(static_cast<unsigned>(d.picture));
  physics->setWorld(world());
  physics->setBodyType(eng::BodyType::Dynamic);
  setLayer(layer_.lock());
  settleBody(0, d.startsAwake);
  physics->setLoc(spawn_.x, spawn_.y);
  // A circle ignores the height: the iron ball's width of 128 gives a radius of 64.
  fixture = d.circle ? physics->addCircle(0, 0, d.width / 2) : physics->addRect({d.width, d.height});
  fixture->setFilter(PHYSICS_CATEGORY_OBSTACLE_HARD, PHYSICS_MASK_OBSTACLE);
  fixture->fixture->setDensity(1);
  fixture->fixture->setFriction(d.friction);
  fixture->fixture->setRestitution(d.restitution);
  fixture->isIronBall = d.kind == HazardKind::IronBall;
  if (d.hasState) state = PHYSICS_OBSTACLE_STATE_NORMAL;
  // These callbacks are stored on the hazard's own fixture, so they hold it weakly to avoid a
  // cycle.
  std::weak_ptr<Hazard> weak = std::static_pointer_cast<Hazard>(self());
  onContact(
      fixture, eng::ContactPhase::PreSolve | eng::ContactPhase::PostSolve,
      [](PhysicsActor& self, eng::ContactPhase phase, PhysicsFixture&, PhysicsFixture* other, eng::Contact& c) {
        HazardHit h;
        h.kind = phase == eng::ContactPhase::PreSolve ? HazardHit::Kind::PreSolve : HazardHit::Kind::PostSolve;
        h.byWolf = other && other->isType(PHYSICS_TYPE_WOLF).value_or(false);
        h.byBoundary = other && other->isType(PHYSICS_TYPE_BOUNDARY).value_or(false);
        h.flame = h.byWolf && other->flame;
        h.impulse = phase == eng::ContactPhase::PostSolve ? c.normalImpulse() : 0;
        static_cast<Hazard&>(self).hit(h, other);
      },
      d.kind == HazardKind::Barrel ? std::optional<std::uint16_t>(PHYSICS_CATEGORY_WOLF | PHYSICS_CATEGORY_ENEMY)
                                   : std::nullopt);
  // Such a hit has no wolf, no impulse and no other fixture; only its kind can trigger a rule.
  auto callout = [weak](HazardHit::Kind kind) {
    return [weak, kind] {
      HazardHit h;
      h.kind = kind;
      if (auto s = weak.lock()) s->hit(h, nullptr);
    };
  };
  if (d.kind == HazardKind::RubberBall || d.kind == HazardKind::Barrel) {
    fixture->onExplosion = callout(HazardHit::Kind::Explosion);
    fixture->onKill = callout(HazardHit::Kind::Kill);
  }
  if (d.kind == HazardKind::Barrel) fixture->onIronBall = callout(HazardHit::Kind::IronBall);
  // Hung on the current body's node at each build, so the anchor follows the rebuilt ball.
  if (anchor_) anchor_->eng::CameraAnchor::setParent(physics->body->node());
}

std::shared_ptr<Hazard> loadHazard(Environment& env, const HazardDef& def, const LevelRigArgs& a) {
  auto h = makePhysicsActor<Hazard>(env, {a.world, false});
  // Kept as a pointer, so the row must outlive the hazard; kHazards has static storage.
  h->def = &def;
  h->env_ = env.weak_from_this();
  h->layer_ = a.layer;
  h->spawn_ = {a.x, a.y};
  if (def.kind == HazardKind::RubberBall)
    if (auto* level = gameplayLevelOf(env)) level->setEffectLayer("fire", a.layer);
  if (def.kind == HazardKind::IronBall) {
    h->fitter_ = a.fitter;
    h->wolf_ = a.wolf;
    h->anchor_ = makeCameraAnchor(env, true);
    h->anchor_->setRect(-kIronBallAnchorHalf, -kIronBallAnchorHalf, kIronBallAnchorHalf, kIronBallAnchorHalf);
    h->anchorThread_ = makeThread(env);
  }
  // Comes last, once the fields that build() reads are filled in.
  h->resetBy(&Hazard::build);
  return h;
}

namespace {
const bool registered = [] {
  for (const auto& def : kHazards)
    Registry::instance().addRig(std::string(def.name), [&def](Environment& env, const Args& a) -> Results {
      return {levelObjectHandle(loadHazard(env, def, LevelRigArgs::from(a)))};
    });
  return true;
}();
}  // namespace

}  // namespace game
