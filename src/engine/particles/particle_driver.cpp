/*
 * Steps the particle emitters and systems from one engine hook. Emitters go first, so a particle
 * emitted into a system on the list is also advanced in that same step. Each weak pointer is
 * locked for the length of its call, and dead entries are swept at the end.
 */
#include "engine/particles/particle_driver.hpp"

#include <algorithm>

#include "engine/particles/particle_emitter_base.hpp"
#include "engine/particles/particle_system.hpp"

namespace eng {

ParticleDriver::ParticleDriver(Engine& engine) : engine_(engine) {
  engine_.setService<ParticleDriver>(this);
  hook_ = engine_.addHook(Phase::Actions, [this](double dt) { step(dt); });
}

ParticleDriver::~ParticleDriver() {
  engine_.removeHook(hook_);
  // Cleared only if it still points here, so a driver registered later stays in place.
  if (engine_.service<ParticleDriver>() == this) engine_.setService<ParticleDriver>(nullptr);
}

void ParticleDriver::add(const std::shared_ptr<ParticleSystem>& system) {
  if (!system) return;
  // With no source set, the system keeps its built-in generator.
  if (random_) system->setRandom(random_);
  systems_.push_back(system);
}

void ParticleDriver::add(const std::shared_ptr<ParticleEmitterBase>& emitter) {
  if (!emitter) return;
  if (random_) emitter->setRandom(random_);
  emitters_.push_back(emitter);
}

void ParticleDriver::step(double dt) {
  // Stepping may add to the lists (a script making a system); walk by index over a fixed count.
  const std::size_t ne = emitters_.size();
  for (std::size_t i = 0; i < ne; ++i)
    if (auto e = emitters_[i].lock()) e->step(dt);
  const std::size_t ns = systems_.size();
  for (std::size_t i = 0; i < ns; ++i)
    if (auto s = systems_[i].lock()) s->step(dt);
  // Erasing shifts indexes, so it waits until both loops are done.
  std::erase_if(emitters_, [](const auto& w) { return w.expired(); });
  std::erase_if(systems_, [](const auto& w) { return w.expired(); });
}

}  // namespace eng
