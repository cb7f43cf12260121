/*
 * Builds the wolf, the projectile a cannon fires, and runs it from one shot to the next. loadWolf
 * makes a dormant body with two fixtures, a box and a ball, whose contact handlers lead to
 * mainContact or ballContact. gotoInCannonState parks the wolf, gotoFireState launches it and
 * enters the state that runs wolfFlight, and a contact with anything but a pickup ends that
 * flight. Dizzy and celebratory are the two ways a shot closes. phase_ names the current phase
 * while machine_ owns the running coroutine, so the goto methods change both together.
 */
#include "rigs/physics/physics_wolf.hpp"

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/camera_anchor.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/state_machine.hpp"
#include "code/kinds/thread.hpp"
#include "code/res/sprite_decks.hpp"
#include "code/util/random.hpp"
#include "engine/anim/seek_move.hpp"
#include "engine/gfx/prop.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "engine/input/touch_sensor.hpp"
#include "engine/log.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/level/gameplay_cannon.hpp"
#include "rigs/level/gameplay_level.hpp"
#include "rigs/level/gameplay_world.hpp"
#include "rigs/level/level_rig_args.hpp"
#include "rigs/level/physics_object.hpp"
#include "rigs/physics/physics_bomb.hpp"
#include "rigs/physics/wolf_texts.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/costumes/wolf_costumes.hpp"
#include "shell/game_state_store.hpp"
#include "shell/shell_context.hpp"
#include "shell/start/dev_switches.hpp"

