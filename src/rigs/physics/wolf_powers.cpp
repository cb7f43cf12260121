// The wolf's powers: loading one, the reset before each shot, the step the flight runs every frame
// and the clean-up at the end of a shot.
#include <cmath>
#include <numbers>

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/layer_element.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/kinds/sound.hpp"
#include "code/res/sprite_decks.hpp"
#include "code/services/apsalar.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "engine/input/touch_sensor.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/gameplay/gameplay_level.hpp"
#include "rigs/physics/physics_bomb.hpp"
#include "rigs/physics/physics_units.hpp"
#include "rigs/physics/physics_wolf.hpp"
#include "rigs/physics/wolf_texts.hpp"
#include "shell/achievements/achievements.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/costumes/wolf_costumes.hpp"
#include "shell/game_state_store.hpp"
#include "shell/shell_context.hpp"
#include "shell/start/dev_switches.hpp"
#include "shell/start/online.hpp"

namespace game {
namespace {

// Null when any link from the shell context to the game state is missing, so each caller has to
// check it.
GameState* mutableState() {
  const auto* sc = ShellContext::current();
  return sc && sc->state && sc->state->gamestate ? &*sc->state->gamestate : nullptr;
}
std::string costumeNow() {
  const GameState* s = mutableState();
  return s ? s->costume : std::string("normal");
}
unsigned costumeSprite(const char* name) { return wolfCostumes().getSprite(costumeNow(), name); }

// The unit vector of (x, y); none for the zero vector.
std::optional<eng::Vec2> unit(double x, double y) {
  const double len = std::hypot(x, y);
  // The zero vector has no direction; answering none lets the rocket and the steering skip their
  // change of velocity instead of dividing by zero.
  if (len == 0) return std::nullopt;
  return eng::Vec2{x / len, y / len};
}

}  // namespace

void Wolf::logEvent(const std::string& name, int powerKind) {
  const eng::Json data = {{"power", powerKind}};
  // A set service replaces the analytics client entirely. It is called outside the try, so
  // whatever it throws reaches the caller.
  if (services.logEvent) {
    services.logEvent(name, data);
    return;
  }
  // Analytics never stops the shot: an event the client refuses (no session yet) is dropped.
  try {
    const auto* sc = ShellContext::current();
    if (sc && sc->online && sc->online->apsalar) sc->online->apsalar->logEvent(name, data);
  } catch (const std::exception&) {
  }
}

void Wolf::setBaseMassData() {
  // Until the first powerReset has read the base mass, 1 stands in for it.
  if (physics && physics->body) physics->body->setMassData(baseMass_.value_or(1), kBaseInertia);
}

void Wolf::showGameplaySprite(unsigned index) {
  setDeck(spriteDeck("gameplay"));
  setIndex(index);
}

void Wolf::showFlipbook() {
  if (flash && flash->loaded() && !flash->decks().empty()) setDeck(flash->decks()[0]);
}

void Wolf::effect(const char* key, bool on) {
  auto env = env_.lock();
  auto* level = env ? gameplayLevelOf(*env) : nullptr;
  if (!level) return;
  const bool rocket = std::string_view(key) == "rocket";
  // A null node is what stops the effect. The rocket follows its own node, the fire the body's.
  level->followEffect(key, on ? (rocket ? rocketNode_ : physics->body->node()) : nullptr);
}

void Wolf::burst(const char* key, double x, double y) {
  auto env = env_.lock();
  if (auto* level = env ? gameplayLevelOf(*env) : nullptr) {
    // The level's effects are shared: point this one at the wolf's layer before the burst.
    level->setEffectLayer(key, layer_.lock());
    level->emitEffect(key, x, y);
  }
}

void Wolf::burstBalloon(bool withSound) {
  const auto at = getLoc();
  // The balloon sits up and to the left of the wolf: with the wolf at (100, 200) it pops at (76,
  // 224), with smoke at x 64, 76 and 88.
  const double bx = at.x - 24, by = at.y + 24;
  for (double dx : {-12.0, 0.0, 12.0}) burst("balloon_pop_smoke", bx + dx, by);
  burst("balloon_pop", bx, by);
  balloon->setVisible(false);
  if (withSound) balloonPop_->play();
  // With the power gone, the next flight frame runs plainStep, which puts the wolf back to plain.
  power = 0;
}

// The powers' behaviours: a row per power with what loading it sets for the shot, its step of
// every flight frame, its clean-up at the end of the shot and whether a touch now would set it off.
struct Wolf::Powers {
  struct Row {
    int kind;
    void (*load)(Wolf&) = nullptr;  // none: nothing to count for the shot
    void (*step)(Wolf&, const PowerTouch&) = plainStep;
    void (*cleanUp)(Wolf&) = nullptr;      // none: nothing of its own to undo
    bool (*ready)(const Wolf&) = nullptr;  // none: a touch never sets it off
  };
  static const Row& of(int kind);

