/*
 * Builds the cannon out of sprites, a pull field and a camera anchor, and runs it as a four-state
 * machine. enter() is the one way to change state: it sets phase_ and moves the machine, whose
 * coroutine bodies then call back into the cannon each frame. While aiming, aimFrame() turns the
 * touch into aim_, which poses the parts and is what getShotData() reports. Lifting the finger
 * leads through release() and fire() to Idle, or back to Occupied if the pull had no power. The
 * bodies hold the cannon weakly, since it owns the machine that runs them.
 */
#include "rigs/level/gameplay_cannon.hpp"

#include <cmath>

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/camera_anchor.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/state_machine.hpp"
#include "code/kinds/thread.hpp"
#include "code/kinds/touch_field.hpp"
#include "code/res/sprite_decks.hpp"
#include "code/util/random.hpp"
#include "engine/anim/seek_move.hpp"
#include "engine/gfx/layer.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "engine/input/touch_sensor.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/level/gameplay_level.hpp"
#include "rigs/level/level_rig_args.hpp"
#include "shell/costumes/wolf_costumes.hpp"
#include "shell/game_state_store.hpp"
#include "shell/shell_context.hpp"

namespace game {
namespace {

constexpr const char* kFlipbook = "resources/PQGameplayFlipbook.fla.lua";
using Weak = std::weak_ptr<GameplayCannon>;

// Falls back to "normal" when the shell, its state or the loaded game is absent, so a cannon can
// be built without a shell.
std::string costume() {
  const auto* sc = ShellContext::current();
  return sc && sc->state && sc->state->gamestate ? sc->state->gamestate->costume : std::string("normal");
}

// Only deck, index and layer are applied; the theme's offset in p.x and p.y is left to the caller,
// which adds it to the part's own place.
std::shared_ptr<Sprite> picture(Environment& env, const CannonPicture& p, const std::shared_ptr<Layer>& layer) {
  auto s = makeSprite(env);
  s->setDeck(spriteDeck(p.deck));
  s->setIndex(static_cast<unsigned>(p.index));
  s->setLayer(layer);
  return s;
}

// The world point of a window point on the cannon's layer (without a viewport they coincide).
eng::Vec2 worldOf(const std::shared_ptr<Layer>& layer, eng::Vec2 w) {
  if (!layer || !layer->viewport()) return w;
  return layer->wndToWorld(w.x, w.y);
}

// Does nothing until the flipbook is loaded, so resetCostume() may be called with animations that
// have no frames.
void costumeSpan(Sprite& s, const std::string& id, const char* name) {
  if (!s.flash || !s.flash->loaded()) return;
  const auto span = wolfCostumes().getFrames(id, name);
  s.flash->setAnimSpan(span.first, span.last);
}

}  // namespace

GameplayCannon::GameplayCannon() = default;

// There is one glyph for the count, so it is held to 0 to 9: a count of 12 would show as 9. The
// digit sprites must have consecutive indices.
void GameplayCannon::showShots() {
  digit->setIndex(static_cast<unsigned>(SD_GAMEPLAY_SCORE_DIGIT_LARGE_0 + std::clamp(shots_, 0, 9)));
}

void GameplayCannon::showAll(bool on) {
  setVisible(on);  // the group: digit, barrel and the theme's stand art
  // These hang from the barrel or the digit by setParent() and are not inserted in the group, so
  // they are switched one by one.
  for (auto& s : {plunger, spring, arrow}) s->setVisible(on);
}

void GameplayCannon::setUses(int n) {
  shots_ = cannon::clampUses(n);
  showShots();
}

// At the limit it returns false and changes nothing. showAll() is needed because idleBody() hides
// a cannon whose shots are spent; one more shot brings it back.
bool GameplayCannon::addUse() {
  const auto more = cannon::addUse(shots_);
  if (!more) return false;
  shots_ = *more;
  showShots();
  animateNumber();
  showAll(true);
  return true;
}

// No value turns the barrel to 0 but leaves the stored direction alone, and reset() returns to the
// stored one.
void GameplayCannon::setDirection(std::optional<double> degrees) {
  if (degrees) direction_ = degrees;
  barrel->setRot(degrees.value_or(0));
}

double GameplayCannon::barrelRotation() const { return barrel->getRot(); }

// A square centred on the anchor: at scale 2 its side is four times kAnchorHalfSide.
void GameplayCannon::expandAnchor(double s) {
  const double h = cannon::kAnchorHalfSide * s;
  anchor_->setRect(-h, -h, h, h);
}

void GameplayCannon::activateSingleMode() {
  single_ = true;
  ring->setVisible(false);
}

// The shot count is not restored here. If it is 0, the idle body entered at the end hides again
// what showAll() has just shown. This is also where a cannon closed by occupiedBody() opens again.
void GameplayCannon::reset() {
  barrel->setRot(direction_.value_or(0));
  showAll(true);
  pant->setVisible(false);
  if (pant->flash->loaded()) pant->flash->stop();
  open_ = true;
  tutorials_.reset();
  enter(Phase::Idle);
}

// A running animation is stopped, given the new costume's span and started again, so the wolf
// changes clothes without its panting or blink being lost. The annoyed face is a still picture and
// only needs a new index.
void GameplayCannon::resetCostume(const std::string& costume) {
  for (auto* s : {pant.get(), blink.get()}) {
    const bool running = s->flash->loaded() && s->flash->isBusy();
    if (running) s->flash->stop();
    costumeSpan(*s, costume, s == pant.get() ? "cannonPant" : "cannonBlink");
    if (running) s->flash->start();
  }
  annoyed->setIndex(wolfCostumes().getSprite(costume, "annoyed"));
}

void GameplayCannon::gotoOccupiedState() { enter(Phase::Occupied); }
void GameplayCannon::gotoAimingState() { enter(Phase::Aiming); }

namespace {
// The lock ends with the call. A coroutine that tests through this function therefore holds no
// reference while it is suspended, and a cannon that is gone counts as not aiming, which ends the
// wait.
bool aiming(const std::weak_ptr<GameplayCannon>& w) {
  auto c = w.lock();
  return c && c->phase() == GameplayCannon::Phase::Aiming;
}
bool blinking(const std::weak_ptr<GameplayCannon>& w) {
  auto c = w.lock();
  return c && c->blink->flash->isBusy();
}
}  // namespace

eng::Task<> GameplayCannon::waitForAim() {
  Weak weak = std::static_pointer_cast<GameplayCannon>(self());
  // Polled frame by frame (a wait's test must not hold the cannon: see aiming()).
  while (aiming(weak)) co_await eng::nextFrame();
}

// The barrel counts only while it is visible; the pull field is tested without regard to
// visibility.
bool GameplayCannon::insidePull(double x, double y) const {
  return onPlunger(x, y) || (barrel->visible() && barrel->inside(x, y));
}

bool GameplayCannon::onPlunger(double x, double y) const { return pullField->inside(x, y); }

void GameplayCannon::grabAt(double x, double y) {
  // In the pull field the finger is the plunger, as it always was (the committed solutions press
  // there); elsewhere on the barrel it stands for the plunger from where it took hold.
  if (onPlunger(x, y)) {
    grab_ = {0, 0};
    return;
  }
  const auto p = plunger->getWorldLoc();
  // aimFrame() subtracts this offset. With the plunger at (100, 50) and the finger at (130, 60) it
  // is (30, 10), so the first aiming frame still works from (100, 50) and the plunger does not
  // jump.
  grab_ = {x - p.x, y - p.y};
}

// Measured from the barrel, not from the group's own location.
bool GameplayCannon::inRange(double x, double y) const { return cannon::inRange({x, y}, barrel->getWorldLoc()); }

// Swells the digit to 1.5 and settles it at 1.25, the scale it is loaded with. The cannon is let
// go while the first half runs and locked again for the second, so the animation never keeps it
// alive.
void GameplayCannon::animateNumber() {
  auto& a = *ctx().actions;
  Weak weak = std::static_pointer_cast<GameplayCannon>(self());
  if (auto env = env_.lock())
    runOnce(*env, [](Weak w) -> eng::Task<> {
      auto c = w.lock();
      if (!c) co_return;
      auto grow = eng::seekScl(*ctx().actions, c->digit, 1.5, 1.5, 0.2, eng::Ease::SoftEaseIn);
      c.reset();
      co_await eng::waitFor(grow);
      if (auto c2 = w.lock()) eng::seekScl(*ctx().actions, c2->digit, 1.25, 1.25, 0.2, eng::Ease::SoftEaseOut);
    }(weak));
  (void)a;
}

eng::Vec2 GameplayCannon::getNumberLoc() const {
  // The digit's place in the world: its location plus the group's, wherever a carrier has taken
  // the group.
  return digit->getWorldLoc();
}

eng::Vec2 GameplayCannon::getWolfStartLoc(eng::Vec2 offset) const { return barrel->modelToWorld(offset.x, offset.y); }

// Relative to the group, as the digit is its child; getNumberLoc() gives the place in the world.
void GameplayCannon::setCountLoc(double x, double y) { digit->setLoc(x, y); }

// Each call lowers the group again, so it belongs once to a placement: with a drop of 40, y goes
// from 10 to -30, and a second call would make it -70.
void GameplayCannon::adjustLoc() {
  const auto at = getLoc();
  setLoc(at.x, at.y - standDrop);
}

// The faces are children of the barrel and turn with it. Where mirroredAt() holds they are flipped
// in y, and the 15 degree tilt changes sign to go with the flip.
void GameplayCannon::orient(double rot) {
  const bool m = cannon::mirroredAt(rot);
  for (auto& s : {pant, annoyed, blink}) {
    s->setScl(1, m ? -1 : 1);
    s->setRot(m ? 15 : -15);
  }
}

void GameplayCannon::face(cannon::Face f) {
  annoyed->setVisible(f == cannon::Face::Annoyed);
  pant->setVisible(f == cannon::Face::Panting);
  // A blink that was showing when aiming began would otherwise stay over the aiming face.
  blink->setVisible(false);
}

// Without a touch sensor it returns early and aim_ keeps its last value. The touch is taken to the
// world and shifted by grab_, and aimStep() measures it from the barrel.
void GameplayCannon::aimFrame() {
  auto* touch = ctx().touch;
  if (!touch) return;
  const auto w = worldOf(getLayer(), touch->position());
  aim_ = cannon::aimStep({w.x - grab_.x, w.y - grab_.y}, barrel->getWorldLoc());
  barrel->setRot(aim_.barrelRot);
  orient(aim_.barrelRot);
  meter->setLoc(0, aim_.mirrored ? -100 : 100);
  meter->setScl(1, aim_.mirrored ? -1 : 1);
  face(aim_.face);
  // In the barrel's own space, where pulling back is always along negative x whatever the angle: a
  // pull of 30 puts the plunger 30 behind its rest place.
  plunger->setLoc(-(aim_.pull + cannon::kRestDistance), 0);
  spring->setScl(aim_.springScale, 1);
  // The digit and arrow give way to the meter while aiming; release() shows them again.
  digit->setVisible(false);
  arrow->setVisible(false);
  meter->setIndex(static_cast<unsigned>(SD_GAMEPLAY_POWERMETER_EMPTY + aim_.meterLevel));
  meter->setVisible(true);
}

namespace {

// The plunger snaps forward and bounces 8, 4, 2 and 1 units; the spring returns to scale 1.
eng::Task<> recoil(Weak w, double pull) {
  auto& a = *ctx().actions;
  {
    auto c = w.lock();
    if (!c) co_return;
    eng::seekScl(a, c->spring, 1, 1, 0.15, eng::Ease::EaseOut);
  }
  // The first step undoes the whole pull and the later ones cancel in pairs (-8 and 8, -4 and 4,
  // and so on), so the plunger ends exactly at its rest distance. A new step must keep that sum.
  const struct {
    double dx, time;
    eng::Ease ease;
  } keys[] = {{pull, 0.15, eng::Ease::EaseOut}, {-8, 0.1, eng::Ease::EaseIn},   {8, 0.025, eng::Ease::EaseOut},
              {-4, 0.025, eng::Ease::EaseIn},   {4, 0.025, eng::Ease::EaseOut}, {-2, 0.025, eng::Ease::EaseIn},
              {2, 0.025, eng::Ease::EaseOut},   {-1, 0.025, eng::Ease::EaseIn}, {1, 0.025, eng::Ease::EaseOut}};
  for (const auto& k : keys) {
    auto c = w.lock();
    if (!c) co_return;
    auto m = eng::moveLoc(a, c->plunger, k.dx, 0, k.time, k.ease);
    // The move runs on by itself; holding the cannon through the wait would keep it alive.
    c.reset();
    co_await eng::waitFor(m);
  }
}

eng::Task<> idleBody(Weak w) {
  {
    auto c = w.lock();
    if (!c) co_return;
    // The last shot has been fired: the parts outside the group are hidden with it, and the body
    // ends as there is no ring to turn.
    if (c->getRemaining() <= 0) {
      c->setVisible(false);
      for (auto& s : {c->plunger, c->spring, c->arrow}) s->setVisible(false);
      co_return;
    }
    c->ring->setVisible(!c->single());
    c->pant->setVisible(false);
    if (c->pant->flash->loaded()) c->pant->flash->stop();
  }
  double turn = 0;
  for (;;) {
    co_await eng::nextFrame();
    auto c = w.lock();
    if (!c) co_return;
    if (c->single()) continue;
    // Half a degree a frame, so a full turn takes 720 frames. A cannon in single mode skips this,
    // its ring being hidden.
    turn += 0.5;
    if (turn >= 360) turn = 0;
    c->ring->setRot(-turn);
  }
}

eng::Task<> occupiedBody(Weak w) {
  {
    auto c = w.lock();
    if (!c) co_return;
    // A cannon with a wolf in it takes no other. Firing does not open it again; reset() does.
    c->setIsOpen(false);
    c->ring->setVisible(false);
    c->pant->setVisible(true);
    if (c->pant->flash->loaded()) c->pant->flash->start();
  }
  for (;;) {
    auto c = w.lock();
    if (!c) co_return;
    c->orientNow();
    // The chance is drawn anew each frame in which the wolf is not blinking, so blinks come at
    // irregular times.
    if (randomFloat(0, 1) < cannon::kBlinkChance && c->blink->flash->loaded()) {
      c->pant->setVisible(false);
      c->annoyed->setVisible(false);
      c->blink->setVisible(true);
      // Played once, so that isBusy() turns false and the wait below can end.
      c->blink->flash->setMode(eng::PlayMode::Once);
      c->blink->flash->start();
      c.reset();
      while (blinking(w)) co_await eng::nextFrame();
      if (auto k = w.lock()) {
        k->annoyed->setVisible(false);
        k->blink->setVisible(false);
        k->pant->setVisible(true);
      }
      // At least a second passes before the next draw, which keeps blinks apart.
      co_await eng::waitSeconds(1);
      continue;
    }
    c->pant->setVisible(true);
    c->annoyed->setVisible(false);
    c->blink->setVisible(false);
    c.reset();
    co_await eng::nextFrame();
  }
}

eng::Task<> aimingBody(Weak w) {
  for (;;) {
    auto c = w.lock();
    if (!c) co_return;
    auto* touch = ctx().touch;
    if (touch && touch->isDown()) {
      c->aimNow();
    } else {
      // The aim is not computed again on the frame of the lift, so the shot uses the last frame in
      // which the finger was down. release() moves the machine out of this state, hence the return
      // right after it.
      c->release();
      co_return;
    }
    c.reset();
    co_await eng::nextFrame();
  }
}

}  // namespace

void GameplayCannon::orientNow() { orient(barrel->getRot()); }

// The pull is copied because recoil() runs on after the state has changed. The call goes straight
// through enter() into fire(), so the shot is over when it returns.
void GameplayCannon::release() {
  releasedPull_ = aim_.pull;
  releasedSpring_ = aim_.springScale;
  digit->setVisible(true);
  arrow->setVisible(true);
  enter(Phase::Firing);
}

void GameplayCannon::fire() {
  // A touch without a real pull costs no shot: the wolf stays in the cannon and can be aimed
  // again.
  if (aim_.power <= 0) {
    meter->setVisible(false);
    enter(Phase::Occupied);
    return;
  }
  annoyed->setVisible(false);
  pant->setVisible(false);
  if (pant->flash->loaded()) pant->flash->stop();
  meter->setVisible(false);
  // Counted down before Idle is entered, because idleBody() reads the count to decide whether the
  // cannon disappears.
  shots_ -= 1;
  showShots();
  fireSound_->play();
  auto env = env_.lock();
  if (env)
    if (auto* level = gameplayLevelOf(*env)) {
      const auto b = barrel->getWorldLoc();
      level->emitEffect("smokepuff", b.x, b.y);
    }
  // The theme's hook runs while phase() is still Firing and after the count has gone down.
  if (emitSpecialParticles) emitSpecialParticles();
  // Started on the environment and not as a state body, so the bounce goes on while the cannon is
  // already idle.
  if (env) runOnce(*env, recoil(std::static_pointer_cast<GameplayCannon>(self()), releasedPull_));
  enter(Phase::Idle);
}

// Firing nests: fire() calls enter() again with Idle or Occupied, so once enter(Phase::Firing)
// returns, the phase has already moved on. phase_ is set before the machine moves, so whatever
// runs from goTo() reads the new phase.
void GameplayCannon::enter(Phase p) {
  phase_ = p;
  Weak w = std::static_pointer_cast<GameplayCannon>(self());
  switch (p) {
    case Phase::Idle: machine_->goTo(idle_); break;
    case Phase::Occupied: machine_->goTo(occupied_); break;
    case Phase::Aiming: machine_->goTo(aiming_); break;
    case Phase::Firing:
      machine_->goTo(firing_);
      fire();
      break;
  }
  (void)w;
}

std::shared_ptr<GameplayCannon> loadGameplayCannon(Environment& env, const CannonDef& def) {
  auto c = env.add(Element::make<GameplayCannon>());
  // Held weakly, so the cannon does not keep its environment alive; users lock it and do without
  // when it is gone.
  c->env_ = env.weak_from_this();
  c->fitter_ = def.fitter;
  c->setLayer(def.layer);
  c->setLoc(def.x, def.y);
  const auto id = costume();
  auto& layer = def.layer;

  c->digit = makeSprite(env);
  c->digit->setDeck(spriteDeck("gameplay"));
  c->digit->setLayer(layer);
  c->digit->setPriority(100);
  c->digit->setScl(1.25, 1.25);
  c->insertChild(c->digit);
  c->digit->setLoc(0, 300);
  c->arrow = picture(env, {"gameplay", SD_GAMEPLAY_SCORE_DIGIT_ARROW}, layer);
  // Hung from the digit, so it follows when setCountLoc() moves the number.
  c->arrow->setParent(c->digit);
  c->arrow->setLoc(0, -46);
  c->arrow->setPriority(10);

  c->barrel = picture(env, def.barrel, layer);
  c->insertChild(c->barrel);
  c->barrel->setLoc(def.barrel.x, def.barrel.y);
  c->barrel->setPriority(3);
  c->plunger = picture(env, def.plunger, layer);
  c->plunger->setParent(c->barrel);
  c->plunger->setLoc(-cannon::kRestDistance + def.plunger.x, def.plunger.y);
  c->plunger->setPriority(3);
  if (def.lowEndDevice) {
    c->pullField = makeTouchField(env, 216, 216);
    // The same 216 by 216 square, shifted: it reaches 200 behind the plunger, where the player
    // drags, and only 16 in front of it.
    c->pullField->setFrame(eng::Rect::spanning(-200, -108, 16, 108));
  } else {
    c->pullField = makeTouchField(env, 108, 108);
  }
  c->pullField->setParent(c->plunger);
  c->spring = picture(env, def.spring, layer);
  c->spring->setParent(c->barrel);
  c->spring->setLoc(-50 + def.spring.x, def.spring.y);
  c->spring->setPriority(2);

  c->ring = makeSprite(env);
  c->ring->decorateAsFlashAnim(env);
  c->ring->flash->loadFlashFlipbookAnim(kFlipbook, 158, 164);
  c->ring->flash->setMode(eng::PlayMode::PingPong);
  c->ring->flash->setSpeed(0.5);
  c->ring->flash->start();
  c->ring->setParent(c->barrel);
  c->ring->setLayer(layer);

  // Both faces play from the same flipbook and differ only in the span that resetCostume() gives
  // them. They start hidden until a state shows them.
  for (auto* s : {&c->pant, &c->blink}) {
    *s = makeSprite(env);
    (*s)->decorateAsFlashAnim(env);
    auto segments = wolfCostumes().flipbookFrames;
    const auto decks = (*s)->flash->loadFlashFlipbookAnim(segments);
    if (!decks.empty()) (*s)->setDeck(decks.front());  // the frames draw from the flipbook's deck
    (*s)->setParent(c->barrel);
    (*s)->setLayer(layer);
    (*s)->setVisible(false);
  }
  c->pant->setLoc(75, -5);
  c->pant->setPriority(1);
  c->pant->flash->setMode(eng::PlayMode::Loop);
  c->blink->setLoc(75, -5);
  c->blink->setPriority(2);
  c->blink->flash->setSpeed(2);
  // Index 0 lasts only until resetCostume() below sets the costume's picture. That call needs all
  // three faces to exist, so it comes after them.
  c->annoyed = picture(env, {"gameplay", 0}, layer);
  c->annoyed->setParent(c->barrel);
  c->annoyed->setLoc(76, -4);
  c->annoyed->setPriority(2);
  c->annoyed->setVisible(false);
  c->resetCostume(id);
  c->orient(0);

  c->meter = picture(env, {"gameplay", SD_GAMEPLAY_POWERMETER_EMPTY}, layer);
  c->meter->setParent(c->barrel);
  c->meter->setLoc(0, 100);
  c->meter->setPriority(5);
  c->meter->setVisible(false);

  // Not parented to the group, so it gets the location itself and stays there when adjustLoc()
  // lowers the cannon.
  c->anchor_ = makeCameraAnchor(env);
  c->anchor_->setLoc(def.x, def.y);
  c->expandAnchor(1);

  c->fireSound_ = makeSound(env, "resources/sound/Canon_Fire_1.wav");
  c->fireSound_->setVolume(0.5);
  if (auto* level = gameplayLevelOf(env)) level->setEffectLayer("smokepuff", layer);

  c->machine_ = makeStateMachine(env);
  // The cannon owns the machine and, through its states, these scripts. A shared pointer captured
  // here would close a cycle and the cannon would never be freed.
  Weak w = c;
  c->idle_ = c->machine_->newState();
  c->idle_->script([w]() { return idleBody(w); });
  c->occupied_ = c->machine_->newState();
  c->occupied_->script([w]() { return occupiedBody(w); });
  c->aiming_ = c->machine_->newState();
  c->aiming_->script([w]() { return aimingBody(w); });
  c->firing_ = c->machine_->newState();
  // An empty body: the shot is done by fire(), called from enter() right after the machine arrives
  // here.
  c->firing_->script([]() -> eng::Task<> { co_return; });
  c->showShots();
  // Last, since the idle body reads the shots, ring and panting face set up above.
  c->enter(GameplayCannon::Phase::Idle);
  return c;
}

namespace {
// The constant exists so that the rig is registered while the program starts, before any map asks
// for it by name.
const bool registered = [] {
  // gameplay-cannon(layer, x, y, fitter, barrel deck, index, x, y, plunger deck, index, x, y,
  // spring deck, index, x, y); decks by name.
  Registry::instance().addRig("gameplay-cannon", [](Environment& env, const Args& a) -> Results {
    // A missing or mistyped number reads as 0 and a missing deck name as "gameplay", so a short
    // argument list still gives a cannon. lowEndDevice is not among the arguments and keeps its
    // default, the bigger pull field.
    auto num = [&a](std::size_t i) { return i < a.size() && a[i].isNumber() ? a[i].asNumber() : 0.0; };
    auto str = [&a](std::size_t i) {
      return i < a.size() && a[i].isString() ? a[i].asString() : std::string("gameplay");
    };
    CannonDef d;
    d.layer = a.empty() ? nullptr : layerOf(a[0]);
    d.x = num(1);
    d.y = num(2);
    d.fitter = a.size() > 3 ? fitterOf(a[3]) : nullptr;
    d.barrel = {str(4), static_cast<int>(num(5)), num(6), num(7)};
    d.plunger = {str(8), static_cast<int>(num(9)), num(10), num(11)};
    d.spring = {str(12), static_cast<int>(num(13)), num(14), num(15)};
    auto c = loadGameplayCannon(env, d);
    // Two results: the cannon as a level object, and its anchor for the caller to frame.
    return {levelObjectHandle(c), lua::Value(lua::Handle::of("CameraAnchor", c->getAnchor()))};
  });
  return true;
}();
}  // namespace

}  // namespace game