namespace game {
namespace {

// Null without a shell context, a state store or a loaded game; callers then fall back to the
// "normal" costume and no trail. The pointer leads into the shell's own state, so it is fetched at
// each use and not kept.
const GameState* gamestate() {
  const auto* sc = ShellContext::current();
  return sc && sc->state && sc->state->gamestate ? &*sc->state->gamestate : nullptr;
}
std::string costume() { return gamestate() ? gamestate()->costume : std::string("normal"); }

// The trail effects by the trail ids of the item shop; "dots" draws the dots only.
std::optional<std::string> trailEffectOf(const std::string& id) {
  static const std::pair<const char*, const char*> table[] = {
      {"heartTrail", "hearticles"},     {"rainbowTrail", "rainbow"},       {"dblRainbowTrail", "rainbow_dbl"},
      {"sparkleTrail", "sparktickles"}, {"stinker", "farticles"},          {"bubbleTrail", "bubbles"},
      {"flowerTrail", "flowers"},       {"luckyTrail", "goodluck_charms"}, {"musicTrail", "sheetmusic"},
      {"moneyTrail", "money"}};
  for (const auto& [trail, key] : table)
    if (id == trail) return std::string(key);
  // An id outside the table leaves trailKey_ empty, which turns startTrail and stopTrail into
  // no-ops; wolfFlight still draws its dots.
  return std::nullopt;
}

GameplayLevel* levelOf(const std::weak_ptr<Environment>& env) {
  auto e = env.lock();
  return e ? gameplayLevelOf(*e) : nullptr;
}

// A null fixture, or one whose type is unknown, counts as not of the type, so contact code can ask
// without checking first.
bool typeOf(const PhysicsFixture* f, int t) { return f && f->isType(t).value_or(false); }

// An owner in state NORMAL (an intact block); owners without a state count as not intact.
bool intact(const PhysicsFixture* f) {
  if (!f) return false;
  auto owner = std::dynamic_pointer_cast<PhysicsActor>(f->object.lock());
  return owner && owner->state && *owner->state == PHYSICS_OBSTACLE_STATE_NORMAL;
}

void play(Sprite& s, FrameSpan span, eng::PlayMode mode, double speed) {
  if (!s.flash || !s.flash->loaded()) return;
  // The cannon and crash pictures switch the wolf to the "gameplay" deck, so the flipbook's deck
  // has to be put back before its frames play.
  if (!s.flash->decks().empty()) s.setDeck(s.flash->decks()[0]);
  s.flash->setMode(mode);
  s.flash->setAnimSpan(span.first, span.last);
  s.flash->setSpeed(speed);
  s.flash->start();
}

// One pulse takes a second: half to grow to 1.2, half to shrink to 1. The locked pointer is
// dropped before each wait, so this endless loop does not keep the icon alive and ends once it is
// gone.
eng::Task<> pulseIcon(std::weak_ptr<Sprite> icon) {
  for (;;) {
    co_await eng::nextFrame();
    auto i = icon.lock();
    if (!i) co_return;
    auto up = eng::seekScl(*ctx().actions, i, 1.2, 1.2, 0.5, eng::Ease::Linear);
    i.reset();
    co_await eng::waitFor(up);
    auto j = icon.lock();
    if (!j) co_return;
    auto down = eng::seekScl(*ctx().actions, j, 1, 1, 0.5, eng::Ease::Linear);
    j.reset();
    co_await eng::waitFor(down);
  }
}

}  // namespace

Wolf::Wolf() = default;

lua::Value wolfHandle(const std::shared_ptr<Wolf>& w) { return lua::Value(lua::Handle::of(kWolfTag, w)); }

std::shared_ptr<Wolf> wolfOf(const lua::Value& v) {
  if (v.kind() != lua::Value::Kind::Handle) return nullptr;
  return v.asHandle().as<Wolf>(kWolfTag);
}

// Half the side of the camera's square: 1 gives the -512 to 512 that loadWolf sets, 0.5 gives -256
// to 256.
void Wolf::scaleAnchor(double s) { anchor_->setRect(-512 * s, -512 * s, 512 * s, 512 * s); }

std::size_t Wolf::dotCount() const { return dotsShown_; }

// Takes the dots off the layer but keeps the props in dots_ for the next flight. Only the first
// dotsShown_ entries are on the layer.
void Wolf::clearDots() {
  auto layer = layer_.lock();
  for (std::size_t i = 0; i < dotsShown_; ++i)
    if (layer) layer->removeProp(dots_[i].get());
  dotsShown_ = 0;
}

void Wolf::pushDot(double x, double y) {
  if (dotsShown_ >= kMaxDots) return;  // capped: once 256 dots stand, no more
  auto layer = layer_.lock();
  if (!layer) return;
  // dotsShown_ never exceeds dots_.size(), so one new prop is enough. After a flight of 40 dots,
  // the next flight reuses those 40 before making a 41st.
  if (dots_.size() <= dotsShown_) {
    auto p = std::make_shared<eng::Prop>();
    p->setDeck(spriteDeck("gameplay"));
    p->setIndex(static_cast<unsigned>(SD_GAMEPLAY_TRAIL_DOT));
    p->setPriority(0);
    dots_.push_back(std::move(p));
  }
  auto& dot = dots_[dotsShown_++];
  dot->setLoc(x, y);
  layer->insertProp(dot);
}

void Wolf::changeTrail() {
  const std::string id = gamestate() ? gamestate()->trail : std::string();
  eng::logLine("trail: " + (id.empty() ? std::string("none") : id));
  // Must come before trailKey_ changes, since stopTrail detaches the effect by the old key. The
  // new trail is only prepared here; wolfFlight starts it at the next launch.
  stopTrail();
  trailKey_ = id.empty() ? std::nullopt : trailEffectOf(id);
  if (trailKey_)
    if (auto* level = levelOf(env_)) level->setEffectLayer(*trailKey_, layer_.lock());
}

void Wolf::startTrail() {
  if (!trailKey_) return;
  if (auto* level = levelOf(env_)) level->followEffect(*trailKey_, physics->body ? physics->body->node() : nullptr);
}

void Wolf::stopTrail() {
  if (!trailKey_) return;
  if (auto* level = levelOf(env_)) level->followEffect(*trailKey_, nullptr);
}

// Hands the fitter on to the bombs as well, so loadWolf calls this only after it has made them.
void Wolf::acquireFitter(const std::shared_ptr<CameraFitter>& f) {
  fitter_ = f;
  if (bigBomb) bigBomb->acquireFitter(f);
  for (auto& b : smallBombs) b->acquireFitter(f);
}

// The cannon fixes the body's rotation and firing leaves it fixed, so the wolf flies without
// tumbling until the first contact that is not a pickup calls this.
void Wolf::startSpinning() {
  physics->body->setFixedRotation(false);
  setBaseMassData();
}

// Clears what the last shot left: power, flame, rocket, balloon, dots and trail. Halt lasts only
// for this call, since its last step puts the wolf in the cannon and phase_ then reads InCannon.
void Wolf::gotoHaltState(const std::shared_ptr<GameplayCannon>& cannon) {
  phase_ = Phase::Halt;
  machine_->goTo(idle_);
  auto& body = *physics->body;
  body.setActive(false);
  body.setAwake(false);
  body.setFixedRotation(true);
  setVisible(false);
  mainFixture->fixture->setRestitution(kRestitution);
  mainFixture->flame = mainFixture->rocket = false;
  effect("wolf_fire", false);
  effect("rocket", false);
  balloon->setVisible(false);
  power = 0;
  powerIcon->setIndex(0);
  crash_.clear();
  clearDots();
  stopTrail();
  gotoInCannonState(cannon, true);
}

void Wolf::gotoInCannonState(const std::shared_ptr<GameplayCannon>& cannon, bool force) {
  // A repeated call changes nothing, so the power and impact records are reset once per stay;
  // force resets them regardless.
  if (phase_ == Phase::InCannon && !force) return;
  phase_ = Phase::InCannon;
  machine_->goTo(idle_);
  if (cannon) {
    const auto at = cannon->getLoc();
    physics->setLoc(at.x, at.y);
  }
  if (flash->loaded()) flash->stop();
  setDeck(spriteDeck("gameplay"));
  setIndex(wolfCostumes().getSprite(costume(), "flying"));
  setPropRot(-45);
  physics->setRot(45);
  auto& body = *physics->body;
  body.setActive(false);
  body.setAwake(false);
  body.setFixedRotation(true);
  setVisible(false);
  onMovingPlatform = false;
  starsEmitted = false;
  // Rearms the impact record and, with starsEmitted above, lets the next shot publish its impact
  // and show its stars again.
  impact_.clear();
  falling_ = false;
  stopTrail();
  powerReset();
  crash_.clear();
}

namespace {
// The frame's touch as the power step reads it: anywhere on the screen, its point on the wolf's layer.
Wolf::PowerTouch touchNow(const Wolf& w) {
  // Without a touch device the default touch is returned. Without a viewport the point stays in
  // window coordinates.
  Wolf::PowerTouch t;
  const auto* touch = ctx().touch;
  if (!touch) return t;
  t.wentDown = touch->down();
  t.held = touch->isDown();
  const auto p = touch->position();
  auto layer = w.getLayer();
  t.point = layer && layer->viewport() ? layer->wndToWorld(p.x, p.y) : p;
  return t;
}
}  // namespace

// Started afresh by each entry into flying_, so the speed and frame count begin anew with every
// shot. The wolf is locked again each frame and released before the next wait, so the flight never
// keeps it alive.
eng::Task<> wolfFlight(std::weak_ptr<Wolf> w) {
  eng::Vec2 prev{};
  double speed = 0.5;
  int counter = 0;
  if (auto s = w.lock()) {
    s->startTrail();
    s->clearDots();
    prev = s->getLoc();
    s->falling_ = false;
  }
  for (;;) {
    co_await eng::nextFrame();
    auto s = w.lock();
    if (!s) co_return;
    ++counter;
    const auto at = s->getLoc();
    // A dot every third frame: the cap of 256 dots is reached after 768 frames, about 13 seconds
    // at 60 frames a second.
    if (counter >= 3) {
      s->pushDot(at.x, at.y);
      counter = 0;
    }
    // y grows upwards, so a smaller y means descent. falling_ lets this happen once per flight,
    // and under any power but the balloon the wolf keeps its present picture.
    if (at.y < prev.y && !s->falling_ && (s->power == 0 || s->power == POWER_FLOAT)) {
      play(*s, wolfCostumes().getFrames(costume(), "falling"), eng::PlayMode::Loop, speed);
      s->falling_ = true;
      s->publish(Wolf::EVENT_FALL);
    }
    // The fall animation quickens from 0.5 to 2 in steps of 0.01, about 150 frames; under the
    // balloon it does not quicken.
    if (s->falling_ && speed < 2 && s->power != POWER_FLOAT) {
      speed += 0.01;
      if (s->flash->loaded()) s->flash->setSpeed(speed);
    }
    // Runs after the fall test, so a power that starts or ends in this step affects that test only
    // from the next frame.
    s->powerStep(touchNow(*s));
    prev = at;
  }
}

void Wolf::gotoFireState(const std::shared_ptr<GameplayCannon>& cannon, double ix, double iy) {
  if (power != 0) logEvent(wolf::texts::kItemFire, power);
  phase_ = Phase::Fire;
  machine_->goTo(idle_);
  stopTrail();
  if (cannon) {
    const auto at = cannon->getWolfStartLoc(getPropLoc());
    physics->setLoc(at.x, at.y);
  }
  powerIcon->setIndex(0);
  setIndex(wolfCostumes().getSprite(costume(), "flying"));
  // A shot to the left is mirrored by a negative y scale together with its own angle; a shot
  // straight up (ix of 0) uses the rightward picture.
  if (ix < 0) {
    setPropRot(170);
    setPropScl(1, -1);
  } else {
    setPropRot(-90);
    setPropScl(1, 1);
  }
  auto& body = *physics->body;
  body.setActive(true);
  setVisible(true);
  setPropLoc(0, 0);
  // The impulse wakes the body (a body made asleep would otherwise stay put).
  body.setAwake(true);
  body.applyLinearImpulse(ix, iy);
  // Read straight after the impulse, before the world steps, so this is the launch velocity
  // untouched by gravity or contacts.
  const auto v = body.getLinearVelocity();
  initShotVelX = v.x;
  initShotVelY = v.y;
  // The callback still sees the phase Fire; Flight is set after it and the flight coroutine starts
  // last.
  if (didFire_) didFire_();
  phase_ = Phase::Flight;
  std::weak_ptr<Wolf> w = std::static_pointer_cast<Wolf>(self());
  machine_->goTo(flying_);
}

void Wolf::gotoDizzyState() {
  phase_ = Phase::Dizzy;
  machine_->goTo(idle_);
  stopTrail();
  endOfShotCleanUp();
  crash_.clearShown();
  setPropScl(1, 1);
  // Cancels the body's rotation so that the wolf stands upright: a body at 90 degrees gets a
  // picture at -90. It is computed once and does not follow later turns.
  setPropRot(-physics->body->getRot());
  play(*this, wolfCostumes().getFrames(costume(), "dizzy"), eng::PlayMode::Loop, 1);
}

namespace {
// Polled frame by frame: a wait's test must not be what holds the wolf last.
bool playing(const std::weak_ptr<Wolf>& w) {
  auto s = w.lock();
  return s && s->flash->loaded() && s->flash->isBusy();
}
}  // namespace

// Howls up, holds for 1.1 seconds, comes down, then pants in a loop. Each step locks the wolf
// anew, so if it goes away the remaining steps do nothing; with no flipbook loaded the animation
// waits end at once.
eng::Task<> wolfEndOfShot(std::weak_ptr<Wolf> w, bool) {
  if (auto s = w.lock()) {
    play(*s, wolfCostumes().getFrames(costume(), "howlUp"), eng::PlayMode::Once, 1);
    s->howl_->play();
  }
  while (playing(w)) co_await eng::nextFrame();
  co_await eng::waitSeconds(1.1);
  if (auto s = w.lock()) play(*s, wolfCostumes().getFrames(costume(), "howlDown"), eng::PlayMode::Once, 1);
  while (playing(w)) co_await eng::nextFrame();
  if (auto s = w.lock()) {
    s->howl_->stop();
    s->pant_->play();
    play(*s, wolfCostumes().getFrames(costume(), "howlPant"), eng::PlayMode::Loop, 1);
  }
}

void Wolf::gotoCelebratoryState() {
  // A second call would restart the howl from its beginning.
  if (phase_ == Phase::Celebratory) return;
  phase_ = Phase::Celebratory;
  stopTrail();
  endOfShotCleanUp();
  crash_.clearShown();
  setPropScl(1, 1);
  setPropRot(-physics->body->getRot());
  machine_->goTo(celebrating_);
}

// Both contact handlers call this last, so listeners of EVENT_IMPACT find the phase, power and
// picture already updated.
void Wolf::impactEvent(PhysicsFixture* other) {
  if (impact_.contact(typeOf(other, PHYSICS_TYPE_OBSTACLE_HARD) || typeOf(other, PHYSICS_TYPE_ENEMY),
                      typeOf(other, PHYSICS_TYPE_BOUNDARY)))
    publish(EVENT_IMPACT);
}

void Wolf::mainContact(eng::ContactPhase phase, PhysicsFixture* other) {
  // Both fixtures keep their handlers in either mode, so each handler first checks whether its own
  // fixture is the one in use.
  if (mainFixture->usingAlt) return;  // ball mode: the ball fixture answers
  if (phase == eng::ContactPhase::End) {
    if (other && other->isMovingPlatform) onMovingPlatform = false;
    return;
  }
  if (phase != eng::ContactPhase::Begin) return;
  if (other && other->isMovingPlatform) onMovingPlatform = true;
  if (power == POWER_FLAME && mainFixture->flame && !fizzle_->isPlaying().value_or(false)) fizzle_->play();
  ++beginContacts_;
  const bool pickup = typeOf(other, PHYSICS_TYPE_POWERUP);
  // A pickup leaves the phase and the flight coroutine running; any other contact stops the
  // flight, and with it the dots and power steps.
  if (!pickup) {
    phase_ = Phase::Impact;
    machine_->goTo(idle_);
    startSpinning();
    balloon->setVisible(false);
  }
  const bool boundary = typeOf(other, PHYSICS_TYPE_BOUNDARY);
  const bool hardIntact = intact(other) && typeOf(other, PHYSICS_TYPE_OBSTACLE_HARD);
  // A burning wolf takes the crash picture only from a boundary; against an intact hard block it
  // keeps its flight picture. Without the flame either one brings the crash picture.
  if ((boundary || hardIntact) && (power != POWER_FLAME || boundary)) {
    if (flash->loaded()) flash->stop();
    howl_->stop();
    pant_->stop();
    setDeck(spriteDeck("gameplay"));
    const int draw = static_cast<int>(Random::instance().randomInt(1, 4));
    // When no picture number comes back, the index stays as it is.
    if (auto k = crash_.crash(beginContacts_, draw))
      setIndex(wolfCostumes().getSprite(costume(), "crash" + std::to_string(*k)));
    if (power == POWER_FLAME) setColor(0.25f, 0.25f, 0.25f, 1);
  }
  if (!pickup) {
    if (power == POWER_FLOAT) {
      burstBalloon(true);
    } else if (power == POWER_ROCKET) {
      power = 0;
      effect("rocket", false);
    }
  }
  if (!starsEmitted && hardIntact) {
    const auto at = getLoc();
    burst("stars", at.x, at.y);
    starsEmitted = true;
  }
  impactEvent(other);
}

void Wolf::ballContact(eng::ContactPhase phase, PhysicsFixture* other) {
  if (!ballFixture->ball) return;
  if (phase == eng::ContactPhase::End) {
    if (other && other->isMovingPlatform) onMovingPlatform = false;
    return;
  }
  if (phase != eng::ContactPhase::Begin) return;
  if (other && other->isMovingPlatform) onMovingPlatform = true;
  if (!typeOf(other, PHYSICS_TYPE_POWERUP)) {
    phase_ = Phase::Impact;
    machine_->goTo(idle_);
    startSpinning();
  }
  const bool boundary = typeOf(other, PHYSICS_TYPE_BOUNDARY);
  // Has to be asked before impactEvent below, which may mark the impact as published.
  if (boundary && !impact_.published()) {
    // The boundary impact that publishes the shot's event: the ball starts to roll the way it travels.
    const auto v = physics->body->getLinearVelocity();
    const double speed = std::hypot(v.x, v.y);
    // Only the direction counts, not the speed: a velocity of (300, -400) has length 500, so 2500
    // * 0.6 = 1500 is subtracted, a clockwise roll to the right. A vertical drop adds no spin, and
    // the test above avoids dividing by zero.
    if (speed > 0) physics->body->setAngularVelocity(physics->body->getAngularVelocity() - 2500 * v.x / speed);
  }
  impactEvent(other);
}

std::shared_ptr<Wolf> loadWolf(Environment& env, const WolfDef& def) {
  auto w = env.add(Element::make<Wolf>());
  w->decorateAsFlashAnim(env);
  w->decorateAsPhysicsObject();
  w->env_ = env.weak_from_this();
  w->layer_ = def.layer;
  w->fitter_ = def.fitter;
  if (def.world) def.world->addTrackedObject(w);
  w->flash->loadFlashFlipbookAnim(wolfCostumes().flipbookFrames);
  w->physics->setWorld(def.world);
  w->physics->setBodyType(eng::BodyType::Dynamic);
  w->setLayer(def.layer);
  w->setPriority(200);
  auto& body = *w->physics->body;
  body.setAngularDamping(1);
  // The body stays out of the simulation until gotoFireState activates it.
  body.setActive(false);
  body.setAwake(false);
  body.setBullet(true);
  w->mainFixture = w->physics->addRect({64, 80});
  w->mainFixture->setFilter(PHYSICS_CATEGORY_WOLF, PHYSICS_MASK_WOLF);
  w->mainFixture->fixture->setDensity(1);
  w->mainFixture->fixture->setFriction(1);
  w->mainFixture->fixture->setRestitution(0.3);
  w->ballFixture = w->physics->addCircle(0, 0, 40);
  w->ballFixture->setFilter(PHYSICS_CATEGORY_WOLF, PHYSICS_MASK_WOLF);
  w->ballFixture->fixture->setFriction(0.5);
  w->ballFixture->fixture->setRestitution(0);
  // The ball starts as a sensor, which reports contacts without pushing back, so at first only the
  // box collides.
  w->ballFixture->fixture->setSensor(true);
  // Handlers and state scripts capture this weak pointer; a shared one would make the wolf, which
  // owns the fixtures and the machine, keep itself alive.
  std::weak_ptr<Wolf> weak = w;
  for (auto* f : {&w->mainFixture, &w->ballFixture}) {
    const bool main = f == &w->mainFixture;
    (*f)->fixture->setHandler(
        [weak, main](eng::ContactPhase phase, eng::Fixture&, eng::Fixture& other, eng::Contact&) {
          auto s = weak.lock();
          if (!s) return;
          auto theirs = PhysicsFixture::of(other);
          main ? s->mainContact(phase, theirs) : s->ballContact(phase, theirs);
        },
        eng::ContactPhase::Begin | eng::ContactPhase::End);
  }
  if (auto* level = gameplayLevelOf(env))
    for (const char* key : {"stars", "smokepuff", "wolf_fire", "rocket", "balloon_pop", "balloon_pop_smoke"})
      level->setEffectLayer(key, def.layer);

  w->anchor_ = makeCameraAnchor(env, true);
  // Parented to the body, so the camera's square travels with the wolf without any update per
  // frame.
  w->anchor_->setParent(body.node());
  w->anchor_->setRect(-512, -512, 512, 512);
  if (const auto* sc = ShellContext::current(); sc && sc->config && sc->config->SHOW_WOLF_ANCHOR_DEBUG)
    w->anchor_->showDebug(env, def.layer);

  w->balloon = makeSprite(env);
  w->balloon->setDeck(spriteDeck("gameplay"));
  w->balloon->setIndex(static_cast<unsigned>(SD_GAMEPLAY_BALLOON));
  w->balloon->setLayer(def.layer);
  w->balloon->setParent(w);
  w->balloon->setLoc(-24, 24);
  w->balloon->setRot(30);
  w->balloon->setPriority(10);
  w->balloon->setVisible(false);

  w->powerIcon = makeSprite(env);
  w->powerIcon->setDeck(spriteDeck("gameplay"));
  w->powerIcon->setIndex(0);
  w->powerIcon->setLayer(def.layer);
  w->powerIcon->setPriority(100);
  makeThread(env)->run(pulseIcon(w->powerIcon));

  auto sound = [&env](const char* file) { return makeSound(env, std::string("resources/sound/") + file); };
  w->flameLit_ = sound("Wolf_Fire_Starting_Up_1.L.wav");
  w->fizzle_ = sound("Fire_Fizzle_1.L.wav");
  w->howl_ = sound("Wolf_Howl_2.wav");
  w->pant_ = sound("Wolf_Pant_1.wav");
  w->teleport_ = sound("Teleport_Poof_2.L.wav");
  w->balloonPop_ = sound("Popping_Balloon_1.L.wav");
  w->ballSound_ = sound("Heavy_Ball_Rolling_3.L.wav");
  w->rocketSound_ = sound("Rocket_Whoosh_5.L.wav");
  // A point offset by 25, 25 from the body, which moves and turns with it.
  w->rocketNode_ = std::make_shared<eng::Transform>();
  w->rocketNode_->setParent(body.node());
  w->rocketNode_->setLoc(25, 25);

  // The bombs, parked at the origin until a power drops them.
  w->bigBomb = loadBomb(env, {false, def.layer, def.world, 0, 0});
  for (int i = 0; i < 3; ++i) w->smallBombs.push_back(loadBomb(env, {true, def.layer, def.world, 0, 0}));
  if (def.fitter) w->acquireFitter(def.fitter);

  w->machine_ = makeStateMachine(env);
  w->flying_ = w->machine_->newState();
  w->flying_->script([weak] { return wolfFlight(weak); });
  w->celebrating_ = w->machine_->newState();
  w->celebrating_->script([weak] { return wolfEndOfShot(weak, true); });
  // The phases with no coroutine of their own (halt, in the cannon, fire, impact, dizzy) enter a
  // state without a body: the running flight or celebration stops.
  w->idle_ = w->machine_->newState();
  // Comes after env_ and layer_ are set, since it reads both to give the saved trail its layer.
  w->changeTrail();
  return w;
}

namespace {
const bool registered = [] {
  // physics-wolf(layer, fitter, world)
  Registry::instance().addRig("physics-wolf", [](Environment& env, const Args& a) -> Results {
    // Arguments left out become null; without a fitter the bombs are simply given none here.
    WolfDef d;
    d.layer = a.empty() ? nullptr : layerOf(a[0]);
    d.fitter = a.size() > 1 ? fitterOf(a[1]) : nullptr;
    d.world = a.size() > 2 ? gameplayWorldOf(a[2]) : nullptr;
    return {wolfHandle(loadWolf(env, d))};
  });
  return true;
}();
}  // namespace

}  // namespace game