  // No power (and a kind with no behaviour of its own): once a shot, back to the plain wolf.
  static void plainStep(Wolf& w, const PowerTouch&) {
    // The latch is cleared by powerReset, not when a power ends, so a balloon or steering that
    // runs out in mid-flight still gets this one pass on the following frame.
    if (w.nopowerpass) return;
    w.mainFixture->fixture->setRestitution(kRestitution);
    w.mainFixture->flame = w.mainFixture->rocket = false;
    w.effect("wolf_fire", false);
    w.effect("rocket", false);
    w.flameLit_->stop();
    w.setColor(1, 1, 1, 1);
    w.balloon->setVisible(false);
    w.flapping = false;
    w.nopowerpass = true;
    w.setBaseMassData();
  }

  static void caffeineStep(Wolf& w, const PowerTouch&) {
    // Above 1, so a bounce can return more speed than it took; powerReset brings the plain value
    // back for the next shot.
    w.mainFixture->fixture->setRestitution(kCaffeineRestitution);
    w.showGameplaySprite(SD_GAMEPLAY_WOLF_CAFFEINATED);
  }

  static void flameStep(Wolf& w, const PowerTouch&) {
    // The fixture's flag doubles as the latch: the animation, the effect and the sound start on
    // the first flight frame and are not restarted on later ones.
    if (!w.mainFixture->flame) {
      w.showFlipbook();
      const auto span = wolfCostumes().getFrames(costumeNow(), "flame");
      if (w.flash->loaded()) {
        w.flash->setAnimSpan(span.first, span.last);
        w.flash->start();
      }
      w.effect("wolf_fire", true);
      w.flameLit_->play();
    }
    w.mainFixture->flame = true;
  }
  static void flameCleanUp(Wolf& w) {
    // Leaves the wolf darkened after the flame is out; the next powerReset turns it white again.
    w.setColor(0.25f, 0.25f, 0.25f, 1);
    w.mainFixture->flame = false;
    w.effect("wolf_fire", false);
    w.flameLit_->stop();
  }

  static void floatStep(Wolf& w, const PowerTouch& t) {
    w.balloon->setVisible(true);
    if (t.held) {
      if (w.flash->loaded()) w.flash->setSpeed(2);
      // Applied on every held frame, so ten frames add up to 80 of upward impulse. A released
      // touch only slows the animation.
      w.physics->body->applyLinearImpulse(0, kBalloonLift);
    } else if (w.flash->loaded()) {
      w.flash->setSpeed(0.5);
    }
    if (w.getLoc().y > kBalloonCeiling) w.burstBalloon(false);
  }

  static void shockStep(Wolf& w, const PowerTouch& t) {
    // The tap has to land on the wolf itself and works once a shot. It replaces the whole
    // velocity, so the sideways flight ends there and gravity takes over.
    if (t.wentDown && !w.shocked && w.inside(t.point.x, t.point.y)) {
      w.physics->body->setLinearVelocity(0, 10);
      if (w.flash->loaded()) w.flash->stop();
      w.showGameplaySprite(SD_GAMEPLAY_WOLF_CAFFEINATED);
      w.setColor(0.25f, 0.25f, 0.25f, 1);
      w.shocked = true;
    }
  }

