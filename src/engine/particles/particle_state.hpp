#pragma once
// A particle state: a lifetime (exact, or drawn per particle from a range), an init script run once
// when a particle enters the state, a render script run at every step while it is in the state,
// constant forces, and the state a particle passes into when its lifetime ends (none: it dies).
// Forces are shared objects, so one force can pull in several states.
#include <functional>
#include <memory>
#include <vector>

#include "engine/particles/particle.hpp"

namespace eng {

struct ParticleForce {
  double x = 0, y = 0;  // units per second per second
};

class ParticleState {
 public:
  using Script = std::function<void(Particle&)>;

  void setLifetime(double seconds) { lifeMin_ = lifeMax_ = seconds; }
  void setLifetime(double minSeconds, double maxSeconds) { lifeMin_ = minSeconds, lifeMax_ = maxSeconds; }
  double lifetimeMin() const { return lifeMin_; }
  double lifetimeMax() const { return lifeMax_; }
  void setInit(Script s) { init_ = std::move(s); }
  void setRender(Script s) { render_ = std::move(s); }
  void addForce(std::shared_ptr<ParticleForce> f) { forces_.push_back(std::move(f)); }
  void setNext(std::shared_ptr<ParticleState> next) { next_ = std::move(next); }

  const Script& init() const { return init_; }
  const Script& render() const { return render_; }
  const std::vector<std::shared_ptr<ParticleForce>>& forces() const { return forces_; }
  const std::shared_ptr<ParticleState>& next() const { return next_; }

 private:
  double lifeMin_ = 1, lifeMax_ = 1;
  Script init_, render_;
  std::vector<std::shared_ptr<ParticleForce>> forces_;
  std::shared_ptr<ParticleState> next_;  // a chain; a state leading back to itself would leak
};

}  // namespace eng
