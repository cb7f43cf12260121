#include "rigs/physics/physics_pig.hpp"

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/camera_anchor.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/state_machine.hpp"
#include "code/kinds/thread.hpp"
#include "code/util/random.hpp"
#include "code/util/util.hpp"
#include "engine/anim/seek_move.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "rigs/level/gameplay_camera.hpp"
#include "rigs/level/gameplay_level.hpp"
#include "rigs/level/score_popup.hpp"
#include "rigs/physics/debris.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/shell_context.hpp"
#include "shell/start/dev_switches.hpp"

namespace game {
namespace {

constexpr const char* kFlipbook = "resources/PQGameplayFlipbook.fla.lua";

double now() { return ctx().engine->clock().elapsed(); }

GameplayLevel* levelOf(const std::weak_ptr<Environment>& env) {
  auto e = env.lock();
  return e ? gameplayLevelOf(*e) : nullptr;
}

bool lowGravity() {
  const auto* sc = ShellContext::current();
  return sc && sc->config && sc->config->LOW_GRAVITY;
}

bool spanPlaying(const std::weak_ptr<Pig>& self) {
  auto p = self.lock();
  return p && p->flash->loaded() && p->flash->isBusy();
}

// Plays the span once and waits for its end. It always suspends at least once (a destroyed pig,
// whose flipbook is gone, waits one frame), so the coroutine never finishes inside its first call.
eng::Task<> playSpan(std::weak_ptr<Pig> self, FrameSegment span) {
  bool playing = false;
  if (auto p = self.lock(); p && p->flash && p->flash->loaded()) {
    p->flash->setMode(eng::PlayMode::Once);
    p->flash->setAnimSpan(span.first, span.last);
    p->flash->start();
    playing = true;
  }
  if (!playing) {
    co_await eng::nextFrame();
  } else {
    while (spanPlaying(self)) co_await eng::nextFrame();
  }
}

// One step of the idle cycle, decided outside the coroutine: 0 ends the cycle (the stop flag, which
// it clears, or a pig gone), 1 waits a frame (the pig walks), 2 blinks and rests.
int idleStep(const std::weak_ptr<Pig>& self, FrameSegment& blink, double& rest) {
  auto p = self.lock();
  if (!p) return 0;
  if (p->idleStopped()) {
    p->clearIdleStop();
    return 0;
  }
  if (p->hasAI) return 1;
  blink = p->nextIdleSpan();
  rest = randomFloat(p->def->restMin, p->def->restMax);
  return 2;
}

bool restOver(const std::weak_ptr<Pig>& self, double until) {
  auto p = self.lock();
  return !p || p->idleStopped() || now() >= until;
}

// The idle cycle: blink, then a rest (5 to 9 s for pigs) cut short by the stop flag; nothing while walking.
// It holds only a weak_ptr to its pig and polls the pig's own stop flag. The rest wait polls too:
// GCC 12 destroys a temporary built in a co_await's argument list (such as a lambda converted to
// the std::function of waitUntil) twice, which once dropped a captured shared_ptr's count below
// its owners and freed it under the pig.
eng::Task<> idleCycle(std::weak_ptr<Pig> self) {
  FrameSegment blink{1, 1};
  double rest = 0;
  for (;;) {
    const int step = idleStep(self, blink, rest);
    if (step == 0) co_return;
    if (step == 1) {
      co_await eng::nextFrame();
    } else {
      co_await playSpan(self, blink);
      const double until = now() + rest;
      while (!restOver(self, until)) co_await eng::nextFrame();
    }
  }
}

// Throws the pork of the last enemy death, from whichever pig thread runs first after it.
void throwPork(const std::weak_ptr<Environment>& env, const std::weak_ptr<Layer>& layer,
               const std::weak_ptr<GameplayWorld>& world, const std::shared_ptr<Sound>& hitSound) {
  auto* level = levelOf(env);
  if (!level || !level->flagX || !level->flagY) return;
  const double x = *level->flagX, y = *level->flagY;
  level->flagX.reset();
  level->flagY.reset();
  hitSound->play();
  auto e = env.lock();
  for (double dx : {-64.0, 0.0, 64.0}) loadPork(*e, {layer.lock(), world.lock(), x + dx, y});
}

eng::Task<> porkThread(std::weak_ptr<Environment> env, std::weak_ptr<Layer> layer, std::weak_ptr<GameplayWorld> world,
                       std::shared_ptr<Sound> hitSound) {
  for (;;) {
    throwPork(env, layer, world, hitSound);
    co_await eng::nextFrame();
  }
}

eng::Task<> releaseAnchor(std::weak_ptr<CameraFitter> fitter, std::weak_ptr<CameraAnchor> anchor) {
  co_await eng::waitSeconds(Pig::kAnchorSeconds);
  auto f = fitter.lock();
  if (f) removeTempAnchor(*f, anchor.lock());
}

// The lightning shake: ten quick jolts up and down, then back in place.
eng::Task<> shake(std::weak_ptr<Pig> self) {
  double dy = static_cast<double>(Random::instance().randomInt(1, 5)), ds = 0.2;
  if (auto p = self.lock()) {
    ds = p->def->shakeStep;
    p->setScl(p->def->shakeScale, p->def->shakeScale);
  }
  for (int i = 0; i < 10; ++i) {
    auto p = self.lock();
    if (!p) co_return;
    auto& actions = *ctx().actions;
    eng::moveScl(actions, p, ds, ds, 0.025, eng::Ease::Flat);
    auto m =
        eng::moveLoc(actions, p, static_cast<double>(Random::instance().randomInt(-1, 1)), dy, 0.025, eng::Ease::Flat);
    p.reset();
    co_await eng::waitFor(m);
    dy = -dy;
    ds = -ds;
  }
  if (auto p = self.lock()) {
    p->setScl(1, 1);
    p->setPropLoc(0, -2);
  }
}

// The slot cheat's stretch: taller, then ten small bobs.
eng::Task<> stretch(std::weak_ptr<Pig> self) {
  double sx = 1;
  if (auto p = self.lock()) {
    sx = p->getScl().x;
    const double grow = p->def->stretchGrow;
    eng::moveScl(*ctx().actions, p, sx < 0 ? -grow : grow, grow, 0.4, eng::Ease::Flat);
  }
  double dy = 1;
  for (int i = 0; i < 10; ++i) {
    auto p = self.lock();
    if (!p) co_return;
    auto m = eng::moveLoc(*ctx().actions, p, 0, dy, 0.05, eng::Ease::Flat);
    p.reset();
    co_await eng::waitFor(m);
    dy = -dy;
  }
  if (auto p = self.lock()) {
    p->setPropLoc(0, -2);
    p->setScl(sx, 1);
  }
}

}  // namespace

bool Pig::lowGravity() { return game::lowGravity(); }

void Pig::stopAI() {
  if (!hasAI) return;
  if (AI) AI->stop();
  hasAI = false;
}

void Pig::setSensor(bool on) {
  if (myFixture && myFixture->fixture) myFixture->fixture->setSensor(on);
}

void Pig::death() {
  if (isDestroyed()) return;
  const auto at = location();
  auto* level = levelOf(env_);
  if (level) level->flagX = at.x, level->flagY = at.y;
  destroy();
  if (level) {
    level->emitEffect("pigsplode", at.x, at.y);
    level->emitEffect("pigfetti", at.x, at.y);
  }
  popup_->popup(at.x, at.y, PIG_SCORE_VALUE);
  if (level) level->addScore(PIG_SCORE_VALUE);
  if (deathCallback_) deathCallback_();
}

void Pig::deathWithAnchor() {
  if (isDestroyed()) return;
  if (fitter_) {
    const auto at = location();
    anchor_->setLoc(at.x, at.y);
    insertTempAnchor(*fitter_, anchor_);
    const std::weak_ptr<CameraFitter> fitter = fitter_;
    const std::weak_ptr<CameraAnchor> anchor = anchor_;
    anchorThread_->run(releaseAnchor(fitter, anchor));
  }
  death();
}

void Pig::crackArmour(bool byContact) {
  if (byContact) eng::logLine("damaged");
  state = PHYSICS_OBSTACLE_STATE_CRACKED;
  anims = def->crackedSpans;
  if (hasAI) {
    if (AI) AI->stop();
    hasAI = false;
  }
  if (flash && flash->loaded()) {
    flash->stop();
    flash->setMode(eng::PlayMode::Once);
    flash->setAnimSpan(anims.blink.first, anims.blink.last);
    flash->start();
  }
}

void Pig::hit(const PigHit& h, eng::Contact* contact) {
  const auto o = pigRule(def->kind, cracked(), isDestroyed(), h, lowGravity());
  if (o.disableContact && contact) contact->setEnabled(false);
  if (o.slowsDown && physics->body) {
    const auto v = physics->body->getLinearVelocity();
    physics->body->setLinearVelocity(v.x * 0.3, v.y * 0.3);
  }
  if (o.cracks) crackArmour(h.kind == PigHit::Kind::PostSolve);
  if (o.dies) o.withAnchor ? deathWithAnchor() : death();
}

eng::Task<> Pig::lookUp(bool on) {
  auto weak = std::weak_ptr<Pig>(std::static_pointer_cast<Pig>(self()));
  if (on) {
    idleStop_();
    if (hasAI) {
      if (AI) AI->stop();
      hasAI = false;
    }
    if (flash && flash->loaded()) flash->setAnimFrame(anims.lookup.first);
    co_return;
  }
  co_await playSpan(weak, anims.relief);
  auto p = weak.lock();
  if (!p) co_return;
  if (p->AI) p->AI->resetAIRig();
  p->idleThread_->run(idleCycle(weak));
}

void Pig::die(std::string_view kind) {
  if (kind != "lightning" && kind != "slot") return;
  idleStop_();
  if (hasAI) {
    if (AI) AI->stop();
    hasAI = false;
  }
  auto weak = std::weak_ptr<Pig>(std::static_pointer_cast<Pig>(self()));
  if (kind == "lightning") {
    if (flash && flash->loaded()) {
      flash->setMode(eng::PlayMode::Loop);
      flash->setAnimSpan(anims.electrocute.first, anims.electrocute.last);
      flash->start();
    }
    effectThread_->run(shake(weak));
  } else {
    if (flash && flash->loaded()) flash->setAnimFrame(anims.lookupFreak.first);
    effectThread_->run(stretch(weak));
    setPriority(102);
  }
  util::callWithDelay(
      [weak] {
        if (auto p = weak.lock()) p->death();
      },
      kind == "lightning" ? 0.3 : 0.5);
}

void Pig::armFixture(const std::shared_ptr<PhysicsFixture>& f) {
  std::weak_ptr<Pig> weak = std::static_pointer_cast<Pig>(self());
  onContact(
      f, eng::ContactPhase::PreSolve | eng::ContactPhase::PostSolve,
      [](PhysicsActor& self, eng::ContactPhase phase, PhysicsFixture& own, PhysicsFixture* other, eng::Contact& c) {
        auto* p = static_cast<Pig*>(&self);
        PigHit h;
        h.kind = phase == eng::ContactPhase::PreSolve ? PigHit::Kind::PreSolve : PigHit::Kind::PostSolve;
        h.byWolf = other && other->isType(PHYSICS_TYPE_WOLF).value_or(false);
        h.byBoundary = other && other->isType(PHYSICS_TYPE_BOUNDARY).value_or(false);
        h.byIronBall = other && other->isIronBall;
        h.impulse = phase == eng::ContactPhase::PostSolve ? c.normalImpulse() : 0;
        if (p->def->kind == PigKind::Shield) h.openSide = shieldOpenSide(c.normalFrom(*own.fixture).x, p->getScl().x);
        p->hit(h, &c);
      });
  auto callout = [weak](PigHit::Kind kind) {
    return [weak, kind] {
      PigHit h;
      h.kind = kind;
      if (auto p = weak.lock()) p->hit(h, nullptr);
    };
  };
  // The shield pig has no onExplosion and no onIronBall: a blast only pushes it.
  if (def->kind != PigKind::Shield) {
    f->onExplosion = callout(PigHit::Kind::Explosion);
    f->onIronBall = callout(PigHit::Kind::IronBall);
  }
  f->onKill = callout(PigHit::Kind::Kill);
}

void Pig::build() {
  destroy();
  physics->destroyed = false;
  // The destroy's clean-up forgot the flipbook (its anim, frames and curve): load it again from the
  // navigator's cache, or the pig would show no picture after its first build.
  std::vector<FlipbookSegment> segments;
  for (int i = 0; i < def->segmentCount; ++i)
    segments.push_back({kFlipbook, def->segments[i].first, def->segments[i].last});
  setDeck(flash->loadFlashFlipbookAnim(segments).front());
  auto world = world_.lock();
  physics->setWorld(world);
  physics->setBodyType(eng::BodyType::Dynamic);
  setLayer(layer_.lock());
  setPriority(100);
  auto& body = *physics->body;
  body.setAngularDamping(1);
  body.setActive(true);
  body.setAwake(def->awakeWhenBuilt);
  body.setBullet(false);
  auto f = physics->addRect({def->width, def->height});
  f->setFilter(PHYSICS_CATEGORY_ENEMY, PHYSICS_MASK_ENEMY);
  f->fixture->setDensity(1);
  f->fixture->setFriction(1);
  f->fixture->setRestitution(0.001);
  myFixture = f;
  physics->setLoc(spawn_.x, spawn_.y);
  setPropLoc(0, -2);
  anims = def->spans;
  if (def->kind == PigKind::Armor) state = PHYSICS_OBSTACLE_STATE_NORMAL;
  armFixture(f);
  stop_ = false;
  // A restart walks a patrolling pig again from its new place.
  if (AI) AI->resetAIRig();
  const std::weak_ptr<Pig> me = std::static_pointer_cast<Pig>(self());
  idleThread_->run(idleCycle(me));
}

void Pig::setUp(Environment& env, const PigDef& kind, const LevelRigArgs& a) {
  def = &kind;
  env_ = env.weak_from_this();
  world_ = a.world;
  layer_ = a.layer;
  spawn_ = {a.x, a.y};
  fitter_ = a.fitter;
  if (auto* level = gameplayLevelOf(env))
    for (const char* key : {"pigsplode", "pigfetti"}) level->setEffectLayer(key, a.layer);
  popup_ = loadScorePopup(env, {a.layer});
  hitSound_ = makeSound(env);
  if (kind.porkSounds[1].empty())
    hitSound_->load(std::string(kind.porkSounds[0]));
  else
    hitSound_->loadRandom({std::string(kind.porkSounds[0]), std::string(kind.porkSounds[1])});
  effectThread_ = makeThread(env);
  anchor_ = makeCameraAnchor(env);
  anchor_->setRect(-256, -256, 256, 256);
  anchorThread_ = makeThread(env);
  const std::weak_ptr<Environment> envRef = env.weak_from_this();
  const std::weak_ptr<Layer> layerRef = a.layer;
  const std::weak_ptr<GameplayWorld> worldRef = a.world;
  const std::shared_ptr<Sound> hit = hitSound_;
  makeThread(env)->run(porkThread(envRef, layerRef, worldRef, hit));
  // The idle cycle's one state runs on a thread of its own; each restart starts it afresh.
  idleThread_ = makeThread(env);
  std::weak_ptr<Pig> weak = std::static_pointer_cast<Pig>(self());
  resetRig = [weak] {
    if (auto s = weak.lock()) s->build();
  };
  resetRig();
}

std::shared_ptr<Pig> loadPig(Environment& env, const PigDef& def, const LevelRigArgs& a) {
  auto p = makePhysicsActor<Pig>(env, {a.world, true});
  p->setUp(env, def, a);
  return p;
}

namespace {
const bool registered = [] {
  for (const auto& def : kPigs)
    Registry::instance().addRig(std::string(def.name), [&def](Environment& env, const Args& a) -> Results {
      return {levelObjectHandle(loadPig(env, def, LevelRigArgs::from(a)))};
    });
  return true;
}();
}  // namespace

}  // namespace game