  static void ballStep(Wolf& w, const PowerTouch&) {
    // usingAlt makes the swap happen once. Of the two fixtures one is solid and the other a
    // sensor, and the sensor flags must change together or the wolf would collide with both or
    // with neither; powerReset swaps them back.
    if (w.mainFixture->usingAlt) return;
    w.showGameplaySprite(SD_GAMEPLAY_WOLF_BALL);
    w.ballSound_->play();
    w.mainFixture->fixture->setSensor(true);
    w.ballFixture->fixture->setSensor(false);
    w.ballFixture->ball = true;
    w.mainFixture->usingAlt = true;
  }

  static void poofStep(Wolf& w, const PowerTouch& t) {
    if (!t.wentDown || w.poofed) return;
    // Read before the move, so that the first puff marks the place the wolf leaves and the second
    // the place it reaches.
    const auto at = w.getLoc();
    w.burst("smokepuff", at.x, at.y);
    w.teleport_->play();
    w.physics->setLoc(t.point.x, t.point.y);
    w.burst("smokepuff", t.point.x, t.point.y);
    w.poofed = true;
  }

  static void bombStep(Wolf& w, const PowerTouch& t) {
    if (w.bigBombsLeft_ <= 0) {
      w.showGameplaySprite(costumeSprite("flying"));
      return;
    }
    w.showGameplaySprite(costumeSprite("bigBomb"));
    // The count drops only when a bomb is really released, and the flying picture returns on the
    // frame after that.
    if (t.wentDown && w.bigBomb) {
      const auto at = w.getLoc();
      w.bigBomb->drop(at.x, at.y - 67);
      w.bigBomb->activateAnchor();
      w.bigBomb->playSound();
      --w.bigBombsLeft_;
    }
  }

  static void multiBombStep(Wolf& w, const PowerTouch& t) {
    if (w.volleysLeft_ <= 0) {
      w.showGameplaySprite(costumeSprite("flying"));
      return;
    }
    w.showGameplaySprite(costumeSprite("smallBomb"));
    if (!t.wentDown) return;
    const auto at = w.getLoc();
    const bool right = w.physics->body->getLinearVelocity().x > 0;
    for (std::size_t k = 0; k < w.smallBombs.size(); ++k) {
      const double i = static_cast<double>(k + 1);
      const auto& b = w.smallBombs[k];
      b->playSound();
      const double pi = std::numbers::pi;
      // Fans the volley out downwards, 15 degrees apart. To the right the first bomb leaves at 300
      // + 15 = 315 degrees, a velocity of about (707, -707), and the second at 330; to the left
      // they mirror to 225 and 210. A wolf with no sideways speed throws to the left.
      const double angle = right ? 5 * pi / 3 + i * pi / 12 : 4 * pi / 3 - i * pi / 12;
      b->drop(right ? at.x + 30 * i : at.x - 30 * i, at.y - 68, kVolleySpeed * std::cos(angle),
              kVolleySpeed * std::sin(angle));
      b->activateAnchor();
    }
    --w.volleysLeft_;
  }

  static void rocketStep(Wolf& w, const PowerTouch& t) {
    // Tests held rather than wentDown, so a finger that was already down fires the rocket too.
    if (t.held && !w.rocketSpent_) {
      auto& body = *w.physics->body;
      w.showGameplaySprite(costumeSprite("rocket"));
      const auto v = body.getLinearVelocity();
      // One push along the flight: at velocity (300, 400) the direction is (0.6, 0.8) and the
      // impulse (300, 400). A wolf at rest gets no push, yet the rocket is spent all the same.
      if (auto u = unit(v.x, v.y)) body.applyLinearImpulse(kRocketBoost * u->x, kRocketBoost * u->y);
      w.effect("rocket", true);
      w.rocketSound_->play();
      w.rocketSpent_ = true;
      w.mainFixture->rocket = true;
    } else if (w.rocketSpent_) {
      w.pointAlongFlight();
    }
  }
  static void rocketCleanUp(Wolf& w) {
    w.mainFixture->rocket = false;
    w.rocketSpent_ = true;
    w.effect("rocket", false);
  }

