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
  if (len == 0) return std::nullopt;
  return eng::Vec2{x / len, y / len};
}

}  // namespace

void Wolf::logEvent(const std::string& name, int powerKind) {
  const eng::Json fields = {{"power", powerKind}};
  if (services.logEvent) {
    services.logEvent(name, fields);
    return;
  }
  // Analytics never stops the shot: an event the client refuses (no session yet) is dropped.
  try {
    const auto* sc = ShellContext::current();
    if (sc && sc->online && sc->online->apsalar) sc->online->apsalar->logEvent(name, fields);
  } catch (const std::exception&) {
  }
}

void Wolf::setBaseMassData() {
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
  const double bx = at.x - 24, by = at.y + 24;
  for (double dx : {-12.0, 0.0, 12.0}) burst("balloon_pop_smoke", bx + dx, by);
  burst("balloon_pop", bx, by);
  balloon->setVisible(false);
  if (withSound) balloonPop_->play();
  power = 0;
}

void Wolf::doPowerup(int kind) {
  if (power != 0) logEvent(wolf::texts::kPowerCancel, power);
  if (kind != 0) logEvent(wolf::texts::kPowerChoose, kind);
  powerReset();
  power = kind;
  switch (kind) {
    case POWER_BOMB: bigBombsLeft_ = 1; break;
    case POWER_MULTI_BOMB: volleysLeft_ = 1; break;
    case POWER_ROCKET: rocketSpent_ = false; break;
    case POWER_STEERING: steeringFrames_ = 1; break;
    default: break;
  }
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
  physics->body->setRot(dir + (initShotVelX > 0 ? 90 : 180));
}

void Wolf::powerStep(const PowerTouch& t) {
  recordPowerUsed();
  auto& body = *physics->body;
  const auto at = getLoc();
  switch (power) {
    case POWER_CAFFEINE:
      mainFixture->fixture->setRestitution(kCaffeineRestitution);
      showGameplaySprite(SD_GAMEPLAY_WOLF_CAFFEINATED);
      return;
    case POWER_FLAME:
      if (!mainFixture->flame) {
        showFlipbook();
        const auto span = wolfCostumes().getFrames(costumeNow(), "flame");
        if (flash->loaded()) {
          flash->setAnimSpan(span.first, span.last);
          flash->start();
        }
        effect("wolf_fire", true);
        flameLit_->play();
      }
      mainFixture->flame = true;
      return;
    case POWER_FLOAT:
      balloon->setVisible(true);
      if (t.held) {
        if (flash->loaded()) flash->setSpeed(2);
        body.applyLinearImpulse(0, kBalloonLift);
      } else if (flash->loaded()) {
        flash->setSpeed(0.5);
      }
      if (at.y > kBalloonCeiling) burstBalloon(false);
      return;
    case POWER_SHOCK:
      if (t.wentDown && !shocked && inside(t.point.x, t.point.y)) {
        body.setLinearVelocity(0, 10);
        if (flash->loaded()) flash->stop();
        showGameplaySprite(SD_GAMEPLAY_WOLF_CAFFEINATED);
        setColor(0.25f, 0.25f, 0.25f, 1);
        shocked = true;
      }
      return;
    case POWER_BALL:
      if (!mainFixture->usingAlt) {
        showGameplaySprite(SD_GAMEPLAY_WOLF_BALL);
        ballSound_->play();
        mainFixture->fixture->setSensor(true);
        ballFixture->fixture->setSensor(false);
        ballFixture->ball = true;
        mainFixture->usingAlt = true;
      }
      return;
    case POWER_POOF:
      if (t.wentDown && !poofed) {
        burst("smokepuff", at.x, at.y);
        teleport_->play();
        physics->setLoc(t.point.x, t.point.y);
        burst("smokepuff", t.point.x, t.point.y);
        poofed = true;
      }
      return;
    case POWER_BOMB:
      if (bigBombsLeft_ > 0) {
        showGameplaySprite(costumeSprite("bigBomb"));
        if (t.wentDown && bigBomb) {
          bigBomb->drop(at.x, at.y - 67);
          bigBomb->activateAnchor();
          bigBomb->playSound();
          --bigBombsLeft_;
        }
      } else {
        showGameplaySprite(costumeSprite("flying"));
      }
      return;
    case POWER_MULTI_BOMB:
      if (volleysLeft_ > 0) {
        showGameplaySprite(costumeSprite("smallBomb"));
        if (t.wentDown) {
          const bool right = body.getLinearVelocity().x > 0;
          for (std::size_t k = 0; k < smallBombs.size(); ++k) {
            const double i = static_cast<double>(k + 1);
            const auto& b = smallBombs[k];
            b->playSound();
            const double pi = std::numbers::pi;
            const double angle = right ? 5 * pi / 3 + i * pi / 12 : 4 * pi / 3 - i * pi / 12;
            b->drop(right ? at.x + 30 * i : at.x - 30 * i, at.y - 68, kVolleySpeed * std::cos(angle),
                    kVolleySpeed * std::sin(angle));
            b->activateAnchor();
          }
          --volleysLeft_;
        }
      } else {
        showGameplaySprite(costumeSprite("flying"));
      }
      return;
    case POWER_ROCKET:
      if (t.held && !rocketSpent_) {
        showGameplaySprite(costumeSprite("rocket"));
        const auto v = body.getLinearVelocity();
        if (auto u = unit(v.x, v.y)) body.applyLinearImpulse(kRocketBoost * u->x, kRocketBoost * u->y);
        effect("rocket", true);
        rocketSound_->play();
        rocketSpent_ = true;
        mainFixture->rocket = true;
      } else if (rocketSpent_) {
        pointAlongFlight();
      }
      return;
    case POWER_STEERING:
      if (steeringFrames_ > 0 && steeringFrames_ < kSteeringLimit) {
        showFlipbook();
        if (!flapping && flash->loaded()) {
          flash->setMode(eng::PlayMode::Loop);
          const auto span = wolfCostumes().getSteeringFrames();
          flash->setAnimSpan(span.first, span.last);
          flash->start();
          flapping = true;
        }
        if (t.held) {
          const auto v = body.getLinearVelocity();
          const double speed = std::hypot(v.x, v.y);
          if (auto u = unit(t.point.x - at.x, t.point.y - at.y)) body.setLinearVelocity(u->x * speed, u->y * speed);
        }
        pointAlongFlight();
        ++steeringFrames_;
      } else {
        flapping = false;
        steeringFrames_ = 0;
        power = 0;
        showGameplaySprite(costumeSprite("flying"));
      }
      return;
    default: break;
  }
  // No power (and a kind with no behaviour of its own): once a shot, back to the plain wolf.
  if (nopowerpass) return;
  mainFixture->fixture->setRestitution(kRestitution);
  mainFixture->flame = mainFixture->rocket = false;
  effect("wolf_fire", false);
  effect("rocket", false);
  flameLit_->stop();
  setColor(1, 1, 1, 1);
  balloon->setVisible(false);
  flapping = false;
  nopowerpass = true;
  setBaseMassData();
}

