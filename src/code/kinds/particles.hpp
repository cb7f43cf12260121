#pragma once
// The particle elements: the particle system and its two emitters (timed, and by distance moved).
#include <memory>
#include <string>

#include "code/elements/element.hpp"
#include "code/kinds/prop_element.hpp"
#include "code/mixins/group_child.hpp"
#include "engine/particles/particle_distance_emitter.hpp"
#include "engine/particles/particle_emitter.hpp"
#include "engine/particles/particle_system.hpp"

namespace game {

class Environment;

class ParticleSystem : public PropElement<eng::ParticleSystem> {
 public:
  ParticleSystem();
  // The live particles (not Element's count of live elements).
  using eng::ParticleSystem::liveCount;
};

// An emitter element over an engine emitter class E, with the GroupChild mixin: it follows a group
// it joins, and any setParent takes it out of the group.
template <class E>
class EmitterElement : public E, public Element, public GroupChild {
 public:
  explicit EmitterElement(std::string kind) : Element(std::move(kind)), GroupChild(static_cast<Element&>(*this)) {}
  void setParent(const std::shared_ptr<eng::Transform>& parent) {
    E::setParent(parent);
    clearGroup();
  }
};

class ParticleEmitter : public EmitterElement<eng::ParticleEmitter> {
 public:
  ParticleEmitter();
};

class ParticleDistanceEmitter : public EmitterElement<eng::ParticleDistanceEmitter> {
 public:
  ParticleDistanceEmitter();
};

std::shared_ptr<ParticleSystem> makeParticleSystem(Environment& env);
std::shared_ptr<ParticleEmitter> makeParticleEmitter(Environment& env);
std::shared_ptr<ParticleDistanceEmitter> makeParticleDistanceEmitter(Environment& env);

}  // namespace game
