#pragma once
// The particle elements: the particle system and its two emitters (timed, and by distance moved).
#include <memory>

#include "code/elements/element.hpp"
#include "code/kinds/prop_element.hpp"
#include "engine/particles/particle_distance_emitter.hpp"
#include "engine/particles/particle_emitter.hpp"
#include "engine/particles/particle_system.hpp"

namespace game {

class Environment;

class ParticleSystem : public PropElement<eng::ParticleSystem> {
 public:
  ParticleSystem();
};

class ParticleEmitter : public eng::ParticleEmitter, public Element {
 public:
  ParticleEmitter();
};

class ParticleDistanceEmitter : public eng::ParticleDistanceEmitter, public Element {
 public:
  ParticleDistanceEmitter();
};

std::shared_ptr<ParticleSystem> makeParticleSystem(Environment& env);
std::shared_ptr<ParticleEmitter> makeParticleEmitter(Environment& env);
std::shared_ptr<ParticleDistanceEmitter> makeParticleDistanceEmitter(Environment& env);

}  // namespace game