  // Loading sets the counter to 1 and each steered frame adds one, so steering acts for the values
  // 1 to 479. At 480 the step ends the power and sets the counter to 0, which means off.
  static bool steeringOn(const Wolf& w) { return w.steeringFrames_ > 0 && w.steeringFrames_ < kSteeringLimit; }
  static void steeringStep(Wolf& w, const PowerTouch& t) {
    if (!steeringOn(w)) {
      w.flapping = false;
      w.steeringFrames_ = 0;
      w.power = 0;
      w.showGameplaySprite(costumeSprite("flying"));
      return;
    }
    w.showFlipbook();
    if (!w.flapping && w.flash->loaded()) {
      w.flash->setMode(eng::PlayMode::Loop);
      const auto span = wolfCostumes().getSteeringFrames();
      w.flash->setAnimSpan(span.first, span.last);
      w.flash->start();
      w.flapping = true;
    }
    if (t.held) {
      auto& body = *w.physics->body;
      const auto at = w.getLoc();
      const auto v = body.getLinearVelocity();
      const double speed = std::hypot(v.x, v.y);
      // Only the direction changes: at (300, 400) the speed is 500, and a touch straight to the
      // right makes it (500, 0). A touch exactly on the wolf's location leaves the velocity alone.
      if (auto u = unit(t.point.x - at.x, t.point.y - at.y)) body.setLinearVelocity(u->x * speed, u->y * speed);
    }
    // Comes after the turn so that the body already faces the new direction in this frame.
    w.pointAlongFlight();
    ++w.steeringFrames_;
  }

