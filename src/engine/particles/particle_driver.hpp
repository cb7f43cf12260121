#pragma once
// Advances the particle systems and emitters of an engine once per simulation step, in the
// Actions phase: emitters first (in the order added), then systems. It holds them weakly: a
// system or emitter that nobody else holds is dropped. Registers itself as the engine's
// ParticleDriver service.
//
// Random draws (lifetimes, emitter spread, scripts' rand) come from the driver's source, handed to
// each system and emitter added; set it to the game's seeded generator for reproducible runs.
#include <functional>
#include <memory>
#include <vector>

#include "engine/engine.hpp"

namespace eng {

class ParticleSystem;
class ParticleEmitterBase;

class ParticleDriver {
 public:
  explicit ParticleDriver(Engine& engine);
  ~ParticleDriver();
  ParticleDriver(const ParticleDriver&) = delete;
  ParticleDriver& operator=(const ParticleDriver&) = delete;

  void add(const std::shared_ptr<ParticleSystem>& system);
  void add(const std::shared_ptr<ParticleEmitterBase>& emitter);
  // Uniform in [0, 1); given to systems and emitters added from now on.
  void setRandom(std::function<double()> uniform01) { random_ = std::move(uniform01); }

  void step(double dt);
  std::size_t systemCount() const { return systems_.size(); }

 private:
  Engine& engine_;
  Engine::HookId hook_ = 0;
  std::vector<std::weak_ptr<ParticleSystem>> systems_;
  std::vector<std::weak_ptr<ParticleEmitterBase>> emitters_;
  std::function<double()> random_;
};

}  // namespace eng
