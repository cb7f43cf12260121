/*
 * Builds the particle system and the emitters, and hands each to the engine's ParticleDriver, if
 * there is one, and then to the environment. Their clean-up parts stop the element; an emitter has
 * a further part for leaving its group. The factories dereference the context's engine, so it must
 * be set before they are called.
 */
#include "code/kinds/particles.hpp"

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/log.hpp"
#include "engine/engine.hpp"
#include "engine/particles/particle_driver.hpp"

namespace game {

ParticleSystem::ParticleSystem() : PropElement<eng::ParticleSystem>("particle system") {
  addCleanUpPart([this] {
    stop();
    log::res("cleanUp particlesystem");
  });
  addVisiblePart();
}

ParticleEmitter::ParticleEmitter() : EmitterElement("particle emitter") {
  addCleanUpPart([this] {
    stop();
    log::res("cleanUp particlesystem");
  });
  // EmitterElement's constructor adds no clean-up parts in its body, so an emitter kind adds both
  // the stop and this one itself.
  addCleanUpPart([this] { cleanUpGroupChild(); });
}

ParticleDistanceEmitter::ParticleDistanceEmitter() : EmitterElement("particle distance emitter") {
  addCleanUpPart([this] {
    stop();
    log::res("cleanUp particlesystem");
  });
  addCleanUpPart([this] { cleanUpGroupChild(); });
}

std::shared_ptr<ParticleSystem> makeParticleSystem(Environment& env) {
  auto s = Element::make<ParticleSystem>();
  // If the engine has no such service, the system is still made and registered, just not added to
  // a driver.
  if (auto* d = ctx().engine->service<eng::ParticleDriver>()) d->add(s);
  return env.add(s);
}
std::shared_ptr<ParticleEmitter> makeParticleEmitter(Environment& env) {
  auto e = Element::make<ParticleEmitter>();
  if (auto* d = ctx().engine->service<eng::ParticleDriver>()) d->add(e);
  return env.add(e);
}
std::shared_ptr<ParticleDistanceEmitter> makeParticleDistanceEmitter(Environment& env) {
  auto e = Element::make<ParticleDistanceEmitter>();
  if (auto* d = ctx().engine->service<eng::ParticleDriver>()) d->add(e);
  return env.add(e);
}

}  // namespace game
