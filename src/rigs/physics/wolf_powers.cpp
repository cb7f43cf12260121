// The wolf's powers: loading one, the reset before each shot, the step the flight runs every frame
// and the clean-up at the end of a shot.
#include "code/elements/environment.hpp"
#include "code/services/apsalar.hpp"
#include "rigs/physics/physics_wolf.hpp"
#include "rigs/physics/wolf_texts.hpp"
#include "shell/achievements/achievements.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/game_state_store.hpp"
#include "shell/shell_context.hpp"
#include "shell/start/online.hpp"

namespace game {

void Wolf::logEvent(const std::string& name, int powerKind) {
  const eng::Json data = {{"power", powerKind}};
  if (services.logEvent) {
    services.logEvent(name, data);
    return;
  }
  // Analytics never stops the shot: an event refused by the client (no session yet) is dropped.
  try {
    const auto* sc = ShellContext::current();
    if (sc && sc->online && sc->online->apsalar) sc->online->apsalar->logEvent(name, data);
  } catch (const std::exception&) {
  }
}

void Wolf::setBaseMassData() {
  if (physics && physics->body) physics->body->setMassData(baseMass_.value_or(1), kBaseInertia);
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

}  // namespace game