void Wolf::endOfShotCleanUp() {
  switch (power) {
    case POWER_FLAME:
      setColor(0.25f, 0.25f, 0.25f, 1);
      mainFixture->flame = false;
      effect("wolf_fire", false);
      flameLit_->stop();
      break;
    case POWER_BALL: setBaseMassData(); break;
    case POWER_ROCKET:
      mainFixture->rocket = false;
      rocketSpent_ = true;
      effect("rocket", false);
      break;
    case POWER_STEERING: flapping = false; break;
    default: break;
  }
  power = 0;
  bigBombsLeft_ = 0;
}

bool Wolf::powerReady() const {
  if (phase_ != Phase::Flight) return false;
  switch (power) {
    case POWER_FLOAT: return true;
    case POWER_SHOCK: return !shocked;
    case POWER_POOF: return !poofed;
    case POWER_BOMB: return bigBombsLeft_ > 0;
    case POWER_MULTI_BOMB: return volleysLeft_ > 0;
    case POWER_ROCKET: return !rocketSpent_;
    case POWER_STEERING: return steeringFrames_ > 0 && steeringFrames_ < kSteeringLimit;
    default: return false;
  }
}

eng::Vec2 Wolf::windowPointOf(eng::Vec2 world) const {
  auto layer = layer_.lock();
  if (!layer || !layer->viewport()) return world;
  return layer->worldToWnd(world.x, world.y);
}

eng::Vec2 Wolf::powerTouchPoint() const { return windowPointOf(getLoc()); }

std::vector<eng::ScriptedInput> Wolf::powerTouches(std::uint64_t frame, std::uint64_t holdFrames,
                                                   std::optional<eng::Vec2> at) const {
  const eng::Vec2 p = at.value_or(powerTouchPoint());
  eng::ScriptedInput down, up;
  down.frame = frame;
  down.kind = eng::ScriptedInput::Kind::Down;
  up.frame = frame + std::max<std::uint64_t>(holdFrames, 1);
  up.kind = eng::ScriptedInput::Kind::Up;
  down.x = up.x = p.x;
  down.y = up.y = p.y;
  return {down, up};
}

}  // namespace game
