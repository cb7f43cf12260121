/*
 * Turns effect definitions into running particle systems and emitters, and registers each
 * definition as a rig. A definition can point to a second one, so building walks that chain and
 * makes one system per link, with an emitter only where the link asks for one. The results are
 * joined into one ParticleEffect, whose name, bursts, parent and script operations come from the
 * first definition alone. loadParticleEffect begins a new rig before building, while the
 * registered rigs build directly.
 */
#include "rigs/particles/particle_effects.hpp"

#include <vector>

#include "code/elements/environment.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/effects_texts.hpp"
#include "code/kinds/particles.hpp"
#include "code/res/sprite_decks.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "engine/log.hpp"

namespace game {
namespace {

std::vector<std::shared_ptr<eng::ParticleState>> buildStates(const ParticleEffectDef& def) {
  std::vector<std::shared_ptr<eng::ParticleState>> states;
  for (int i = 0; i < def.stateCount(); ++i) {
    const ParticleStateDef& d = def.states[i];
    auto st = std::make_shared<eng::ParticleState>();
    st->setLifetime(d.lifeMin, d.lifeMax);
    if (d.init) st->setInit(d.init);
    if (d.render) st->setRender(d.render);
    if (d.forceX != 0 || d.forceY != 0)
      st->addForce(std::make_shared<eng::ParticleForce>(eng::ParticleForce{d.forceX, d.forceY}));
    // Links the states in table order, so three of them run 0, 1, 2; the last gets no successor.
    if (!states.empty()) states.back()->setNext(st);
    states.push_back(std::move(st));
  }
  return states;
}

std::shared_ptr<ParticleSystem> buildSystem(Environment& env, const ParticleEffectDef& def) {
  auto states = buildStates(def);
  auto sys = makeParticleSystem(env);
  sys->reserve(static_cast<std::size_t>(def.capacity), static_cast<std::size_t>(def.registers));
  for (auto& st : states) sys->addState(st);
  sys->setDeck(spriteDeck(std::string(def.deck)));
  if (def.priority) sys->setPriority(*def.priority);
  sys->start();
  return sys;
}

// The field every has two meanings: a timed emitter takes it as its frequency, the other kind as a
// distance. Kind None would fall into the distance branch, so callers must filter it out.
std::shared_ptr<eng::ParticleEmitterBase> buildEmitter(Environment& env, const ParticleEmitterDef& d,
                                                       const std::shared_ptr<ParticleSystem>& sys) {
  std::shared_ptr<eng::ParticleEmitterBase> e;
  if (d.kind == EmitterKind::Timed) {
    auto t = makeParticleEmitter(env);
    t->setFrequency(d.every);
    t->setRadius(d.radius);
    e = t;
  } else {
    auto t = makeParticleDistanceEmitter(env);
    t->setDistance(d.every);
    e = t;
  }
  e->setAngle(d.angleMin, d.angleMax);
  e->setMagnitude(d.magMin, d.magMax);
  e->setSystem(sys);
  return e;
}

}  // namespace

// Filled on first use, which lets the registration below call it during static initialisation. The
// pointers lead into the tables themselves, so those must outlive the list.
std::span<const ParticleEffectDef* const> allParticleEffects() {
  static const std::vector<const ParticleEffectDef*> all = [] {
    std::vector<const ParticleEffectDef*> v;
    for (auto table : {debrisEffects(), blastEffects(), trailEffects(), worldMapEffects()})
      for (const auto& d : table) v.push_back(&d);
    return v;
  }();
  return all;
}

// Compares the shortened name only; the first match in table order wins, and an unknown name gives
// null.
const ParticleEffectDef* findParticleEffect(std::string_view file) {
  const std::string name = shortName(file);
  for (const ParticleEffectDef* d : allParticleEffects())
    if (d->file == name) return d;
  return nullptr;
}

std::shared_ptr<ParticleEffect> loadParticleEffect(Environment& env, const ParticleEffectDef& def) {
  env.beginRig();
  return buildParticleEffect(env, def);
}

std::shared_ptr<ParticleEffect> buildParticleEffect(Environment& env, const ParticleEffectDef& def) {
  std::vector<std::shared_ptr<ParticleSystem>> systems;
  std::vector<std::shared_ptr<eng::ParticleEmitterBase>> emitters;
  // The chain must end in a null second, or this loop would not finish.
  for (const ParticleEffectDef* d = &def; d; d = d->second) {
    auto sys = buildSystem(env, *d);
    if (d->emitter.kind != EmitterKind::None) emitters.push_back(buildEmitter(env, d->emitter, sys));
    systems.push_back(std::move(sys));
  }
  // A failing state script stops the whole effect; the scene goes on.
  std::vector<std::weak_ptr<eng::ParticleEmitterBase>> weakEmitters(emitters.begin(), emitters.end());
  // Each system stores a handler that reaches all of them, so strong pointers here would make the
  // systems keep one another alive.
  std::vector<std::weak_ptr<ParticleSystem>> weakSystems(systems.begin(), systems.end());
  for (auto& s : systems)
    s->setScriptErrorHandler([name = std::string(def.file), weakEmitters, weakSystems](const std::string& what) {
      eng::logLine(name + std::string(effects::texts::kScriptFailed) + what);
      for (auto& w : weakEmitters)
        if (auto e = w.lock()) e->stop();
      // Stopping comes with clearing, so particles already in flight vanish too.
      for (auto& w : weakSystems)
        if (auto sys = w.lock()) sys->stop(), sys->clearParticles();
    });

  ParticleEffectShape shape;
  shape.name = std::string(def.file);
  shape.burst = def.burst;
  shape.burst2 = def.burst2;
  shape.startSurge = def.startSurge;
  shape.parent = def.parent;
  shape.ops = def.ops;
  return std::make_shared<ParticleEffect>(std::move(shape), std::move(systems), std::move(emitters));
}

namespace {

// loadRig("particles-...") with no arguments: the controller as a handle.
const bool registered = [] {
  for (const ParticleEffectDef* d : allParticleEffects())
    Registry::instance().addRig(std::string(d->file), [d](Environment& env, const Args&) -> Results {
      return {lua::Handle::of(kParticleEffectHandle, buildParticleEffect(env, *d))};
    });
  return true;
}();

}  // namespace
}  // namespace game
