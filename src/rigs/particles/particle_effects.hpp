#pragma once
// The particle effects: every `particles-` rig is one row of a table of ParticleEffectDef (debris,
// blasts and sparkles, emitter and trail effects, world-map effects), built by one loader.
//
// Building an effect: its states (lifetimes, init and render scripts, forces, each chained to the
// next), a particle system made through the factory with its fixed capacity, deck and priority,
// started, and its emitters, stopped; the controller is returned. Everything is registered in a
// rig container of its own inside the caller's, so the scene's clean-up ends it.
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "code/kinds/particle_effect.hpp"
#include "engine/particles/particle.hpp"

namespace game {

class Environment;

struct ParticleStateDef {
  using Script = void (*)(eng::Particle&);
  double lifeMin = 0, lifeMax = 0;  // seconds; equal for an exact lifetime
  Script init = nullptr;            // once, as a particle enters the state
  Script render = nullptr;          // every step while it is in it (draws the particle's sprite)
  double forceX = 0, forceY = 0;    // a constant pull, units per second per second
};

enum class EmitterKind { None, Timed, Distance };

struct ParticleEmitterDef {
  EmitterKind kind = EmitterKind::None;
  double every = 0;                   // timed: seconds between emissions (0: every step); distance: units
  double angleMin = 0, angleMax = 0;  // degrees
  double magMin = 0, magMax = 0;      // initial speed
  double radius = 0;
};

struct ParticleEffectDef {
  std::string_view file;  // the rig's name, "particles-brick"
  std::string_view deck;  // a SpriteDeckName of the registry
  int capacity = 0;       // live particles at most
  int registers = 0;      // per-particle values
  int burst = 0;          // particles emit adds
  std::optional<int> priority{};
  std::array<ParticleStateDef, 3> states{};  // in order; a state with no lifetime ends the list
  ParticleEmitterDef emitter{};
  EmitterParent parent = EmitterParent::None;
  unsigned ops = 0;  // effect_op bits besides emit, setLayer, setVisible
  int burst2 = 0;
  int startSurge = 0;
  // A second system with its own emitter (the music trail's notes beside its staff).
  const ParticleEffectDef* second = nullptr;

  int stateCount() const {
    int n = 0;
    while (n < 3 && states[n].lifeMax > 0) ++n;
    return n;
  }
  // The longest a particle can live, through every state.
  double longestLife() const {
    double t = 0;
    for (int i = 0; i < stateCount(); ++i) t += states[i].lifeMax;
    return t;
  }
};

// The tables, one per family of effects.
std::span<const ParticleEffectDef> debrisEffects();
std::span<const ParticleEffectDef> blastEffects();
std::span<const ParticleEffectDef> trailEffects();
std::span<const ParticleEffectDef> worldMapEffects();
// All fifty, in the order of the tables above.
std::span<const ParticleEffectDef* const> allParticleEffects();

// The row of a rig name ("particles-brick", "rigs/particles-brick.lua"); null when none.
const ParticleEffectDef* findParticleEffect(std::string_view file);

// Builds the effect in a new rig container inside the environment's current one (loadRig's way).
std::shared_ptr<ParticleEffect> loadParticleEffect(Environment& env, const ParticleEffectDef& def);
// By rig name, for the rigs and scenes that load an instance of their own (the world select's smoke
// puff, the bird's dust): an effect that plays nothing, logged, when no row answers the name.
std::shared_ptr<ParticleEffect> loadParticleEffect(Environment& env, std::string_view file);
// Builds it in the current container (the registry's adapter, which has made the rig container).
std::shared_ptr<ParticleEffect> buildParticleEffect(Environment& env, const ParticleEffectDef& def);

// The tag of the handle that loadRig("particles-...") returns.
inline constexpr const char* kParticleEffectHandle = "ParticleEffect";

}  // namespace game