  static const Row kRows[];
};

// The row for 0 has to stay first, since of() falls back to it. A power that takes a touch needs a
// ready entry, or powerReady answers false for it, as it does for flame and caffeine.
const Wolf::Powers::Row Wolf::Powers::kRows[] = {
    {.kind = 0},
    {.kind = POWER_CAFFEINE, .step = caffeineStep},
    {.kind = POWER_FLAME, .step = flameStep, .cleanUp = flameCleanUp},
    {.kind = POWER_FLOAT, .step = floatStep, .ready = [](const Wolf&) { return true; }},
    {.kind = POWER_SHOCK, .step = shockStep, .ready = [](const Wolf& w) { return !w.shocked; }},
    {.kind = POWER_BALL, .step = ballStep, .cleanUp = [](Wolf& w) { w.setBaseMassData(); }},
    {.kind = POWER_POOF, .step = poofStep, .ready = [](const Wolf& w) { return !w.poofed; }},
    {.kind = POWER_ROCKET,
     .load = [](Wolf& w) { w.rocketSpent_ = false; },
     .step = rocketStep,
     .cleanUp = rocketCleanUp,
     .ready = [](const Wolf& w) { return !w.rocketSpent_; }},
    {.kind = POWER_STEERING,
     .load = [](Wolf& w) { w.steeringFrames_ = 1; },
     .step = steeringStep,
     .cleanUp = [](Wolf& w) { w.flapping = false; },
     .ready = steeringOn},
    {.kind = POWER_BOMB,
     .load = [](Wolf& w) { w.bigBombsLeft_ = 1; },
     .step = bombStep,
     .ready = [](const Wolf& w) { return w.bigBombsLeft_ > 0; }},
    {.kind = POWER_WAVE},  // no behaviour of its own
    {.kind = POWER_MULTI_BOMB,
     .load = [](Wolf& w) { w.volleysLeft_ = 1; },
     .step = multiBombStep,
     .ready = [](const Wolf& w) { return w.volleysLeft_ > 0; }},
};

// A kind no row holds behaves as no power.
const Wolf::Powers::Row& Wolf::Powers::of(int kind) {
  for (const Row& r : kRows)
    if (r.kind == kind) return r;
  return kRows[0];
}

void Wolf::doPowerup(int kind) {
  // The old power is logged before powerReset sets it to 0, and the new kind is stored after it
  // for the same reason.
  if (power != 0) logEvent(wolf::texts::kPowerCancel, power);
  if (kind != 0) logEvent(wolf::texts::kPowerChoose, kind);
  powerReset();
  power = kind;
  if (const auto load = Powers::of(kind).load) load(*this);
  setBaseMassData();
}

void Wolf::powerReset() {
  mainFixture->fixture->setRestitution(kRestitution);
  beginContacts_ = 0;
  mainFixture->flame = mainFixture->rocket = false;
  effect("wolf_fire", false);
  effect("rocket", false);
  setColor(1, 1, 1, 1);
  balloon->setVisible(false);
  shocked = poofed = flapping = nopowerpass = false;
  mainFixture->fixture->setSensor(false);
  ballFixture->fixture->setSensor(true);
  mainFixture->usingAlt = ballFixture->ball = false;
  // Read once, before setBaseMassData below overwrites the body's mass. Under LOW_GRAVITY a mass
  // of 2 is kept as 4, and reading that back at a later reset could double it again to 8.
  if (!baseMass_ && physics->body) {
    const auto* sc = ShellContext::current();
    const bool low = sc && sc->config && sc->config->LOW_GRAVITY;
    baseMass_ = physics->body->getMass() * (low ? 2 : 1);
  }
  setBaseMassData();
  power = 0;
}

void Wolf::recordPowerUsed() {
  GameState* s = mutableState();
  // This runs on every flight frame, but the set lets only the first use of each power through to
  // the report and the save. A power counts as used once it has flown, whether or not a touch set
  // it off.
  if (power == 0 || !s || s->usedPowerups.count(power)) return;
  s->usedPowerups.insert(power);
  if (services.reportAchievementStatus) {
    services.reportAchievementStatus(wolf::texts::kUsedAllPowerups);
  } else if (auto* sc = ShellContext::current(); sc && sc->achievements) {
    sc->achievements->ReportAchievementStatus(std::string(wolf::texts::kUsedAllPowerups));
  }
  if (services.saveGame) {
    services.saveGame();
  } else if (auto* sc = ShellContext::current(); sc && sc->state) {
    saveGame(*sc->state);
  }
}

void Wolf::pointAlongFlight() {
  const auto v = physics->body->getLinearVelocity();
  if (v.x == 0 && v.y == 0) return;
  const double dir = physics::toDegrees(std::atan2(v.y, v.x));
  // The offset follows the launch direction, not the current one, so it does not jump when the
  // wolf turns round in flight. Flying right after a shot to the right gives 0 + 90 = 90; flying
  // left after a shot to the left gives 180 + 180 = 360.
  physics->body->setRot(dir + (initShotVelX > 0 ? 90 : 180));
}

void Wolf::powerStep(const PowerTouch& t) {
  // Has to precede the step, which may set the power to 0: a balloon above the ceiling on its
  // first frame would otherwise go unrecorded.
  recordPowerUsed();
  Powers::of(power).step(*this, t);
}

void Wolf::endOfShotCleanUp() {
  // Looks up the row while power still names it. A power that ended during the flight is already 0
  // here, and no clean-up runs for it.
  if (const auto cleanUp = Powers::of(power).cleanUp) cleanUp(*this);
  power = 0;
  bigBombsLeft_ = 0;
}

bool Wolf::powerReady() const {
  if (phase_ != Phase::Flight) return false;
  const auto ready = Powers::of(power).ready;
  return ready && ready(*this);
}

eng::Vec2 Wolf::windowPointOf(eng::Vec2 world) const {
  auto layer = layer_.lock();
  // Without a viewport there is nothing to convert with, so the world point comes back unchanged.
  if (!layer || !layer->viewport()) return world;
  return layer->worldToWnd(world.x, world.y);
}

eng::Vec2 Wolf::powerTouchPoint() const { return windowPointOf(getLoc()); }

std::vector<eng::ScriptedInput> Wolf::powerTouches(std::uint64_t frame, std::uint64_t holdFrames,
                                                   std::optional<eng::Vec2> at) const {
  // The default point is where the wolf is at the time of this call, not where it will be at the
  // given frame.
  const eng::Vec2 p = at.value_or(powerTouchPoint());
  eng::ScriptedInput down, up;
  down.frame = frame;
  down.kind = eng::ScriptedInput::Kind::Down;
  // A hold of 0 is raised to 1 so that up never shares a frame with down: frame 100 with hold 0
  // releases at 101.
  up.frame = frame + std::max<std::uint64_t>(holdFrames, 1);
  up.kind = eng::ScriptedInput::Kind::Up;
  down.x = up.x = p.x;
  down.y = up.y = p.y;
  return {down, up};
}

}  // namespace game
